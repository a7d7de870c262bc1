// The dialog base: system-menu About item, icons, full-screen protection, dragging of the
// active panel, the OK check and the modal run.
#include "kivdialog.h"

#include "kivcontrol.h"
#include "kivdebug.h"
#include "kivmodes.h"
#include "kivmsgnames.h"
#include "kivtypes.h"

// Filters the messages of a dialog window before the base form sees them, and runs the dialog
// modally around a disabled owner. ShowModalEx sets FInShowModal and FModalOwner for the length of
// the run: WndProc needs the first to apply the OK check, and ModalEnding uses the second to
// enable the owner while the dialog is still visible. Both are cleared on a normal end and on an
// exception. The modal result then decides whether the settings are saved, reloaded or left as
// they are.
KIV_BEGIN_CLASS(TKivDialog, TKivBase)
KIV_END_CLASS

TKivDialog::TKivDialog(TComponent* AOwner) : TKivBase(AOwner) {}

TKivDialog::TKivDialog(TComponent* AOwner, int Dummy) : TKivBase(AOwner, Dummy) {}

TKivDialog::~TKivDialog() {
  if (gKivConfig == this) gKivConfig = nullptr;
}

void TKivDialog::Constructed() {
  TKivBase::Constructed();
  FOldBigIcon = nullptr;
  FOldSmallIcon = nullptr;
}

void TKivDialog::CreateWnd() { TKivBase::CreateWnd(); }

bool TKivDialog::Designing() const { return ComponentState().Contains(csDesigning); }

void TKivDialog::WndProc(TMessage& Message) {
  const UINT Msg = Message.Msg;
  KivDebug(tlAll, FDepth + KivModeName(FMode) + " " + MessageName(Msg));

  bool DoDefault = true;
  if (Msg == WM_CREATE && !Designing()) {
    const TKivFormCreateSuggestions* S =
        gKivControl ? gKivControl->GetFormCreateSuggestions() : nullptr;
    // While a flow is creating the form, its record decides the mode; FMode counts only when there
    // is no record.
    const TKivMode Mode = S ? S->Mode : FMode;
    HMENU SysMenu = nullptr;
    if ((Mode == kmCRegular || Mode == kmCActive) && gKivControl &&
        gKivControl->Options().Contains(kcoAboutMenuItem) &&
        (SysMenu = GetSystemMenu(FHandle, FALSE)) != nullptr) {
      AppendMenuA(SysMenu, MF_SEPARATOR, KIV_SC_ABOUT_SEPARATOR, nullptr);
      AppendMenuA(SysMenu, MF_STRING, KIV_SC_ABOUT, "&About...");
      HICON AppIcon = Application && Application->Icon() ? Application->Icon()->Handle() : nullptr;
      // WM_SETICON returns the icon it replaces, which is kept so that WM_DESTROY can put it back.
      FOldBigIcon = reinterpret_cast<HICON>(
          SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(AppIcon)));
      FOldSmallIcon = reinterpret_cast<HICON>(
          SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(AppIcon)));
    }
  } else if (Msg == WM_DESTROY) {
    if (FOldBigIcon)
      SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FOldBigIcon));
    if (FOldSmallIcon)
      SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FOldSmallIcon));
  } else if (Msg == WM_SYSCOMMAND && Message.WParam == KIV_SC_ABOUT) {
    // DoDefault stays true here, so the base still receives the command after the about box has
    // closed.
    KivDebug(tlMsg, "About system menu click: executing about dialog...");
    if (gKivControl) gKivControl->ExecuteAboutDialog(this);
  } else if (Msg == WM_SYSCOMMAND && gKivMode == kmSFull && !Designing()) {
    if (Message.WParam == SC_SCREENSAVE) {
      DoDefault = false;
      Message.Result = 0;
      KivDebug(tlMsg, "SC_SCREENSAVE to dialog: gobbling up!");
    }
  } else if (Msg == WM_NCACTIVATE && Message.WParam == 0 && gKivMode == kmSFull &&
             ModalResult() == mrNone) {
    HWND Other = reinterpret_cast<HWND>(Message.LParam);
    DWORD Pid = 0;
    if (Other) GetWindowThreadProcessId(Other, &Pid);
    if (Other && Pid == GetCurrentProcessId()) {
      KivDebug(tlMsg, "Got a WM_NCACTIVATE from a friendly window showing: let it activate");
    } else {
      // A zero result refuses the deactivation. The branch requires ModalResult to be mrNone, so a
      // dialog that already has its result can lose the activation and close.
      Message.Result = 0;
      DoDefault = false;
      KivDebug(tlMsg, "Got a WM_NCACTIVATE deactivate request. Not one of ours, so denying it.");
    }
  } else if (Msg == CM_SHOWINGCHANGED && Showing()) {
    KivDebug(tlMsg, "About to do a positive CM_SHOWINGCHANGED");
    // The base must act first, so that the window is really shown when the foreground is tested;
    // clearing DoDefault keeps the message from being handled twice.
    TKivBase::WndProc(Message);
    DoDefault = false;
    if (GetForegroundWindow() != FHandle && FMode == kmPasswordVerify) {
      KivDebug(tlMsg, "Oh dear... we're not in the foreground");
      SetForegroundWindow(FHandle);
    }
    KivDebug(tlMsg, "At the end of a positive CM_SHOWINGCHANGED");
  } else if (Msg == WM_NCHITTEST && FMode == kmCActive && gKivControl &&
             gKivControl->Options().Contains(kcoActiveDragging)) {
    // The borderless panel is dragged by any point of its own client area.
    TKivBase::WndProc(Message);
    // Only client hits are changed, so any other code from the base keeps its meaning.
    if (Message.Result == HTCLIENT) {
      Message.Result = HTCAPTION;
      KivDebug(tlMsg, "Active-config nc-hittest: tell it we're in Caption country");
    }
    DoDefault = false;
  }
  if (!DoDefault) return;

  TKivBase::WndProc(Message);

  // A click on OK (or Enter on the default button) closes only when every edit accepts.
  if ((Msg == WM_COMMAND || Msg == CM_DIALOGKEY) && FInShowModal && ModalResult() == mrOk) {
    // The result is withdrawn while the edits are asked. If one refuses, it stays mrNone and the
    // modal run goes on.
    SetModalResult(mrNone);
    if (NotifyEditIsDialogOkay(this)) SetModalResult(mrOk);
  }
}

// The owner is enabled before the dialog is hidden, so that it takes the activation back.
void TKivDialog::ModalEnding() {
  // Null outside ShowModalEx and whenever no owner was disabled, so no foreign window is enabled
  // by mistake.
  if (FModalOwner) EnableWindow(FModalOwner, TRUE);
}

// A dialog freed during its run (released by its own handler) ends the run as a cancel: the
// owner comes back and the values follow the mode the dialog had; nothing of it is touched.
TModalResult TKivDialog::ShowModalEx() {
  HWND Owner = ParentWindow();
  if (Owner) {
    while (Owner && (GetWindowLongA(Owner, GWL_STYLE) & WS_CHILD)) Owner = GetParent(Owner);
    // A window that someone else has disabled is left alone, and so is the desktop: disabled,
    // it would take the input of every window on the screen.
    if (Owner && (!IsWindowEnabled(Owner) || Owner == GetDesktopWindow())) Owner = nullptr;
  }
  if (Application && Application->Handle()) ShowWindow(Application->Handle(), SW_HIDE);
  if (Owner) EnableWindow(Owner, FALSE);

  const TKivMode Mode = FMode;
  TComponentWatch Watch(this);
  TModalResult R = mrNone;
  FInShowModal = true;
  FModalOwner = Owner;
  try {
    R = ShowModal();
  } catch (...) {
    if (Watch.Alive()) {
      FInShowModal = false;
      FModalOwner = nullptr;
    }
    if (Owner) EnableWindow(Owner, TRUE);
    throw;
  }
  if (!Watch.Alive()) {
    R = mrCancel;
  } else {
    FInShowModal = false;
    FModalOwner = nullptr;
  }

  if (Owner) {
    EnableWindow(Owner, TRUE);
    SetActiveWindow(Owner);
  }
  if (gKivControl) {
    if (R == mrOk)
      gKivControl->SaveValuesToRegistry();
    else if (R == mrCancel && Mode == kmCActive)
      gKivControl->ReloadValuesFromRegistry();
  }
  return R;
}
