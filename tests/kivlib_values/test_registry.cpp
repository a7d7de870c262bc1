// The registry helpers and the path template.
#include "values_test_support.h"

using namespace valtest;

namespace {

class RegistryTest : public ValuesTest {};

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
  for (const auto& r : rows) {
    EXPECT_EQ(RegPathKey(r.path), r.key) << r.path;
    EXPECT_EQ(RegPathValueName(r.path), r.name) << r.path;
  }
}

TEST(RegistryPath, TitleComesFromTheProgramFile) {
  // The test program is kivlib_values_tests.exe: the first character stays as it is.
  EXPECT_EQ(KivProjectName(), "kivlib_values_tests");
}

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

TEST_F(RegistryTest, WritesCreateKeysAndUseTheDefaultValueForATrailingBackslash) {
  RegSetDWord(String(kOwnKey) + "\\Deep\\Er\\N", -2);
  DWORD d = 0;
  ASSERT_TRUE(ReadDWordRaw(String(kOwnKey) + "\\Deep\\Er", "N", &d));
  EXPECT_EQ(d, 0xFFFFFFFEu);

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
