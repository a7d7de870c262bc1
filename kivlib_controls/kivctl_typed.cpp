// The controllers of double, string-list and screen-mode values.
#include "kivctl_viewer.h"

#include <climits>
#include <cmath>

// =============================================================================================
// Class tables and constructors

KIV_BEGIN_CLASS(TKivTrackBarDoubleController, TKivTrackBarController)
KIV_END_CLASS
TKivTrackBarDoubleController::TKivTrackBarDoubleController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

KIV_BEGIN_CLASS(TKivTrackBarScreenModeController, TKivTrackBarController)
KIV_END_CLASS
TKivTrackBarScreenModeController::TKivTrackBarScreenModeController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

KIV_BEGIN_CLASS(TKivListBoxDoubleController, TKivListBoxController)
KIV_END_CLASS
TKivListBoxDoubleController::TKivListBoxDoubleController(TComponent* AOwner)
    : TKivListBoxController(AOwner) {}

KIV_BEGIN_CLASS(TKivListBoxStringsController, TKivListBoxController)
KIV_END_CLASS
TKivListBoxStringsController::TKivListBoxStringsController(TComponent* AOwner)
    : TKivListBoxController(AOwner) {}

KIV_BEGIN_CLASS(TKivListBoxScreenModeController, TKivListBoxController)
KIV_END_CLASS
TKivListBoxScreenModeController::TKivListBoxScreenModeController(TComponent* AOwner)
    : TKivListBoxController(AOwner) {}

KIV_BEGIN_CLASS(TKivEditDoubleController, TKivEditController)
KIV_END_CLASS
TKivEditDoubleController::TKivEditDoubleController(TComponent* AOwner)
    : TKivEditController(AOwner) {}

KIV_BEGIN_CLASS(TKivTextDoubleController, TKivTextController)
KIV_END_CLASS
TKivTextDoubleController::TKivTextDoubleController(TComponent* AOwner)
    : TKivTextController(AOwner) {}

// Descends from the plain double text controller and inherits its SetValue, VNotify and
// FTypedValue, so GetText is all it replaces below.
KIV_BEGIN_CLASS(TKivTextDoubleRangeController, TKivTextDoubleController)
KIV_END_CLASS
TKivTextDoubleRangeController::TKivTextDoubleRangeController(TComponent* AOwner)
    : TKivTextDoubleController(AOwner) {}

KIV_BEGIN_CLASS(TKivTextScreenModeController, TKivTextController)
KIV_END_CLASS
TKivTextScreenModeController::TKivTextScreenModeController(TComponent* AOwner)
    : TKivTextController(AOwner) {}

// =============================================================================================

// The position of x on 0..100 between min and max, rounded; a value without span sits at 0.
static int DoubleToPosition(double x, double min, double max) {
  // Equal bounds would make the division below divide by zero.
  if (!(max != min)) return 0;
  // Adding 0.5 before floor rounds to the nearest position, halves upward: 25 between 0 and 200 is
  // 12.5 and becomes 13. A number outside the bounds gives a position below 0 or above 100.
  const double p = std::floor((x - min) * 100.0 / (max - min) + 0.5);
  // Converting a double that does not fit into int is undefined, so both ends are capped first.
  // The test is negated because every ordered comparison with NaN is false.
  if (!(p >= INT_MIN)) return INT_MIN;  // also NaN
  if (p > INT_MAX) return INT_MAX;
  return static_cast<int>(p);
}

KIVCTL_TYPED_VALUE(TKivTrackBarDoubleController, TKivTrackBarController, TKivVCustomDouble)
int TKivTrackBarDoubleController::DtoI(double x) {
  if (!FTypedValue) return 10;
  return DoubleToPosition(x, FTypedValue->GetMin(), FTypedValue->GetMax());
}
// The inverse of DtoI, in steps of a hundredth of the span: with bounds 2 and 10, position 25
// gives 2 + 0.25 * 8 = 4. Going through a position loses precision, since 4.03 also shows as 25.
double TKivTrackBarDoubleController::ItoD(int i) {
  if (!FTypedValue) return 0.1;
  const double min = FTypedValue->GetMin(), max = FTypedValue->GetMax();
  return min + (i * 0.01) * (max - min);
}
int TKivTrackBarDoubleController::GetPosition() {
  return FTypedValue ? DtoI(FTypedValue->GetValue()) : 10;
}
void TKivTrackBarDoubleController::SetPosition(int position) {
  // Stores the rounded step. Merely showing a value does not come here, because the track bar
  // holds FUpdating while it sets its position.
  if (FTypedValue) FTypedValue->SetValue(ItoD(position));
}

KIVCTL_TYPED_VALUE(TKivListBoxDoubleController, TKivListBoxController, TKivVCustomDouble)
int TKivListBoxDoubleController::GetNumRanges() {
  // Zero when either the value or its ranges are missing; the index checks below rely on this.
  return FTypedValue && FTypedValue->GetRanges() ? FTypedValue->GetRanges()->Count() : 0;
}
String TKivListBoxDoubleController::GetRangeString(int i) {
  // Passing this test proves that the value and its ranges exist, so the next line needs no null
  // checks.
  if (i < 0 || i >= GetNumRanges()) return String();
  return FTypedValue->GetRanges()->GetItem(i)->GetCaption();
}
int TKivListBoxDoubleController::GetItemIndex() {
  // Answers -1, no entry, when nothing is linked.
  return FTypedValue ? FTypedValue->IndexFromDouble(FTypedValue->GetValue()) : -1;
}
void TKivListBoxDoubleController::SetItemIndex(int i) {
  // An index of -1, meaning no selection, leaves the value as it is.
  if (!FTypedValue || i < 0 || i >= GetNumRanges()) return;
  // The value takes the number DoubleFromIndex gives for the entry, whatever number it held
  // before.
  FTypedValue->SetValue(FTypedValue->DoubleFromIndex(i));
}

KIVCTL_TYPED_VALUE(TKivEditDoubleController, TKivEditController, TKivVCustomDouble)
bool TKivEditDoubleController::IsTextValid(const String& text) {
  double x = 0;
  // Without a value no text is valid. The parse must succeed before x is compared.
  if (!FTypedValue || !TryStrToFloat(text, x)) return false;
  // Both bounds belong to the valid range: with 0 and 1, the text for 1 passes and the text for
  // 1.5 does not.
  return FTypedValue->GetMin() <= x && x <= FTypedValue->GetMax();
}
String TKivEditDoubleController::GetText() {
  return FTypedValue ? FloatToStr(FTypedValue->GetValue()) : String();
}
void TKivEditDoubleController::SetText(const String& text) {
  double x = 0;
  // Text that does not parse leaves the value unchanged. The bounds are judged in IsTextValid, not
  // here.
  if (FTypedValue && TryStrToFloat(text, x)) FTypedValue->SetValue(x);
}

KIVCTL_TYPED_VALUE(TKivTextDoubleController, TKivTextController, TKivVCustomDouble)
String TKivTextDoubleController::GetText() {
  return FTypedValue ? FloatToStr(FTypedValue->GetValue()) : String();
}
// Shows the caption of the range that IndexFromDouble finds for the value, in place of the number;
// the text is empty when there is none.
String TKivTextDoubleRangeController::GetText() {
  if (!FTypedValue) return String();
  const int i = FTypedValue->IndexFromDouble(FTypedValue->GetValue());
  TKivVDoubleRanges* ranges = FTypedValue->GetRanges();
  if (i < 0 || !ranges || i >= ranges->Count()) return String();
  return ranges->GetItem(i)->GetCaption();
}

// The track bar spans 0..100 whether a double value is linked or not.
int TKivTrackBarDoubleController::GetMin() { return 0; }
int TKivTrackBarDoubleController::GetMax() { return 100; }

// =============================================================================================

void TKivListBoxStringsController::SetValue(TKivValue* value) {
  // Written out instead of using KIVCTL_TYPED_VALUE, because VNotify here differs from the
  // macro's. Null still passes, to unlink.
  if (!value || dynamic_cast<TKivVStrings*>(value)) TKivListBoxController::SetValue(value);
}
// The viewer is refilled from the items on linking and on every change; it selects nothing.
void TKivListBoxStringsController::VNotify(TValueNotifications ns) {
  // Done before FireEvents can end the call, so FTypedValue follows FValue even when the events
  // are not passed on.
  if (ns.Contains(vnLink)) FTypedValue = dynamic_cast<TKivVStrings*>(FValue);
  if (!FireEvents(ns)) return;
  if (ns.Contains(vnLink) || ns.Contains(vnChange))
    SendChangedToView(TValueNotifications{vnRange});
}
void TKivListBoxStringsController::SetContents(TStrings* items) {
  // Assign copies the entries into the value's own list; the viewer keeps its items.
  if (FTypedValue && items) FTypedValue->GetItems()->Assign(items);
}
int TKivListBoxStringsController::GetNumRanges() {
  // Counts as empty without a value or without a list, which also protects GetRangeString below.
  return FTypedValue && FTypedValue->GetItems() ? FTypedValue->GetItems()->Count() : 0;
}
String TKivListBoxStringsController::GetRangeString(int i) {
  if (i < 0 || i >= GetNumRanges()) return String();
  return FTypedValue->GetItems()->Strings(i);
}

// A string list has entries but no current one, so the viewer is told to select none.
int TKivListBoxStringsController::GetItemIndex() { return -1; }

// =============================================================================================

KIVCTL_TYPED_VALUE(TKivTrackBarScreenModeController, TKivTrackBarController, TKivVScreenMode)
int TKivTrackBarScreenModeController::GetMin() { return 0; }
// Positions are mode indexes from 0, so five modes give 0..4; the same span stands in when no
// value is linked.
int TKivTrackBarScreenModeController::GetMax() {
  return FTypedValue ? FTypedValue->GetCount() - 1 : 4;
}
int TKivTrackBarScreenModeController::GetPosition() {
  return FTypedValue ? FTypedValue->GetIndex() : 3;
}
void TKivTrackBarScreenModeController::SetPosition(int position) {
  // A position that names no mode is dropped; with a count of zero nothing gets through.
  if (FTypedValue && position >= 0 && position < FTypedValue->GetCount())
    FTypedValue->SetIndex(position);
}

KIVCTL_TYPED_VALUE(TKivListBoxScreenModeController, TKivListBoxController, TKivVScreenMode)
int TKivListBoxScreenModeController::GetNumRanges() {
  return FTypedValue ? FTypedValue->GetCount() : 0;
}
String TKivListBoxScreenModeController::GetRangeString(int i) {
  // GetNumRanges is 0 without a value, so this test also keeps the next line from using a null
  // FTypedValue.
  if (i < 0 || i >= GetNumRanges()) return String();
  return FTypedValue->StringFromIndex(i);
}
int TKivListBoxScreenModeController::GetItemIndex() {
  return FTypedValue ? FTypedValue->GetIndex() : -1;
}
void TKivListBoxScreenModeController::SetItemIndex(int i) {
  // Clearing the selection arrives as -1 and keeps the current mode.
  if (FTypedValue && i >= 0 && i < FTypedValue->GetCount()) FTypedValue->SetIndex(i);
}

KIVCTL_TYPED_VALUE(TKivTextScreenModeController, TKivTextController, TKivVScreenMode)
String TKivTextScreenModeController::GetText() {
  // The value supplies the caption of its mode itself, so no index is looked up or checked here.
  return FTypedValue ? FTypedValue->GetCaption() : String();
}

