// Standard controls on the system's BUTTON class: push buttons, check boxes, radio buttons.
#include "stdctrls.h"

#include "stdctrls_internal.h"

using namespace LayerDetail;

// Buttons

KIV_BEGIN_ABSTRACT_CLASS(TButtonControl, TWinControl)
KIV_END_CLASS

// The window class takes the mouse itself; the clicks come from its notifications.
TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  FTabStop = true;
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
}

// The base has no checked state of its own: it reads as unchecked, and SetChecked below drops the
// value. TRadioButton supplies a real setter.
bool TButtonControl::GetChecked() { return false; }

void TButtonControl::SetChecked(bool) {}

void TButtonControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!ComponentState().Contains(csDesigning) && !Focused()) {
        // Taking the focus may run the old control's CM_EXIT, which may take it back, and
        // this one's CM_ENTER, whose handler may free it.
        TComponentWatch Self(this);
        FClicksDisabled = true;
        ::SetFocus(Handle());
        if (!Self.Alive()) return;
        FClicksDisabled = false;
        if (!Focused()) return;
      }
      break;
    case CN_COMMAND:
      if (FClicksDisabled) return;
      break;
  }
  TWinControl::WndProc(Message);
}

void TButtonControl::CreateWnd() { TWinControl::CreateWnd(); }

// Colour requests are answered first, with this control's own font and brush; what AnswerCtlColor
// declines goes to the inherited dispatch.
void TButtonControl::Dispatch(TMessage& Message) {
  if (AnswerCtlColor(this, Message)) return;
  TWinControl::Dispatch(Message);
}

KIV_BEGIN_CLASS(TButton, TButtonControl)
  KIV_PROP(Cancel, Cancel, SetCancel)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Default, Default, SetDefault)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ModalResult, ModalResult, SetModalResult)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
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

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  FParentColor = false;
  FColor = clBtnFace;
}

void TButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  Params.Style |= WS_TABSTOP | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // The new window got its style from FDefault in CreateParams, so FActive starts from the same
  // value. Later focus changes update both.
  FActive = FDefault;
}

void TButton::Click() {
  // The form's result is set before the inherited Click, so code that runs there finds it in place
  // and can still change it.
  if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

// Decides which button Enter belongs to. A focused TButton takes it from the default one: with OK
// as default and Cancel focused, Cancel is active and OK is not. With the focus on an edit, or
// with no form, FDefault decides.
bool TButton::IsActive() {
  TCustomForm* Form = GetParentForm(this);
  TWinControl* Focus = Form ? Form->ActiveControl() : nullptr;
  if (Focus && dynamic_cast<TButton*>(Focus)) return Focus == this;
  return FDefault;
}

// Changes the look of an existing window; without one there is nothing to do, since CreateParams
// picks the style later.
void TButton::SetButtonStyle(bool ADefault) {
  if (!HandleAllocated()) return;
  // The low four bits of the style hold the button type. Only the two push types are swapped, so a
  // window given another type, such as owner-drawn, keeps it, and an unchanged type causes no
  // redraw.
  const LONG Style = GetWindowLongA(Handle(), GWL_STYLE) & 0x0F;
  const LONG Want = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (Style != Want && (Style == BS_PUSHBUTTON || Style == BS_DEFPUSHBUTTON))
    SendMessageA(Handle(), BM_SETSTYLE, Want, TRUE);
}

void TButton::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  if (HandleAllocated()) {
    // Being the default does not by itself give the default look: another focused button may hold
    // it, so IsActive is asked instead of using Value.
    FActive = IsActive();
    SetButtonStyle(FActive);
  }
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      // Other notifications end here too and do not reach the inherited dispatch.
      if (HIWORD(Message.WParam) == BN_CLICKED) Click();
      return;
    case CM_DIALOGKEY: {
      const WPARAM Key = Message.WParam;
      // GetKeyState is negative while a key is down, so this holds only when Shift, Ctrl and Alt
      // are all up. Combinations such as Alt+Enter are left to others.
      const bool NoShift = GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
                           GetKeyState(VK_MENU) >= 0;
      if (((Key == VK_RETURN && IsActive()) || (Key == VK_ESCAPE && FCancel)) && NoShift &&
          CanFocus()) {
        // Result 1 reports the key as used. A key that does not match goes to the inherited
        // dispatch.
        Click();
        Message.Result = 1;
        return;
      }
      TButtonControl::Dispatch(Message);
      return;
    }
    case CM_DIALOGCHAR:
      // The mnemonic clicks without moving the focus, unlike that of a check box.
      if (IsAccel(Message.WParam, Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      TButtonControl::Dispatch(Message);
      return;
    case CM_FOCUSCHANGED: {
      // The default look follows the focus: a focused button is drawn as the default one.
      TControl* Sender = reinterpret_cast<TControl*>(Message.LParam);
      // A null sender or one that is not a TButton fails the cast, and the look falls back to the
      // default button.
      FActive = dynamic_cast<TButton*>(Sender) ? Sender == this : FDefault;
      SetButtonStyle(FActive);
      TButtonControl::Dispatch(Message);
      return;
    }
    default:
      TButtonControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------------------------
// Check boxes

KIV_BEGIN_CLASS(TCustomCheckBox, TButtonControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TCheckBox, TCustomCheckBox)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(AllowGrayed, AllowGrayed, SetAllowGrayed)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Checked, GetChecked, SetChecked)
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

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // The box toggles through Toggle (so every change is seen), never by itself.
  Params.Style |= WS_TABSTOP | BS_3STATE;
  // The alignment names the side the text is on, so left-justified text puts the box to its right.
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // A new window starts unchecked, so the state kept in FState is sent to it each time one is
  // created.
  SendMessageA(Handle(), BM_SETCHECK, static_cast<WPARAM>(FState), 0);
}

// The one place where the state changes, for users and program code alike. Values out of range or
// equal to the current one do nothing, so Click runs only on a real change. The cast relies on the
// enum matching the system's values: 0 unchecked, 1 checked, 2 indeterminate.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (Value < cbUnchecked || Value > cbGrayed || Value == FState) return;
  FState = Value;
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, static_cast<WPARAM>(FState), 0);
  if (!ClicksDisabled()) Click();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it, unchecked and
// checked alternate, and a box that program code has grayed becomes checked.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    default: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::SetAlignment(TAlignment Value) { SetCreationValue(FAlignment, Value); }

void TCustomCheckBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == BN_CLICKED) Toggle();
    return;
  }
  if (Message.Msg == CM_DIALOGCHAR && IsAccel(Message.WParam, Caption()) && CanFocus()) {
    // The mnemonic takes the focus, then toggles (unless an OnEnter freed the check box).
    TComponentWatch Self(this);
    SetFocus();
    if (Self.Alive() && Focused()) Toggle();
    Message.Result = 1;
    return;
  }
  TButtonControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// Radio buttons

KIV_BEGIN_CLASS(TRadioButton, TButtonControl)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Checked, GetChecked, SetChecked)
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

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 113;
  FHeight = 17;
}

void TRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // This is the type that does not check itself: a click only sends a notification, and SetChecked
  // does the rest.
  Params.Style |= BS_RADIOBUTTON;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessageA(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Checks or unchecks the button and keeps a group to one choice. The group is the set of radio
// buttons directly under the same parent, so those in a nested group box are independent. Setting
// the current value again does nothing, so clicking a checked button gives no new Click.
void TRadioButton::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  // The tab stop follows the choice: the checked button can be reached with Tab, and the ones it
  // clears drop out.
  SetTabStop(Value);
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
  // Clearing a sibling calls this method with false, which skips this block, so the recursion is
  // one level deep and the cleared button gets no Click. Siblings are cleared before Click, so a
  // handler sees the finished group.
  if (Value) {
    if (TWinControl* P = Parent())
      for (int i = 0; i < P->ControlCount(); ++i)
        if (TRadioButton* R = dynamic_cast<TRadioButton*>(P->Controls(i)))
          if (R != this) R->SetChecked(false);
    if (!ClicksDisabled()) Click();
  }
}

void TRadioButton::SetAlignment(TAlignment Value) { SetCreationValue(FAlignment, Value); }

void TRadioButton::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == BN_CLICKED) SetChecked(true);
    else if (HIWORD(Message.WParam) == BN_DOUBLECLICKED) DblClick();
    return;
  }
  if (Message.Msg == CM_DIALOGCHAR && IsAccel(Message.WParam, Caption()) && CanFocus()) {
    // The mnemonic takes the focus, then checks the button (which clicks it).
    SetFocus();
    if (Focused()) SetChecked(true);
    Message.Result = 1;
    return;
  }
  TButtonControl::Dispatch(Message);
}
