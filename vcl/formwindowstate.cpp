// The form's window state: shown maximised, minimised or normal, changed on a shown form, and
// followed when the user (or the system) changes it.
#include "forms.h"

namespace {
bool ValidState(TWindowState Value) {
  const int V = static_cast<int>(Value);
  return V >= static_cast<int>(wsNormal) && V <= static_cast<int>(wsMaximized);
}
}  // namespace

TWindowState TCustomForm::WindowState() const {
  if (FHandle && IsWindowVisible(FHandle)) {
    if (IsIconic(FHandle)) return wsMinimized;
    if (IsZoomed(FHandle)) return wsMaximized;
    return wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (!ValidState(Value)) return;
  FWindowState = Value;
  const bool Shown = FHandle && FShowing && IsWindowVisible(FHandle);
  if (!Shown || ComponentState().Contains(csDesigning) || WindowState() == Value) return;
  ShowWindow(FHandle, Value == wsMaximized   ? SW_MAXIMIZE
                      : Value == wsMinimized ? SW_MINIMIZE
                                             : SW_RESTORE);
  // A window minimised from maximised is restored to maximised; normal is one step further.
  if (Value == wsNormal && IsZoomed(FHandle)) ShowWindow(FHandle, SW_RESTORE);
}

// While the window is hidden (being created, say) a restored size says nothing of the state
// it is to be shown in.
void TCustomForm::WMSize(TMessage& Message) {
  switch (Message.WParam) {
    case SIZE_MINIMIZED:
      FWindowState = wsMinimized;
      break;
    case SIZE_MAXIMIZED:
      FWindowState = wsMaximized;
      break;
    case SIZE_RESTORED:
      if (FHandle && IsWindowVisible(FHandle)) FWindowState = wsNormal;
      break;
    default:
      break;
  }
  TWinControl::Dispatch(Message);
}
