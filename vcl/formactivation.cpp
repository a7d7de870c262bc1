// Form activation: OnActivate and OnDeactivate follow the application's focused form, the form
// activated last. A form that becomes active deactivates that one and is activated itself;
// losing the foreground to a window that is no form of the application (another program)
// fires neither, and getting it back on the same form fires nothing either. A form that is
// being freed takes no part.
#include "controls_internal.h"
#include "forms.h"

using namespace LayerDetail;

void TCustomForm::WMActivate(TMessage& Message) {
  const bool Activated = LOWORD(Message.WParam) != WA_INACTIVE;
  // The default handling focuses the form's own window, which would take the focus from the
  // active control for a moment (an exit and an entry); the active control gets it straight
  // away instead.
  if (!Activated) DefaultHandler(Message);
  FActive = Activated;
  if (!Activated) return;
  SetWindowFocus();
  if (!Screen || Screen->FFocusedForm == this) return;
  TComponentWatch Self(this);
  TCustomForm* Old = Screen->FFocusedForm;
  Screen->FFocusedForm = nullptr;
  // A form being freed (its window goes after its handlers have) is deactivated no more.
  if (Old && !Old->ComponentState().Contains(csDestroying)) {
    // What the old form's handler raises is that form's error; this one is activated still.
    try {
      Old->Deactivate();
    } catch (...) {
      HandleCallbackException(Old);
    }
    if (!Self.Alive() || !Screen) return;
  }
  if (ComponentState().Contains(csDestroying)) return;
  Screen->FFocusedForm = this;
  Activate();
}
