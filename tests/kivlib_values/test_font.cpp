// Font value.
#include "stream.h"
#include "values_test_support.h"

using namespace valtest;

namespace {

// Turns a font into one comparable text: name/size/colour/charset/pitch/styles. The letters follow
// the order of TFontStyle, so bold and strikeout together always read BS, however the set was
// built.
std::string Describe(TFont* f) {
  std::string s = f->Name() + "/" + std::to_string(f->Size()) + "/" +
                  std::to_string(f->Color()) + "/" + std::to_string(f->Charset()) + "/" +
                  std::to_string(int(f->Pitch())) + "/";
  const char* words[] = {"B", "I", "U", "S"};
  for (int i = 0; i < 4; ++i)
    if (f->Style().Contains(TFontStyle(i))) s += words[i];
  return s;
}

class FontTest : public ValuesTest {
protected:
  void SetUp() override {
    ValuesTest::SetUp();
    V = Create<TKivVFont>(Root);
    V->SetName("Face");
    V->SetRegistryPath(String(kOwnKey) + "\\<name>");
    // This font is deleted at the end of SetUp while the tests go on using V's default, so SetDef
    // has to copy it. Its attributes must stay in step with kDef below.
    TFont* def = new TFont();
    def->SetName("Courier New");
    def->SetSize(12);
    def->SetColor(clBlue);
    def->SetCharset(2);
    def->SetPitch(fpFixed);
    def->SetStyle(TFontStyles({fsUnderline}));
    V->SetDef(def);
    delete def;
  }
  void Watch(TRecorder& rec) {
    TKivValueController* c = Create<TKivValueController>(Root);
    c->SetValue(V);
    V->SetUpdating(true);
    V->SetUpdating(false);
    rec.Attach(c, "c");
  }
  std::string Stored() {
    DWORD type = 0;
    std::string data;
    if (!ReadRaw(kOwnKey, "Face", &type, &data) || type != REG_SZ) return "<none>";
    return data.substr(0, data.find('\0'));
  }
  TKivVFont* V = nullptr;
  const std::string kDef = "Courier New/12/" + std::to_string(clBlue) + "/2/2/U";
};

// The stored order is charset, colour, size, name, pitch, style, unlike that of Describe. Unquoted
// blanks separate items as commas do: "Times New Roman" becomes three items, "New" lands in the
// pitch's place and the whole default is taken, while the "Bold" of an unquoted "Italic Bold" is a
// surplus seventh item and is ignored. Of charset 300 the low byte remains, 300 - 256 = 44.
TEST_F(FontTest, LoadTakesAllSixItemsOrTheWholeDefault) {
  struct {
    const char* what;
    const char* text;  // null: nothing stored
    std::string expected;
  } rows[] = {
      {"nothing stored", nullptr, kDef},
      {"empty text", "", kDef},
      {"all six", "0,255,10,Arial,1,\"style Bold Italic \"", "Arial/10/255/0/1/BI"},
      {"styles without prefix", "0,255,10,Arial,0,\"Italic Bold\"", "Arial/10/255/0/0/BI"},
      {"unquoted blank in the style", "0,255,10,Arial,0,Italic Bold", "Arial/10/255/0/0/I"},
      {"style words are case-sensitive", "0,255,10,Arial,0,\"style bold \"", "Arial/10/255/0/0/"},
      {"all four styles", "0,0,8,X,0,\"StrikeOut Underline Italic Bold\"", "X/8/0/0/0/BIUS"},
      {"five items", "0,255,10,Arial,0", kDef},
      {"size with unit", "0,255,12pt,Arial,0,style", kDef},
      {"system colour", "0,-2147483643,9,Arial,0,style", "Arial/9/-2147483643/0/0/"},
      {"charset low byte", "300,0,9,Arial,0,style", "Arial/9/0/44/0/"},
      {"pitch unchecked", "0,0,9,Arial,7,style", "Arial/9/0/0/7/"},
      {"unquoted blank in the name", "0,255,10,Times New Roman,0,style", kDef},
      {"quoted name with comma", "0,0,9,\"A, B\",0,style", "A, B/9/0/0/0/"},
      {"garbage", "\x01\x02,,,", kDef},
  };
  for (const auto& r : rows) {
    TKivVFont* v = Create<TKivVFont>(Root);
    // V already bears the name Face under the same owner, so this value stays unnamed and its path
    // spells the entry out.
    v->SetRegistryPath(String(kOwnKey) + "\\Face");
    // The row's value gets V's default, so kDef describes its fallback too.
    v->SetDef(V->GetDef());
    DeleteRaw(kOwnKey, "Face");
    if (r.text) WriteSz(kOwnKey, "Face", r.text);
    EXPECT_EQ(Describe(v->GetValue()), r.expected) << r.what;
    TObject::Free(v);
  }
}

TEST_F(FontTest, SaveWritesTheSixItemsAsCommaText) {
  V->SaveToRegistry();  // never read: the default goes back
  // 16711680 is clBlue, 255 in the highest of the three colour bytes. Every style word is followed
  // by a blank, and the blanks make the item need quotes.
  EXPECT_EQ(Stored(), "2,16711680,12,\"Courier New\",2,\"style Underline \"");

  TFont* f = new TFont();
  f->SetName("Arial");
  f->SetSize(10);
  f->SetColor(255);
  f->SetCharset(0);
  f->SetStyle(TFontStyles({fsBold, fsItalic}));
  V->SetValue(f);
  V->SaveToRegistry();
  EXPECT_EQ(Stored(), "0,255,10,Arial,0,\"style Bold Italic \"");

  // Every odd character in the face name survives the trip.
  f->SetName("A \"quoted\", name");
  f->SetStyle(TFontStyles({fsStrikeOut}));
  V->SetValue(f);
  V->SaveToRegistry();
  EXPECT_EQ(Stored(), "0,255,10,\"A \"\"quoted\"\", name\",0,\"style StrikeOut \"");
  // Puts another font in the value first, so a match afterwards can only come from the load.
  V->SetValue(V->GetDef());
  V->LoadFromRegistry();
  EXPECT_EQ(Describe(V->GetValue()), Describe(f));
  delete f;
}

TEST_F(FontTest, ChangesAreReportedOnlyOnceLoaded) {
  TRecorder rec;
  Watch(rec);
  int onChange = 0;
  // Counts the calls of the font's own OnChange, which must stay at zero while the value reports
  // its changes to the controllers.
  struct TCount {
    int* n;
    void Hit(TObject*) { ++*n; }
  } count{&onChange};
  V->GetValue();  // loads; the first load is silent
  // The loaded font already equals the default, so assigning it changes nothing.
  V->SetValue(V->GetDef());
  EXPECT_EQ(rec.events, "");

  TKivVFont* fresh = Create<TKivVFont>(Root);
  TRecorder freshRec;
  {
    TKivValueController* c = Create<TKivValueController>(Root);
    c->SetValue(fresh);
    fresh->SetUpdating(true);
    fresh->SetUpdating(false);
    freshRec.Attach(c, "f");
  }
  // This value has no registry data read yet, and unlike a double value it keeps silent about a
  // change made before its first load.
  fresh->SetValue(V->GetDef());  // before any load: not reported
  EXPECT_EQ(freshRec.events, "");

  // GetValue hands out the live font, so editing it directly is a change of V and reaches the
  // controller.
  TKivShieldedFont* font = V->GetValue();
  font->OnChange = MakeMethod<&TCount::Hit>(&count);
  font->SetSize(20);
  font->SetSize(20);  // no change, no report
  EXPECT_EQ(rec.events, "C");
  font->SetStyle(TFontStyles({fsBold}));
  EXPECT_EQ(rec.events, "CC");
  EXPECT_EQ(onChange, 0);  // the shielded font never fires its own event

  // A reload that changes several attributes notifies once; one that changes none, not at all.
  V->SaveToRegistry();
  // Differs from the saved font in name, size, colour, charset, pitch and style, yet gives a
  // single C.
  WriteSz(kOwnKey, "Face", "0,255,10,Arial,0,style");
  LoadValuesFromRegistryImplementation(Root);
  EXPECT_EQ(rec.events, "CCC");
  EXPECT_EQ(rec.calls.size(), 3u);
  // The same text again changes no attribute. A double value would notify here all the same.
  LoadValuesFromRegistryImplementation(Root);
  EXPECT_EQ(rec.events, "CCC");
  // The handler refers to the local counter, while the font lives on with V until TearDown.
  font->OnChange = nullptr;
}

TEST_F(FontTest, DefAtRunTimeLeavesTheLoadedFont) {
  EXPECT_EQ(Describe(V->GetValue()), kDef);
  TFont* f = new TFont();
  f->SetName("Arial");
  // At run time a new default is kept for later loads; the font already loaded stays as it is.
  V->SetDef(f);
  EXPECT_EQ(V->GetDef()->Name(), "Arial");
  EXPECT_EQ(V->GetValue()->Name(), "Courier New");
  delete f;
}

TEST_F(FontTest, ReadFromAResource) {
  RegisterClass(TKivVFont::StaticClass());
  ReadComponentText(Root,
                    "object Root: TComponent\n"
                    "  object Caption: TKivVFont\n"
                    "    Def.Name = 'Arial'\n"
                    "    Def.Size = 14\n"
                    "    Def.Style = [fsItalic]\n"
                    "    RegistryPath = 'Software\\KivNest\\ValuesTests\\<name>'\n"
                    "  end\n"
                    "end\n",
                    "TEST");
  TKivVFont* v = dynamic_cast<TKivVFont*>(Root->FindComponent("Caption"));
  ASSERT_NE(v, nullptr);
  // Nothing is stored for Caption, so the value takes the streamed default. Eight characters cover
  // "Arial/14", leaving out the attributes the resource does not set.
  EXPECT_EQ(Describe(v->GetValue()).substr(0, 8), "Arial/14");
  EXPECT_TRUE(v->GetValue()->Style().Contains(fsItalic));
}

}  // namespace
