// Double values.
#include "kivlib_values.h"

// Holds a double that is loaded from and saved to the registry as text, with ranges that give its
// bounds and map it to an index. Reads go through ValueNeeded, while LoadFromRegistry fills FValue
// directly and falls back to FDef. An edit of the ranges passes through RangesChange as vnRange; a
// new value is reported as vnChange, except on the first load, when FLoaded is not yet set.
KIV_BEGIN_ABSTRACT_CLASS(TKivVCustomDouble, TKivValue)
KIV_END_CLASS

TKivVCustomDouble::TKivVCustomDouble(TComponent* AOwner) : TKivValue(AOwner) {}

TKivVCustomDouble::~TKivVCustomDouble() {
  if (FRanges) {
    // The items' removal is no change anybody needs to hear of.
    FRanges->FOnRangesChange = nullptr;
    FreeAndNil(FRanges);
  }
}

double TKivVCustomDouble::GetValue() {
  ValueNeeded();
  return FValue;
}

void TKivVCustomDouble::SetValue(double x) {
  if (x == FValue) return;
  FValue = x;
  Changed(vnChange);
}

// Both ends of each range count, so a range entered backwards still widens the bounds: Min 10 with
// Max 5 gives 5 here and 10 from GetMax.
double TKivVCustomDouble::GetMin() {
  if (!FRanges || FRanges->Count() == 0) return 0.0;
  double m = FRanges->GetItem(0)->GetMin();
  for (int i = 0; i < FRanges->Count(); ++i) {
    const TKivVDoubleRange* r = FRanges->GetItem(i);
    if (r->GetMin() < m) m = r->GetMin();
    if (r->GetMax() < m) m = r->GetMax();
  }
  return m;
}

double TKivVCustomDouble::GetMax() {
  if (!FRanges || FRanges->Count() == 0) return 100.0;
  double m = FRanges->GetItem(0)->GetMax();
  for (int i = 0; i < FRanges->Count(); ++i) {
    const TKivVDoubleRange* r = FRanges->GetItem(i);
    if (r->GetMin() > m) m = r->GetMin();
    if (r->GetMax() > m) m = r->GetMax();
  }
  return m;
}

// Searches from the back, so the later of two overlapping ranges wins: with 0..10 and 5..20, 7
// gives 1 and 3 gives 0. The result is -1 when no range holds x.
int TKivVCustomDouble::IndexFromDouble(double x) {
  if (!FRanges) return -1;
  for (int i = FRanges->Count() - 1; i >= 0; --i) {
    const TKivVDoubleRange* r = FRanges->GetItem(i);
    if (r->GetMin() <= x && x <= r->GetMax()) return i;
  }
  return -1;
}

double TKivVCustomDouble::DoubleFromIndex(int i) {
  if (!FRanges) TList::Error(i);
  return FRanges->GetItem(i)->GetDef();
}

void TKivVCustomDouble::SetRanges(TKivVDoubleRanges*) {}

void TKivVCustomDouble::RangesChange(TObject*) { Changed(vnRange); }

KIV_BEGIN_CLASS(TKivVDouble, TKivVCustomDouble)
  KIV_PROP(Def, FDef, SetDef)
  KIV_PROP(Ranges, GetRanges, SetRanges)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TKivVDouble::TKivVDouble(TComponent* AOwner) : TKivVCustomDouble(AOwner) {
  FRanges = new TKivVDoubleRanges(this, MakeMethod<&TKivVCustomDouble::RangesChange>(this));
}

void TKivVDouble::LoadFromRegistry() {
  SetUpdating(true);
  bool good = false;
  double x = 0.0;
  String text;
  if (RegGetString(GetRegistryPath(), text)) {
    try {
      x = StrToFloat(text);
      good = true;
    } catch (EConvertError&) {
      good = false;
    }
    // Also refuses NaN, which compares false both ways.
    if (good && !(GetMin() <= x && x <= GetMax())) good = false;
  }
  // Without ranges the bounds are 0 and 100, so a stored 150 ends as FDef, which itself is not
  // checked.
  FValue = good ? x : FDef;
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVDouble::SaveToRegistry() {
  ValueNeeded();
  RegSetString(GetRegistryPath(), FloatToStr(FValue));
}

void TKivVDouble::SetDef(double x) {
  FDef = x;
  if (ComponentState().Contains(csDesigning)) SetValue(x);
}
