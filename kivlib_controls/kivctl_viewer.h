// The linking steps that every viewer and every family base controller share.
#pragma once

#include "kivlib_controls.h"

#include <cstdint>

namespace kivctl {

// Viewer side of a link. Refresh shows the controller's state; Blank is not used here.
template <class V, class C>
void ViewerSetController(V* viewer, C*& field, C* given, TValueNotifications refresh) {
  if (given == field) return;
  // A controller that another viewer owns stays with that viewer; the refusal is decided
  // before anything of this viewer's own link is undone.
  if (given && given->Owner() && given->GetViewer() && given->GetViewer() != viewer &&
      given->Owner() == given->GetViewer())
    return;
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

// Hands a change the user made in the viewer to its controller, unless the viewer is showing
// the controller's state at the moment (updating) or is being designed.
template <class V, class C, class F>
void HandToController(V* viewer, C* controller, bool& updating, F hand) {
  if (!controller || updating || Designing(viewer)) return;
  updating = true;
  hand();
  updating = false;
}

// One 8-bit channel of a colour, BitShift bits up; a shift outside 0..31 has no channel.
inline std::uint32_t ChannelMask(int shift) {
  return (shift >= 0 && shift < 32) ? (0xFFu << shift) : 0u;
}

inline TColor SetColorChannel(TColor color, unsigned char channel, int shift) {
  const std::uint32_t mask = ChannelMask(shift);
  const std::uint32_t bits = mask ? (std::uint32_t(channel) << shift) : 0u;
  return static_cast<TColor>(bits | (static_cast<std::uint32_t>(color) & ~mask));
}

inline unsigned char GetColorChannel(TColor color, int shift) {
  if (shift < 0 || shift > 31) return 0;
  return static_cast<unsigned char>((static_cast<std::int32_t>(color) >> shift) & 0xFF);
}

// The channels a colour controller offers for a colour value, in order.
struct ColorChannel {
  int shift;
  const char* name;
};
inline constexpr ColorChannel ColorChannels[] = {{0, "Red"}, {8, "Green"}, {16, "Blue"}};

}  // namespace kivctl

// SetValue and VNotify of a controller of one value class: it takes values of that class (or
// none) and keeps the linked value, typed, in FTypedValue.
#define KIVCTL_TYPED_VALUE(Class, Base, ValueClass)                                   \
  void Class::SetValue(TKivValue* value) {                                           \
    if (!value || dynamic_cast<ValueClass*>(value)) Base::SetValue(value);           \
  }                                                                                  \
  void Class::VNotify(TValueNotifications ns) {                                      \
    if (ns.Contains(vnLink)) FTypedValue = dynamic_cast<ValueClass*>(FValue);        \
    Base::VNotify(ns);                                                               \
  }

// The channel members of a colour controller of family Base: the channel lies FBitShift bits up
// in the colour and is called FColorName; a colour value gets one copy per channel.
#define KIVCTL_COLOR_CHANNEL(Class, Base)                                              \
  TColor Class::SetColorChannel(TColor color, unsigned char channel) {                 \
    return kivctl::SetColorChannel(color, channel, FBitShift);                         \
  }                                                                                    \
  unsigned char Class::GetColorChannel(TColor color) {                                 \
    return kivctl::GetColorChannel(color, FBitShift);                                  \
  }                                                                                    \
  void Class::SetBitShift(int shift) {                                                 \
    if (shift == FBitShift) return;                                                    \
    FBitShift = shift;                                                                 \
    ValueNotification(TValueNotifications{vnChange});                                  \
  }                                                                                    \
  void Class::Assign(TPersistent* Source) {                                            \
    Base::Assign(Source);                                                              \
    if (Class* source = dynamic_cast<Class*>(Source)) {                                \
      FBitShift = source->FBitShift;                                                   \
      FColorName = source->FColorName;                                                 \
    }                                                                                  \
  }                                                                                    \
  String Class::GetTitle() { return Base::GetTitle() + "->" + FColorName; }            \
  void Class::EnumControllersOfValue(TComponent* owner, TKivValue* value,              \
                                     TList* list) {                                    \
    if (!dynamic_cast<TKivVColor*>(value)) return;                                     \
    for (const auto& ch : kivctl::ColorChannels) {                                     \
      Class* copy = dynamic_cast<Class*>(CreateCopy(owner));                           \
      if (!copy) continue;                                                             \
      copy->SetValue(value);                                                           \
      copy->FBitShift = ch.shift;                                                      \
      copy->FColorName = ch.name;                                                      \
      if (list) list->Add(copy);                                                       \
    }                                                                                  \
  }

// The link plumbing of a viewer (see KIVCTL_VIEWER_MEMBERS): it forgets a removed controller
// and then, unless it is going itself, runs Unlinked (what it shows without a controller;
// may be empty); it streams its owned controller as its child and links the one named
// "Controller1" once loaded.
#define KIVCTL_VIEWER_LINKS(Viewer, Base, Controller, Unlinked)                       \
  void Viewer::Notification(TComponent* AComponent, TOperation Operation) {          \
    if (Operation == opRemove && AComponent && AComponent == FController) {          \
      FController = nullptr;                                                         \
      if (!ComponentState().Contains(csDestroying)) {                                \
        Unlinked;                                                                    \
      }                                                                              \
    }                                                                                \
    Base::Notification(AComponent, Operation);                                       \
  }                                                                                  \
  void Viewer::GetChildren(TGetChildProc Proc, TComponent*) {                        \
    kivctl::ReportOwnedController(this, FController, Proc);                          \
  }                                                                                  \
  TComponent* Viewer::GetChildOwner() { return this; }                               \
  void Viewer::Loaded() {                                                            \
    Base::Loaded();                                                                  \
    if (auto* c = kivctl::OwnedController1<Controller>(this)) SetController(c);      \
  }

// The link plumbing of a family base controller (see KIVCTL_CONTROLLER_MEMBERS): it drives
// viewers of the one class and forgets a removed viewer.
#define KIVCTL_CONTROLLER_LINKS(Controller, Viewer)                                   \
  void Controller::SetViewer(Viewer* viewer) {                                       \
    kivctl::ControllerSetViewer(this, FViewer, viewer);                              \
  }                                                                                  \
  bool Controller::CanControlViewer(TComponent* viewer) {                            \
    return dynamic_cast<Viewer*>(viewer) != nullptr;                                 \
  }                                                                                  \
  void Controller::Notification(TComponent* AComponent, TOperation Operation) {      \
    if (Operation == opRemove && AComponent && AComponent == FViewer) FViewer = nullptr; \
    TKivValueViewerControllerAncestor::Notification(AComponent, Operation);          \
  }
