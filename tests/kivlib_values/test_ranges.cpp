// Captioned ranges, and the integer and index values.
#include "values_test_support.h"

using namespace valtest;

namespace {

class RangesTest : public ValuesTest {
protected:
  template <class V> V* Make(const char* name, int def) {
    V* v = Create<V>(Root);
    v->SetName(name);
    v->SetRegistryPath(String(kOwnKey) + "\\<name>");
    v->SetDef(def);
    return v;
  }
  // The item is added first and then edited, and outside a bracket edits that change something are
  // delivered one by one. Tests that count deliveries therefore add their ranges before they call
  // CountRanges.
  template <class R> static void Add(R* ranges, int min, int max, int def) {
    TKivVIntegerRange* r = static_cast<TKivVIntegerRange*>(ranges->Add());
    r->SetMin(min);
    r->SetMax(max);
    r->SetDef(def);
  }
  // Counts the vnRange deliveries that reach a controller of v.
  int* CountRanges(TKivValue* v) {
    struct TCounter {
      int n = 0;
      void Range(TObject*) { ++n; }
    };
    // On the heap because the controller goes on calling it after this function has returned, and
    // the caller reads the count through the returned pointer.
    TCounter* counter = new TCounter;
    TKivValueController* c = Create<TKivValueController>(Root);
    c->SetValue(v);
    // The bracket runs before OnRange is set, so what it delivers is not counted and the count
    // starts at 0.
    v->SetUpdating(true);
    v->SetUpdating(false);
    c->OnRange = MakeMethod<&TCounter::Range>(counter);
    return &counter->n;
  }
};

TEST_F(RangesTest, NewItemsHoldTheirConstructorValues) {
  TKivVIntegerRanges ints(nullptr, nullptr);
  TKivVIntegerRange* i = static_cast<TKivVIntegerRange*>(ints.Add());
  // These constructor values matter again below: a refused assignment leaves one item that still
  // holds 0, 100 and 10.
  EXPECT_EQ(i->GetCaption(), "");
  EXPECT_EQ(i->GetMin(), 0);
  EXPECT_EQ(i->GetMax(), 100);
  EXPECT_EQ(i->GetDef(), 10);
  TKivVDoubleRanges doubles(nullptr, nullptr);
  TKivVDoubleRange* d = static_cast<TKivVDoubleRange*>(doubles.Add());
  EXPECT_EQ(d->GetMin(), 0.0);
  EXPECT_EQ(d->GetMax(), 1.0);
  EXPECT_EQ(d->GetDef(), 0.5);
}

TEST_F(RangesTest, EditsOfRangesReachTheControllersAsVnRange) {
  TKivVInteger* v = Make<TKivVInteger>("Number", 20);
  Add(v->GetRanges(), 1, 10, 5);
  Add(v->GetRanges(), 11, 20, 15);
  int* ranges = CountRanges(v);
  TKivVIntegerRange* r = v->GetRanges()->GetItem(0);
  // Both setters are given what the item already holds, the minimum 1 and the empty caption, and
  // so deliver nothing.
  r->SetMin(1);
  r->SetCaption("");
  EXPECT_EQ(*ranges, 0);
  r->SetMin(2);
  EXPECT_EQ(*ranges, 1);
  r->SetCaption("Few");
  EXPECT_EQ(*ranges, 2);

  // Three edits on two different items inside one bracket make a single delivery, which comes with
  // EndUpdate and not before.
  v->GetRanges()->BeginUpdate();
  r->SetMax(9);
  r->SetDef(4);
  v->GetRanges()->GetItem(1)->SetMin(12);
  EXPECT_EQ(*ranges, 2);
  v->GetRanges()->EndUpdate();
  EXPECT_EQ(*ranges, 3);
}

// The integer and the index value hand a new collection to the collection assignment, which
// the range items refuse: the target is left with one new item, its update bracket closed
// (one vnRange, and the next edit is delivered at once); an empty collection empties the
// ranges with one vnRange; an item cannot be assigned either.
template <class V, class Rs> void RangesCannotBeAssignedTo(V* v, int* ranges, const char* what) {
  SCOPED_TRACE(what);
  Rs source(nullptr, nullptr);
  // Two items, 7 to 8 and 9 to 10, so that a copied item could not be mistaken for a new one with
  // 0 to 100. The count of 1 afterwards shows that the assignment stopped at the first item.
  for (int m : {7, 9}) {
    auto* r = static_cast<TKivVIntegerRange*>(source.Add());
    r->SetMin(m);
    r->SetMax(m + 1);
    r->SetDef(m);
  }
  try {
    v->SetRanges(&source);
    ADD_FAILURE() << "no error";
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TKivVIntegerRange to a TKivVIntegerRange");
  }
  ASSERT_EQ(v->GetRanges()->Count(), 1);
  EXPECT_EQ(v->GetRanges()->GetItem(0)->GetMin(), 0);
  EXPECT_EQ(v->GetRanges()->GetItem(0)->GetMax(), 100);
  EXPECT_EQ(v->GetRanges()->GetItem(0)->GetDef(), 10);
  EXPECT_EQ(*ranges, 1);
  v->GetRanges()->GetItem(0)->SetMin(3);
  EXPECT_EQ(*ranges, 2) << "the update bracket was left open";

  try {
    v->GetRanges()->SetItem(0, source.GetItem(0));
    ADD_FAILURE() << "no error";
  } catch (EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TKivVIntegerRange to a TKivVIntegerRange");
  }
  // The refused item assignment left the minimum at the 3 set above. It delivered nothing either,
  // since the count only goes from 2 to 3 with the empty collection below.
  EXPECT_EQ(v->GetRanges()->GetItem(0)->GetMin(), 3);

  Rs empty(nullptr, nullptr);
  v->SetRanges(&empty);
  EXPECT_EQ(v->GetRanges()->Count(), 0);
  EXPECT_EQ(*ranges, 3);

  try {
    // The item read from source exists, so the error comes from the target, whose ranges have just
    // been emptied and have no index 0.
    v->GetRanges()->SetItem(0, source.GetItem(0));
    ADD_FAILURE() << "no error";
  } catch (EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (0)");
  }
  try {
    source.GetItem(2);
    ADD_FAILURE() << "no error";
  } catch (EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (2)");
  }
  try {
    v->SetRanges(nullptr);
    ADD_FAILURE() << "no error";
  } catch (EConvertError& e) {
    // The message names the class of the target collection, so what has to be the value's class
    // name: "TKivVIndex" gives "TKivVIndexRanges".
    EXPECT_EQ(e.Message, std::string("Cannot assign a nil to a ") + what + "Ranges");
  }
}

TEST_F(RangesTest, RangesCannotBeAssigned) {
  TKivVInteger* i = Make<TKivVInteger>("Number", 20);
  Add(i->GetRanges(), 1, 10, 5);
  RangesCannotBeAssignedTo<TKivVInteger, TKivVIntegerRanges>(i, CountRanges(i), "TKivVInteger");
  TKivVIndex* x = Make<TKivVIndex>("Level", 0);
  Add(x->GetRanges(), 1, 10, 5);
  RangesCannotBeAssignedTo<TKivVIndex, TKivVIndexRanges>(x, CountRanges(x), "TKivVIndex");
}

TEST_F(RangesTest, LimitsAndMappings) {
  TKivVInteger* v = Make<TKivVInteger>("V", 0);
  EXPECT_EQ(v->GetMin(), 0);
  EXPECT_EQ(v->GetMax(), 100);
  // Without ranges the limits are 0 and 100, but a number inside them still has no index, because
  // there is no range to hold it.
  EXPECT_EQ(v->IndexFromInteger(5), -1);
  // The bounds are given the wrong way round. The limits come out as 10 and 50 all the same, so
  // both ends of a range count for the minimum and for the maximum.
  Add(v->GetRanges(), 50, 10, 30);
  EXPECT_EQ(v->GetMin(), 10);
  EXPECT_EQ(v->GetMax(), 50);
  v->GetRanges()->Clear();
  // The ranges overlap from 40 to 50. 45 lies in both and gets index 1, so the later range wins;
  // 10 lies only in the first. The way back from an index gives that range's Def, here 70.
  Add(v->GetRanges(), 0, 50, 25);
  Add(v->GetRanges(), 40, 100, 70);
  EXPECT_EQ(v->IndexFromInteger(45), 1);
  EXPECT_EQ(v->IndexFromInteger(10), 0);
  EXPECT_EQ(v->IndexFromInteger(101), -1);
  EXPECT_EQ(v->IntegerFromIndex(1), 70);
  EXPECT_THROW(v->IntegerFromIndex(2), EListError);
  EXPECT_THROW(v->IntegerFromIndex(-1), EListError);
}

// Number of the application: ranges 1-1, 2-4, 5-20, 21-60, 61-120, Def 20.
TEST_F(RangesTest, IntegerLoadsOnlyNumbersInsideItsSpan) {
  // The data is the raw value, lowest byte first: \x96 is 150, above the highest maximum of 120,
  // so Def 20 is used, while \x78 is 120 and just fits. Without ranges the limits are 0 and 100,
  // so 100 is taken and 101 is not.
  struct {
    const char* what;
    bool ranges;
    DWORD type;
    std::string data;  // empty with REG_NONE: nothing stored
    int expected;
  } rows[] = {
      {"nothing stored", true, REG_NONE, "", 20},
      {"0", true, REG_DWORD, std::string("\0\0\0\0", 4), 20},
      {"150", true, REG_DWORD, std::string("\x96\0\0\0", 4), 20},
      {"120", true, REG_DWORD, std::string("\x78\0\0\0", 4), 120},
      {"1", true, REG_DWORD, std::string("\x01\0\0\0", 4), 1},
      {"negative", true, REG_DWORD, std::string("\xff\xff\xff\xff", 4), 20},
      {"too long", true, REG_BINARY, std::string("\x05\0\0\0\0", 5), 20},
      {"text", true, REG_SZ, std::string("7\0", 2), 20},  // 0x37 = 55 lies in 21-60
      {"no ranges, 100", false, REG_DWORD, std::string("\x64\0\0\0", 4), 100},
      {"no ranges, 101", false, REG_DWORD, std::string("\x65\0\0\0", 4), 20},
  };
  // Replaces the 20 in the "text" row: its two bytes 0x37 and 0 read as the number 55. The 7 is
  // that row's position and must change if a row is put in before it.
  rows[7].expected = 55;
  for (const auto& r : rows) {
    TKivVInteger* v = Make<TKivVInteger>("Number", 20);
    if (r.ranges) {
      Add(v->GetRanges(), 1, 1, 1);
      Add(v->GetRanges(), 2, 4, 2);
      Add(v->GetRanges(), 5, 20, 12);
      Add(v->GetRanges(), 21, 60, 40);
      Add(v->GetRanges(), 61, 120, 100);
    }
    DeleteRaw(kOwnKey, "Number");
    // REG_NONE is never written; it marks the row that must find no stored value and so load Def.
    if (r.type != REG_NONE) WriteRaw(kOwnKey, "Number", r.type, r.data.data(), DWORD(r.data.size()));
    EXPECT_EQ(v->GetValue(), r.expected) << r.what;
    TObject::Free(v);
  }
}

TEST_F(RangesTest, SetValueRaisesOneChangeOnlyForAnotherNumber) {
  TKivVInteger* v = Make<TKivVInteger>("Number", 20);
  TRecorder rec;
  TKivValueController* c = Create<TKivValueController>(Root);
  c->SetValue(v);
  v->SetUpdating(true);
  v->SetUpdating(false);
  rec.Attach(c, "c");
  // Raises nothing although Def is 20: no load has taken place yet, and the number held until then
  // is 0.
  v->SetValue(0);
  EXPECT_EQ(rec.events, "");
  v->SetValue(500);  // no range test
  EXPECT_EQ(rec.events, "C");
  // Setting a value does not load it, so Def and the registry have played no part in this test.
  EXPECT_FALSE(v->IsLoaded());
}

// Ranges "High" 0-50 (Def 0), "Normal" 51-300 (200), "Low" 301-10000 (400); Def 200.
TEST_F(RangesTest, IndexLoadsStoredTextAndSavesTheRangeDef) {
  // A stored number selects the range that holds it, and saving writes that range's Def: "250"
  // lies in 51 to 300 and is saved as "200". Text that is no number, a number too large to read
  // and one outside the ranges fall back to Def. Only the lower-case "none" means index -1; "None"
  // is treated like "abc". A Def outside the ranges, 5000000, also gives -1 and is saved as
  // "none".
  struct {
    const char* stored;  // null: nothing stored
    int def;
    int index;
    const char* saved;
  } rows[] = {
      {"250", 200, 1, "200"},   {"none", 200, -1, "none"}, {"None", 200, 1, "200"},
      {"abc", 200, 1, "200"},   {"20000", 200, 1, "200"},  {"50", 200, 0, "0"},
      {"  301", 200, 2, "400"}, {"99999999999", 200, 1, "200"}, {"", 200, 1, "200"},
      {nullptr, 200, 1, "200"}, {nullptr, 5000000, -1, "none"},
  };
  for (const auto& r : rows) {
    TKivVIndex* v = Make<TKivVIndex>("Sensitivity", r.def);
    Add(v->GetRanges(), 0, 50, 0);
    Add(v->GetRanges(), 51, 300, 200);
    Add(v->GetRanges(), 301, 10000, 400);
    DeleteRaw(kOwnKey, "Sensitivity");
    if (r.stored) WriteSz(kOwnKey, "Sensitivity", r.stored);
    const char* what = r.stored ? r.stored : "(nothing)";
    EXPECT_EQ(v->GetIndex(), r.index) << what;
    v->SaveToRegistry();
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(ReadRaw(kOwnKey, "Sensitivity", &type, &data)) << what;
    EXPECT_EQ(type, DWORD(REG_SZ)) << what;
    // The comparison includes the terminating zero, which has to be part of the stored data.
    EXPECT_EQ(data, std::string(r.saved) + '\0') << what;
    TObject::Free(v);
  }
}

TEST_F(RangesTest, IndexOutsideTheRangesRaisesOnSave) {
  TKivVIndex* v = Make<TKivVIndex>("Sensitivity", 0);
  Add(v->GetRanges(), 0, 50, 0);
  WriteSz(kOwnKey, "Sensitivity", "0");
  v->SetIndex(7);
  EXPECT_EQ(v->GetIndex(), 0);  // the first read loads over it
  v->SetIndex(7);
  EXPECT_THROW(v->IntegerFromCurrentIndex(), EListError);
  EXPECT_THROW(v->SaveToRegistry(), EListError);
  std::string data;
  // The index is turned into a number before anything is written, so the failed save leaves the
  // old "0" in place.
  ASSERT_TRUE(ReadRaw(kOwnKey, "Sensitivity", nullptr, &data));
  EXPECT_EQ(data, std::string("0\0", 2));
}

}  // namespace
