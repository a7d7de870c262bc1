// The registry helpers and the path template.
#include "values_test_support.h"

using namespace valtest;

namespace {

class RegistryTest : public ValuesTest {};

// Stands in for the registry's RegQueryValueExA in this program's imports (the values library
// is linked into it) for as long as it lives: a size query of the value named "Huge" reports a
// size that no buffer can have; every other call goes to the registry.
class THugeSizeQuery {
public:
  using TQuery = LONG(WINAPI*)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  // Keeps the address found in the slot before Fake is put there, because Fake passes calls on
  // through it. If the import is not found nothing is changed, and Installed tells the test.
  THugeSizeQuery() {
    FSlot = FindImport("RegQueryValueExA");
    if (!FSlot) return;
    Original() = reinterpret_cast<TQuery>(*FSlot);
    Put(reinterpret_cast<void*>(&Fake));
  }
  ~THugeSizeQuery() {
    if (FSlot) Put(reinterpret_cast<void*>(Original()));
  }
  bool Installed() const { return FSlot != nullptr; }

private:
  // A static, since Fake is called by address and has no object to look in. Only one hook may live
  // at a time: a second would save Fake as the original, and Fake would then call itself without
  // end.
  static TQuery& Original() {
    static TQuery Query = nullptr;
    return Query;
  }
  static LONG WINAPI Fake(HKEY Key, LPCSTR Name, LPDWORD Reserved, LPDWORD Type, LPBYTE Data,
                          LPDWORD Size) {
    // A size query passes no data buffer but a size pointer. Reads into a buffer, and queries for
    // names other than the exact "Huge", are passed on unchanged.
    if (Name && strcmp(Name, "Huge") == 0 && !Data && Size) {
      *Size = 0xFFFFFFF0u;
      return ERROR_SUCCESS;
    }
    return Original()(Key, Name, Reserved, Type, Data, Size);
  }
  // The program's import slot of the named function, found by its name.
  static void** FindImport(const char* Function) {
    // A null name gives the module of the program itself. The offsets in its headers count from
    // this base, so it is added to each of them.
    BYTE* Base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* Dos = reinterpret_cast<IMAGE_DOS_HEADER*>(Base);
    auto* Nt = reinterpret_cast<IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& Dir =
        Nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!Dir.VirtualAddress) return nullptr;
    for (auto* Imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(Base + Dir.VirtualAddress);
         Imp->Name; ++Imp) {
      // The names are read from the original table, because the loader has overwritten the other
      // one with addresses. A descriptor without the original table has no names left to compare.
      if (!Imp->OriginalFirstThunk) continue;
      auto* Names = reinterpret_cast<IMAGE_THUNK_DATA*>(Base + Imp->OriginalFirstThunk);
      auto* Slots = reinterpret_cast<IMAGE_THUNK_DATA*>(Base + Imp->FirstThunk);
      for (; Names->u1.AddressOfData; ++Names, ++Slots) {
        // An import by ordinal carries a number instead of a name, so it cannot be compared. Names
        // and Slots still advance together, which keeps a name matched with its slot.
        if (IMAGE_SNAP_BY_ORDINAL(Names->u1.Ordinal)) continue;
        auto* ByName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(Base + Names->u1.AddressOfData);
        if (strcmp(reinterpret_cast<const char*>(ByName->Name), Function) == 0)
          return reinterpret_cast<void**>(&Slots->u1.Function);
      }
    }
    return nullptr;
  }
  // The page with the import slots may be read-only, so it is made writable for the one store and
  // then given back its former protection. The second call needs Old as well, since VirtualProtect
  // fails without a place for the previous value.
  void Put(void* Target) {
    DWORD Old = 0;
    VirtualProtect(FSlot, sizeof *FSlot, PAGE_READWRITE, &Old);
    *FSlot = Target;
    VirtualProtect(FSlot, sizeof *FSlot, Old, &Old);
  }
  void** FSlot = nullptr;
};

TEST(RegistryPath, SplitsAtTheLastBackslash) {
  struct {
    const char* path;
    const char* key;
    const char* name;
  } rows[] = {
      {"Software\\KivNest\\Pelms\\Number", "Software\\KivNest\\Pelms", "Number"},
      {"NoBackslash", "NoBackslash", "NoBackslash"},
      {"Software\\Key\\", "Software\\Key", ""},
      {"", "", ""},
  };
  // The last backslash separates key and value name. A trailing one leaves the name empty, and a
  // path without one is both key and name.
  for (const auto& r : rows) {
    EXPECT_EQ(RegPathKey(r.path), r.key) << r.path;
    EXPECT_EQ(RegPathValueName(r.path), r.name) << r.path;
  }
}

// The title is the program file's name cut before its first dot, the first character as it
// is and the rest lowered. This program is kivlib_values_tests.exe; a copy of it under a name
// of mixed case, started for this case alone, writes the title it sees to a file.
TEST(RegistryPath, TitleComesFromTheProgramFile) {
  char Out[MAX_PATH] = "";
  // The variable is set only for the started copy. That process writes its title and returns here,
  // so it does not start a further copy.
  if (GetEnvironmentVariableA("KIV_TITLE_OUT", Out, sizeof Out)) {
    if (FILE* F = fopen(Out, "wb")) {
      fputs(KivProjectName().c_str(), F);
      fclose(F);
    }
    return;
  }
  EXPECT_EQ(KivProjectName(), "kivlib_values_tests");

  char Exe[MAX_PATH], Tmp[MAX_PATH];
  GetModuleFileNameA(nullptr, Exe, sizeof Exe);
  GetTempPathA(sizeof Tmp, Tmp);
  // Cutting "PeLMS.Values.exe" at its first dot leaves "PeLMS". The P stays as it is and the rest
  // is lowered, which makes "Pelms".
  const std::string Copy = std::string(Tmp) + "PeLMS.Values.exe";
  const std::string Title = std::string(Tmp) + "kiv_title.txt";
  ASSERT_TRUE(CopyFileA(Exe, Copy.c_str(), FALSE));
  // Removes a file from an earlier run, so that an old title cannot pass for this one if the copy
  // writes nothing.
  DeleteFileA(Title.c_str());
  // The filter has to name this very test; if the test is renamed, the text must follow.
  std::string Cmd = "\"" + Copy + "\" --gtest_filter=RegistryPath.TitleComesFromTheProgramFile";
  // The child inherits this process's environment, so the variable must be set before
  // CreateProcessA. It is removed directly afterwards, ahead of the assertion, so that a failed
  // start does not leave it set.
  SetEnvironmentVariableA("KIV_TITLE_OUT", Title.c_str());
  STARTUPINFOA Si{};
  Si.cb = sizeof Si;
  PROCESS_INFORMATION Pi{};
  const BOOL Started =
      CreateProcessA(nullptr, &Cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Si, &Pi);
  SetEnvironmentVariableA("KIV_TITLE_OUT", nullptr);
  ASSERT_TRUE(Started);
  EXPECT_EQ(WaitForSingleObject(Pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(Pi.hProcess);
  CloseHandle(Pi.hThread);
  std::string Seen;
  if (FILE* F = fopen(Title.c_str(), "rb")) {
    char Buf[256];
    Seen.assign(Buf, fread(Buf, 1, sizeof Buf, F));
    fclose(F);
  }
  DeleteFileA(Copy.c_str());
  DeleteFileA(Title.c_str());
  EXPECT_EQ(Seen, "Pelms");
}

// The case of a placeholder does not matter, but only its first occurrence is replaced: in
// "<name>\<NAME>\<pRoJeCt>" the second one stays as text, while the project is still filled in.
TEST_F(RegistryTest, TemplateExpandsFirstPlaceholdersOnly) {
  const String p = KivProjectName();
  struct {
    const char* tmpl;
    String expanded;
  } rows[] = {
      {"Software\\KivNest\\<project>\\<name>", "Software\\KivNest\\" + p + "\\Number"},
      {"Software\\KivNest\\<PROJECT>\\<Name>", "Software\\KivNest\\" + p + "\\Number"},
      {"Software\\KivNest\\<project>\\<project>", "Software\\KivNest\\" + p + "\\<project>"},
      {"<name>\\<NAME>\\<pRoJeCt>", "Number\\<NAME>\\" + p},
      {"Fixed\\Path", "Fixed\\Path"},
  };
  TKivVInteger* v = Create<TKivVInteger>(Root);
  v->SetName("Number");
  EXPECT_EQ(v->GetRegistryPath(), "Software\\KivNest\\" + p + "\\Number");  // the default
  for (const auto& r : rows) {
    v->SetRegistryPath(r.tmpl);
    EXPECT_EQ(v->GetRegistryPath(), r.expanded) << r.tmpl;
  }
}

TEST_F(RegistryTest, DesignTimeKeepsTheTemplate) {
  TKivVInteger* v = Create<TKivVInteger>(Root);
  v->SetName("Number");
  // The flag alone makes the difference: the same default path comes back expanded in the test
  // above.
  v->SetDesigning(true);
  EXPECT_EQ(v->GetRegistryPath(), "Software\\KivNest\\<project>\\<name>");
}

// RegGetDWord takes any value of up to four bytes, whatever its type.
TEST_F(RegistryTest, GetDWordOnValuesOfEveryTypeAndSize) {
  struct {
    const char* what;
    DWORD type;
    std::string data;
    bool ok;
    int expected;
  } rows[] = {
      {"dword", REG_DWORD, std::string("\x05\x00\x00\x00", 4), true, 5},
      {"negative dword", REG_DWORD, std::string("\xff\xff\xff\xff", 4), true, -1},
      {"short text", REG_SZ, std::string("ab\0", 3), true, 0x6261},
      {"two bytes", REG_BINARY, std::string("\x01\x02", 2), true, 0x0201},
      {"no bytes", REG_BINARY, std::string(), true, 0},
      {"five bytes", REG_BINARY, std::string("\x01\x02\x03\x04\x05", 5), false, 0},
      {"long text", REG_SZ, std::string("abcd\0", 5), false, 0},
  };
  // The bytes fill the number from the lowest up and the rest is zero, so the text "ab" with its
  // terminator, 0x61 0x62 0, reads as 0x6261. Five bytes are refused, and 1234 shows that the
  // target was not touched.
  for (const auto& r : rows) {
    WriteRaw(kOwnKey, "V", r.type, r.data.data(), DWORD(r.data.size()));
    int out = 1234;
    EXPECT_EQ(RegGetDWord(String(kOwnKey) + "\\V", &out), r.ok) << r.what;
    EXPECT_EQ(out, r.ok ? r.expected : 1234) << r.what;
  }
  int out = 1234;
  EXPECT_FALSE(RegGetDWord(String(kOwnKey) + "\\Missing", &out));
  EXPECT_FALSE(RegGetDWord("Software\\KivNest\\NoSuchKey\\V", &out));
  EXPECT_EQ(out, 1234);
  WriteDWord(kOwnKey, "V", 9);
  EXPECT_TRUE(RegGetDWord(String(kOwnKey) + "\\V", nullptr));  // a null target is allowed
}

TEST_F(RegistryTest, GetStringOnValuesOfEveryTypeAndSize) {
  struct {
    const char* what;
    DWORD type;
    std::string data;
    const char* expected;
  } rows[] = {
      {"text", REG_SZ, std::string("hello\0", 6), "hello"},
      {"empty text", REG_SZ, std::string("\0", 1), ""},
      {"no bytes", REG_SZ, std::string(), ""},
      {"zero inside", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
      {"dword", REG_DWORD, std::string("ABC\0", 4), "ABC"},
      {"binary without terminator", REG_BINARY, std::string("xyz", 3), "xyz"},
  };
  // The type is ignored here too. The text ends at the first zero or, when there is none, at the
  // end of the data, so "ab", zero, "cd" gives "ab" and "xyz" comes back whole.
  for (const auto& r : rows) {
    WriteRaw(kOwnKey, "S", r.type, r.data.data(), DWORD(r.data.size()));
    String out = "untouched";
    EXPECT_TRUE(RegGetString(String(kOwnKey) + "\\S", out)) << r.what;
    EXPECT_EQ(out, r.expected) << r.what;
  }
  std::string big(200000, 'x');
  WriteSz(kOwnKey, "Big", big);
  String out;
  EXPECT_TRUE(RegGetString(String(kOwnKey) + "\\Big", out));
  EXPECT_EQ(out, big);

  out = "untouched";
  EXPECT_FALSE(RegGetString(String(kOwnKey) + "\\Missing", out));
  EXPECT_FALSE(RegGetString("Software\\KivNest\\NoSuchKey\\S", out));
  EXPECT_EQ(out, "untouched");
}

// A reported size that no buffer can have fails like any other failed read: no exception,
// the text untouched, and a value loading from it takes its default and still delivers.
TEST_F(RegistryTest, GetStringOfASizeThatCannotBeHadFailsLikeAFailedRead) {
  // A short text is really stored, so only the size reported by the hook can make the read fail.
  WriteSz(kOwnKey, "Huge", "short");
  TKivVString* v = Create<TKivVString>(Root);
  v->SetName("Huge");
  v->SetRegistryPath(String(kOwnKey) + "\\<name>");
  v->SetDef("default");
  TRecorder rec;
  TKivValueController* c = Create<TKivValueController>(Root);
  rec.Attach(c, "c");
  c->SetValue(v);
  THugeSizeQuery Hook;
  ASSERT_TRUE(Hook.Installed());
  String out = "untouched";
  // Starts as true so that the check below fails if the call throws before it assigns.
  bool ok = true;
  EXPECT_NO_THROW(ok = RegGetString(String(kOwnKey) + "\\Huge", out));
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "untouched");
  String got;
  EXPECT_NO_THROW(got = v->GetValue());
  EXPECT_EQ(got, "default");
  // The recorder was attached before the value was connected and loaded, so earlier deliveries are
  // dropped and the "C" below can only come from SetValue.
  rec.events.clear();
  v->SetValue("changed");
  EXPECT_EQ(rec.events, "C") << "the update bracket was left open";
}

TEST_F(RegistryTest, WritesCreateKeysAndUseTheDefaultValueForATrailingBackslash) {
  RegSetDWord(String(kOwnKey) + "\\Deep\\Er\\N", -2);
  DWORD d = 0;
  ASSERT_TRUE(ReadDWordRaw(String(kOwnKey) + "\\Deep\\Er", "N", &d));
  EXPECT_EQ(d, 0xFFFFFFFEu);

  // The trailing backslash leaves the value name empty, which is the key's default value. The 13
  // bytes are the 12 characters and the terminating zero.
  RegSetString(String(kOwnKey) + "\\Def\\", "default text");
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(ReadRaw(String(kOwnKey) + "\\Def", "", &type, &data));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(data, std::string("default text\0", 13));
  String back;
  EXPECT_TRUE(RegGetString(String(kOwnKey) + "\\Def\\", back));
  EXPECT_EQ(back, "default text");

  // Without a backslash the text names both the key and the value.
  RegSetDWord("ValuesTestsNoBackslash", 7);
  ASSERT_TRUE(ReadDWordRaw("ValuesTestsNoBackslash", "ValuesTestsNoBackslash", &d));
  EXPECT_EQ(d, 7u);
}

}  // namespace
