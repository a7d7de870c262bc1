// String-list and file-list values.
#include <algorithm>
#include <cstdlib>

#include "forms.h"
#include "stream.h"
#include "values_test_support.h"

using namespace valtest;

namespace {

// Joins the strings with "|" between them. An empty list and a list with one empty string both
// give an empty text, so a test that must tell them apart also checks Count.
std::string Items(TStrings* s) {
  std::string r;
  for (int i = 0; i < s->Count(); ++i) r += (i ? "|" : "") + s->Strings(i);
  return r;
}

struct TCallbacks {
  int n = 0;
  void Hit(TObject*) { ++n; }
};

class ListsTest : public ValuesTest {
protected:
  // The path ends in the <name> placeholder, so the value is stored under kOwnKey by the
  // component's own name, the same name the tests hand to WriteSz, DeleteRaw and Stored.
  template <class V> V* Make(const char* name) {
    V* v = Create<V>(Root);
    v->SetName(name);
    v->SetRegistryPath(String(kOwnKey) + "\\<name>");
    return v;
  }
  // Connects a controller to v and runs one update bracket before the recorder is attached.
  // Whatever that bracket delivers is not recorded, so rec.events starts out empty for the steps
  // under test.
  void Watch(TKivValue* v, TRecorder& rec) {
    TKivValueController* c = Create<TKivValueController>(Root);
    c->SetValue(v);
    v->SetUpdating(true);
    v->SetUpdating(false);
    rec.Attach(c, "c");
  }
  std::string Stored(const char* name) {
    DWORD type = 0;
    std::string data;
    if (!ReadRaw(kOwnKey, name, &type, &data) || type != REG_SZ) return "<none>";
    return data.substr(0, data.find('\0'));
  }
};

TEST_F(ListsTest, ShieldedListCallsBackOncePerChangeOrBracket) {
  TCallbacks cb;
  TKivShieldedStringList list(MakeMethod<&TCallbacks::Hit>(&cb));
  TCallbacks oc;
  list.OnChange = MakeMethod<&TCallbacks::Hit>(&oc);
  list.Add("a");
  list.Add("b");
  EXPECT_EQ(cb.n, 2);
  // Brackets nest: the first EndUpdate closes the inner one and reports nothing, the second
  // reports Add and Delete together, taking the count from 2 to 3.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add("c");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(cb.n, 2);  // the inner close is not the end
  list.EndUpdate();
  EXPECT_EQ(cb.n, 3);
  list.BeginUpdate();  // an empty bracket still reports
  list.EndUpdate();
  EXPECT_EQ(cb.n, 4);
  TStringList other;
  other.Add("x");
  other.Add("y");
  // Replacing the whole content, here by Assign and below by comma text, counts as one change
  // however many strings are involved: 4 to 5 for two strings, 5 to 6 for three.
  list.Assign(&other);
  EXPECT_EQ(cb.n, 5);
  list.SetCommaText("p,q,r");
  EXPECT_EQ(cb.n, 6);
  EXPECT_EQ(Items(&list), "p|q|r");
  EXPECT_GT(oc.n, 0);  // the list's own event still fires
}

TEST_F(ListsTest, StringListLoadsCommaTextAndSavesIt) {
  struct {
    const char* what;
    const char* text;  // null: nothing stored
    const char* items;
    // Needed beside items because the "single empty item" and "empty text" rows both join to an
    // empty text; the count, 1 against 0, tells them apart.
    int count;
    const char* saved;
  } rows[] = {
      {"nothing stored", nullptr, "d1|d2", 2, "d1,d2"},
      {"quoted and empty", "a,\"b c\",,d", "a|b c||d", 4, "a,\"b c\",,d"},
      {"unquoted blank splits", "x y", "x|y", 2, "x,y"},
      {"trailing comma", "a,", "a", 1, "a"},
      {"single empty item", "\"\"", "", 1, "\"\""},
      {"empty text", "", "", 0, ""},
      {"doubled quotes", "\"say \"\"hi\"\"\"", "say \"hi\"", 1, "\"say \"\"hi\"\"\""},
      {"unterminated quote", "\"abc", "abc", 1, "abc"},
      {"control characters", "\x01\x02 a \x1f", "a", 1, "a"},
  };
  for (const auto& r : rows) {
    TKivVStringList* v = Make<TKivVStringList>("Names");
    TStringList def;
    def.Add("d1");
    def.Add("d2");
    v->SetDef(&def);
    // Each row ends by saving under the same name, so the stored text is removed first. A row with
    // null text must find nothing and fall back to d1 and d2.
    DeleteRaw(kOwnKey, "Names");
    if (r.text) WriteSz(kOwnKey, "Names", r.text);
    EXPECT_EQ(Items(v->GetItems()), r.items) << r.what;
    EXPECT_EQ(v->GetItems()->Count(), r.count) << r.what;
    v->SaveToRegistry();
    EXPECT_EQ(Stored("Names"), r.saved) << r.what;
    TObject::Free(v);
  }
}

TEST_F(ListsTest, StringListReportsEveryChangeOnceLoaded) {
  TKivVStringList* v = Make<TKivVStringList>("Names");
  TRecorder rec;
  Watch(v, rec);
  TStringList given;
  given.Add("x y");
  given.Add("z");
  v->SetItems(&given);  // before the first load: not reported, and replaced by the load
  EXPECT_EQ(rec.events, "");
  EXPECT_EQ(v->GetItems()->Count(), 0);
  EXPECT_EQ(rec.events, "");  // the first load is silent
  v->SetItems(&given);
  EXPECT_EQ(rec.events, "C");
  v->GetItems()->Add("w");  // straight into the returned list
  EXPECT_EQ(rec.events, "CC");
  v->SaveToRegistry();
  // Only the item with a blank is quoted. Without the quotes it would come back as two items, as
  // "x y" does in the table above.
  EXPECT_EQ(Stored("Names"), "\"x y\",z,w");
  LoadValuesFromRegistryImplementation(Root);  // the same items: still one notification
  EXPECT_EQ(rec.events, "CCC");
  EXPECT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(Items(v->GetItems()), "x y|z|w");
}

// Files made for the file-list tests below KIV_TEST_TMP.
class FileListTest : public ListsTest {
protected:
  // After a skip the test body does not run but TearDown still does. Dir is empty in that case,
  // which tells TearDown that there is nothing to remove.
  void SetUp() override {
    ListsTest::SetUp();
    const char* tmp = std::getenv("KIV_TEST_TMP");
    if (!tmp) GTEST_SKIP() << "KIV_TEST_TMP is not set";
    Dir = std::string(tmp) + "\\files";
    CreateDirectoryA(Dir.c_str(), nullptr);
  }
  // RemoveDirectoryA takes only empty directories, so the files go first, then the subdirectories
  // from the last made to the first, then Dir itself.
  void TearDown() override {
    if (!Dir.empty()) {
      for (const std::string& f : Made) DeleteFileA(f.c_str());
      for (auto it = Dirs.rbegin(); it != Dirs.rend(); ++it) RemoveDirectoryA(it->c_str());
      RemoveDirectoryA(Dir.c_str());
    }
    ListsTest::TearDown();
  }
  void File(const std::string& name) {
    std::string path = Dir + "\\" + name;
    // CREATE_NEW fails when the file exists. The path is recorded only after success, so TearDown
    // does not delete a file that this test did not make.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    CloseHandle(h);
    Made.push_back(path);
  }
  void SubDir(const std::string& name) {
    std::string path = Dir + "\\" + name;
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    Dirs.push_back(path);
  }
  TKivVFileList* WithMasks(std::initializer_list<std::string> masks) {
    TKivVFileList* v = Make<TKivVFileList>("Pictures");
    TStringList list;
    for (const std::string& m : masks) list.Add(m);
    v->GetItems();  // loaded with the default masks first
    v->SetMasks(&list);
    return v;
  }
  // Sorts a copy by bytes, so a check does not depend on the order in which the file system lists
  // the files of one mask.
  static std::string Sorted(TStrings* s) {
    std::vector<std::string> v;
    for (int i = 0; i < s->Count(); ++i) v.push_back(s->Strings(i));
    std::sort(v.begin(), v.end());
    std::string r;
    for (size_t i = 0; i < v.size(); ++i) r += (i ? "|" : "") + v[i];
    return r;
  }
  std::string Dir;
  std::vector<std::string> Made, Dirs;
};

TEST_F(FileListTest, MasksFindFilesWithTheirDirectoryPart) {
  File("a.txt");
  File("b.TXT");
  File("c.dat");
  SubDir("sub.txt");
  TKivVFileList* v = WithMasks({Dir + "\\*.txt", Dir + "\\nowhere\\*.*", Dir + "\\*.dat"});
  // Directories match like files; no attribute filter.
  EXPECT_EQ(Sorted(v->GetItems()),
            Dir + "\\a.txt|" + Dir + "\\b.TXT|" + Dir + "\\c.dat|" + Dir + "\\sub.txt");
  // The first mask gives three entries, a.txt, b.TXT and the directory sub.txt, at 0 to 2. The
  // second finds nothing and adds nothing, so c.dat from the third lands at 3.
  EXPECT_EQ(v->GetItems()->Strings(3), Dir + "\\c.dat");  // mask order is kept
}

TEST_F(FileListTest, SameFileUnderAnotherCaseIsListedOnce) {
  File("a.txt");
  std::string lower = Dir, upper = Dir;
  for (char& c : lower) c = char(tolower((unsigned char)c));
  for (char& c : upper) c = char(toupper((unsigned char)c));
  // Both masks name the same file and the first hit stays: its directory part is spelled as in the
  // first mask, its file name as on disk, hence upper followed by a.txt.
  TKivVFileList* v = WithMasks({upper + "\\A.TXT", lower + "\\a.txt"});
  ASSERT_EQ(v->GetItems()->Count(), 1);
  EXPECT_EQ(v->GetItems()->Strings(0), upper + "\\a.txt");
}

TEST_F(FileListTest, DefaultMaskSearchesTheCurrentDirectory) {
  File("only.one");
  char old[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, old);
  ASSERT_TRUE(SetCurrentDirectoryA(Dir.c_str()));
  TKivVFileList* v = Make<TKivVFileList>("Pictures");
  EXPECT_EQ(Items(v->GetDefMasks()), "*.*");
  // The search runs inside this call, so it must come while Dir is the current directory. The old
  // directory is set again before TearDown, because Windows does not remove a directory that is a
  // process's current one.
  TStrings* items = v->GetItems();
  SetCurrentDirectoryA(old);
  EXPECT_EQ(Items(v->GetMasks()), "*.*");
  EXPECT_GE(items->IndexOf("only.one"), 0);
  for (int i = 0; i < items->Count(); ++i)
    EXPECT_EQ(items->Strings(i).find('\\'), std::string::npos) << items->Strings(i);
  v->SaveToRegistry();
  EXPECT_EQ(Stored("Pictures"), "*.*");
}

TEST_F(FileListTest, NewMasksSearchAgainAndNotify) {
  File("a.txt");
  TKivVFileList* v = WithMasks({Dir + "\\*.txt"});
  TRecorder rec;
  Watch(v, rec);
  EXPECT_EQ(v->GetItems()->Count(), 1);
  File("b.txt");
  EXPECT_EQ(v->GetItems()->Count(), 1);  // found once, kept
  TStringList given;
  given.Add("junk");
  v->SetItems(&given);  // a file list takes no items
  EXPECT_EQ(v->GetItems()->Count(), 1);
  EXPECT_EQ(rec.events, "");

  TStringList masks;
  masks.Add(Dir + "\\*.txt");
  masks.Add(Dir + "\\*.none");
  v->SetMasks(&masks);
  EXPECT_EQ(rec.events, "C");
  // SetMasks only marks the items as out of date. The next GetItems searches, and now also finds
  // b.txt, which the kept result of the first search did not show.
  EXPECT_FALSE(v->ItemsValid());
  EXPECT_EQ(v->GetItems()->Count(), 2);
  v->SaveToRegistry();
  EXPECT_EQ(Stored("Pictures"), Dir + "\\*.txt," + Dir + "\\*.none");

  // A reload notifies once even with the same masks, and the items are searched again.
  LoadValuesFromRegistryImplementation(Root);
  EXPECT_EQ(rec.events, "CC");
  EXPECT_EQ(rec.calls.size(), 2u);
  EXPECT_FALSE(v->ItemsValid());
  EXPECT_EQ(v->GetItems()->Count(), 2);
}

TEST_F(FileListTest, LongSearchRestoresTheCursor) {
  ASSERT_NE(Screen, nullptr);
  for (int i = 0; i < 105; ++i) File("f" + std::to_string(i) + ".x");
  TKivVFileList* v = WithMasks({Dir + "\\*.x"});
  // A cursor other than crDefault, so that a search which merely reset the cursor to the default
  // would fail the check below.
  Screen->SetCursor(crCross);
  EXPECT_EQ(v->GetItems()->Count(), 105);
  EXPECT_EQ(Screen->Cursor(), crCross);
  Screen->SetCursor(crDefault);
}

TEST_F(ListsTest, ReadFromAResource) {
  // The reader creates the objects from the class names in the text, so both classes have to be
  // registered before it runs.
  RegisterClass(TKivVStringList::StaticClass());
  RegisterClass(TKivVFileList::StaticClass());
  ReadComponentText(Root,
                    "object Root: TComponent\n"
                    "  object Names: TKivVStringList\n"
                    "    Def.Strings = (\n"
                    "      'one'\n"
                    "      'two three')\n"
                    "    RegistryPath = 'Software\\KivNest\\ValuesTests\\<name>'\n"
                    "  end\n"
                    "  object Pictures: TKivVFileList\n"
                    "    DefMasks.Strings = (\n"
                    "      'C:\\nowhere\\*.bmp')\n"
                    "    RegistryPath = 'Software\\KivNest\\ValuesTests\\<name>'\n"
                    "  end\n"
                    "end\n",
                    "TEST");
  TKivVStringList* names = dynamic_cast<TKivVStringList*>(Root->FindComponent("Names"));
  TKivVFileList* pictures = dynamic_cast<TKivVFileList*>(Root->FindComponent("Pictures"));
  ASSERT_NE(names, nullptr);
  ASSERT_NE(pictures, nullptr);
  // With nothing stored the items come from Def. 'two three' stays one item despite its blank,
  // since the resource lists the strings one by one and not as comma text.
  EXPECT_EQ(Items(names->GetItems()), "one|two three");
  EXPECT_EQ(pictures->GetItems()->Count(), 0);
  EXPECT_EQ(Items(pictures->GetMasks()), "C:\\nowhere\\*.bmp");
}

}  // namespace
