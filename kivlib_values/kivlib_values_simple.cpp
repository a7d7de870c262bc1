// Boolean, string and colour values.
#include "kivlib_values.h"

// ---------------------------------------------------------------------------------------------
// Booleans

KIV_BEGIN_ABSTRACT_CLASS(TKivVCustomBoolean, TKivValue)
KIV_END_CLASS

bool TKivVCustomBoolean::GetValue() {
  ValueNeeded();
  return FValue;
}

// Assigning the current value is a no-op, so listeners hear only of real changes.
void TKivVCustomBoolean::SetValue(bool value) {
  if (value == FValue) return;
  FValue = value;
  Changed(vnChange);
}

// A boolean kept as a DWORD under RegistryPath, with Def standing in when nothing usable is
// stored.
KIV_BEGIN_CLASS(TKivVBoolean, TKivVCustomBoolean)
  KIV_PROP(Def, FDef, SetDef)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

void TKivVBoolean::LoadFromRegistry() {
  SetUpdating(true);
  int n = 0;
  // Only 0 and 1 count as stored booleans; a 2, like a missing value, gives FDef.
  if (RegGetDWord(GetRegistryPath(), &n) && (n == 0 || n == 1))
    FValue = n == 1;
  else
    FValue = FDef;
  // FLoaded is still false on the first load, which therefore fills the field without a
  // notification.
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVBoolean::SaveToRegistry() {
  // Loads first if need be, so that saving an untouched object does not write a field that was
  // never filled.
  ValueNeeded();
  RegSetDWord(GetRegistryPath(), FValue ? 1 : 0);
}

void TKivVBoolean::SetDef(bool value) {
  FDef = value;
  // In the form designer the live value follows the default; at run time a new Def matters only at
  // the next load that falls back on it.
  if (ComponentState().Contains(csDesigning)) SetValue(value);
}

// ---------------------------------------------------------------------------------------------
// Strings

KIV_BEGIN_ABSTRACT_CLASS(TKivVCustomString, TKivValue)
KIV_END_CLASS

String TKivVCustomString::GetValue() {
  ValueNeeded();
  return FValue;
}

void TKivVCustomString::SetValue(const String& value) {
  if (value == FValue) return;
  FValue = value;
  Changed(vnChange);
}

KIV_BEGIN_CLASS(TKivVString, TKivVCustomString)
  KIV_PROP(Def, FDef, SetDef)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

void TKivVString::LoadFromRegistry() {
  SetUpdating(true);
  // The read goes straight into FValue, and FDef replaces it only when the read fails, so a stored
  // empty string is kept as a value.
  if (!RegGetString(GetRegistryPath(), FValue)) FValue = FDef;
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVString::SaveToRegistry() {
  ValueNeeded();
  RegSetString(GetRegistryPath(), FValue);
}

void TKivVString::SetDef(const String& value) {
  FDef = value;
  if (ComponentState().Contains(csDesigning)) SetValue(value);
}

// ---------------------------------------------------------------------------------------------
// Colours

KIV_BEGIN_CLASS(TKivVColor, TKivValue)
  KIV_PROP_T(Def, FDef, SetDef, ColorTypeInfo())
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TColor TKivVColor::GetValue() {
  ValueNeeded();
  return FValue;
}

void TKivVColor::SetValue(TColor value) {
  if (value == FValue) return;
  FValue = value;
  Changed(vnChange);
}

void TKivVColor::LoadFromRegistry() {
  SetUpdating(true);
  // Unlike the boolean, any stored number is accepted as a colour.
  if (!RegGetDWord(GetRegistryPath(), &FValue)) FValue = FDef;
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVColor::SaveToRegistry() {
  ValueNeeded();
  RegSetDWord(GetRegistryPath(), FValue);
}

void TKivVColor::SetDef(TColor value) {
  // Stored before SetValue runs, so a listener notified by it already sees the new default.
  FDef = value;
  if (ComponentState().Contains(csDesigning)) SetValue(value);
}
