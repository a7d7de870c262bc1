// The validating edit, the value-bound edit and up-down, the edit controllers and the
// magnitude controller.
#include "kivctl_viewer.h"

#include <cstdint>

#include "forms.h"

using kivctl::Designing;

// =============================================================================================
// TNotifyEdit

KIV_BEGIN_CLASS(TNotifyEdit, TCustomEdit)
KIV_END_CLASS

TNotifyEdit::TNotifyEdit(TComponent* AOwner) : TCustomEdit(AOwner) { FLastValidText = Text(); }

TNotifyEdit::~TNotifyEdit() = default;

void TNotifyEdit::SetInvalidityAllowed(TNotifyEditInvalidityAllowed v) {
  // A new rule does not judge the present text again; it takes effect at the next validation or
  // exit.
  if (v != FInvalidityAllowed) FInvalidityAllowed = v;
}

void TNotifyEdit::SetNotifyImmediacy(TNotifyEditNotifyImmediacy v) {
  if (v == FNotifyImmediacy) return;
  FNotifyImmediacy = v;
  // A change held back for the exit is delivered now if the new mode asks for it at once, or if
  // the edit has no focus and so no exit is to come.
  if (FChangePending && (v == niImmediate || !Focused())) ContentsChanged();
}

bool TNotifyEdit::ValidateOrChange(String& text) {
  // The text passes unless a handler says otherwise, so an edit without a handler accepts
  // everything.
  bool valid = true;
  if (OnValidateOrChange) OnValidateOrChange(this, text, valid);
  return valid;
}

// A valid text is remembered and marked for delivery. An invalid one is shown in the invalid
// colour where the rule tolerates it, and under iaNever it is replaced by the last valid text.
// Delivery itself is left to the caller.
void TNotifyEdit::UpdateValidity() {
  String text = Text();
  FValid = ValidateOrChange(text);
  if (FValid) {
    FChangePending = true;
    FLastValidText = Text();
    IndicateValidity();
  } else if (FInvalidityAllowed != iaNever) {
    IndicateValidity();
  } else if (Text() != FLastValidText) {
    if (HandleAllocated()) {
      // Setting the text reports EN_UPDATE, which validates the restored text.
      const int start = SelStart();
      const int length = SelLength();
      // Setting the text moves the caret, so the selection saved above is put back and the user
      // can go on typing at the same place.
      SetText(FLastValidText);
      SetSelStart(start);
      SetSelLength(length);
    } else {
      // Without a window nothing reports the restored text: judge it here.
      SetText(FLastValidText);
      // The second pass ends here: even if the restored text is judged invalid, it equals
      // FLastValidText, so the branch is not entered again.
      UpdateValidity();
    }
  }
}

// The inherited setter is called by name because this class's SetColor stores its argument as the
// normal colour; through it the invalid colour would replace FColor.
void TNotifyEdit::IndicateValidity() { TControl::SetColor(FValid ? FColor : FColorInvalid); }

void TNotifyEdit::ContentsChanged() {
  // The mark is cleared first, so a change that an OnChange handler makes to the text is marked
  // anew and not lost.
  FChangePending = false;
  if (OnChange) OnChange(this);
}

void TNotifyEdit::SetColor(TColor c) {
  if (c == FColor) return;
  FColor = c;
  // FColor is stored, but the screen shows it only while the text is valid.
  IndicateValidity();
}

void TNotifyEdit::SetColorInvalid(TColor c) {
  if (c == FColorInvalid) return;
  FColorInvalid = c;
  IndicateValidity();
}

// Asked before a dialog closes: a change still held back is delivered, and an invalid edit takes
// the focus to show where the trouble is.
bool TNotifyEdit::IsDialogOkay() {
  if (FValid) {
    if (FChangePending) ContentsChanged();
    return true;
  }
  SetFocus();
  return false;
}

void TNotifyEdit::WndProc(TMessage& Message) {
  // In the form designer the edit behaves as a plain one, with no validation and no events.
  if (Designing(this)) {
    TCustomEdit::WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case CN_COMMAND:
      // EN_UPDATE arrives before the altered text is drawn, so under iaNever a rejected character
      // is replaced before it shows.
      if (HIWORD(Message.WParam) == EN_UPDATE) {
        UpdateValidity();
        // Without the focus no exit will follow, so a text set by code is delivered at once in
        // either mode.
        if (FChangePending && (FNotifyImmediacy == niImmediate || !Focused())) ContentsChanged();
      }
      break;
    // WParam names the window that gets the focus. CM_EXIT does not tell this, so a move to a
    // button that cancels the dialog is noted here.
    case WM_KILLFOCUS: {
      TButton* button =
          dynamic_cast<TButton*>(FindControl(reinterpret_cast<HWND>(Message.WParam)));
      FLeavingToCancel = button && button->ModalResult() == mrCancel;
      break;
    }
    case CM_EXIT: {
      const bool toCancel = FLeavingToCancel;
      // The note holds for one exit and is cleared before any handler runs, so a later exit does
      // not inherit it.
      FLeavingToCancel = false;
      TComponentWatch Self(this);
      TCustomEdit::WndProc(Message);  // OnExit
      if (!Self.Alive()) return;  // the handler freed the edit
      // Invalid text holds the focus here, with two exceptions: iaAlways lets the user leave at
      // will, and iaInsideMainly lets go when the focus moves to a Cancel button.
      if (!FValid && FInvalidityAllowed != iaAlways &&
          !(FInvalidityAllowed == iaInsideMainly && toCancel)) {
        Message.Result = 0;
        SetFocus();
      } else if (FValid && FChangePending) {
        // This is where a change held back while typing is delivered.
        ContentsChanged();
      }
      // The inherited handler has already run above; falling through would run OnExit twice.
      return;
    }
  }
  TCustomEdit::WndProc(Message);
}

// Stops at the first invalid edit, so just one asks for the focus. Edits before it have by then
// delivered their pending changes. Components() lists what the form owns, so an edit with another
// owner is not asked. No form counts as okay.
bool NotifyEditIsDialogOkayImplementation(TCustomForm* form) {
  if (!form) return true;
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (TNotifyEdit* edit = dynamic_cast<TNotifyEdit*>(form->Components(i)))
      if (!edit->IsDialogOkay()) return false;
  return true;
}

// =============================================================================================
// TKivEdit

KIV_BEGIN_CLASS(TKivEdit, TNotifyEdit)
  KIV_PROP(Controller, Controller, SetController)
  KIV_PROP(InvalidityAllowed, InvalidityAllowed, SetInvalidityAllowed)
  KIV_PROP(NotifyImmediacy, NotifyImmediacy, SetNotifyImmediacy)
  KIV_PROP(OnValidateOrChange, OnValidateOrChange, OnValidateOrChange)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP_T(Color, GetColor, SetColor, ColorTypeInfo())
  KIV_PROP_T(ColorInvalid, ColorInvalid, SetColorInvalid, ColorTypeInfo())
  KIV_PROP(AutoSelect, AutoSelect, SetAutoSelect)
  KIV_PROP(AutoSize, AutoSize, SetAutoSize)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP(CharCase, CharCase, SetCharCase)
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(HideSelection, HideSelection, SetHideSelection)
  KIV_PROP(ImeMode, ImeMode, SetImeMode)
  KIV_PROP(ImeName, ImeName, SetImeName)
  KIV_PROP(MaxLength, MaxLength, SetMaxLength)
  KIV_PROP(OEMConvert, OEMConvert, SetOEMConvert)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PasswordChar, PasswordChar, SetPasswordChar)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ReadOnly, ReadOnly, SetReadOnly)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TKivEdit::TKivEdit(TComponent* AOwner) : TNotifyEdit(AOwner) {}

void TKivEdit::SetController(TKivEditController* controller) {
  // The range is asked for along with the value, because the bounds decide whether the text is
  // valid.
  kivctl::ViewerSetController(this, FController, controller, TValueNotifications{vnRange, vnChange});
}

void TKivEdit::ValueChanged(TValueNotifications ns) {
  if (FUpdating || !FController) return;
  FUpdating = true;
  if (ns.Contains(vnChange)) SetText(FController->GetText());
  // A new range alone leaves the text but judges it again: "50" is valid up to 100 and turns
  // invalid when the maximum drops to 10. The text is set first, so the judgement applies to the
  // new one.
  if (ns.Contains(vnRange) || ns.Contains(vnChange)) UpdateValidity();
  FUpdating = false;
}

bool TKivEdit::ValidateOrChange(String& text) {
  bool valid = TNotifyEdit::ValidateOrChange(text);
  // The event handler is asked first, and the controller has a say only if the handler agrees.
  // Both must accept the text.
  if (valid && FController) valid = FController->IsTextValid(text);
  return valid;
}

void TKivEdit::ContentsChanged() {
  TNotifyEdit::ContentsChanged();
  // OnChange has run by now, and Text() is read inside the lambda, so the controller gets the text
  // as the handler left it.
  kivctl::HandToController(this, FController, FUpdating, [&] { FController->SetText(Text()); });
}

void TKivEdit::FixUpDown(TKivUpDown* upDown, bool withPosition) {
  if (!upDown || !FController) return;
  int min = 0, max = 0, position = 0;
  // A controller without numeric bounds, such as the string one, leaves the up-down as it is.
  if (!FController->GetUpDown(min, max, position)) return;
  // Setting an up-down's position can write into its associated edit, and the flag keeps that from
  // counting as user input. The old state is restored rather than cleared, because the caller may
  // itself be in the middle of an update.
  const bool old = FUpdating;
  FUpdating = true;
  if (withPosition)
    upDown->SetBoundsFromValue(min, max, position);
  else
    upDown->SetRangeFromValue(min, max);
  FUpdating = old;
}

void TKivEdit::RefreshUpDowns() {
  TWinControl* parent = Parent();
  if (!parent) return;
  // An up-down is found as a sibling of the edit that names it as its associate; one placed in
  // another parent is not reached.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TKivUpDown* upDown = dynamic_cast<TKivUpDown*>(parent->Controls(i));
    // While the text is invalid just the range is set, since a new position would overwrite what
    // the user is typing.
    if (upDown && upDown->Associate() == this) FixUpDown(upDown, Valid());
  }
}

KIVCTL_VIEWER_LINKS(TKivEdit, TNotifyEdit, TKivEditController, Clear())

// =============================================================================================
// TKivUpDown

KIV_BEGIN_CLASS(TKivUpDown, TCustomUpDown)
  KIV_PROP(Associate, MyGetAssociate, MySetAssociate)
  KIV_PROP(AlignButton, AlignButton, SetAlignButton)
  KIV_PROP(ArrowKeys, ArrowKeys, SetArrowKeys)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Hint, Hint, SetHint)
  KIV_PROP(Increment, Increment, SetIncrement)
  KIV_PROP(Orientation, Orientation, SetOrientation)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(Wrap, Wrap, SetWrap)
  KIV_PROP(OnChanging, OnChanging, OnChanging)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
KIV_END_CLASS

TKivUpDown::TKivUpDown(TComponent* AOwner) : TCustomUpDown(AOwner) {}

void TKivUpDown::MySetAssociate(TWinControl* control) {
  // The link is cut while the range and position are set, so these steps cannot disturb an edit.
  // The new association is made last, when the up-down already carries fitting numbers. A control
  // other than a TKivEdit is just associated.
  SetAssociate(nullptr);
  if (TKivEdit* edit = dynamic_cast<TKivEdit*>(control)) edit->FixUpDown(this);
  SetAssociate(control);
}

namespace {
// Keeps the low 16 bits and reads them as a signed number, the width an up-down works with. Values
// from -32768 to 32767 stay as they are; 40000 becomes 40000 - 65536 = -25536.
int Low16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
}  // namespace

void TKivUpDown::SetBoundsFromValue(int min, int max, int position) {
  // The range comes first, as a position would otherwise be fitted to the old limits.
  SetRangeFromValue(min, max);
  SetPosition(Low16(position));
}

void TKivUpDown::SetRangeFromValue(int min, int max) {
  SetMin(Low16(min));
  SetMax(Low16(max));
}

void TKivUpDown::CreateWnd() {
  // The value may have changed since the association was made, so the numbers are refreshed before
  // the native control is created from them.
  if (TKivEdit* edit = dynamic_cast<TKivEdit*>(Associate())) edit->FixUpDown(this);
  TCustomUpDown::CreateWnd();
}

// =============================================================================================
// Edit controllers

KIV_BEGIN_ABSTRACT_CLASS(TKivEditController, TKivValueViewerControllerAncestor)
KIV_END_CLASS

TKivEditController::TKivEditController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

// The default for controllers without numeric bounds; the three arguments stay untouched and must
// not be used after false.
bool TKivEditController::GetUpDown(int&, int&, int&) { return false; }

KIVCTL_CONTROLLER_LINKS(TKivEditController, TKivEdit)

void TKivEditController::VNotify(TValueNotifications ns) {
  if (!FireEvents(ns)) return;
  // For a new link both the bounds and the text are fresh to the edit.
  if (ns.Contains(vnLink)) ns << vnRange << vnChange;
  if ((ns.Contains(vnRange) || ns.Contains(vnChange)) && FViewer) FViewer->ValueChanged(ns);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivEditStringController, TKivEditController)
KIV_END_CLASS

TKivEditStringController::TKivEditStringController(TComponent* AOwner)
    : TKivEditController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivEditStringController, TKivEditController, TKivVCustomString)

bool TKivEditStringController::IsTextValid(const String&) { return true; }

String TKivEditStringController::GetText() {
  // An unlinked controller shows an empty edit.
  return FTypedValue ? FTypedValue->GetValue() : String();
}

void TKivEditStringController::SetText(const String& text) {
  if (FTypedValue) FTypedValue->SetValue(text);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivEditIntegerController, TKivEditController)
KIV_END_CLASS

TKivEditIntegerController::TKivEditIntegerController(TComponent* AOwner)
    : TKivEditController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivEditIntegerController, TKivEditController, TKivVCustomInteger)

bool TKivEditIntegerController::IsTextValid(const String& text) {
  int n = 0;
  // Without a value there are no bounds to test, so no text is valid; nor is an empty or
  // non-numeric one.
  if (!FTypedValue || !TryStrToInt(text, n)) return false;
  // Both bounds belong to the range.
  return FTypedValue->GetMin() <= n && FTypedValue->GetMax() >= n;
}

bool TKivEditIntegerController::GetUpDown(int& min, int& max, int& position) {
  if (!FTypedValue) return false;
  min = FTypedValue->GetMin();
  max = FTypedValue->GetMax();
  position = FTypedValue->GetValue();
  return true;
}

String TKivEditIntegerController::GetText() {
  return FTypedValue ? IntToStr(FTypedValue->GetValue()) : String();
}

void TKivEditIntegerController::SetText(const String& text) {
  int n = 0;
  // Text that is no number is dropped. The bounds are not tested here; that is the part of
  // IsTextValid.
  if (FTypedValue && TryStrToInt(text, n)) FTypedValue->SetValue(n);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivEditColorController, TKivEditController)
  KIV_PROP(BitShift, BitShift, SetBitShift)
  KIV_PROP(ColorName, ColorName, SetColorName)
KIV_END_CLASS

TKivEditColorController::TKivEditColorController(TComponent* AOwner)
    : TKivEditController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivEditColorController, TKivEditController, TKivVColor)
KIVCTL_COLOR_CHANNEL(TKivEditColorController, TKivEditController)

bool TKivEditColorController::IsTextValid(const String& text) {
  const String current = FViewer ? FViewer->Text() : text;
  int n = 0;
  return TryStrToInt(current, n) && n >= 0 && n <= 255;
}

bool TKivEditColorController::GetUpDown(int& min, int& max, int& position) {
  min = 0;
  max = 255;
  // The range of a colour channel is known without a value, so the up-down works even when
  // unlinked and then stands in the middle, at 128.
  position = FTypedValue ? GetColorChannel(FTypedValue->GetValue()) : 128;
  return true;
}

String TKivEditColorController::GetText() {
  return FTypedValue ? IntToStr(GetColorChannel(FTypedValue->GetValue())) : String();
}

void TKivEditColorController::SetText(const String& text) {
  int n = 0;
  // A channel is one byte, so the limits are tested before the cast; 256 would otherwise wrap to
  // 0.
  if (!FTypedValue || !TryStrToInt(text, n) || n < 0 || n > 255) return;
  // The edit covers one channel of the colour, so the present colour is passed in as the base for
  // the new one.
  FTypedValue->SetValue(SetColorChannel(FTypedValue->GetValue(), static_cast<unsigned char>(n)));
}

// =============================================================================================
// Magnitude controller

KIV_BEGIN_CLASS(TKivEditIntegerMagnitudeController, TKivEditIntegerController)
KIV_END_CLASS

TKivEditIntegerMagnitudeController::TKivEditIntegerMagnitudeController(TComponent* AOwner)
    : TKivEditIntegerController(AOwner) {}

// A magnitude needs both a number and a unit, so most methods below do nothing until the two are
// linked.
bool TKivEditIntegerMagnitudeController::Linked() const {
  return FTypedValue && FUnitsController;
}

int TKivEditIntegerMagnitudeController::Multiplier() {
  const int m = FUnitsController ? FUnitsController->GetValueMultiplier() : 1;
  // Zero and negative multipliers count as 1, which keeps the divisions below from dividing by
  // zero or turning a range around.
  return m > 0 ? m : 1;
}

void TKivEditIntegerMagnitudeController::SetUnitsController(
    TKivListBoxCustomUnitsController* units) {
  if (units == FUnitsController) return;
  FUnitsController = units;
  // The units controller may be destroyed first; this request brings the opRemove call in which
  // Notification drops the pointer.
  if (units) units->FreeNotification(this);
  // The same value reads differently in another unit, and its bounds do too, so both are announced
  // after the switch.
  VNotify(TValueNotifications{vnChange, vnRange});
}

void TKivEditIntegerMagnitudeController::Notification(TComponent* AComponent,
                                                      TOperation Operation) {
  if (Operation == opRemove && AComponent && AComponent == FUnitsController)
    FUnitsController = nullptr;
  TKivEditIntegerController::Notification(AComponent, Operation);
}

// Besides the edit that shows the number, the list of units is accepted as a partner.
bool TKivEditIntegerMagnitudeController::CanControlViewer(TComponent* viewer) {
  return dynamic_cast<TKivEdit*>(viewer) ||
         dynamic_cast<TKivListBoxCustomUnitsController*>(viewer);
}

// Gives the value in its base unit, not divided by the multiplier, and -1 when there is no value.
int TKivEditIntegerMagnitudeController::GetInteger() {
  return FTypedValue ? FTypedValue->GetValue() : -1;
}

String TKivEditIntegerMagnitudeController::GetText() {
  if (!Linked()) return String();
  // The division drops the remainder: a value of 1536 with a multiplier of 1024 shows as 1.
  // Showing it does not change the value.
  return IntToStr(FTypedValue->GetValue() / Multiplier());
}

bool TKivEditIntegerMagnitudeController::IsTextValid(const String& text) {
  int n = 0;
  if (!Linked() || !TryStrToInt(text, n)) return false;
  // The product is formed in 64 bits because it can exceed an int: 3000000 times 1024 is
  // 3072000000. The bounds are then compared in the base unit.
  const long long product = static_cast<long long>(n) * Multiplier();
  return FTypedValue->GetMin() <= product && product <= FTypedValue->GetMax();
}

void TKivEditIntegerMagnitudeController::SetText(const String& text) {
  int n = 0;
  if (!Linked() || !TryStrToInt(text, n)) return;
  const long long product = static_cast<long long>(n) * Multiplier();
  // SetText can be called without a prior IsTextValid, so a product that does not fit an int is
  // dropped before the cast.
  if (product < INT32_MIN || product > INT32_MAX) return;
  FTypedValue->SetValue(static_cast<int>(product));
}

bool TKivEditIntegerMagnitudeController::GetUpDown(int& min, int& max, int& position) {
  if (!Linked()) return false;
  const int m = Multiplier();
  // The bounds are scaled like the text: with a multiplier of 1000, limits of 0 and 5000 let the
  // arrows run from 0 to 5.
  min = FTypedValue->GetMin() / m;
  max = FTypedValue->GetMax() / m;
  position = FTypedValue->GetValue() / m;
  return true;
}

// Choosing another unit keeps the number on screen and changes the value behind it: "5" stands for
// 5 with a multiplier of 1 and for 5120 with 1024.
void TKivEditIntegerMagnitudeController::ViewUnitsChanged() {
  if (!FViewer) return;
  // Leaving out vnChange is what keeps the text; with it the edit would load the old value
  // converted to the new unit. The range alone makes it judge the text against the new limits.
  FViewer->ValueChanged(TValueNotifications{vnRange});
  // The text is read after that judgement, since under iaNever the edit may have put back an
  // earlier one. If the number does not fit the bounds in the new unit, the value stays as it was.
  const String text = FViewer->Text();
  if (IsTextValid(text)) SetText(text);
  // The arrows step in the chosen unit, within its bounds.
  FViewer->RefreshUpDowns();
}
