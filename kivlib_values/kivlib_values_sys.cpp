// The screen-saver settings that Windows and the hot-corner service share among savers. They
// read and write fixed registry values and ignore RegistryPath.
#include "kivlib_values.h"

namespace {

// In these paths the part after the last backslash is the name of the value, the rest is its key:
// Password Delay is a value under the Screen Savers key.
const char kPasswordDelay[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Password Delay";
const char kPasswordDelayIndex[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Password Delay Index";
const char kMouseThreshold[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mouse Threshold";
const char kMouseThresholdIndex[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mouse Threshold Index";
const char kMute[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mute";
const char kActiveConfig[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Active Config";
const char kUsePassword[] = "Control Panel\\Desktop\\ScreenSaveUsePassword";
const char kMouseCorners[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers\\Mouse Corners";

// A template because the integer and index settings use different collection types; the item added
// must be a TKivVIntegerRange in both, as the cast relies on it.
template <class R>
void AddRange(R* ranges, const char* caption, int min, int max, int def) {
  TKivVIntegerRange* r = static_cast<TKivVIntegerRange*>(ranges->Add());
  r->SetCaption(caption);
  r->SetMin(min);
  r->SetMax(max);
  r->SetDef(def);
}

// The Def of the first range: the built-in default of a shared numeric setting. The fallback
// keeps a load from raising when code has emptied the built-in ranges.
template <class R> int FirstRangeDef(const R* ranges, int fallback) {
  return ranges && ranges->Count() > 0 ? ranges->GetItem(0)->GetDef() : fallback;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Password delay, in seconds.

KIV_BEGIN_CLASS(TKivVSysPasswordDelay, TKivVCustomInteger)
KIV_END_CLASS

TKivVSysPasswordDelay::TKivVSysPasswordDelay(TComponent* AOwner) : TKivVCustomInteger(AOwner) {
  FRanges = new TKivVIntegerRanges(this, MakeMethod<&TKivVCustomInteger::RangesChange>(this));
  // Groups the additions into one update, since the collection was given RangesChange as its
  // handler.
  SetUpdating(true);
  AddRange(FRanges, "seconds", 0, 60, 15);
  AddRange(FRanges, "minutes", 61, 3600, 120);
  SetUpdating(false);
}

void TKivVSysPasswordDelay::LoadFromRegistry() {
  SetUpdating(true);
  // The result is in seconds. A missing value gives the Def of the first range, 15 with the
  // built-in ranges.
  if (!RegGetDWord(kPasswordDelay, &FValue)) FValue = FirstRangeDef(FRanges, 15);
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVSysPasswordDelay::SaveToRegistry() {
  ValueNeeded();
  RegSetDWord(kPasswordDelay, FValue);
  // The delay itself stays in seconds whatever the unit; the index only records the unit. 59
  // writes index 0, while 60 writes 1, in line with the options dialog, which shows 60 as 1
  // minute.
  RegSetDWord(kPasswordDelayIndex, FValue >= 60 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Mouse threshold, as one of four sensitivity ranges.

KIV_BEGIN_CLASS(TKivVSysMouseThreshold, TKivVCustomIndex)
KIV_END_CLASS

TKivVSysMouseThreshold::TKivVSysMouseThreshold(TComponent* AOwner) : TKivVCustomIndex(AOwner) {
  FRanges = new TKivVIndexRanges(this, MakeMethod<&TKivVCustomIndex::RangesChange>(this));
  SetUpdating(true);
  // The ranges join without gaps or overlap, so a threshold from 0 to 999999 belongs to exactly
  // one of them. Their order is the index that is saved, so reordering them would change the
  // meaning of stored indexes.
  AddRange(FRanges, "High", 0, 50, 0);
  AddRange(FRanges, "Normal", 51, 300, 200);
  AddRange(FRanges, "Low", 301, 10000, 400);
  AddRange(FRanges, "Ignore mouse movement", 10001, 999999, 999999);
  SetUpdating(false);
}

void TKivVSysMouseThreshold::LoadFromRegistry() {
  SetUpdating(true);
  int pixels = 0;
  if (!RegGetDWord(kMouseThreshold, &pixels)) pixels = FirstRangeDef(FRanges, 0);
  // Only the range is remembered, not the exact pixel count that was read.
  FIndex = IndexFromInteger(pixels);
  // A negative index means that no range took the number; the first range is used then.
  if (FIndex < 0) FIndex = 0;
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVSysMouseThreshold::SaveToRegistry() {
  ValueNeeded();
  // Converted before either write, so when it raises, both registry values keep their old
  // contents.
  int pixels = IntegerFromIndex(FIndex);  // an index set outside the ranges raises here
  RegSetDWord(kMouseThreshold, pixels);
  RegSetDWord(kMouseThresholdIndex, FIndex);
}

// ---------------------------------------------------------------------------------------------
// The booleans.

KIV_BEGIN_CLASS(TKivVSysMute, TKivVCustomBoolean)
KIV_END_CLASS

void TKivVSysMute::LoadFromRegistry() {
  SetUpdating(true);
  // The -1 outlives a read that stores nothing and counts as on, so sound is muted unless a 0 is
  // stored.
  int n = -1;
  RegGetDWord(kMute, &n);
  FValue = n != 0;
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVSysMute::SaveToRegistry() {
  ValueNeeded();
  RegSetDWord(kMute, FValue ? 1 : 0);
}

KIV_BEGIN_CLASS(TKivVSysDisableActiveConfig, TKivVCustomBoolean)
KIV_END_CLASS

void TKivVSysDisableActiveConfig::LoadFromRegistry() {
  SetUpdating(true);
  // With no stored number the -1 is not 0, so the active configuration stays allowed.
  int n = -1;
  RegGetDWord(kActiveConfig, &n);
  FValue = n == 0;  // stored inverted: 1 allows the active configuration
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVSysDisableActiveConfig::SaveToRegistry() {
  ValueNeeded();
  RegSetDWord(kActiveConfig, FValue ? 0 : 1);
}

KIV_BEGIN_CLASS(TKivVSysUsePassword, TKivVCustomBoolean)
KIV_END_CLASS

void TKivVSysUsePassword::LoadFromRegistry() {
  SetUpdating(true);
  int n = 0;
  // A failed read gives false whatever n holds; any positive number turns the password on.
  FValue = RegGetDWord(kUsePassword, &n) && n > 0;
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVSysUsePassword::SaveToRegistry() {
  ValueNeeded();
  RegSetDWord(kUsePassword, FValue ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// The hot corners.

KIV_BEGIN_CLASS(TKivVSysCorners, TKivVCustomString)
KIV_END_CLASS

String TKivVSysCorners::CleanString(const String& s) {
  // Padding before the cut yields exactly four characters for any input: "Y" becomes "Y---" and
  // "NYxYQ" becomes "NY-Y". Lower-case letters also turn into '-'.
  String clean = (s + "----").substr(0, 4);
  for (char& c : clean)
    if (c != 'Y' && c != 'N') c = '-';
  return clean;
}

// Cleaned before the base class compares, so setting "Y" over "Y---" is no change.
void TKivVSysCorners::SetValue(const String& s) { TKivVCustomString::SetValue(CleanString(s)); }

void TKivVSysCorners::SetCorner(TKivCorner corner, TKivCornerMode mode) {
  // GetValue loads first, so the other three corners keep their stored modes. From "N---", corner
  // 1 with cmNow gives "NY--".
  String s = CleanString(GetValue());
  if (static_cast<int>(corner) > 3) return;
  s[corner] = mode == cmNow ? 'Y' : mode == cmNever ? 'N' : '-';
  SetValue(s);
}

TKivCornerMode TKivVSysCorners::GetCorner(TKivCorner corner) const {
  const int i = static_cast<int>(corner);
  // Guards the index below: FValue has four characters once loaded or set, but may be shorter
  // before that.
  if (i > 3 || i >= static_cast<int>(FValue.size())) return cmDefault;
  return FValue[i] == 'Y' ? cmNow : FValue[i] == 'N' ? cmNever : cmDefault;
}

void TKivVSysCorners::LoadFromRegistry() {
  SetUpdating(true);
  String text;
  // Text of any length or content is brought to four characters here, and a missing value leaves
  // each corner at its default.
  FValue = RegGetString(kMouseCorners, text) ? CleanString(text) : String("----");
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVSysCorners::SaveToRegistry() {
  ValueNeeded();
  RegSetString(kMouseCorners, FValue);
  // Comes after the write, so that the new corners are already in the registry when the notice
  // goes out.
  NotifyHots();
}
