// Focus events: OnEnter and OnExit are the inherited handling of CM_ENTER and CM_EXIT, which
// the form sends as the focus moves between its controls (TCustomForm::SetFocusedControl). A
// control that handles either message itself runs its own steps around the inherited call.
#include "controls.h"

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}
