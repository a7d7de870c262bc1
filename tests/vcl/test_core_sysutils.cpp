/*
 * Checks the conversions between numbers and text, the file name and string helpers, and the
 * handler that receives exceptions from callbacks. Most tests run a table of inputs and exact
 * results, and name the failing row in the output. DecimalSeparator and the exception handler are
 * global, so the tests that change them save the old value and put it back.
 */
#include <gtest/gtest.h>

#include "sysutils.h"

#include <stdexcept>

namespace {

struct IntCase {
  const char* Text;
  bool Valid;
  // Compared only when Valid is true; the 0 in the refused rows is a filler.
  int Value;
};

TEST(SysUtils, StrToIntFollowsPlatformRules) {
  // Blanks may lead but not follow, and a sign may stand before the hexadecimal prefix.
  // Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is out of
  // range. The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal.
  const IntCase Cases[] = {
      {"1", true, 1},           {"120", true, 120},      {"-3", true, -3},
      {"+7", true, 7},          {"  42", true, 42},      {"$1F", true, 31},
      {"0x1f", true, 31},       {"-$10", true, -16},     {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"", false, 0},           {"12a", false, 0},       {"12 ", false, 0},
      {"-", false, 0},          {"$", false, 0},         {"1.5", false, 0},
      {"2147483648", false, 0}, {"$100000000", false, 0}, {"1 2", false, 0},
  };
  for (const IntCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    int V = 0;
    EXPECT_EQ(TryStrToInt(C.Text, V), C.Valid);
    if (C.Valid) {
      EXPECT_EQ(V, C.Value);
    }
  }
  try {
    StrToInt("12a");
    FAIL();
  } catch (EConvertError& E) {
    EXPECT_EQ(E.Message, "'12a' is not a valid integer value");
  }
  EXPECT_EQ(StrToIntDef("", 9), 9);
}

class FloatText : public ::testing::Test {
protected:
  void SetUp() override { Saved = DecimalSeparator; }
  // Runs even after a failed assertion, so a comma set by one test cannot reach the next.
  void TearDown() override { DecimalSeparator = Saved; }
  char Saved = '.';
};

TEST_F(FloatText, GeneralFormatWithFifteenDigits) {
  DecimalSeparator = '.';
  // Up to 15 digits stand before the point: 1e14 has 15 and is written out, 1e15 would need 16 and
  // turns to an exponent. On the small side 0.0001 is still plain and 0.00001 becomes 1E-5.
  const std::pair<double, const char*> Cases[] = {
      {0, "0"},          {1.5, "1.5"},         {-2.25, "-2.25"},
      {1e20, "1E20"},    {1e15, "1E15"},       {1e14, "100000000000000"},
      {0.0001, "0.0001"}, {0.00001, "1E-5"},   {1.0 / 3, "0.333333333333333"},
      {123456.789, "123456.789"}, {1.5e-7, "1.5E-7"}, {100, "100"},
  };
  for (auto& C : Cases) EXPECT_EQ(FloatToStr(C.first), C.second) << C.second;
}

// The text is read to the nearest double, as the compiler reads the same literal; beyond the
// range it is no number.
TEST_F(FloatText, ReadsDecimalsExactly) {
  // The last row is 2 to the power 53 plus 1, which no double can hold, so it checks the rounding
  // to a neighbour.
  const struct {
    const char* Text;
    double Value;
  } Cases[] = {{"0.1", 0.1},
               {"123456.789", 123456.789},
               {"-2.5e-3", -2.5e-3},
               {"0.333333333333333", 0.333333333333333},
               {"1.7976931348623157e308", 1.7976931348623157e308},
               {"2.2250738585072014e-308", 2.2250738585072014e-308},
               {"9007199254740993", 9007199254740993.0}};
  for (const auto& C : Cases) {
    double V = 0;
    ASSERT_TRUE(TryStrToFloat(C.Text, V)) << C.Text;
    // Compared exactly, since a tolerance would hide an error in the last bit.
    EXPECT_EQ(V, C.Value) << C.Text;
  }
  double V = 0;
  EXPECT_FALSE(TryStrToFloat("1e309", V));
}

TEST_F(FloatText, UsesTheDecimalSeparatorBothWays) {
  DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(2.5), "2,5");
  EXPECT_DOUBLE_EQ(StrToFloat("2,5"), 2.5);
  // Blanks are accepted on both sides here, unlike for integers, where "12 " is refused.
  EXPECT_DOUBLE_EQ(StrToFloat(" -1,5E3 "), -1500);
  double V;
  EXPECT_FALSE(TryStrToFloat("2.5", V));  // saved with the other separator
  DecimalSeparator = '.';
  // The text carries 15 digits, so what comes back is 0.333333333333333 and not the original
  // third.
  EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(1.0 / 3)), 0.333333333333333);
  for (const char* Bad : {"", "abc", "1e", "1.5x", ".", "e5"}) {
    SCOPED_TRACE(Bad);
    EXPECT_FALSE(TryStrToFloat(Bad, V));
  }
  try {
    StrToFloat("x1");
    FAIL();
  } catch (EConvertError& E) {
    EXPECT_EQ(E.Message, "'x1' is not a valid floating point value");
  }
}

TEST(SysUtils, FileNameHelpers) {
  struct Case {
    const char* Name;
    const char* File;
    const char* Path;
    const char* Ext;
    const char* Changed;  // ChangeFileExt(Name, ".scr")
  };
  // A dot counts only after the last backslash or colon, so a.dir gives no extension to file. Only
  // the last extension is replaced: x.tar.gz becomes x.tar.scr. A bare drive such as C: counts as
  // the path.
  const Case Cases[] = {
      {"C:\\Windows\\Pelms.exe", "Pelms.exe", "C:\\Windows\\", ".exe", "C:\\Windows\\Pelms.scr"},
      {"Pelms", "Pelms", "", "", "Pelms.scr"},
      {"C:\\a.dir\\file", "file", "C:\\a.dir\\", "", "C:\\a.dir\\file.scr"},
      {"C:x.tar.gz", "x.tar.gz", "C:", ".gz", "C:x.tar.scr"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ExtractFileName(C.Name), C.File);
    EXPECT_EQ(ExtractFilePath(C.Name), C.Path);
    EXPECT_EQ(ExtractFileExt(C.Name), C.Ext);
    EXPECT_EQ(ChangeFileExt(C.Name, ".scr"), C.Changed);
  }
}

TEST(SysUtils, StringHelpers) {
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
  EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
  EXPECT_GT(AnsiCompareText("b", "A"), 0);
  EXPECT_TRUE(AnsiSameText("Mask*.BMP", "mask*.bmp"));
  EXPECT_EQ(AnsiUpperCase("pelms.scr"), "PELMS.SCR");
  EXPECT_EQ(AnsiLowerCase("PELMS"), "pelms");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  // Positions count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(Pos("lm", "Pelms"), 3);
  EXPECT_EQ(Pos("x", "Pelms"), 0);
  EXPECT_EQ(Format("%s=%d", "a", -3), "a=-3");
  EXPECT_EQ(IntToStr(-3), "-3");
}

// Numbers and formatted texts of every length, the extremes of the 64-bit range included.
TEST(SysUtils, NumbersAndFormattedTexts) {
  const struct {
    long long Value;
    const char* Text;
  } Ints[] = {{0, "0"}, {7, "7"}, {-3, "-3"}, {2147483648LL, "2147483648"},
              {9223372036854775807LL, "9223372036854775807"},
              {-9223372036854775807LL - 1, "-9223372036854775808"}};
  for (const auto& C : Ints) EXPECT_EQ(IntToStr(C.Value), C.Text);
  // The second argument is a minimum width: short values are padded with zeros, longer ones are
  // never cut, and 0 still gives one digit.
  EXPECT_EQ(IntToHex(0xBEEF, 8), "0000BEEF");
  EXPECT_EQ(IntToHex(0x1234567890ABCDEFull, 4), "1234567890ABCDEF");
  EXPECT_EQ(IntToHex(0, 0), "0");
  // Long enough to show that the result is not limited to a small buffer.
  const String Long(1000, 'x');
  EXPECT_EQ(Format("<%s|%5d|%-3c|%08lX>", Long.c_str(), 42, 'q', 0xABCUL),
            "<" + Long + "|   42|q  |00000ABC>");
  EXPECT_EQ(Format("%s", ""), "");
}

String Handled;
// Appends, so the final text shows the order of the calls as well as their number.
void RecordHandled(Exception& E) { Handled += E.ClassName() + String(":") + E.Message + ";"; }

TEST(SysUtils, CallbackExceptionsReachTheHandler) {
  TExceptionHandlerProc Saved = GetExceptionHandler();
  SetExceptionHandler(&RecordHandled);
  auto Callback = [](int Kind) {
    try {
      if (Kind == 0) throw EConvertError("bad");
      throw std::runtime_error("plain");
    } catch (...) {
      // Called with no argument inside the catch block, so it has to pick up the exception being
      // handled.
      HandleCurrentException();
    }
  };
  Callback(0);
  Callback(1);
  SetExceptionHandler(Saved);
  // The standard exception reaches the handler as a plain Exception that keeps its message.
  EXPECT_EQ(Handled, "EConvertError:bad;Exception:plain;");
}

}  // namespace
