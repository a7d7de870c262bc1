// The linking steps that every viewer and every family base controller share.
#pragma once

#include "kivlib_controls.h"

namespace kivctl {

// Viewer side of a link. Refresh shows the controller's state; Blank is not used here.
template <class V, class C>
void ViewerSetController(V* viewer, C*& field, C* given, TValueNotifications refresh) {
  if (given == field) return;
  C* old = field;
  field = nullptr;
  if (old) {
    if (old->Owner() == viewer)
      old->Free();
    else if (old->GetViewer() == viewer)
      old->SetViewer(nullptr);  // comes back here with nothing to do
  }
  if (!given) return;
  if (!given->Owner()) {
    // A controller without owner is not used itself: the viewer works through a copy.
    C* copy = dynamic_cast<C*>(given->CreateCopy(viewer));
    if (!copy) return;
    if (!viewer->FindComponent("Controller1")) copy->SetName("Controller1");
    given = copy;
  }
  field = given;
  given->SetViewer(viewer);
  if (field != given) return;
  // A controller that another viewer owns stays with that viewer.
  if (given->GetViewer() != viewer) {
    field = nullptr;
    return;
  }
  viewer->ValueChanged(refresh);
}

// The owned component named "Controller1", when it is of the family's class.
template <class C> C* OwnedController1(TComponent* viewer) {
  for (int i = 0; i < viewer->ComponentCount(); ++i) {
    TComponent* c = viewer->Components(i);
    if (SameText(c->Name(), "Controller1")) return dynamic_cast<C*>(c);
  }
  return nullptr;
}

// Controller side of a link.
template <class C, class V> void ControllerSetViewer(C* controller, V*& field, V* viewer) {
  if (viewer == field) return;
  if (V* old = field) {
    // A controller owned by its viewer stays with it: unlinking frees it.
    const bool ownedByOld = controller->Owner() == old;
    if (ownedByOld && viewer) return;
    field = nullptr;
    old->SetController(nullptr);
    if (ownedByOld) return;
  }
  field = viewer;
  if (viewer) {
    // Recorded only when the two have different owners: a same-owner pair hears of each
    // other's removal through the owner's broadcast.
    viewer->FreeNotification(controller);
    viewer->SetController(controller);
  }
}

inline bool Designing(TComponent* c) { return c->ComponentState().Contains(csDesigning); }

// The standard streaming of the one owned controller.
template <class C> void ReportOwnedController(TComponent* viewer, C* controller,
                                              TGetChildProc proc) {
  if (controller && controller->Owner() == viewer && proc) proc(controller);
}

}  // namespace kivctl
