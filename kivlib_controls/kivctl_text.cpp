// Text controllers: a value's text written into the Caption or Text of any control.
#include "kivctl_viewer.h"

#include "kivdefdialogs.h"

// Accepts null, so callers can pass a failed dynamic_cast straight in and read the null answer as
// "cannot show text".
const TPropInfo* FindTextProperty(TControl* control) {
  if (!control) return nullptr;
  const TPropInfo* prop = GetPropInfo(control, "Caption");
  // Text is tried only when the control has no Caption property at all; a Caption of a non-string
  // kind ends the search with null.
  if (!prop) prop = GetPropInfo(control, "Text");
  return prop && prop->IsStringKind() ? prop : nullptr;
}

KIV_BEGIN_ABSTRACT_CLASS(TKivTextController, TKivValueViewerControllerAncestor)
  KIV_PROP(Viewer, Viewer, SetViewer)
KIV_END_CLASS

TKivTextController::TKivTextController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

TKivTextController::~TKivTextController() = default;

// Null unlinks the viewer. A control without a usable text property is refused, and the viewer
// linked before stays in place.
void TKivTextController::SetViewer(TControl* viewer) {
  if (viewer == FViewer) return;
  if (viewer && !FindTextProperty(viewer)) return;
  FViewer = viewer;
  // A viewer on another owner tells of its removal this way; same-owner pairs hear of it
  // through the owner.
  if (viewer) viewer->FreeNotification(this);
  // Shows the current text in the new viewer at once. FViewer must be set by now, because VNotify
  // writes to it; after an unlink it finds null and writes nothing.
  VNotify(TValueNotifications{vnChange});
}

bool TKivTextController::CanControlViewer(TComponent* viewer) {
  return FindTextProperty(dynamic_cast<TControl*>(viewer)) != nullptr;
}

// Typed descendants refresh FTypedValue before they call this, so GetText already reads the newly
// linked value here.
void TKivTextController::VNotify(TValueNotifications ns) {
  if (!FireEvents(ns)) return;
  // A newly linked value has reported no change of its own yet, so linking counts as a change;
  // otherwise the old text would stay.
  if (ns.Contains(vnLink)) ns << vnChange;
  if (!ns.Contains(vnChange) || !FViewer) return;
  if (const TPropInfo* prop = FindTextProperty(FViewer)) SetStrProp(FViewer, prop, GetText());
}

void TKivTextController::Notification(TComponent* AComponent, TOperation Operation) {
  // Forgets a viewer that is going away; a later VNotify would otherwise write through a dangling
  // pointer.
  if (Operation == opRemove && AComponent && AComponent == FViewer) FViewer = nullptr;
  TKivValueViewerControllerAncestor::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTextStringController, TKivTextController)
KIV_END_CLASS

TKivTextStringController::TKivTextStringController(TComponent* AOwner)
    : TKivTextController(AOwner) {}

// A value of another class is ignored and the present link stays, while null passes and unlinks.
KIVCTL_TYPED_VALUE(TKivTextStringController, TKivTextController, TKivVCustomString)

String TKivTextStringController::GetText() {
  // Without a value the text is empty, so unlinking clears what the viewer showed.
  return FTypedValue ? FTypedValue->GetValue() : String();
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTextIntegerController, TKivTextController)
KIV_END_CLASS

TKivTextIntegerController::TKivTextIntegerController(TComponent* AOwner)
    : TKivTextController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivTextIntegerController, TKivTextController, TKivVCustomInteger)

String TKivTextIntegerController::GetText() {
  return FTypedValue ? Format("%i", FTypedValue->GetValue()) : String();
}

KIV_BEGIN_CLASS(TKivTextIntegerRangeController, TKivTextIntegerController)
KIV_END_CLASS

TKivTextIntegerRangeController::TKivTextIntegerRangeController(TComponent* AOwner)
    : TKivTextIntegerController(AOwner) {}

// Shows a range's caption instead of the number. Without a value, without ranges, or with an index
// outside the list, the text is empty.
String TKivTextIntegerRangeController::GetText() {
  if (!FTypedValue) return String();
  const int i = FTypedValue->IndexFromInteger(FTypedValue->GetValue());
  TKivVIntegerRanges* ranges = FTypedValue->GetRanges();
  if (i < 0 || !ranges || i >= ranges->Count()) return String();
  return ranges->GetItem(i)->GetCaption();
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTextIndexController, TKivTextController)
KIV_END_CLASS

TKivTextIndexController::TKivTextIndexController(TComponent* AOwner)
    : TKivTextController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivTextIndexController, TKivTextController, TKivVCustomIndex)

String TKivTextIndexController::GetText() {
  if (!FTypedValue) return String();
  // The value holds the range index itself, so no search by number is needed as in
  // TKivTextIntegerRangeController.
  const int i = FTypedValue->GetIndex();
  TKivVIndexRanges* ranges = FTypedValue->GetRanges();
  // An index that names no range shows nothing.
  if (i < 0 || !ranges || i >= ranges->Count()) return String();
  return ranges->GetItem(i)->GetCaption();
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTextHotServicesController, TKivTextController)
  KIV_PROP_RO(Value, GetValue)
KIV_END_CLASS

TKivTextHotServicesController::TKivTextHotServicesController(TComponent* AOwner)
    : TKivTextController(AOwner) {}

// Drops the value, so the text depends on GetHots alone.
void TKivTextHotServicesController::SetValue(TKivValue*) {}

// The check is put off until the text is first needed, and its answer is kept in FHots for later
// calls.
bool TKivTextHotServicesController::GetHots() {
  if (!FHotsChecked) {
    FHots = CheckForHots();
    FHotsChecked = true;
  }
  return FHots;
}

void TKivTextHotServicesController::Recheck() {
  const bool hots = CheckForHots();
  // Set before VNotify, whose call to GetText goes through GetHots and would otherwise run the
  // check a second time.
  FHotsChecked = true;
  // FHots starts as false, so a first Recheck that finds services rewrites the viewer, and one
  // that finds none leaves it alone.
  if (hots != FHots) {
    FHots = hots;
    VNotify(TValueNotifications{vnChange});
  }
}

String TKivTextHotServicesController::GetText() {
  if (GetHots())
    return "You can display the screen saver immediately, or prevent it from appearing at all, "
           "by moving the mouse pointer to a corner on the screen. Click the corners you want "
           "to use.";
  return "The system agent must be active in order for you to display the screen saver "
         "immediately by moving the mouse pointer to a corner on the screen.";
}
