// Double values.
#include "stream.h"
#include "values_test_support.h"

using namespace valtest;

namespace {

// Values belong to Root from the base fixture and store themselves under kOwnKey by their name.
// Loading is lazy: a test can write raw registry data after making a value and before its first
// GetValue, and the value will pick it up.
class DoubleTest : public ValuesTest {
protected:
  // Leaves the value without ranges, where the limits are 0 to 100, and does not read it.
  TKivVDouble* Make(const char* name, double def) {
    TKivVDouble* v = Create<TKivVDouble>(Root);
    v->SetName(name);
    v->SetRegistryPath(String(kOwnKey) + "\\<name>");
    v->SetDef(def);
    return v;
  }
  static void AddRange(TKivVDouble* v, double min, double max, double def) {
    TKivVDoubleRange* r = static_cast<TKivVDoubleRange*>(v->GetRanges()->Add());
    r->SetMin(min);
    r->SetMax(max);
    r->SetDef(def);
  }
  // A controller linked to v with the link announcements behind it.
  void Watch(TKivValue* v, TRecorder& rec) {
    // The pair of SetUpdating calls sends what linking left pending. Attaching the recorder
    // afterwards makes its record start empty.
    TKivValueController* c = Create<TKivValueController>(Root);
    c->SetValue(v);
    v->SetUpdating(true);
    v->SetUpdating(false);
    rec.Attach(c, "c");
  }
  // The separator is global and one test sets it to a comma. Restoring it here also works when an
  // assertion ends that test early.
  void TearDown() override {
    DecimalSeparator = '.';
    ValuesTest::TearDown();
  }
};

TEST_F(DoubleTest, LoadTakesOnlyNumbersWithinTheLimits) {
  struct {
    const char* what;
    bool ranged;  // the single range 0.0 to 1.0, else no ranges (0 to 100)
    // REG_NONE is a marker of this table: nothing is written for such a row.
    DWORD type;
    // The length is given explicitly so that the terminating zero is kept as part of the stored
    // bytes: "0.75\0" is 5 bytes.
    std::string data;
    double expected;
  } rows[] = {
      {"inside", true, REG_SZ, std::string("0.75\0", 5), 0.75},
      {"upper bound", true, REG_SZ, std::string("1\0", 2), 1.0},
      {"above", true, REG_SZ, std::string("1.5\0", 4), 0.25},
      {"below", true, REG_SZ, std::string("-0.5\0", 5), 0.25},
      {"not a number", true, REG_SZ, std::string("abc\0", 4), 0.25},
      {"trailing text", true, REG_SZ, std::string("0.5x\0", 5), 0.25},
      {"empty", true, REG_SZ, std::string("\0", 1), 0.25},
      {"nan", true, REG_SZ, std::string("NAN\0", 4), 0.25},
      {"nothing stored", true, REG_NONE, "", 0.25},
      {"binary garbage", true, REG_BINARY, std::string("\xff\x01\x80", 3), 0.25},
      {"exponent", true, REG_SZ, std::string("5E-1\0", 5), 0.5},
      {"no ranges, 100", false, REG_SZ, std::string("100\0", 4), 100.0},
      {"no ranges, 100.5", false, REG_SZ, std::string("100.5\0", 6), 0.25},
      {"no ranges, 0", false, REG_SZ, std::string("0\0", 2), 0.0},
      {"overflow", false, REG_SZ, std::string("1E400\0", 6), 0.25},
  };
  for (const auto& r : rows) {
    TKivVDouble* v = Make("Speed", 0.25);
    // The range has the default 0.5 and the value itself 0.25, so the results show that a refused
    // text falls back to the value's own default.
    if (r.ranged) AddRange(v, 0.0, 1.0, 0.5);
    DeleteRaw(kOwnKey, "Speed");
    if (r.type != REG_NONE) WriteRaw(kOwnKey, "Speed", r.type, r.data.data(), DWORD(r.data.size()));
    EXPECT_EQ(v->GetValue(), r.expected) << r.what;
    // Loaded also holds when the text was refused or absent, so the default counts as a finished
    // load.
    EXPECT_TRUE(v->IsLoaded()) << r.what;
    // Each row uses the name Speed again, so the value has to go before the next one is made.
    TObject::Free(v);
  }
}

TEST_F(DoubleTest, SaveWritesTheTextWithTheUsersSeparator) {
  TKivVDouble* v = Make("Speed", 0.5);
  DWORD type = 0;
  std::string data;
  v->SaveToRegistry();  // never read: loads the default first
  ASSERT_TRUE(ReadRaw(kOwnKey, "Speed", &type, &data));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(data, std::string("0.5\0", 4));

  v->SetValue(12.125);
  v->SaveToRegistry();
  ASSERT_TRUE(ReadRaw(kOwnKey, "Speed", &type, &data));
  EXPECT_EQ(data, std::string("12.125\0", 7));

  // Saved under a comma, read after the user went back to a point: no longer a number.
  DecimalSeparator = ',';
  // 0.75 differs from the default 0.5, which tells the two loads apart: with a comma "0,75" reads
  // back as 0.75, with a point it is refused and the default 0.5 comes in.
  v->SetValue(0.75);
  v->SaveToRegistry();
  ASSERT_TRUE(ReadRaw(kOwnKey, "Speed", &type, &data));
  EXPECT_EQ(data, std::string("0,75\0", 5));
  v->LoadFromRegistry();
  EXPECT_EQ(v->GetValue(), 0.75);
  DecimalSeparator = '.';
  v->LoadFromRegistry();
  EXPECT_EQ(v->GetValue(), 0.5);
}

TEST_F(DoubleTest, LimitsAndLookupsComeFromTheRanges) {
  TKivVDouble* v = Make("Speed", 0.0);
  EXPECT_EQ(v->GetMin(), 0.0);
  EXPECT_EQ(v->GetMax(), 100.0);
  EXPECT_EQ(v->IndexFromDouble(1.0), -1);
  AddRange(v, 0.0, 2.0, 1.0);
  // The limits take both ends of each range into account: the inverted one contributes 5.0 as the
  // new maximum although that is its Min.
  AddRange(v, 5.0, 3.0, 4.0);  // Min above Max
  EXPECT_EQ(v->GetMin(), 0.0);
  EXPECT_EQ(v->GetMax(), 5.0);
  AddRange(v, 1.5, 2.5, 2.0);  // overlaps the first
  // Both 0.0 to 2.0 and 1.5 to 2.5 hold 1.75, and the later range is the one returned; 0.5 lies in
  // the first alone.
  EXPECT_EQ(v->IndexFromDouble(1.75), 2);
  EXPECT_EQ(v->IndexFromDouble(0.5), 0);
  EXPECT_EQ(v->IndexFromDouble(4.0), -1);  // an inverted range holds nothing
  EXPECT_EQ(v->IndexFromDouble(-0.1), -1);
  // An index gives the default of its range, here 4.0, even where the range holds no number.
  EXPECT_EQ(v->DoubleFromIndex(1), 4.0);
  try {
    v->DoubleFromIndex(3);
    ADD_FAILURE() << "no list error";
  } catch (EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
}

TEST_F(DoubleTest, ChangesReachTheControllers) {
  TKivVDouble* v = Make("Speed", 0.5);
  TRecorder rec;
  Watch(v, rec);
  // The field starts at 0.0, not at the default 0.5, until the value is loaded.
  v->SetValue(0.0);  // the field's value: nothing changes
  EXPECT_EQ(rec.events, "");
  // Setting does not count as loading. The controller hears of 150.0, but the next read still goes
  // to the registry and ends at the default.
  v->SetValue(150.0);  // no range test
  EXPECT_EQ(rec.events, "C");
  EXPECT_FALSE(v->IsLoaded());
  EXPECT_EQ(v->GetValue(), 0.5);  // the first read replaces it, without a notification
  EXPECT_EQ(rec.events, "C");
  LoadValuesFromRegistryImplementation(Root);  // a reload always notifies
  EXPECT_EQ(rec.events, "CC");
  // Adding the range and setting its three numbers leaves a single R in the record.
  AddRange(v, 0.0, 1.0, 0.5);
  EXPECT_EQ(rec.events, "CCR");
  v->SetRanges(nullptr);  // leaves the ranges as they are
  EXPECT_EQ(v->GetRanges()->Count(), 1);
  EXPECT_EQ(rec.events, "CCR");
}

TEST_F(DoubleTest, DefChangesTheValueOnlyAtDesignTime) {
  // Without a controller, Pending shows which notifications are waiting. The SetDef in Make ran at
  // run time and left no change there.
  TKivVDouble* v = Make("Speed", 0.5);
  EXPECT_FALSE(v->Pending().Contains(vnChange));
  // Set on the owner, this must reach the value it owns, or the second SetDef would leave no
  // change either.
  Root->SetDesigning(true);
  v->SetDef(0.75);
  EXPECT_TRUE(v->Pending().Contains(vnChange));
}

TEST_F(DoubleTest, ReadFromAResource) {
  RegisterClass(TKivVDouble::StaticClass());  // a module would name it in a field
  ReadComponentText(Root,
                    "object Root: TComponent\n"
                    "  object Speed: TKivVDouble\n"
                    "    Def = 0.25\n"
                    "    Ranges = <\n"
                    "      item\n"
                    "        Caption = 'Slow'\n"
                    "        Min = 0.1\n"
                    "        Max = 0.5\n"
                    "        Def = 0.3\n"
                    "      end>\n"
                    "    RegistryPath = 'Software\\KivNest\\ValuesTests\\<name>'\n"
                    "  end\n"
                    "end\n",
                    "TEST");
  TKivVDouble* v = dynamic_cast<TKivVDouble*>(Root->FindComponent("Speed"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetDef(), 0.25);
  ASSERT_EQ(v->GetRanges()->Count(), 1);
  EXPECT_EQ(v->GetRanges()->GetItem(0)->GetCaption(), "Slow");
  // The range's default 0.3, not the value's 0.25.
  EXPECT_EQ(v->DoubleFromIndex(0), 0.3);
  // Written before the first read. 0.4 lies within 0.1 to 0.5 and differs from both defaults, so
  // it can only come from the registry.
  WriteSz(kOwnKey, "Speed", "0.4");
  EXPECT_EQ(v->GetValue(), 0.4);
  // Streaming left the range and name notifications waiting; the silent first load adds no change
  // to them.
  EXPECT_EQ(NsText(v->Pending()), NsText(NS({vnRange, vnName})));
}

}  // namespace
