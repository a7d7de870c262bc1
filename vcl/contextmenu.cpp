// Context menus: a control's PopupMenu, shown on WM_CONTEXTMENU (the right button, the
// context-menu key, Shift+F10). A control without a menu lets the message go on: the default
// window procedure hands it to the parent window.
#include "controls.h"
#include "menus.h"

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::WMContextMenu(TMessage& Message) {
  if (Message.Result != 0 || ComponentState().Contains(csDesigning)) return;
  // The keyboard sends (-1, -1): the menu then opens at the control.
  const bool FromKey = Message.LParamLo == 0xFFFF && Message.LParamHi == 0xFFFF;
  TPoint Pt(static_cast<short>(Message.LParamLo), static_cast<short>(Message.LParamHi));
  if (!FromKey) {
    const TPoint Local = ScreenToClient(Pt);
    if (!GetClientRect().Contains(Local)) {
      DefaultHandler(Message);  // the frame, a scroll bar: the window's own business
      return;
    }
    // A windowless child under the point has the first say.
    if (IsWindowed()) {
      TControl* Child = static_cast<TWinControl*>(this)->ControlAtPos(Local, false);
      if (Child && !Child->IsWindowed() &&
          Child->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
      }
    }
  }
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    if (HWND Capture = GetCapture()) SendMessageA(Capture, WM_CANCELMODE, 0, 0);
    FPopupMenu->SetPopupComponent(this);
    if (FromKey) Pt = ClientToScreen(TPoint(0, 0));
    Message.Result = 1;
    FPopupMenu->Popup(Pt.X, Pt.Y);
    return;
  }
  DefaultHandler(Message);
}
