// Captioned ranges, and the integer and index values that carry them.
#include "kivlib_values.h"

// ---------------------------------------------------------------------------------------------
// Range items

KIV_BEGIN_CLASS(TKivVRange, TCollectionItem)
  KIV_PROP(Caption, FCaption, SetCaption)
KIV_END_CLASS

TKivVRange::TKivVRange(TCollection* ACollection) : TCollectionItem(ACollection) {}

// Passing false marks a change of this one item. The collection answers with Update, which leads
// through FOnRangesChange to the RangesChange of the owning value and ends as vnRange.
void TKivVRange::Changed() { TCollectionItem::Changed(false); }

void TKivVRange::SetCaption(const String& value) {
  if (value == FCaption) return;
  FCaption = value;
  Changed();
}

KIV_BEGIN_CLASS(TKivVIntegerRange, TKivVRange)
  KIV_PROP(Min, FMin, SetMin)
  KIV_PROP(Max, FMax, SetMax)
  KIV_PROP(Def, FDef, SetDef)
KIV_END_CLASS

TKivVIntegerRange::TKivVIntegerRange(TCollection* ACollection) : TKivVRange(ACollection) {}

// Min is not compared with Max, so the two can be set in either order and may be reversed for a
// while. RangesMin and RangesMax allow for that by looking at both ends.
void TKivVIntegerRange::SetMin(int value) {
  if (value == FMin) return;
  FMin = value;
  Changed();
}
void TKivVIntegerRange::SetMax(int value) {
  if (value == FMax) return;
  FMax = value;
  Changed();
}
// Def is the number that stands for the whole range when an index is turned back into an integer.
// Nothing here forces it to lie between Min and Max.
void TKivVIntegerRange::SetDef(int value) {
  if (value == FDef) return;
  FDef = value;
  Changed();
}

KIV_BEGIN_CLASS(TKivVDoubleRange, TKivVRange)
  KIV_PROP(Min, FMin, SetMin)
  KIV_PROP(Max, FMax, SetMax)
  KIV_PROP(Def, FDef, SetDef)
KIV_END_CLASS

TKivVDoubleRange::TKivVDoubleRange(TCollection* ACollection) : TKivVRange(ACollection) {}

// As with the integer ranges, an equal value is dropped, so assigning the same number again causes
// no report.
void TKivVDoubleRange::SetMin(double value) {
  if (value == FMin) return;
  FMin = value;
  Changed();
}
void TKivVDoubleRange::SetMax(double value) {
  if (value == FMax) return;
  FMax = value;
  Changed();
}
void TKivVDoubleRange::SetDef(double value) {
  if (value == FDef) return;
  FDef = value;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Range collections

KIV_BEGIN_CLASS(TKivVRanges, TOwnedCollection)
KIV_END_CLASS

TKivVRanges::TKivVRanges(TPersistent* owner, TCollectionItemClass itemClass,
                         TNotifyEvent onChange)
    : TOwnedCollection(owner, itemClass), FOnRangesChange(onChange) {}

// The platform calls this when items are added, removed or changed, with a null Item when the
// whole collection is meant. Each case gives the same single report, so Item is not examined.
void TKivVRanges::Update(TCollectionItem* Item) {
  TOwnedCollection::Update(Item);
  Changed();
}

void TKivVRanges::Changed() {
  if (FOnRangesChange) FOnRangesChange(this);
}

// Gives the same report in the form of an event handler.
void TKivVRanges::RangeChange(TObject*) { Changed(); }

KIV_BEGIN_CLASS(TKivVIntegerRanges, TKivVRanges)
KIV_END_CLASS

TKivVIntegerRanges::TKivVIntegerRanges(TPersistent* owner, TNotifyEvent onChange)
    : TKivVRanges(owner, TKivVIntegerRange::StaticClass(), onChange) {}

// The cast holds because the constructor hands TKivVIntegerRange to the collection as its item
// class; a change of one needs a change of the other.
TKivVIntegerRange* TKivVIntegerRanges::GetItem(int i) const {
  return static_cast<TKivVIntegerRange*>(Items(i));
}

// Copies the contents into the item already at position i. The collection keeps its own object,
// and the caller keeps the one passed in.
void TKivVIntegerRanges::SetItem(int i, TKivVIntegerRange* item) { Items(i)->Assign(item); }

KIV_BEGIN_CLASS(TKivVIndexRanges, TKivVRanges)
KIV_END_CLASS

TKivVIndexRanges::TKivVIndexRanges(TPersistent* owner, TNotifyEvent onChange)
    : TKivVRanges(owner, TKivVIntegerRange::StaticClass(), onChange) {}

TKivVIntegerRange* TKivVIndexRanges::GetItem(int i) const {
  return static_cast<TKivVIntegerRange*>(Items(i));
}

void TKivVIndexRanges::SetItem(int i, TKivVIntegerRange* item) { Items(i)->Assign(item); }

KIV_BEGIN_CLASS(TKivVDoubleRanges, TKivVRanges)
KIV_END_CLASS

TKivVDoubleRanges::TKivVDoubleRanges(TPersistent* owner, TNotifyEvent onChange)
    : TKivVRanges(owner, TKivVDoubleRange::StaticClass(), onChange) {}

// Relies on the constructor naming TKivVDoubleRange as the item class.
TKivVDoubleRange* TKivVDoubleRanges::GetItem(int i) const {
  return static_cast<TKivVDoubleRange*>(Items(i));
}

void TKivVDoubleRanges::SetItem(int i, TKivVDoubleRange* item) { Items(i)->Assign(item); }

namespace {

// Frees a value's range collection without reporting the removal of its items to the value.
template <class R> void FreeRanges(R*& ranges) {
  if (!ranges) return;
  // Must come before the free: removing the items runs Update, which would otherwise call into a
  // value that is already being destroyed.
  ranges->FOnRangesChange = nullptr;
  FreeAndNil(ranges);
}

// A template because the integer and index values use separate collection types over the same item
// type. Ranges 20..30 and 15..5 give 5, since both ends of each are compared; no ranges at all
// give 0.
template <class R> int RangesMin(const R* ranges) {
  if (!ranges || ranges->Count() == 0) return 0;
  int m = ranges->GetItem(0)->GetMin();
  for (int i = 0; i < ranges->Count(); ++i) {
    const TKivVIntegerRange* r = ranges->GetItem(i);
    if (r->GetMin() < m) m = r->GetMin();
    if (r->GetMax() < m) m = r->GetMax();
  }
  return m;
}

// The counterpart of RangesMin: 20..30 and 15..5 give 30, and a missing or empty collection gives
// 100.
template <class R> int RangesMax(const R* ranges) {
  if (!ranges || ranges->Count() == 0) return 100;
  int m = ranges->GetItem(0)->GetMax();
  for (int i = 0; i < ranges->Count(); ++i) {
    const TKivVIntegerRange* r = ranges->GetItem(i);
    if (r->GetMin() > m) m = r->GetMin();
    if (r->GetMax() > m) m = r->GetMax();
  }
  return m;
}

// Goes from last to first, so a later range overrides an earlier one where they overlap: with
// 0..100 and 40..60, 50 gives 1 and 70 gives 0. Both ends are included, and a reversed range
// matches nothing.
template <class R> int RangesIndexOf(const R* ranges, int n) {
  if (!ranges) return -1;
  for (int i = ranges->Count() - 1; i >= 0; --i) {
    const TKivVIntegerRange* r = ranges->GetItem(i);
    if (r->GetMin() <= n && n <= r->GetMax()) return i;
  }
  return -1;
}

template <class R> int RangesDefAt(const R* ranges, int i) {
  // Raises the list index error for i, since without a collection there is no item to ask.
  if (!ranges) TList::Error(i);
  return ranges->GetItem(i)->GetDef();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Integer values

KIV_BEGIN_ABSTRACT_CLASS(TKivVCustomInteger, TKivValue)
KIV_END_CLASS

TKivVCustomInteger::TKivVCustomInteger(TComponent* AOwner) : TKivValue(AOwner) {}

// The collection is created by the derived constructor but freed here, after the derived part is
// gone, which is why its reports are cut first.
TKivVCustomInteger::~TKivVCustomInteger() { FreeRanges(FRanges); }

int TKivVCustomInteger::GetValue() {
  ValueNeeded();
  return FValue;
}

void TKivVCustomInteger::SetValue(int n) {
  if (n == FValue) return;
  FValue = n;
  Changed(vnChange);
}

int TKivVCustomInteger::GetMin() { return RangesMin(FRanges); }
int TKivVCustomInteger::GetMax() { return RangesMax(FRanges); }
// Ignored at this level; TKivVInteger copies the ranges instead.
void TKivVCustomInteger::SetRanges(TKivVIntegerRanges*) {}
int TKivVCustomInteger::IndexFromInteger(int n) { return RangesIndexOf(FRanges, n); }
// Goes through GetValue and not FValue, so ValueNeeded has run before the lookup.
int TKivVCustomInteger::IndexFromCurrentInteger() { return IndexFromInteger(GetValue()); }
int TKivVCustomInteger::IntegerFromIndex(int i) { return RangesDefAt(FRanges, i); }
void TKivVCustomInteger::RangesChange(TObject*) { Changed(vnRange); }

KIV_BEGIN_CLASS(TKivVInteger, TKivVCustomInteger)
  KIV_PROP(Def, FDef, SetDef)
  KIV_PROP(Ranges, GetRanges, SetRanges)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TKivVInteger::TKivVInteger(TComponent* AOwner) : TKivVCustomInteger(AOwner) {
  FRanges = new TKivVIntegerRanges(this, MakeMethod<&TKivVCustomInteger::RangesChange>(this));
}

void TKivVInteger::LoadFromRegistry() {
  SetUpdating(true);
  bool good = RegGetDWord(GetRegistryPath(), &FValue);
  // The read writes straight into FValue, so an unusable number has to be replaced here. Only the
  // outer bounds are tested: with ranges 0..10 and 20..30, a stored 15 is kept and 40 becomes
  // FDef.
  if (!good || FValue < GetMin() || FValue > GetMax()) FValue = FDef;
  // The first load only brings the value into being and is not reported; a reload is, even if the
  // number stayed the same.
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVInteger::SaveToRegistry() {
  ValueNeeded();
  RegSetDWord(GetRegistryPath(), FValue);
}

// Copies the items into the existing collection, which keeps its callback to this value.
void TKivVInteger::SetRanges(TKivVIntegerRanges* ranges) { FRanges->Assign(ranges); }

void TKivVInteger::SetDef(int n) {
  FDef = n;
  // In the designer a new default shows at once as the value; at run time it waits for a load that
  // needs it.
  if (ComponentState().Contains(csDesigning)) SetValue(n);
}

// ---------------------------------------------------------------------------------------------
// Index values

KIV_BEGIN_ABSTRACT_CLASS(TKivVCustomIndex, TKivValue)
KIV_END_CLASS

TKivVCustomIndex::TKivVCustomIndex(TComponent* AOwner) : TKivValue(AOwner) {}

TKivVCustomIndex::~TKivVCustomIndex() { FreeRanges(FRanges); }

int TKivVCustomIndex::GetIndex() {
  ValueNeeded();
  return FIndex;
}

// The index is not checked against the ranges; -1 is a legal state and means that none is chosen.
void TKivVCustomIndex::SetIndex(int i) {
  if (i == FIndex) return;
  FIndex = i;
  Changed(vnChange);
}

TKivVIndexRanges* TKivVCustomIndex::GetRanges() { return FRanges; }
void TKivVCustomIndex::SetRanges(TKivVIndexRanges*) {}
void TKivVCustomIndex::RangesChange(TObject*) { Changed(vnRange); }
int TKivVCustomIndex::IndexFromInteger(int n) { return RangesIndexOf(FRanges, n); }
int TKivVCustomIndex::IntegerFromIndex(int i) { return RangesDefAt(FRanges, i); }
// The current index must point at an existing range, so callers have to deal with -1 beforehand.
int TKivVCustomIndex::IntegerFromCurrentIndex() { return IntegerFromIndex(GetIndex()); }

KIV_BEGIN_CLASS(TKivVIndex, TKivVCustomIndex)
  KIV_PROP(Def, FDef, SetDef)
  KIV_PROP(Ranges, GetRanges, SetRanges)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TKivVIndex::TKivVIndex(TComponent* AOwner) : TKivVCustomIndex(AOwner) {
  FRanges = new TKivVIndexRanges(this, MakeMethod<&TKivVCustomIndex::RangesChange>(this));
}

void TKivVIndex::LoadFromRegistry() {
  SetUpdating(true);
  bool good = false;
  String text;
  if (RegGetString(GetRegistryPath(), text)) {
    // The word keeps a deliberate empty choice apart from a number that fits no range: the first
    // is restored as -1, the second falls back to the default.
    if (text == "none") {
      FIndex = -1;
      good = true;
    } else {
      try {
        // The registry holds an integer, not the index. If StrToInt raises, FIndex is left as it
        // was and the default is applied below.
        FIndex = IndexFromInteger(StrToInt(text));
        good = FIndex != -1;
      } catch (EConvertError&) {
        good = false;
      }
    }
  }
  // FDef is an integer too and goes through the same lookup, so the result is -1 if no range
  // contains it.
  if (!good) FIndex = IndexFromInteger(FDef);
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVIndex::SaveToRegistry() {
  ValueNeeded();
  // Saves the Def of the chosen range, so the choice survives a reordering of the ranges. With
  // 0..9 (Def 5) and 10..19 (Def 15), index 1 is saved as 15 and loads as 1 again. This needs each
  // Def to lie in its own range and in no later one. The -1 is handled first because it has no
  // range to ask.
  String text = FIndex == -1 ? String("none") : IntToStr(IntegerFromIndex(FIndex));
  RegSetString(GetRegistryPath(), text);
}

// Replaces the contents only. FIndex is not recalculated and afterwards counts into the new
// ranges.
void TKivVIndex::SetRanges(TKivVIndexRanges* ranges) { FRanges->Assign(ranges); }

void TKivVIndex::SetDef(int n) {
  FDef = n;
  if (ComponentState().Contains(csDesigning)) SetIndex(n);
}
