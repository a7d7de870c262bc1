// Standard controls: labels, edits and memos, group boxes, and what every standard control
// shares. Buttons are in stdbuttons.cpp, list and combo boxes in stdlists.cpp.
#include "stdctrls.h"

#include "stdctrls_internal.h"

#include <commctrl.h>

#include <vector>

// Paints and sizes labels, wraps the system's EDIT class for edits and memos, and draws group
// boxes. Edits keep their settings in fields: CreateParams turns some into styles, CreateWnd sends
// others as messages, and setters either message the live window or go through SetCreationValue.
// DestroyWnd and CreateWnd carry selection and modified flag from one window to the next. Each
// family's Dispatch reacts to text or font changes by repainting or resizing. AnswerCtlColor
// serves the consecutive WM_CTLCOLOR messages, shifted by Base, and returns a brush the control
// still owns.
bool LayerDetail::AnswerCtlColor(TWinControl* Control, TMessage& Message, UINT Base) {
  if (Message.Msg < Base + WM_CTLCOLORMSGBOX || Message.Msg > Base + WM_CTLCOLORSTATIC)
    return false;
  HDC DC = reinterpret_cast<HDC>(Message.WParam);
  SetTextColor(DC, ColorToRGB(Control->Font()->Color()));
  SetBkColor(DC, ColorToRGB(Control->Brush()->Color()));
  Message.Result = reinterpret_cast<LRESULT>(Control->Brush()->Handle());
  return true;
}

// The first single ampersand decides, and later ones are not looked at. In "A && &Exit" the
// doubled pair is skipped as a literal ampersand, then "&E" is compared with the key, so 'e' and
// 'E' both match.
bool IsAccel(WPARAM Key, const String& Caption) {
  // Writing the bound as I + 1 < size keeps the look-ahead inside the string: an ampersand at the
  // very end is ignored, and an empty caption does not underflow the unsigned size.
  for (size_t I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != '&') continue;
    if (Caption[I + 1] == '&') {
      // Together with the loop's own increment this passes both characters of the pair, so the
      // second is not taken for the start of a mnemonic.
      ++I;
      continue;
    }
    char A = Caption[I + 1], B = static_cast<char>(Key);
    CharUpperBuffA(&A, 1);
    CharUpperBuffA(&B, 1);
    return A == B;
  }
  return false;
}

using namespace LayerDetail;

namespace {

// The reader finds these classes by name also where no published field declares them.
const bool Registered = [] {
  const TPersistentClass Classes[] = {
      TLabel::StaticClass(),    TEdit::StaticClass(),     TMemo::StaticClass(),
      TButton::StaticClass(),   TCheckBox::StaticClass(), TRadioButton::StaticClass(),
      TListBox::StaticClass(),  TComboBox::StaticClass(), TGroupBox::StaticClass()};
  RegisterClasses(Classes, 8);
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Labels

KIV_BEGIN_CLASS(TCustomLabel, TGraphicControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TLabel, TCustomLabel)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(AutoSize, AutoSize, SetAutoSize)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(FocusControl, FocusControl, SetFocusControl)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowAccelChar, ShowAccelChar, SetShowAccelChar)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(Transparent, Transparent, SetTransparent)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(WordWrap, WordWrap, SetWordWrap)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // csOpaque matches Paint, which fills the whole background unless the label is transparent;
  // SetTransparent keeps the two in step.
  FControlStyle.Include(csOpaque).Include(csReplicatable);
  FWidth = 65;
  FHeight = 17;
}

// Shared by Paint and AdjustBounds, so that text is measured with the same wrapping, tab and
// ampersand rules it is drawn with. A flag added in just one of them would make the computed size
// differ from the drawn text.
UINT TCustomLabel::DrawTextFlags() const {
  UINT F = DT_EXPANDTABS;
  switch (FAlignment) {
    case taRightJustify: F |= DT_RIGHT; break;
    case taCenter: F |= DT_CENTER; break;
    default: F |= DT_LEFT; break;
  }
  if (FWordWrap) F |= DT_WORDBREAK;
  if (!FShowAccelChar) F |= DT_NOPREFIX;
  return F;
}

void TCustomLabel::Paint() {
  TCanvas* C = Canvas();
  TRect R(0, 0, Width(), Height());
  if (!FTransparent) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
  }
  C->Brush()->SetStyle(bsClear);
  C->SetFont(Font());
  String Text = Caption();
  if (FAutoSize && FWordWrap && Text.empty()) Text = " ";
  HDC DC = C->Handle();
  // Character cells must not paint their own background, or a transparent label would show boxes
  // behind its text and the second pass of a disabled label would wipe out the first.
  SetBkMode(DC, TRANSPARENT);
  RECT RR = R;
  // Disabled text is drawn twice to look engraved: a highlight copy one pixel down and right, then
  // the shadow copy at the true position. The shadow has to come last to lie on top.
  if (!Enabled()) {
    OffsetRect(&RR, 1, 1);
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &RR, DrawTextFlags());
    OffsetRect(&RR, -1, -1);
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(DC, ColorToRGB(Font()->Color()));
  }
  DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &RR, DrawTextFlags());
}

// Measures the caption and resizes the label to fit. It does nothing while the component is being
// loaded, when properties arrive one by one; Loaded makes the one call that counts then.
void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading))
    return;
  String Text = Caption();
  // Text that would draw nothing is measured as a space, so an empty label keeps the height of a
  // line and does not collapse to nothing.
  if (Text.empty() || (FShowAccelChar && Text == "&")) Text = " ";
  // The screen's DC is enough for measuring and needs no window of the label's own. The old font
  // is selected back before the DC is released, since the label's font must not stay selected in
  // it.
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  // With word wrap the current width is the width to wrap at, and DT_CALCRECT extends the height;
  // without it the rectangle is widened to fit the text.
  RECT R{0, 0, Width(), 0};
  DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DrawTextFlags() | DT_CALCRECT);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  int X = Left();
  const int W = R.right - R.left, H = R.bottom - R.top;
  // A right-aligned label keeps its right edge: at Left 10 and Width 65, a new width of 40 gives X
  // = 10 + 65 - 40 = 35, and the edge stays at 75.
  if (FAlignment == taRightJustify) X = Left() + Width() - W;
  SetBounds(X, Top(), W, H);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      TGraphicControl::Dispatch(Message);
      // Invalidated before the bounds change, so that the area of the old text is marked for
      // repainting even when the label then shrinks.
      Invalidate();
      AdjustBounds();
      return;
    case CM_FONTCHANGED:
      TGraphicControl::Dispatch(Message);
      AdjustBounds();
      return;
    case CM_DIALOGCHAR:
      // The label's mnemonic focuses the control it names; a hidden label has none.
      if (FFocusControl && Visible() && Enabled() && FShowAccelChar &&
          IsAccel(Message.WParam, Caption()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        // A result of 1 marks the key as handled. When a condition fails, the message goes on to
        // the base class instead.
        Message.Result = 1;
        return;
      }
      TGraphicControl::Dispatch(Message);
      return;
    default:
      TGraphicControl::Dispatch(Message);
  }
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  // Alignment moves the text within the bounds but does not change its measured size, so a repaint
  // is enough.
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (Value == FFocusControl) return;
  FFocusControl = Value;
  // Asks the control to announce its destruction; Notification then clears FFocusControl, which
  // would otherwise dangle and be used at the next mnemonic.
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Edits

KIV_BEGIN_CLASS(TCustomEdit, TWinControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TEdit, TCustomEdit)
  KIV_PROP(AutoSelect, AutoSelect, SetAutoSelect)
  KIV_PROP(AutoSize, AutoSize, SetAutoSize)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP(CharCase, CharCase, SetCharCase)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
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
  KIV_PROP(Text, Text, SetText)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnChange, OnChange, OnChange)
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

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FControlStyle.Exclude(csCaptureMouse);  // the window class takes the mouse itself
  SetOwnColor(clWindow);
}

// The base fills in the common parameters before the window class and edit styles are added. These
// values take effect when a window is made; of the settings used here, SetReadOnly alone also
// messages a live window directly.
void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "EDIT");
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_TABSTOP;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  if (FOEMConvert) Params.Style |= ES_OEMCONVERT;
  if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
  AddBorderStyle(Params, FBorderStyle);
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  HWND H = Handle();
  if (FMaxLength > 0) SendMessageA(H, EM_LIMITTEXT, FMaxLength, 0);
  // The cast to BYTE stops a character above 127 from being sign-extended into a huge WPARAM where
  // char is signed.
  if (FPasswordChar) SendMessageA(H, EM_SETPASSWORDCHAR, static_cast<BYTE>(FPasswordChar), 0);
  if (FStateSaved) {
    // The flag is cleared so that one saved state is restored once; a later window without a fresh
    // DestroyWnd before it does not get an old selection.
    FStateSaved = false;
    SendMessageA(H, EM_SETSEL, FSavedSelStart, static_cast<LPARAM>(FSavedSelEnd));
    SendMessageA(H, EM_SETMODIFY, FSavedModified, 0);
  }
  UpdateHeight();
}

void TCustomEdit::DestroyWnd() {
  // The state has to be read before the base call, which takes the window away. The saved fields
  // are DWORDs filled by EM_GETSEL through pointers, and CreateWnd puts them into the next window.
  if (HandleAllocated()) {
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&FSavedSelStart),
                 reinterpret_cast<LPARAM>(&FSavedSelEnd));
    FSavedModified = SendMessageA(Handle(), EM_GETMODIFY, 0, 0) != 0;
    FStateSaved = true;
  }
  TWinControl::DestroyWnd();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// Messages handled completely return early. CM_ENTER does not: after the optional SelectAll it
// goes on to the base class. The test for ES_MULTILINE reads the live window's style, so a memo
// keeps its caret. GetKeyState is negative while a button is down, so the selection is made only
// with all three mouse buttons up.
void TCustomEdit::Dispatch(TMessage& Message) {
  // A window made again (a style it was made with changed) gets the focus back, which selects
  // all of a one-line edit: the selection is put back after.
  if (Message.Msg == CM_RECREATEWND && HandleAllocated()) {
    DWORD Start = 0, End = 0;
    Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
    TWinControl::Dispatch(Message);
    // CreateWnd has already restored the selection once, but the focus coming back can replace it,
    // hence this second time. The handle is tested again because the base call may have left no
    // window.
    if (HandleAllocated()) Perform(EM_SETSEL, Start, static_cast<LPARAM>(End));
    return;
  }
  // The edit control keeps the border it was made with: a new one is made.
  // The new window takes the height of its border (CreateWnd); without one it is set here.
  if (Message.Msg == CM_CTL3DCHANGED && HandleAllocated() && FBorderStyle == bsSingle) {
    RecreateWnd();
    return;
  }
  // Reached when there is no window or no single border, so nothing has to be rebuilt and the
  // height alone is brought up to date.
  if (Message.Msg == CM_CTL3DCHANGED) {
    TWinControl::Dispatch(Message);
    if (!ComponentState().Contains(csLoading)) UpdateHeight();
    return;
  }
  if (Message.Msg == CN_COMMAND) {
    // Other notifications of the edit end here and are not passed to the base class.
    if (HIWORD(Message.WParam) == EN_CHANGE) Change();
    return;
  }
  if (Message.Msg == CM_FONTCHANGED) {
    TWinControl::Dispatch(Message);
    if (!ComponentState().Contains(csLoading)) UpdateHeight();
    return;
  }
  // A one-line edit entered by the keyboard (Tab, a mnemonic) has its whole text selected, so
  // that typing replaces it; one entered by a click keeps the caret the click placed.
  if (Message.Msg == CM_ENTER && FAutoSelect && HandleAllocated() &&
      !(GetWindowLongA(Handle(), GWL_STYLE) & ES_MULTILINE) && GetKeyState(VK_LBUTTON) >= 0 &&
      GetKeyState(VK_RBUTTON) >= 0 && GetKeyState(VK_MBUTTON) >= 0)
    SelectAll();
  if (AnswerCtlColor(this, Message)) return;
  TWinControl::Dispatch(Message);
}

// EM_GETSEL accepts a null pointer for the end it is not asked for. S starts at 0, so a message
// nobody answers reads as the start of the text.
int TCustomEdit::SelStart() {
  DWORD S = 0;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&S), 0);
  return static_cast<int>(S);
}

void TCustomEdit::SetSelStart(int Value) {
  HandleNeeded();
  // Equal start and end make an empty selection, so this moves the caret and drops what was
  // selected before.
  Perform(EM_SETSEL, static_cast<WPARAM>(Value), static_cast<LPARAM>(Value));
}

int TCustomEdit::SelLength() {
  DWORD S = 0, E = 0;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&S), reinterpret_cast<LPARAM>(&E));
  return static_cast<int>(E) - static_cast<int>(S);
}

// Keeps the start and moves the end: with a selection starting at 3, a Value of 4 selects the
// range 3 to 7, the end being exclusive.
void TCustomEdit::SetSelLength(int Value) {
  HandleNeeded();
  const int S = SelStart();
  Perform(EM_SETSEL, static_cast<WPARAM>(S), static_cast<LPARAM>(S + Value));
}

// Cuts the selection out of the full text, as an edit control has no plain message for it. For
// "abcdef" with start 2 and length 3 the result is "cde". An empty selection, or a start at or
// past the end, gives an empty string, and substr shortens a length that runs over.
String TCustomEdit::SelText() {
  const String T = Text();
  const int S = SelStart(), L = SelLength();
  if (S < 0 || L <= 0 || static_cast<size_t>(S) >= T.size()) return String();
  return T.substr(static_cast<size_t>(S), static_cast<size_t>(L));
}

void TCustomEdit::SetSelText(const String& Value) {
  HandleNeeded();
  // With nothing selected the text is inserted at the caret. The 0 tells the control that the
  // replacement cannot be undone.
  Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomEdit::SelectAll() {
  // A range of 0 to -1 is the edit control's way to say the whole text. Without a window nothing
  // happens, and none is made for it, unlike in the selection setters above.
  if (HandleAllocated()) Perform(EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection() {
  if (HandleAllocated()) Perform(WM_CLEAR, 0, 0);
}

// The flag lives in the window, so without one the answer is false and SetModified has no effect.
bool TCustomEdit::Modified() {
  return HandleAllocated() && Perform(EM_GETMODIFY, 0, 0) != 0;
}

void TCustomEdit::SetModified(bool Value) {
  if (HandleAllocated()) Perform(EM_SETMODIFY, Value, 0);
}

void TCustomEdit::SetMaxLength(int Value) {
  if (Value < 0) Value = 0;
  FMaxLength = Value;
  // Sent for 0 as well, unlike in CreateWnd: a live window may hold an earlier limit, and 0
  // returns it to the control's maximum.
  if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, Value, 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  // Read-only can be switched on a live window, so no new one is needed; CreateParams applies the
  // field to windows made later.
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (Value == FPasswordChar) return;
  FPasswordChar = Value;
  if (HandleAllocated()) {
    // A Value of 0 turns masking off, so it must be sent here, while CreateWnd can leave it out
    // for a new window.
    SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<BYTE>(Value), 0);
    Invalidate();
  }
}

void TCustomEdit::SetCharCase(TEditCharCase Value) { SetCreationValue(FCharCase, Value); }

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  SetCreationValue(FBorderStyle, Value);
  // The border takes part of the height, so the height is worked out again. During loading this is
  // left out, as in Dispatch.
  if (!ComponentState().Contains(csLoading)) UpdateHeight();
}

void TCustomEdit::SetHideSelection(bool Value) { SetCreationValue(FHideSelection, Value); }

void TCustomEdit::SetOEMConvert(bool Value) { SetCreationValue(FOEMConvert, Value); }

// ---------------------------------------------------------------------------------------------
// Memos

namespace {

// The memo's text seen as lines (separated by CR LF; a final separator ends the last line).
class TMemoStrings : public TStrings {
public:
  // Only stores the pointer. The memo passes itself from its own constructor, before it is fully
  // built, so nothing may be called on it here.
  explicit TMemoStrings(TCustomMemo* AMemo) : FMemo(AMemo) {}
  void Clear() override { FMemo->SetText(""); }
  void Delete(int Index) override {
    std::vector<String> L = Split();
    // Relies on Error not returning, for nothing else keeps a bad index from the erase below.
    if (Index < 0 || Index >= static_cast<int>(L.size())) Error(Index);
    L.erase(L.begin() + Index);
    Join(L);
  }
  void Insert(int Index, const String& S) override {
    std::vector<String> L = Split();
    // Index may equal the count here, which appends; reading, replacing and deleting stop one
    // earlier.
    if (Index < 0 || Index > static_cast<int>(L.size())) Error(Index);
    L.insert(L.begin() + Index, S);
    Join(L);
  }

protected:
  String Get(int Index) const override {
    std::vector<String> L = Split();
    if (Index < 0 || Index >= static_cast<int>(L.size())) Error(Index);
    return L[static_cast<size_t>(Index)];
  }
  // No line list is kept: the whole text is fetched and split at each call. A loop that reads
  // Count and each string therefore does work proportional to lines times text length.
  int GetCount() const override { return static_cast<int>(Split().size()); }
  void Put(int Index, const String& S) override {
    std::vector<String> L = Split();
    if (Index < 0 || Index >= static_cast<int>(L.size())) Error(Index);
    L[static_cast<size_t>(Index)] = S;
    Join(L);
  }
  void SetUpdateState(bool Updating) override {
    if (FMemo->HandleAllocated()) {
      FMemo->Perform(WM_SETREDRAW, Updating ? 0 : 1, 0);
      // Turning WM_SETREDRAW back on does not repaint what changed meanwhile, so the memo is
      // invalidated when the update ends.
      if (!Updating) FMemo->Invalidate();
    }
  }

private:
  // For "ab\r\ncd" the first pass finds the line feed at 3, steps back over the carriage return
  // and stores "ab"; P becomes 4 and the rest gives "cd". Empty text gives no lines, "\r\n" gives
  // one empty line, and a bare line feed separates too.
  std::vector<String> Split() const {
    const String T = FMemo->Text();
    std::vector<String> L;
    size_t P = 0;
    while (P < T.size()) {
      size_t E = T.find('\n', P);
      if (E == String::npos) E = T.size();
      size_t Stop = E;
      // Stop > P keeps the look back within the current line, so an empty line does not examine
      // characters before its start.
      if (Stop > P && T[Stop - 1] == '\r') --Stop;
      L.push_back(T.substr(P, Stop - P));
      P = E + 1;
    }
    return L;
  }
  // Ends every line with a separator, the last included, so editing a line of "a" leaves text that
  // ends in CR LF; Split does not count that as a further line. A string that itself contains a
  // line feed reads back as several lines.
  void Join(const std::vector<String>& L) {
    String T;
    for (const String& S : L) T += S + "\r\n";
    FMemo->SetText(T);
  }
  // A plain back pointer, not owned: the memo creates this object and frees it in its destructor.
  TCustomMemo* FMemo;
};

}  // namespace

KIV_BEGIN_CLASS(TCustomMemo, TCustomEdit)
KIV_END_CLASS

KIV_BEGIN_CLASS(TMemo, TCustomMemo)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(HideSelection, HideSelection, SetHideSelection)
  KIV_PROP(ImeMode, ImeMode, SetImeMode)
  KIV_PROP(ImeName, ImeName, SetImeName)
  KIV_PROP(Lines, Lines, SetLines)
  KIV_PROP(MaxLength, MaxLength, SetMaxLength)
  KIV_PROP(OEMConvert, OEMConvert, SetOEMConvert)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ReadOnly, ReadOnly, SetReadOnly)
  KIV_PROP(ScrollBars, ScrollBars, SetScrollBars)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(WantReturns, WantReturns, SetWantReturns)
  KIV_PROP(WantTabs, WantTabs, SetWantTabs)
  KIV_PROP(WordWrap, WordWrap, SetWordWrap)
  KIV_PROP(OnChange, OnChange, OnChange)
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

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(new TMemoStrings(this)) {
  FWidth = 185;
  FHeight = 89;
  FAutoSize = false;
}

TCustomMemo::~TCustomMemo() { TObject::Free(FLines); }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // In a multi-line edit, wrapping is the absence of ES_AUTOHSCROLL, which the base class has just
  // set. It is removed first and then put back where lines must not wrap.
  Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  // A horizontal scroll bar wins over WordWrap: with FWordWrap true and ssBoth, ES_AUTOHSCROLL is
  // set and lines run on.
  if (!FWordWrap || FScrollBars == ssHorizontal || FScrollBars == ssBoth)
    Params.Style |= ES_AUTOHSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FWantReturns) Params.Style |= ES_WANTRETURN;
  if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
  if (FAlignment == taCenter) Params.Style |= ES_CENTER;
}

void TCustomMemo::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    TCustomEdit::Dispatch(Message);
    // A multi-line edit claims Tab and Enter from the dialog by itself. Both claims are cleared
    // from its answer and given back according to the two fields, read afresh at each query; other
    // bits, such as the one for arrow keys, stay as the control set them.
    Message.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
    return;
  }
  TCustomEdit::Dispatch(Message);
}

// The Enter that no default button took reaches the memo; without WantReturns it is dropped
// after OnKeyPress has seen it.
void TCustomMemo::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  // Tested after the base call, so it judges the key as the handler left it; 0 means that no
  // character is to be processed.
  if (Key == '\r' && !FWantReturns) Key = 0;
}

void TCustomMemo::SetAlignment(TAlignment Value) { SetCreationValue(FAlignment, Value); }

void TCustomMemo::SetScrollBars(TScrollStyle Value) { SetCreationValue(FScrollBars, Value); }

void TCustomMemo::SetWordWrap(bool Value) { SetCreationValue(FWordWrap, Value); }

// ---------------------------------------------------------------------------------------------
// Group boxes

KIV_BEGIN_CLASS(TCustomGroupBox, TCustomControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TGroupBox, TCustomGroupBox)
  KIV_PROP(Align, Align, SetAlign)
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
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls).Include(csSetCaption).Include(csOpaque);
  FWidth = 185;
  FHeight = 105;
}

// Children are kept below the caption and two pixels inside the other edges: with a text height of
// 13, a rectangle of 0, 0, 185, 105 becomes 2, 13, 183, 103. The font is measured on the screen's
// DC, so the box needs no window for this.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TEXTMETRICA TM;
  GetTextMetricsA(DC, &TM);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  Rect.Top += TM.tmHeight;
  Rect.Left += 2;
  Rect.Right -= 2;
  Rect.Bottom -= 2;
}

void TCustomGroupBox::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  // Background, frame and caption are painted in this order, each over the one before.
  C->FillRect(TRect(0, 0, Width(), Height()));
  HDC DC = C->Handle();
  const int H = C->TextHeight("0");
  // The frame's top edge runs through the middle of the caption line: at a text height of 13 it
  // lies at 13 / 2 = 6.
  RECT Frame{0, H / 2, Width(), Height()};
  DrawEdge(DC, &Frame, EDGE_ETCHED, BF_RECT);
  const String Text = Caption();
  if (!Text.empty()) {
    RECT R{8, 0, 0, H};
    // DT_CALCRECT draws nothing and only sets the rectangle's size: a caption 40 wide gives a
    // right edge of 48, widened to 50 below, and centring then starts the text at 9.
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_CALCRECT | DT_SINGLELINE);
    R.right += 2;
    SetBkColor(DC, ColorToRGB(Color()));
    SetTextColor(DC, ColorToRGB(Font()->Color()));
    // The opaque background of the characters covers the frame's line behind the caption and so
    // makes the gap in it.
    SetBkMode(DC, OPAQUE);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_SINGLELINE | DT_CENTER);
  }
}

// The base class handles the change first, then the box is repainted for a new caption or font
// alike. Only the font calls for Realign, since AdjustClientRect depends on its height and not on
// the caption's words.
void TCustomGroupBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) {
    TCustomControl::Dispatch(Message);
    Invalidate();
    // The client area starts below the caption, whose height follows the font.
    if (Message.Msg == CM_FONTCHANGED) Realign();
    return;
  }
  TCustomControl::Dispatch(Message);
}
