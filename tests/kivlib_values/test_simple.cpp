// Boolean, string and colour values.
#include "values_test_support.h"

using namespace valtest;

namespace {

// Checks how boolean, text and colour values read raw registry bytes, fall back to their Def and
// write themselves back. A typical test creates a value whose path ends in its own name, plants
// raw bytes under the tests' key, lets the first GetValue load them, then saves and reads the raw
// bytes again. The last two tests plant nothing and watch which notifications the setters raise.
class SimpleTest : public ValuesTest {
protected:
  template <class V> V* Make(const char* name) {
    V* v = Create<V>(Root);
    v->SetName(name);
    v->SetRegistryPath(String(kOwnKey) + "\\<name>");
    return v;
  }
  // Deleting first keeps one row's bytes from leaking into the next; REG_NONE then stands for a
  // value that is absent.
  void Store(const char* name, DWORD type, const std::string& data) {
    DeleteRaw(kOwnKey, name);
    if (type != REG_NONE) WriteRaw(kOwnKey, name, type, data.data(), DWORD(data.size()));
  }
};

TEST_F(SimpleTest, BooleanTakesOnlyZeroOrOne) {
  struct {
    const char* what;
    bool def;
    DWORD type;
    // Rows with zero bytes pass an explicit length, because a plain literal would end at its first
    // zero.
    std::string data;
    bool expected;
  } rows[] = {
      {"nothing, Def true", true, REG_NONE, "", true},
      {"nothing, Def false", false, REG_NONE, "", false},
      {"0", true, REG_DWORD, std::string("\0\0\0\0", 4), false},
      {"1", false, REG_DWORD, std::string("\1\0\0\0", 4), true},
      {"2", false, REG_DWORD, std::string("\2\0\0\0", 4), false},
      {"2, Def true", true, REG_DWORD, std::string("\2\0\0\0", 4), true},
      {"one byte 1", false, REG_BINARY, std::string("\1", 1), true},
      {"text '1'", false, REG_SZ, std::string("1\0", 2), false},
  };
  for (const auto& r : rows) {
    TKivVBoolean* v = Make<TKivVBoolean>("Erase");
    v->SetDef(r.def);
    Store("Erase", r.type, r.data);
    EXPECT_EQ(v->GetValue(), r.expected) << r.what;
    // The save writes the value as read, not the stored number: a stored 2 becomes 0 with Def
    // false and 1 with Def true.
    v->SaveToRegistry();
    DWORD d = 9;
    EXPECT_TRUE(ReadDWordRaw(kOwnKey, "Erase", &d)) << r.what;
    EXPECT_EQ(d, r.expected ? 1u : 0u) << r.what;
    TObject::Free(v);
  }
}

TEST_F(SimpleTest, StringTakesAnyStoredText) {
  struct {
    const char* what;
    DWORD type;
    std::string data;
    const char* expected;
  } rows[] = {
      {"nothing", REG_NONE, "", "the default"},
      {"empty", REG_SZ, std::string("\0", 1), ""},
      {"text", REG_SZ, std::string("Pelms\0", 6), "Pelms"},
      {"zero inside", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
      {"dword", REG_DWORD, std::string("hi\0\0", 4), "hi"},
  };
  for (const auto& r : rows) {
    TKivVString* v = Make<TKivVString>("Text");
    v->SetDef("the default");
    Store("Text", r.type, r.data);
    EXPECT_EQ(v->GetValue(), r.expected) << r.what;
    v->SaveToRegistry();
    std::string data;
    DWORD type = 0;
    EXPECT_TRUE(ReadRaw(kOwnKey, "Text", &type, &data)) << r.what;
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The dword row's four bytes, "hi" and two zeros, come back as three: "hi" and one closing
    // zero.
    EXPECT_EQ(data, std::string(r.expected) + '\0') << r.what;
    TObject::Free(v);
  }
}

TEST_F(SimpleTest, ColourKeepsAll32Bits) {
  TKivVColor* v = Make<TKivVColor>("Paint");
  v->SetDef(clRed);
  EXPECT_EQ(v->GetValue(), clRed);  // nothing stored
  v->SetValue(clWindow);            // a system colour, negative
  v->SaveToRegistry();
  DWORD d = 0;
  ASSERT_TRUE(ReadDWordRaw(kOwnKey, "Paint", &d));
  EXPECT_EQ(d, static_cast<DWORD>(clWindow));
  // This 0 is there to be overwritten: an explicit load replaces the unsaved content with the
  // stored colour.
  v->SetValue(0);
  v->LoadFromRegistry();
  EXPECT_EQ(v->GetValue(), clWindow);
}

// A value never linked keeps what it raised: the Def setters raise vnChange (through the
// content setter) only at design time.
TEST_F(SimpleTest, DefChangesTheValueOnlyAtDesignTime) {
  TKivVBoolean* b = Make<TKivVBoolean>("B");
  TKivVString* s = Make<TKivVString>("S");
  TKivVColor* c = Make<TKivVColor>("C");
  TKivVInteger* i = Make<TKivVInteger>("I");
  TKivVIndex* x = Make<TKivVIndex>("X");
  TKivValue* all[] = {b, s, c, i, x};
  b->SetDef(true);
  s->SetDef("x");
  c->SetDef(5);
  i->SetDef(7);
  x->SetDef(3);
  for (TKivValue* v : all) EXPECT_FALSE(v->Pending().Contains(vnChange)) << v->Name();
  Root->SetDesigning(true);
  // Def is already true here, yet a change is expected: the earlier call outside design time left
  // the content alone.
  b->SetDef(true);
  s->SetDef("y");
  c->SetDef(6);
  i->SetDef(8);
  x->SetDef(4);
  for (TKivValue* v : all) EXPECT_TRUE(v->Pending().Contains(vnChange)) << v->Name();
}

TEST_F(SimpleTest, SetValueNotifiesOnlyOnARealChange) {
  TKivVString* s = Make<TKivVString>("S");
  TRecorder rec;
  TKivValueController* c = Create<TKivValueController>(Root);
  c->SetValue(s);
  s->SetUpdating(true);
  s->SetUpdating(false);
  rec.Attach(c, "c");
  s->SetValue("");
  EXPECT_EQ(rec.events, "");
  s->SetValue("a");
  // The comparison respects case, so "a" to "A" counts as a change and the repeated "A" does not:
  // two events in all.
  s->SetValue("A");
  s->SetValue("A");
  EXPECT_EQ(rec.events, "CC");
}

}  // namespace
