// The controller base, the registry of controller classes and the unit's start and end.
#include "kivlib_controls.h"

#include "forms.h"
#include "kivtypes.h"

#include <vector>

KIV_BEGIN_ABSTRACT_CLASS(TKivValueViewerControllerAncestor, TKivValueController)
KIV_END_CLASS

TKivValueViewerControllerAncestor::TKivValueViewerControllerAncestor(TComponent* AOwner)
    : TKivValueController(AOwner) {}

String TKivValueViewerControllerAncestor::GetTitle() {
  TComponent* owner = Owner();
  if (owner && (dynamic_cast<TCustomForm*>(owner) || dynamic_cast<TDataModule*>(owner)))
    return Name();
  return TKivValueController::GetTitle();
}

bool TKivValueViewerControllerAncestor::CanControlViewer(TComponent*) {
  throw EAbstractError("Abstract Error");
}

// ---------------------------------------------------------------------------------------------
// Registry

TKivAutoReg* ControllerRegistry = nullptr;

namespace {

// Classes registered while no registry exists (by a unit started before this one), in order
// of registration; the registry takes them over when it is made.
std::vector<TComponentClass>& EarlyControllerClasses() {
  static std::vector<TComponentClass> Classes;
  return Classes;
}

}  // namespace

TKivAutoReg::TKivAutoReg() {
  PendingControllerClasses = new TList();
  EnumKivControllersProc = nullptr;
  for (TComponentClass early : EarlyControllerClasses())
    PendingControllerClasses->Add(const_cast<void*>(static_cast<const void*>(early)));
  EarlyControllerClasses().clear();
  // The order is the order in which a design tool lists them.
  const TComponentClass classes[] = {
      TKivTrackBarIntegerController::StaticClass(),
      TKivTrackBarDoubleController::StaticClass(),
      TKivTrackBarIndexController::StaticClass(),
      TKivTrackBarScreenModeController::StaticClass(),
      TKivTrackBarColorController::StaticClass(),
      TKivListBoxIntegerController::StaticClass(),
      TKivListBoxDoubleController::StaticClass(),
      TKivListBoxBooleanController::StaticClass(),
      TKivListBoxStringsController::StaticClass(),
      TKivListBoxIndexController::StaticClass(),
      TKivListBoxScreenModeController::StaticClass(),
      TKivListBoxRGBColorController::StaticClass(),
      TKivEditStringController::StaticClass(),
      TKivEditIntegerController::StaticClass(),
      TKivEditColorController::StaticClass(),
      TKivEditDoubleController::StaticClass(),
      TKivCheckBoxBooleanController::StaticClass(),
      TKivRadioButtonBooleanController::StaticClass(),
      TKivRadioButtonIndexController::StaticClass(),
      TKivCornersStringController::StaticClass(),
  };
  // The registry is reachable from the calls below.
  ControllerRegistry = this;
  RegisterKivControllers(classes, 19);
}

TKivAutoReg::~TKivAutoReg() {
  delete PendingControllerClasses;
  PendingControllerClasses = nullptr;
  if (ControllerRegistry == this) ControllerRegistry = nullptr;
}

void RegisterKivControllers(const TComponentClass classes[], int lastIndex) {
  if (!classes || lastIndex < 0) return;
  RegisterClasses(classes, lastIndex);
  for (int i = 0; i <= lastIndex; ++i) {
    if (ControllerRegistry && ControllerRegistry->EnumKivControllersProc)
      ControllerRegistry->EnumKivControllersProc(classes[i]);
    else if (ControllerRegistry && ControllerRegistry->PendingControllerClasses)
      ControllerRegistry->PendingControllerClasses->Add(
          const_cast<void*>(static_cast<const void*>(classes[i])));
    else if (!ControllerRegistry)
      EarlyControllerClasses().push_back(classes[i]);
  }
}

void SetEnumKivControllersProc(TEnumKivControllersProc proc) {
  if (!ControllerRegistry) return;
  ControllerRegistry->EnumKivControllersProc = proc;
  // Pending classes are kept for a real callback.
  if (!proc) return;
  TList* pending = ControllerRegistry->PendingControllerClasses;
  if (!pending) return;
  for (int i = 0; i < pending->Count(); ++i)
    proc(static_cast<TComponentClass>(pending->Items(i)));
  pending->Clear();
}

void InstallNotifyEditIsDialogOkay() {
  NotifyEditIsDialogOkayProc = &NotifyEditIsDialogOkayImplementation;
}

void ControlsUnitInitialization() {
  InstallNotifyEditIsDialogOkay();
  if (!ControllerRegistry) new TKivAutoReg();
}

void ControlsUnitFinalization() {
  delete ControllerRegistry;
  ControllerRegistry = nullptr;
}

namespace {
// Runs the unit's start before the program's entry point and its end after it.
struct TControlsUnit {
  TControlsUnit() { ControlsUnitInitialization(); }
  ~TControlsUnit() { ControlsUnitFinalization(); }
} ControlsUnit;
}  // namespace
