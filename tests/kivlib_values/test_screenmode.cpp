// Screen-mode value.
#include "stream.h"
#include "values_test_support.h"

using namespace valtest;

namespace {

std::string Entry(const TKivModeEntry* e) {
  return std::to_string(e->Width) + "," + std::to_string(e->Height) + "," +
         std::to_string(e->Bpp);
}

class ScreenModeTest : public ValuesTest {
protected:
  // The ignoreBpp argument decides whether display modes that differ only in colour depth are
  // listed apart. Store and Stored work on "Mode" alone, so a value made under another name is not
  // reached by them.
  TKivVScreenMode* Make(bool for3dfx, bool ignoreBpp = true, const char* name = "Mode") {
    TKivVScreenMode* v = Create<TKivVScreenMode>(Root);
    v->SetName(name);
    v->SetRegistryPath(String(kOwnKey) + "\\<name>");
    v->SetFor3dfx(for3dfx);
    v->SetIgnoreBpp(ignoreBpp);
    return v;
  }
  void Store(const char* text) {
    DeleteRaw(kOwnKey, "Mode");
    if (text) WriteSz(kOwnKey, "Mode", text);
  }
  std::string Stored() {
    DWORD type = 0;
    std::string data;
    if (!ReadRaw(kOwnKey, "Mode", &type, &data) || type != REG_SZ) return "<none>";
    return data.substr(0, data.find('\0'));
  }
  // The recorder comes last, after the update bracket, so the tests count deliveries from zero.
  void Watch(TKivValue* v, TRecorder& rec) {
    TKivValueController* c = Create<TKivValueController>(Root);
    c->SetValue(v);
    v->SetUpdating(true);
    v->SetUpdating(false);
    rec.Attach(c, "c");
  }
  static std::string Current() {
    return std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN));
  }
};

TEST_F(ScreenModeTest, DisplayListStartsWithNormalAndIsSortedWithoutDuplicates) {
  // Both settings are run because the flag changes the entries: with it every depth is -1, without
  // it the display entries carry a real one.
  for (bool ignore : {true, false}) {
    TKivVScreenMode* v = Make(false, ignore);
    ASSERT_GE(v->GetCount(), 2) << ignore;
    EXPECT_EQ(Entry(v->GetModes(0)), "-1,-1,-1");
    EXPECT_EQ(v->StringFromIndex(0), "normal");
    bool current = false;
    for (int i = 1; i < v->GetCount(); ++i) {
      const TKivModeEntry* e = v->GetModes(i);
      EXPECT_EQ(e->Bpp == -1, ignore) << Entry(e);
      std::string text = v->StringFromIndex(i);
      // Compares only the start of the text, since without the flag the depth follows the size.
      if (text.rfind(Current(), 0) == 0) current = true;
      // Starts at the third entry, as entry 0 is the "normal" one. The strict comparison of
      // neighbours proves both the order and that no entry occurs twice.
      if (i > 1) {
        const TKivModeEntry* p = v->GetModes(i - 1);
        EXPECT_TRUE(std::make_tuple(p->Width, p->Height, p->Bpp) <
                    std::make_tuple(e->Width, e->Height, e->Bpp))
            << Entry(p) << " before " << Entry(e);
      }
    }
    EXPECT_TRUE(current) << "the current mode " << Current() << " is listed";
    try {
      v->GetModes(v->GetCount());
      ADD_FAILURE() << "no list error";
    } catch (EListError&) {
    }
    EXPECT_THROW(v->StringFromIndex(-1), EListError);
    TObject::Free(v);
  }
}

TEST_F(ScreenModeTest, FixedListHasFourResolutions) {
  TKivVScreenMode* v = Make(true, false);  // the depth never counts under 3dfx
  // This list has no "normal" entry, so index 0 is already a real resolution, 512x384.
  ASSERT_EQ(v->GetCount(), 4);
  const char* texts[] = {"512x384", "640x480", "800x600", "1024x768"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v->StringFromIndex(i), texts[i]);
    EXPECT_EQ(v->GetModes(i)->Bpp, -1);
  }
}

TEST_F(ScreenModeTest, LoadFindsTheNearestEntry) {
  // Text that cannot be read falls back to the default size, and -1 by -1 then gives 800x600 under
  // 3dfx and "normal" on the display. The lower-case "default" means index 0. Otherwise the
  // nearest entry wins: 576x432 is 64 and 48 away from both 512x384 and 640x480, so the earlier is
  // taken. In the "extremes" row the differences do not fit an int; 1024x768 wins because its
  // width gains most over its height, 256 against 200 for 800x600.
  struct {
    const char* what;
    bool for3dfx;
    const char* text;  // null: nothing stored
    int defWidth, defHeight;
    int index;
    const char* saved;  // null: "normal"
  } rows[] = {
      {"nothing, display", false, nullptr, -1, -1, 0, nullptr},
      {"nothing, 3dfx", true, nullptr, -1, -1, 2, "800x600"},
      {"default, display", false, "default", -1, -1, 0, nullptr},
      {"default, 3dfx", true, "default", -1, -1, 0, "512x384"},
      {"normal with 640x480 defaults", true, "normal", 640, 480, 1, "640x480"},
      {"near 1024x768", true, "1000x700", -1, -1, 3, "1024x768"},
      {"depth ignored", true, "1024x768x8", -1, -1, 3, "1024x768"},
      {"near 640x480", true, "600x450", -1, -1, 1, "640x480"},
      {"a tie takes the earlier", true, "576x432", -1, -1, 0, "512x384"},
      {"bad width", true, "abcx480", -1, -1, 2, "800x600"},
      {"no x", true, "640", -1, -1, 2, "800x600"},
      {"bad depth", true, "640x480xq", -1, -1, 2, "800x600"},
      {"capital X", true, "640X480", -1, -1, 2, "800x600"},
      {"huge numbers", true, "99999999999x1", -1, -1, 2, "800x600"},
      {"extremes", true, "2147483647x-2147483648", -1, -1, 3, "1024x768"},
      {"Default is not default", false, "Default", -1, -1, 0, nullptr},
  };
  for (const auto& r : rows) {
    TKivVScreenMode* v = Make(r.for3dfx);
    v->SetDefWidth(r.defWidth);
    v->SetDefHeight(r.defHeight);
    Store(r.text);
    EXPECT_EQ(v->GetIndex(), r.index) << r.what;
    v->SaveToRegistry();
    EXPECT_EQ(Stored(), r.saved ? r.saved : "normal") << r.what;
    EXPECT_EQ(v->GetCaption(), r.saved ? r.saved : "normal") << r.what;
    TObject::Free(v);
  }
}

TEST_F(ScreenModeTest, DisplayModeWithDepthRoundTrips) {
  TKivVScreenMode* v = Make(false, false);
  // Taken from the list itself, so the test does not depend on what the display offers.
  std::string text = v->StringFromIndex(1);  // "WxHxB"
  ASSERT_EQ(std::count(text.begin(), text.end(), 'x'), 2) << text;
  Store(text.c_str());
  EXPECT_EQ(v->GetIndex(), 1);
  v->SaveToRegistry();
  EXPECT_EQ(Stored(), text);
}

// The platform lists one mode under test; the costs are checked on entries the test adds.
TEST_F(ScreenModeTest, SpecifiedDepthOutweighsSize) {
  TKivVScreenMode* v = Make(false, false);
  TList* list = v->GetModeList();
  // Leaves only the "normal" entry. The list holds plain pointers, so the entry is deleted before
  // its place is removed; the entries added below are made with new to match.
  while (list->Count() > 1) {
    delete static_cast<TKivModeEntry*>(list->Last());
    list->Delete(list->Count() - 1);
  }
  list->Add(new TKivModeEntry{800, 600, 16});
  list->Add(new TKivModeEntry{1024, 768, 32});
  // Entry 1 has exactly the size asked for but a depth of 16. Entry 2 is 224 and 168 off in size,
  // yet it wins because its depth is the 32 requested.
  EXPECT_EQ(v->IndexFromDimensions(800, 600, 32), 2);
  EXPECT_EQ(v->IndexFromDimensions(800, 600, 16), 1);
  EXPECT_EQ(v->IndexFromDimensions(-1, -1, -1), 0);
  EXPECT_EQ(v->StringFromIndex(1), "800x600x16");
  v->SetIgnoreBpp(true);  // not loaded: the list goes and is built anew from the display
  EXPECT_EQ(v->GetModes(1)->Bpp, -1);
}

TEST_F(ScreenModeTest, EmptyListGivesIndexZero) {
  TKivVScreenMode* v = Make(true);
  TList* list = v->GetModeList();
  while (list->Count() > 0) {
    delete static_cast<TKivModeEntry*>(list->Last());
    list->Delete(list->Count() - 1);
  }
  // The result is 0 even though there is no entry 0, so with an empty list it must not be used to
  // fetch one.
  EXPECT_EQ(v->IndexFromDimensions(640, 480, 8), 0);
}

TEST_F(ScreenModeTest, SwitchingIgnoreBppDeliversRangeAndChangeTogether) {
  TKivVScreenMode* v = Make(false, true);
  std::string mode = v->StringFromIndex(1);
  Store(mode.c_str());
  TRecorder rec;
  Watch(v, rec);
  EXPECT_EQ(v->GetIndex(), 1);
  EXPECT_EQ(rec.calls.size(), 0u);
  v->SetIgnoreBpp(true);  // the same flag: nothing
  EXPECT_EQ(rec.calls.size(), 0u);
  // The list is rebuilt and the index found again inside one bracket, so both notifications arrive
  // in a single call.
  v->SetIgnoreBpp(false);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(NsText(rec.calls[0].ns), NsText(NS({vnRange, vnChange})));
  EXPECT_EQ(v->GetIndex(), 1);  // nearest to the remembered request in the rebuilt list
  EXPECT_NE(v->GetModes(1)->Bpp, -1);
  v->SetFor3dfx(true);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(NsText(rec.calls[1].ns), NsText(NS({vnRange, vnChange})));
  EXPECT_EQ(v->GetCount(), 4);

  // Needs a name of its own, since the first value is still there as "Mode".
  TKivVScreenMode* fresh = Make(false, true, "Other");
  TRecorder freshRec;
  Watch(fresh, freshRec);
  fresh->SetFor3dfx(true);  // not loaded: the range alone
  ASSERT_EQ(freshRec.calls.size(), 1u);
  EXPECT_EQ(NsText(freshRec.calls[0].ns), NsText(NS({vnRange})));
  EXPECT_FALSE(fresh->IsLoaded());
}

TEST_F(ScreenModeTest, SettersKeepTheRequestAndTheIndex) {
  TKivVScreenMode* v = Make(true);
  TRecorder rec;
  Watch(v, rec);
  EXPECT_EQ(v->GetIndex(), 2);
  // The index is that of 800x600, but the request stays unspecified: loading does not copy the
  // entry's size into it.
  EXPECT_EQ(v->GetWidth(), -1);
  v->SetWidth(-1);  // the current request
  EXPECT_EQ(rec.events, "");
  v->SetWidth(640);  // 640 by unspecified: 640x480 (|600-480|+2) beats 512x384
  EXPECT_EQ(rec.events, "C");
  EXPECT_EQ(v->GetIndex(), 1);
  v->SetDimensions(1024, 768, -1);
  EXPECT_EQ(v->GetIndex(), 3);
  EXPECT_EQ(rec.events, "CC");
  v->SetIndex(3);  // the current index: no notification, but the request becomes the entry's
  EXPECT_EQ(rec.events, "CC");
  // 1000x700 is still nearest to entry 3, so only the request changes and nothing is reported.
  // SetIndex(3) then replaces it with the entry's own 1024, 768 and -1, again without a
  // notification.
  v->SetDimensions(1000, 700, 5);
  v->SetIndex(3);
  EXPECT_EQ(v->GetWidth(), 1024);
  EXPECT_EQ(v->GetHeight(), 768);
  EXPECT_EQ(v->GetBpp(), -1);
  EXPECT_EQ(rec.events, "CC");
  v->SetIndex(0);
  EXPECT_EQ(rec.events, "CCC");
  EXPECT_THROW(v->SetIndex(4), EListError);
  v->SaveToRegistry();
  // The refused index 4 changed nothing; the saved text is still that of index 0.
  EXPECT_EQ(Stored(), "512x384");
  v->SetIndexLightly(1);
  EXPECT_EQ(v->GetWidth(), 512);  // the light setter leaves the request
}

TEST_F(ScreenModeTest, ReadFromAResource) {
  RegisterClass(TKivVScreenMode::StaticClass());
  ReadComponentText(Root,
                    "object Root: TComponent\n"
                    "  object Mode: TKivVScreenMode\n"
                    "    DefWidth = 1024\n"
                    "    DefHeight = 700\n"
                    "    IgnoreBpp = False\n"
                    "    For3dfx = True\n"
                    "    RegistryPath = 'Software\\KivNest\\ValuesTests\\<name>'\n"
                    "  end\n"
                    "end\n",
                    "TEST");
  TKivVScreenMode* v = dynamic_cast<TKivVScreenMode*>(Root->FindComponent("Mode"));
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->GetIgnoreBpp());
  EXPECT_TRUE(v->GetFor3dfx());
  // The size comes from the defaults in the resource: 1024x700 is only 68 lines away from
  // 1024x768. IgnoreBpp is off, but under 3dfx the caption still has no depth.
  EXPECT_EQ(v->GetIndex(), 3);
  EXPECT_EQ(v->GetCaption(), "1024x768");
}

}  // namespace
