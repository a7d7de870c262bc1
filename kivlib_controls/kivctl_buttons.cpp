// The value-bound check box and radio button and their controllers.
#include "kivctl_viewer.h"

// The value updates of a viewer of a checked state and of its family's controller: the
// controller hands its value's changes (and a new link) to the viewer, which then shows the
// controller's checked state.
#define KIVCTL_CHECKED_VALUE_UPDATES(Viewer, Controller)                               \
  void Viewer::SetController(Controller* controller) {                                 \
    kivctl::ViewerSetController(this, FController, controller,                         \
                                TValueNotifications{vnChange});                        \
  }                                                                                    \
  void Viewer::ValueChanged(TValueNotifications ns) {                                  \
    if (FUpdating || !FController) return;                                             \
    FUpdating = true;                                                                  \
    if (ns.Contains(vnChange)) SetChecked(FController->GetChecked());                  \
    FUpdating = false;                                                                 \
  }                                                                                    \
  void Controller::VNotify(TValueNotifications ns) {                                   \
    if (!FireEvents(ns)) return;                                                       \
    if (ns.Contains(vnLink)) ns << vnChange;                                           \
    if (ns.Contains(vnChange) && FViewer) FViewer->ValueChanged(ns);                   \
  }

// =============================================================================================
// Check box

KIV_BEGIN_CLASS(TKivCheckBox, TCustomCheckBox)
  KIV_PROP(Controller, Controller, SetController)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(AllowGrayed, AllowGrayed, SetAllowGrayed)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(State, State, SetState)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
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

TKivCheckBox::TKivCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}

// The lambda reads Checked() when it runs, after the inherited click, so the controller receives
// the state as any OnClick handler left it. FUpdating goes along because ValueChanged holds it set
// while it writes the controller's state into the box, so a click raised by that write can be told
// from a user's.
void TKivCheckBox::Click() {
  TCustomCheckBox::Click();
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetChecked(Checked()); });
}

KIVCTL_VIEWER_LINKS(TKivCheckBox, TCustomCheckBox, TKivCheckBoxController, )

KIV_BEGIN_ABSTRACT_CLASS(TKivCheckBoxController, TKivValueViewerControllerAncestor)
KIV_END_CLASS

TKivCheckBoxController::TKivCheckBoxController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

// When FireEvents returns false, the VNotify supplied below stops there and the box keeps its old
// state. Otherwise a new link counts as a change, so the box takes the linked value's state at
// once rather than at the next change.
KIVCTL_CONTROLLER_LINKS(TKivCheckBoxController, TKivCheckBox)
KIVCTL_CHECKED_VALUE_UPDATES(TKivCheckBox, TKivCheckBoxController)

KIV_BEGIN_CLASS(TKivCheckBoxBooleanController, TKivCheckBoxController)
KIV_END_CLASS

TKivCheckBoxBooleanController::TKivCheckBoxBooleanController(TComponent* AOwner)
    : TKivCheckBoxController(AOwner) {}

// FTypedValue is null while no fitting value is linked, so the two methods below test it before
// use.
KIVCTL_TYPED_VALUE(TKivCheckBoxBooleanController, TKivCheckBoxController, TKivVCustomBoolean)

bool TKivCheckBoxBooleanController::GetChecked() {
  // Without a value the box reads as unchecked.
  return FTypedValue ? FTypedValue->GetValue() : false;
}

// The write needs a viewer as well as a value: a controller that no box uses leaves its value
// alone.
void TKivCheckBoxBooleanController::SetChecked(bool checked) {
  if (FTypedValue && FViewer) FTypedValue->SetValue(checked);
}

// =============================================================================================
// Radio button

KIV_BEGIN_CLASS(TNotifyRadioButton, TButtonControl)
KIV_END_CLASS

TNotifyRadioButton::TNotifyRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 113;
  FHeight = 17;
  // This replaces the inherited style set rather than adding to it, so the button has just these
  // two flags. Without csDoubleClicks a double click would not reach the control as one.
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
  // With taRightJustify the caption stands to the right of the circle, which is the system's
  // default; CreateParams adds a style bit just for taLeftJustify.
  FAlignment = taRightJustify;
}

// Clicks, mnemonics, code and a controller's updates all change the state through here. An
// unchanged state returns at once, so pressing a button that is already checked raises no second
// click.
void TNotifyRadioButton::SetChecked(bool checked) {
  if (checked == FChecked) return;
  // The field is set before anything is called, so handlers that run below already see the new
  // state.
  FChecked = checked;
  // The Tab key stops at a checked button and skips an unchecked one, which gives a group of radio
  // buttons a single stop.
  SetTabStop(checked);
  // Before the window exists the state is just remembered, and CreateWnd shows it later. Neither
  // Click nor StateChanged runs then, so a state set this early does not reach a controller.
  if (!HandleAllocated()) return;
  SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // Losing the check is no click, so OnClick stays silent for the button that is switched off.
  if (checked) {
    Changed();
    Click();
  }
  // This runs for both directions and comes after Click, so an OnClick handler runs before the
  // controller has been handed the new state.
  StateChanged();
}

void TNotifyRadioButton::SetAlignment(TAlignment alignment) {
  if (alignment == FAlignment) return;
  FAlignment = alignment;
  // The alignment is a window style that CreateParams works out, so a live window must be built
  // anew to show it.
  RecreateWnd();
}

// An empty hook for descendants; TKivRadioButton overrides it to pass the state to its controller.
void TNotifyRadioButton::StateChanged() {}

void TNotifyRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  // Building on the system's BUTTON class gives the window its native drawing and the BN_
  // notifications that WndProc handles.
  CreateSubClass(Params, "BUTTON");
  // This style, unlike BS_AUTORADIOBUTTON, does not move the mark by itself. Windows merely
  // reports the click, and SetChecked then sets the mark with BM_SETCHECK, so FChecked and the
  // screen change together.
  Params.Style |= BS_RADIOBUTTON;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

// The system always has the new-style controls, so the inherited creation serves.
void TNotifyRadioButton::CreateWindowHandle(const TCreateParams& Params) {
  TButtonControl::CreateWindowHandle(Params);
}

void TNotifyRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // A new window starts unchecked, so the remembered state is restored after each creation,
  // RecreateWnd included. The message is sent directly because SetChecked would return early on
  // the equal state.
  SendMessageA(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TNotifyRadioButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CTL3DCHANGED:
      // The border look is fixed when the window is created, so a change of it needs a new window
      // too.
      RecreateWnd();
      return;
    case CM_DIALOGCHAR:
      // The mnemonic takes the focus, then checks the button (which clicks it).
      if (IsAccel(Message.WParam, Caption()) && CanFocus()) {
        SetFocus();
        // SetFocus can be undone by an exit handler elsewhere, such as an edit that takes the
        // focus back for invalid text. The button is then left as it was, but the key still counts
        // as handled.
        if (Focused()) SetChecked(true);
        Message.Result = 1;
        return;
      }
      break;
    case CN_COMMAND:
      // A press that lost the focus on the way is no click.
      if (ClicksDisabled()) return;
      // The click goes to SetChecked and not straight to Click, so the state changes first and
      // Click follows from the change.
      if (HIWORD(Message.WParam) == BN_CLICKED)
        SetChecked(true);
      else if (HIWORD(Message.WParam) == BN_DOUBLECLICKED)
        DblClick();
      // The inherited handler is skipped for this message, as both notifications of interest have
      // been dealt with here.
      return;
  }
  TButtonControl::WndProc(Message);
}

KIV_BEGIN_CLASS(TKivRadioButton, TNotifyRadioButton)
  KIV_PROP(Controller, Controller, SetController)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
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

TKivRadioButton::TKivRadioButton(TComponent* AOwner) : TNotifyRadioButton(AOwner) {}

// Passes on checking and unchecking alike; the two controllers in this file ignore the unchecking.
// FUpdating is set while ValueChanged shows the controller's state, which marks a change that came
// from the value itself.
void TKivRadioButton::StateChanged() {
  TNotifyRadioButton::StateChanged();
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetChecked(FChecked); });
}

KIVCTL_VIEWER_LINKS(TKivRadioButton, TNotifyRadioButton, TKivRadioButtonController, )

KIV_BEGIN_ABSTRACT_CLASS(TKivRadioButtonController, TKivValueViewerControllerAncestor)
KIV_END_CLASS

TKivRadioButtonController::TKivRadioButtonController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

KIVCTL_CONTROLLER_LINKS(TKivRadioButtonController, TKivRadioButton)
KIVCTL_CHECKED_VALUE_UPDATES(TKivRadioButton, TKivRadioButtonController)

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivRadioButtonBooleanController, TKivRadioButtonController)
  KIV_PROP(ForTruth, ForTruth, SetForTruth)
KIV_END_CLASS

TKivRadioButtonBooleanController::TKivRadioButtonBooleanController(TComponent* AOwner)
    : TKivRadioButtonController(AOwner) {}

// The bound type is the same TKivVBoolean that EnumControllersOfValue tests for, so the
// controllers it builds can take the value.
KIVCTL_TYPED_VALUE(TKivRadioButtonBooleanController, TKivRadioButtonController, TKivVBoolean)

bool TKivRadioButtonBooleanController::GetChecked() {
  if (!FTypedValue) return !FForTruth;
  return xor_(FTypedValue->GetValue(), FForTruth);
}

// Only a button that becomes checked writes. With two buttons on one value, checking the one whose
// FForTruth is false writes false, and the other's unchecking writes nothing, so the pair cannot
// overwrite each other.
void TKivRadioButtonBooleanController::SetChecked(bool checked) {
  if (FTypedValue && FViewer && checked) FTypedValue->SetValue(FForTruth);
}

void TKivRadioButtonBooleanController::SetForTruth(bool b) {
  if (b == FForTruth) return;
  FForTruth = b;
  // What counts as checked depends on FForTruth, so the viewer has to read its state again
  // although the value itself is unchanged.
  ValueNotification(TValueNotifications{vnChange});
}

// The suffix tells apart two controllers of the same value, whose inherited titles could be equal.
String TKivRadioButtonBooleanController::GetTitle() {
  return TKivRadioButtonController::GetTitle() + "->" + (FForTruth ? "True" : "False");
}

// Builds two controllers for a boolean value, the one for True first; a value of another type
// yields none.
void TKivRadioButtonBooleanController::EnumControllersOfValue(TComponent* owner,
                                                              TKivValue* value, TList* list) {
  if (!dynamic_cast<TKivVBoolean*>(value)) return;
  for (bool truth : {true, false}) {
    auto* copy = dynamic_cast<TKivRadioButtonBooleanController*>(CreateCopy(owner));
    if (!copy) continue;
    copy->SetValue(value);
    // The field is set directly, without the notification that SetForTruth would send.
    copy->FForTruth = truth;
    if (list) list->Add(copy);
  }
}

// The inherited part is copied first. A source of another controller type leaves FForTruth as it
// was.
void TKivRadioButtonBooleanController::Assign(TPersistent* Source) {
  TKivRadioButtonController::Assign(Source);
  if (auto* source = dynamic_cast<TKivRadioButtonBooleanController*>(Source))
    FForTruth = source->FForTruth;
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivRadioButtonIndexController, TKivRadioButtonController)
  KIV_PROP(Index, Index, SetIndex)
KIV_END_CLASS

TKivRadioButtonIndexController::TKivRadioButtonIndexController(TComponent* AOwner)
    : TKivRadioButtonController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivRadioButtonIndexController, TKivRadioButtonController, TKivVCustomIndex)

bool TKivRadioButtonIndexController::GetChecked() {
  // With several buttons on one value, the one whose FIndex equals the value's index is checked;
  // without a value none is.
  return FTypedValue && FTypedValue->GetIndex() == FIndex;
}

// Unchecking is ignored because another button's checking supplies the new index.
void TKivRadioButtonIndexController::SetChecked(bool checked) {
  if (!FTypedValue || !FViewer || !checked) return;
  const int count = FTypedValue->GetRanges() ? FTypedValue->GetRanges()->Count() : 0;
  // A value without ranges counts as zero entries, so nothing is written. With 3 ranges, indexes 0
  // to 2 are written, while -1 and 3 are ignored.
  if (FIndex >= 0 && FIndex < count) FTypedValue->SetIndex(FIndex);
}

void TKivRadioButtonIndexController::SetIndex(int i) {
  if (i == FIndex) return;
  FIndex = i;
  // The same value may match the new index and not the old one, so the viewer must look again.
  ValueNotification(TValueNotifications{vnChange});
}

String TKivRadioButtonIndexController::GetTitle() {
  String title = TKivRadioButtonController::GetTitle() + "->";
  // Titles count from 1: FIndex 0 gives "->Index1". An index of -1 means no choice, and the title
  // then ends in "->".
  if (FIndex != -1) title += "Index" + IntToStr(FIndex + 1);
  return title;
}

// Builds one controller per range of an index value: 3 ranges give controllers with FIndex 0, 1
// and 2. A value of another type, or one without ranges, yields none.
void TKivRadioButtonIndexController::EnumControllersOfValue(TComponent* owner, TKivValue* value,
                                                            TList* list) {
  auto* index = dynamic_cast<TKivVCustomIndex*>(value);
  if (!index) return;
  const int count = index->GetRanges() ? index->GetRanges()->Count() : 0;
  for (int i = 0; i < count; ++i) {
    auto* copy = dynamic_cast<TKivRadioButtonIndexController*>(CreateCopy(owner));
    if (!copy) continue;
    copy->SetValue(value);
    copy->FIndex = i;
    if (list) list->Add(copy);
  }
}

// FIndex is taken over without a range check; SetChecked checks it against the value's ranges at
// the time of writing.
void TKivRadioButtonIndexController::Assign(TPersistent* Source) {
  TKivRadioButtonController::Assign(Source);
  if (auto* source = dynamic_cast<TKivRadioButtonIndexController*>(Source))
    FIndex = source->FIndex;
}
