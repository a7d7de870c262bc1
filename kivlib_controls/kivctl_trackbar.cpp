// The notifying track bar, its value-bound viewer and the track-bar controllers.
#include "kivctl_viewer.h"

#include <cstdint>

#include <commctrl.h>

using kivctl::Designing;

// =============================================================================================
// TNotifyTrackBar

KIV_BEGIN_CLASS(TNotifyTrackBar, TTrackBar)
KIV_END_CLASS

TNotifyTrackBar::TNotifyTrackBar(TComponent* AOwner) : TTrackBar(AOwner) {}

void TNotifyTrackBar::WndProc(TMessage& Message) {
  const UINT msg = Message.Msg;
  TTrackBar::WndProc(Message);
  if ((msg == CN_HSCROLL || msg == CN_VSCROLL || msg == TBM_SETPOS) &&
      Position() != FLastPosition)
    PositionChanged();
}

void TNotifyTrackBar::PositionChanged() {
  FLastPosition = Position();
  if (OnPositionChange) OnPositionChange(this);
}

// =============================================================================================
// TKivTrackBar

KIV_BEGIN_CLASS(TKivTrackBar, TNotifyTrackBar)
  KIV_PROP(Controller, Controller, SetController)
KIV_END_CLASS

TKivTrackBar::TKivTrackBar(TComponent* AOwner) : TNotifyTrackBar(AOwner) {
  SetTickStyle(tsNone);
  FUpdating = true;
  Blank();
  FUpdating = false;
}

void TKivTrackBar::Blank() {
  SetMin(0);
  SetMax(100);
  SetPosition(10);
}

void TKivTrackBar::SetController(TKivTrackBarController* controller) {
  kivctl::ViewerSetController(this, FController, controller,
                              TValueNotifications{vnRange, vnChange});
}

void TKivTrackBar::ValueChanged(TValueNotifications ns) {
  if (FUpdating || !FController) return;
  FUpdating = true;
  if (ns.Contains(vnRange)) {
    SetMin(FController->GetMin());
    SetMax(FController->GetMax());
  }
  if (ns.Contains(vnChange)) SetPosition(FController->GetPosition());
  FUpdating = false;
}

void TKivTrackBar::PositionChanged() {
  TNotifyTrackBar::PositionChanged();
  if (FController && !FUpdating && !Designing(this)) {
    FUpdating = true;
    FController->SetPosition(Position());
    FUpdating = false;
  }
}

void TKivTrackBar::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent && AComponent == FController) {
    FController = nullptr;
    if (!ComponentState().Contains(csDestroying)) Blank();
  }
  TNotifyTrackBar::Notification(AComponent, Operation);
}

void TKivTrackBar::GetChildren(TGetChildProc Proc, TComponent*) {
  kivctl::ReportOwnedController(this, FController, Proc);
}

TComponent* TKivTrackBar::GetChildOwner() { return this; }

void TKivTrackBar::Loaded() {
  TNotifyTrackBar::Loaded();
  if (auto* c = kivctl::OwnedController1<TKivTrackBarController>(this)) SetController(c);
}

// =============================================================================================
// Controllers

KIV_BEGIN_ABSTRACT_CLASS(TKivTrackBarController, TKivValueViewerControllerAncestor)
KIV_END_CLASS

TKivTrackBarController::TKivTrackBarController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

void TKivTrackBarController::SetViewer(TKivTrackBar* viewer) {
  kivctl::ControllerSetViewer(this, FViewer, viewer);
}

bool TKivTrackBarController::CanControlViewer(TComponent* viewer) {
  return dynamic_cast<TKivTrackBar*>(viewer) != nullptr;
}

void TKivTrackBarController::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent && AComponent == FViewer) FViewer = nullptr;
  TKivValueViewerControllerAncestor::Notification(AComponent, Operation);
}

void TKivTrackBarController::VNotify(TValueNotifications ns) {
  TKivValueViewerControllerAncestor::VNotify(ns);
  if (ns.Contains(vnLink)) ns << vnRange << vnChange;
  if ((ns.Contains(vnRange) || ns.Contains(vnChange)) && FViewer) FViewer->ValueChanged(ns);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTrackBarIntegerController, TKivTrackBarController)
KIV_END_CLASS

TKivTrackBarIntegerController::TKivTrackBarIntegerController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

void TKivTrackBarIntegerController::SetValue(TKivValue* value) {
  if (!value || dynamic_cast<TKivVCustomInteger*>(value)) TKivTrackBarController::SetValue(value);
}

void TKivTrackBarIntegerController::VNotify(TValueNotifications ns) {
  if (ns.Contains(vnLink)) FTypedValue = dynamic_cast<TKivVCustomInteger*>(FValue);
  TKivTrackBarController::VNotify(ns);
}

int TKivTrackBarIntegerController::GetMin() { return FTypedValue ? FTypedValue->GetMin() : 0; }
int TKivTrackBarIntegerController::GetMax() { return FTypedValue ? FTypedValue->GetMax() : 100; }
int TKivTrackBarIntegerController::GetPosition() {
  return FTypedValue ? FTypedValue->GetValue() : 10;
}
void TKivTrackBarIntegerController::SetPosition(int position) {
  if (FTypedValue) FTypedValue->SetValue(position);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTrackBarIndexController, TKivTrackBarController)
KIV_END_CLASS

TKivTrackBarIndexController::TKivTrackBarIndexController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

void TKivTrackBarIndexController::SetValue(TKivValue* value) {
  if (!value || dynamic_cast<TKivVCustomIndex*>(value)) TKivTrackBarController::SetValue(value);
}

void TKivTrackBarIndexController::VNotify(TValueNotifications ns) {
  if (ns.Contains(vnLink)) FTypedValue = dynamic_cast<TKivVCustomIndex*>(FValue);
  TKivTrackBarController::VNotify(ns);
}

int TKivTrackBarIndexController::GetMin() { return 0; }
int TKivTrackBarIndexController::GetMax() {
  if (!FTypedValue) return 10;
  return FTypedValue->GetRanges() ? FTypedValue->GetRanges()->Count() - 1 : -1;
}
int TKivTrackBarIndexController::GetPosition() {
  return FTypedValue ? FTypedValue->GetIndex() : 3;
}
void TKivTrackBarIndexController::SetPosition(int position) {
  if (FTypedValue) FTypedValue->SetIndex(position);
}

// ---------------------------------------------------------------------------------------------
namespace {
std::uint32_t ChannelMask(int shift) {
  return (shift >= 0 && shift < 32) ? (0xFFu << shift) : 0u;
}
}  // namespace

KIV_BEGIN_CLASS(TKivTrackBarColorController, TKivTrackBarController)
  KIV_PROP(BitShift, BitShift, SetBitShift)
  KIV_PROP(ColorName, ColorName, SetColorName)
KIV_END_CLASS

TKivTrackBarColorController::TKivTrackBarColorController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

void TKivTrackBarColorController::SetValue(TKivValue* value) {
  if (!value || dynamic_cast<TKivVColor*>(value)) TKivTrackBarController::SetValue(value);
}

void TKivTrackBarColorController::VNotify(TValueNotifications ns) {
  if (ns.Contains(vnLink)) FTypedValue = dynamic_cast<TKivVColor*>(FValue);
  TKivTrackBarController::VNotify(ns);
}

TColor TKivTrackBarColorController::SetColorChannel(TColor color, unsigned char channel) {
  const std::uint32_t mask = ChannelMask(FBitShift);
  const std::uint32_t bits = mask ? (std::uint32_t(channel) << FBitShift) : 0u;
  return static_cast<TColor>(bits | (static_cast<std::uint32_t>(color) & ~mask));
}

unsigned char TKivTrackBarColorController::GetColorChannel(TColor color) {
  if (FBitShift < 0 || FBitShift > 31) return 0;
  return static_cast<unsigned char>((static_cast<std::int32_t>(color) >> FBitShift) & 0xFF);
}

int TKivTrackBarColorController::GetMin() { return 0; }
int TKivTrackBarColorController::GetMax() { return 255; }
int TKivTrackBarColorController::GetPosition() {
  return FTypedValue ? GetColorChannel(FTypedValue->GetValue()) : 80;
}
void TKivTrackBarColorController::SetPosition(int position) {
  if (!FTypedValue) return;
  FTypedValue->SetValue(
      SetColorChannel(FTypedValue->GetValue(), static_cast<unsigned char>(position & 0xFF)));
}

void TKivTrackBarColorController::SetBitShift(int shift) {
  if (shift == FBitShift) return;
  FBitShift = shift;
  ValueNotification(TValueNotifications{vnChange});
}

void TKivTrackBarColorController::Assign(TPersistent* Source) {
  TKivTrackBarController::Assign(Source);
  if (auto* source = dynamic_cast<TKivTrackBarColorController*>(Source)) {
    FBitShift = source->FBitShift;
    FColorName = source->FColorName;
  }
}

String TKivTrackBarColorController::GetTitle() {
  return TKivTrackBarController::GetTitle() + "->" + FColorName;
}

void TKivTrackBarColorController::EnumControllersOfValue(TComponent* owner, TKivValue* value,
                                                         TList* list) {
  if (!dynamic_cast<TKivVColor*>(value)) return;
  static const struct {
    int shift;
    const char* name;
  } channels[] = {{0, "Red"}, {8, "Green"}, {16, "Blue"}};
  for (const auto& ch : channels) {
    auto* copy = dynamic_cast<TKivTrackBarColorController*>(CreateCopy(owner));
    if (!copy) continue;
    copy->SetValue(value);
    copy->FBitShift = ch.shift;
    copy->FColorName = ch.name;
    if (list) list->Add(copy);
  }
}
