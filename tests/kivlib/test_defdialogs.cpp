// The default dialogs and the hot-corner calls, in process: the about box over an owner and
// alone, ended by OK and by Escape; the password check with and without its library; the
// hot-corner libraries loaded for one call each.
#include "kivdebug.h"
#include "kivdefdialogs.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The result has no trailing separator: C:\b\t.exe gives C:\b. The string is built from the
// returned length, not from a terminator.
std::string ExeDir() {
  char Path[MAX_PATH];
  DWORD N = GetModuleFileNameA(nullptr, Path, MAX_PATH);
  std::string S(Path, N);
  return S.substr(0, S.find_last_of("\\/"));
}

// Works out the ".." steps in the text of the path, without checking that the result exists. With
// the program in C:\b\tests\kivlib this gives C:\b\tools.
std::string ToolsDir() {
  char Buf[MAX_PATH];
  GetFullPathNameA((ExeDir() + "\\..\\..\\tools").c_str(), MAX_PATH, Buf, nullptr);
  return Buf;
}

// The file is read as binary, so the CR is taken off by hand. A missing file gives an empty list,
// and the line end after the last line adds no empty entry.
std::vector<std::string> Lines(const std::string& Path) {
  std::vector<std::string> L;
  std::ifstream In(Path, std::ios::binary);
  for (std::string S; std::getline(In, S);) {
    if (!S.empty() && S.back() == '\r') S.pop_back();
    L.push_back(S);
  }
  return L;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// A directory the library search looks in (SetDllDirectory), holding the chosen stand-ins
// under the given names; the stand-ins' log and the trace go beside them.
class Libraries : public ::testing::Test {
protected:
  // A test must place its libraries and set their answers after this and before the call it
  // checks. Both logs are deleted first, because a process id can come round again and an old
  // directory may still be there.
  void SetUp() override {
    char Tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, Tmp);
    Dir = std::string(Tmp) + "kbdef_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(Dir.c_str(), nullptr);
    Log = Dir + "\\stub.log";
    Trace = Dir + "\\trace.log";
    DeleteFileA(Log.c_str());
    DeleteFileA(Trace.c_str());
    SetEnvironmentVariableA("KIV_STUB_LOG", Log.c_str());
    SetDllDirectoryA(Dir.c_str());
    // With the threshold at tlMsg and no trace window, the dialogs' lines go to a file the test
    // can read.
    KivDebugSettings(tlMsg, false, Trace.c_str(), kmCRegular);
  }
  void TearDown() override {
    // The search path and the variables belong to the process, so they are reset here; otherwise
    // one test's answers would reach the next.
    SetDllDirectoryA(nullptr);
    for (const char* V : {"KIV_STUB_LOG", "KIV_STUB_VERIFY", "KIV_STUB_HOTS", "KIV_STUB_SAGE"})
      SetEnvironmentVariableA(V, nullptr);
    for (const std::string& F : Placed) DeleteFileA((Dir + "\\" + F).c_str());
    DeleteFileA(Log.c_str());
    // The trace is pointed away from the file before the file is deleted, so that a later line
    // can't create it again. The directory goes last, since it must be empty to be removed.
    KivDebugSettings(tlErr, false, "OutputDebugString", kmCRegular);
    DeleteFileA(Trace.c_str());
    RemoveDirectoryA(Dir.c_str());
  }
  void Put(const char* Tool, const char* As = nullptr) {
    const std::string Name = As ? As : Tool;
    ASSERT_TRUE(CopyFileA((ToolsDir() + "\\" + Tool).c_str(), (Dir + "\\" + Name).c_str(), FALSE));
    Placed.push_back(Name);
  }
  std::string Dir, Log, Trace;
  std::vector<std::string> Placed;
};

// ---------------------------------------------------------------------------------------------

struct VerifyCase {
  const char* Name;
  const char* Library;  // copied as PASSWORD.CPL, or none
  // Value for KIV_STUB_VERIFY; null leaves the variable unset.
  const char* Answer;
  bool Result;
  const char* Trace;
};
void PrintTo(const VerifyCase& C, std::ostream* Os) { *Os << C.Name; }

// Libraries supplies the fixture, and the interface adds just the parameter, as both TEST_F and
// TEST_P tests use Libraries.
class Verify : public Libraries, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(Verify, AnswersAndTraces) {
  const VerifyCase& C = GetParam();
  if (C.Library) Put(C.Library, "PASSWORD.CPL");
  if (C.Answer) SetEnvironmentVariableA("KIV_STUB_VERIFY", C.Answer);
  // The owner here is a made-up number and no window; it is merely passed along.
  EXPECT_EQ(DefaultVerifyPasswordDialog(reinterpret_cast<void*>(0x1234)), C.Result);
  EXPECT_NE(ReadFile(Trace).find(C.Trace), std::string::npos) << ReadFile(Trace);
  // A null module handle shows that the library is no longer loaded in this process, so the call
  // has balanced its own load.
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr) << "released before returning";
}

// A missing library and a library without the entry both give true, like an accepted password; a
// false needs an actual refusal. NoEntry gets its case by copying KivHots.dll under the name
// PASSWORD.CPL, so that the load succeeds and the lookup fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, Verify,
    ::testing::Values(
        VerifyCase{"Missing", nullptr, nullptr, true,
                   "DefaultVerifyPasswordDialog: unable to load pwd-provider library. Aborting"},
        VerifyCase{"NoEntry", "KivHots.dll", nullptr, true,
                   "DefaultVerifyPasswordDialog: could not get verifypw proc address. Aborting"},
        VerifyCase{"Refused", "PASSWORD.CPL", "0", false,
                   "DefaultVerifyPasswordDialog: verifypwd returned FALSE."},
        VerifyCase{"Accepted", "PASSWORD.CPL", "1", true,
                   "DefaultVerifyPasswordDialog: verifypwd returned TRUE!"}));

TEST_F(Libraries, VerifyPassesTheOwnerToTheService) {
  Put("PASSWORD.CPL");
  DefaultVerifyPasswordDialog(reinterpret_cast<void*>(4660));
  const std::vector<std::string> Want = {"PASSWORD.CPL load",
                                         "PASSWORD.CPL VerifyScreenSavePwd hwnd=4660 -> 1",
                                         "PASSWORD.CPL unload"};
  EXPECT_EQ(Lines(Log), Want);
}

// ---------------------------------------------------------------------------------------------

struct HotsCase {
  const char* Name;
  const char* Sage;     // KIV_STUB_SAGE, or null: no Sage.DLL
  const char* KivHots;  // KIV_STUB_HOTS, or null: no KivHots.dll
  // The expected answer: true when at least one of the libraries present answers 1.
  bool Present;
};
void PrintTo(const HotsCase& C, std::ostream* Os) { *Os << C.Name; }

class Hots : public Libraries, public ::testing::WithParamInterface<HotsCase> {};

TEST_P(Hots, AsksBothServicesAndReleasesThem) {
  const HotsCase& C = GetParam();
  // Built in the order of the calls, Sage.DLL first, and compared as a whole. In SageYesKivHotsNo
  // the second library must still be asked after the first said yes, so the check may not stop
  // early. An absent library must leave no line.
  std::vector<std::string> Want;
  if (C.Sage) {
    Put("Sage.DLL");
    SetEnvironmentVariableA("KIV_STUB_SAGE", C.Sage);
    Want.insert(Want.end(), {"Sage.DLL load", std::string("Sage.DLL System_Agent_Detect -> ") + C.Sage,
                             "Sage.DLL unload"});
  }
  if (C.KivHots) {
    Put("KivHots.dll");
    SetEnvironmentVariableA("KIV_STUB_HOTS", C.KivHots);
    Want.insert(Want.end(), {"KivHots.dll load",
                             std::string("KivHots.dll System_Agent_Detect -> ") + C.KivHots,
                             "KivHots.dll unload"});
  }
  EXPECT_EQ(CheckForHots(), C.Present);
  EXPECT_EQ(Lines(Log), Want) << "both asked, each released after its call";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Hots,
    ::testing::Values(HotsCase{"None", nullptr, nullptr, false},
                      HotsCase{"OnlyKivHots", nullptr, "1", true},
                      HotsCase{"BothAnswerNo", "0", "0", false},
                      HotsCase{"SageYesKivHotsNo", "1", "0", true},
                      HotsCase{"SageNoKivHotsYes", "0", "1", true}));

TEST_F(Libraries, NotifyHotsTellsEachPresentServiceOnce) {
  Put("Sage.DLL");
  Put("KivHots.dll");
  NotifyHots();
  const std::vector<std::string> Want = {"Sage.DLL load",    "Sage.DLL Screen_Saver_Changed",
                                         "Sage.DLL unload",  "KivHots.dll load",
                                         "KivHots.dll Screen_Saver_Changed", "KivHots.dll unload"};
  EXPECT_EQ(Lines(Log), Want);
  DeleteFileA(Log.c_str());
  // Deleting the file works because the library was unloaded after its call; Windows refuses to
  // delete a loaded one. Its name stays in Placed, where the second delete in TearDown simply
  // fails.
  DeleteFileA((Dir + "\\Sage.DLL").c_str());
  NotifyHots();
  const std::vector<std::string> OnlyKiv = {"KivHots.dll load", "KivHots.dll Screen_Saver_Changed",
                                            "KivHots.dll unload"};
  EXPECT_EQ(Lines(Log), OnlyKiv) << "a missing library is skipped";
}

// ---------------------------------------------------------------------------------------------
// The about box. A timer of the test thread runs inside the box's modal loop, looks at the box
// and ends it.

struct AboutSeen {
  // Also marks that the look has been taken: once it is set, later ticks only count.
  HWND Box = nullptr;
  RECT Rect{};
  HWND Owner = nullptr;
  int Controls = 0;
  std::vector<std::string> Lines;
  std::string Ok;
  LONG IconStyle = 0;
  // Starts as a value that no real pixel has, so a look that never happened can't pass for a
  // colour.
  COLORREF IconCentre = CLR_INVALID;
  COLORREF ButtonFace = CLR_INVALID;
  // Timer ticks of about 10 ms. A count above 300 means the box did not come or did not end in
  // time.
  int Ticks = 0;
  bool Escape = false;
};

// The timer callback has no parameter for the caller's data, so the result is reached through this
// pointer. It is valid only while RunAbout runs.
AboutSeen* gSeen = nullptr;

// Called from the box's modal loop. Ticks before the box exists do nothing, the first one that
// finds it records everything and asks it to end, and later ones just count towards the limit.
void CALLBACK LookAtAbout(HWND, UINT, UINT_PTR, DWORD) {
  AboutSeen& S = *gSeen;
  if (++S.Ticks > 300) {  // 3 s: give up, end whatever modal loop runs
    PostQuitMessage(0);
    return;
  }
  // "#32770" is the window class Windows gives to dialog boxes.
  HWND Box = FindWindowA("#32770", "About Kivnest");
  if (!Box || S.Box) return;
  S.Box = Box;
  GetWindowRect(Box, &S.Rect);
  S.Owner = GetWindow(Box, GW_OWNER);
  for (HWND C = GetWindow(Box, GW_CHILD); C; C = GetWindow(C, GW_HWNDNEXT)) ++S.Controls;
  char T[128];
  for (int Id = kKivAboutFirstLineId; Id < kKivAboutFirstLineId + kKivAboutLineCount; ++Id) {
    GetDlgItemTextA(Box, Id, T, sizeof T);
    S.Lines.push_back(T);
  }
  GetDlgItemTextA(Box, IDOK, T, sizeof T);
  S.Ok = T;
  HWND Icon = GetDlgItem(Box, kKivAboutIconId);
  S.IconStyle = GetWindowLongA(Icon, GWL_STYLE);
  UpdateWindow(Box);
  RECT IR;
  GetClientRect(Icon, &IR);
  HDC Dc = GetDC(Icon);
  // The icon's navy ground fills the button's middle; the face colour shows only without it.
  S.IconCentre = GetPixel(Dc, IR.right / 2, IR.bottom / 2 - 12);
  ReleaseDC(Icon, Dc);
  S.ButtonFace = GetSysColor(COLOR_BTNFACE);
  HWND Ok = GetDlgItem(Box, IDOK);
  // Both messages are posted, not sent, so this callback returns before the box's loop handles
  // them. Escape goes to the button as a key press, with repeat count 1 and scan code 1, and so
  // tests the loop's own key handling.
  if (S.Escape)
    PostMessageA(Ok, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  else
    PostMessageA(Ok, BM_CLICK, 0, 0);
}

AboutSeen RunAbout(HWND Owner, bool Escape) {
  AboutSeen S;
  S.Escape = Escape;
  gSeen = &S;
  // A timer without a window is served by whichever message loop the thread runs, here the one
  // inside the about box. DefaultAboutDialog returns after the box ends, and the timer is killed
  // before gSeen is cleared, since the callback follows that pointer unchecked.
  const UINT_PTR Timer = SetTimer(nullptr, 0, 10, LookAtAbout);
  DefaultAboutDialog(Owner);
  KillTimer(nullptr, Timer);
  gSeen = nullptr;
  return S;
}

// The parameter chooses the ending: true for Escape, false for the OK button.
class AboutBox : public ::testing::TestWithParam<bool> {};

TEST_P(AboutBox, OverAnOwnerIsCentredOnItAndEnds) {
  HWND Owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPED | WS_VISIBLE, 100, 80, 500, 420,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(Owner);
  const AboutSeen S = RunAbout(Owner, GetParam());
  // The remaining checks read what the callback recorded, so they mean nothing if it never found
  // the box.
  ASSERT_TRUE(S.Box) << "the about box appeared";
  EXPECT_FALSE(IsWindow(S.Box)) << "and was ended by " << (GetParam() ? "Escape" : "OK");
  EXPECT_LT(S.Ticks, 300);
  EXPECT_EQ(S.Owner, Owner);
  RECT O;
  GetWindowRect(Owner, &O);
  const int W = S.Rect.right - S.Rect.left, H = S.Rect.bottom - S.Rect.top;
  // The owner spans 100 to 600 across, so a box 300 wide would have to start at (100 + 600 - 300)
  // / 2 = 200.
  EXPECT_EQ(S.Rect.left, (O.left + O.right - W) / 2);
  EXPECT_EQ(S.Rect.top, (O.top + O.bottom - H) / 2);
  // The nine text lines, the OK button and the icon's button make 11. A control added to the box
  // changes this count.
  EXPECT_EQ(S.Controls, 11);
  EXPECT_EQ(S.Ok, "OK");
  ASSERT_EQ(S.Lines.size(), 9u);
  for (const std::string& L : S.Lines) EXPECT_FALSE(L.empty());
  EXPECT_EQ(S.IconStyle & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(S.IconCentre, RGB(0, 0, 128)) << "the icon is drawn in its button";
  DestroyWindow(Owner);
}

INSTANTIATE_TEST_SUITE_P(Endings, AboutBox, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                           // Names the cases Ok and Escape in the test list in place of bare
                           // indexes.
                           return std::string(I.param ? "Escape" : "Ok");
                         });

TEST(AboutBoxAlone, StaysWhereTheSystemCentredIt) {
  const AboutSeen S = RunAbout(nullptr, false);
  ASSERT_TRUE(S.Box);
  EXPECT_EQ(S.Owner, nullptr);
  RECT Work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
  const int W = S.Rect.right - S.Rect.left, H = S.Rect.bottom - S.Rect.top;
  // With no owner the box is measured against the work area, which leaves out the taskbar. One
  // pixel of difference is allowed for rounding when the spare space is odd.
  EXPECT_NEAR(S.Rect.left, (Work.left + Work.right - W) / 2, 1);
  EXPECT_NEAR(S.Rect.top, (Work.top + Work.bottom - H) / 2, 1);
}

}  // namespace
