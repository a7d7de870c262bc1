// The main roads of Pelms.scr under each Windows version that Wine can report to it, from the
// 9x family to today's: /s paints and ends on input, /p ends with its host window, /c opens the
// options dialog and OK saves, and only the 9x family asks for the password, and only once
// the delay has passed. Wine reports the version set for the program's file name.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

struct TVersion {
  const char* Name;  // Wine's name of the version
  bool Family9x;
};
void PrintTo(const TVersion& V, std::ostream* Os) { *Os << V.Name; }

const TVersion kVersions[] = {{"win95", true},  {"win98", true},  {"winme", true},
                              {"nt40", false},  {"win2k", false}, {"winxp", false},
                              {"win7", false},  {"win10", false}};

class Versions : public ::testing::TestWithParam<TVersion> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteText(kAppDefaults, "Version", GetParam().Name));
  }
  // The full-screen window of a /s run.
  HWND FullScreenWindow(const TProcess& Saver) {
    HWND Found = nullptr;
    WaitFor([&] {
      for (HWND W : VisibleWindowsOf(Saver.Pid())) {
        RECT R;
        GetWindowRect(W, &R);
        if (R.left == 0 && R.top == 0 && R.right == GetSystemMetrics(SM_CXSCREEN) &&
            R.bottom == GetSystemMetrics(SM_CYSCREEN))
          Found = W;
      }
      return Found != nullptr;
    }, 10000);
    return Found;
  }
  // Starts /s with the pointer at rest, and waits for the window and a few ticks.
  HWND StartFullScreen(TProcess& Saver, const std::string& Path) {
    SetCursorPos(400, 300);
    MoveMouseTo(400, 300);
    if (!Saver.Start("\"" + Path + "\" /s")) return nullptr;
    HWND W = FullScreenWindow(Saver);
    Sleep(500);
    MoveMouseTo(402, 300);  // the first move after the start never counts
    Sleep(150);
    return W;
  }
};

TEST_P(Versions, FullScreenPaintsAndEndsOnInput) {
  TProcess Saver;
  ASSERT_NE(StartFullScreen(Saver, SaverPath()), nullptr) << "no full-screen window";
  EXPECT_GT(PaintedPixels(), 200u);
  ASSERT_FALSE(Saver.Ended(0));
  MoveMouseTo(700, 300);
  EXPECT_TRUE(Saver.Ended(2000));
}

TEST_P(Versions, PreviewEndsWithItsHostWindow) {
  char Dir[MAX_PATH];
  GetTempPathA(MAX_PATH, Dir);
  const std::string Report = std::string(Dir) + "pelms_versions_preview.txt";
  TProcess Host, Saver;
  ASSERT_TRUE(Host.Start("\"" + ToolPath("previewhost.exe") + "\" --report \"" + Report +
                         "\" --saver \"" + SaverPath() + "\" --timeout 60000"));
  DWORD Pid = 0;
  size_t Windows = 0;
  ASSERT_TRUE(WaitFor([&] {
    const std::string Text = ReadFileText(Report);
    size_t At = Text.find("started pid=");
    if (At != std::string::npos) Pid = strtoul(Text.c_str() + At + 12, nullptr, 10);
    // The proxy and the form inside the area: the saver runs there.
    Windows = 0;
    for (size_t P = Text.find("window depth="); P != std::string::npos;
         P = Text.find("window depth=", P + 1))
      Windows += Text.compare(Text.find(" pid=", P) + 5, std::to_string(Pid).size(),
                              std::to_string(Pid)) == 0;
    return Pid != 0 && Windows >= 2;
  }, 10000)) << ReadFileText(Report);
  Saver.Adopt(Pid);
  ASSERT_FALSE(Saver.Ended(300));
  PostMessageA(FindWindowA("KivPreviewHost", nullptr), WM_APP + 1, 0, 0);  // destroy the area
  EXPECT_TRUE(Saver.Ended(3000));
}

TEST_P(Versions, OptionsDialogOpensAndOkSaves) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey);
  TProcess Saver;
  ASSERT_TRUE(Saver.Start("\"" + SaverPath() + "\" /c"));
  HWND Dialog = Saver.Window([](HWND W) { return TextOf(W) == "Options for Pelms"; }, 10000);
  ASSERT_NE(Dialog, nullptr) << "no options dialog";
  // The first track bar is the number of pelms; moved as the keyboard would move it.
  std::vector<HWND> Bars;
  ASSERT_TRUE(WaitFor([&] { return (Bars = Children(Dialog, "TKivTrackBar")).size() == 3; }, 5000));
  MoveThumb(Bars[0], 77);
  SetForegroundWindow(Dialog);
  PressKey(VK_RETURN);
  ASSERT_TRUE(Saver.Ended(5000));
  EXPECT_EQ(Read(kOwnKey, "Number").Number, 77u);
}

// The saver and the password stand-in in a folder of their own, where the saver finds it.
class VersionsPassword : public Versions {
 protected:
  void SetUp() override {
    Versions::SetUp();
    char Dir[MAX_PATH];
    GetTempPathA(MAX_PATH, Dir);
    Folder = std::string(Dir) + "pelms_versions";
    CreateDirectoryA(Folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(SaverPath().c_str(), (Folder + "\\Pelms.scr").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(ToolPath("PASSWORD.CPL").c_str(), (Folder + "\\PASSWORD.CPL").c_str(),
                          FALSE));
    Log = Folder + "\\stub.log";
    SetEnvironmentVariableA("KIV_STUB_LOG", Log.c_str());
    SetEnvironmentVariableA("KIV_STUB_VERIFY", "0");  // every password refused
    ASSERT_TRUE(WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 1));
    ASSERT_TRUE(WriteDWord(kSaverKey, "Password Delay", kDelay));
  }
  void TearDown() override {
    WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 0);
    SetEnvironmentVariableA("KIV_STUB_LOG", nullptr);
    SetEnvironmentVariableA("KIV_STUB_VERIFY", nullptr);
  }
  bool Asked() { return ReadFileText(Log).find("VerifyScreenSavePwd") != std::string::npos; }
  static constexpr DWORD kDelay = 3;  // seconds
  std::string Folder, Log;
};

TEST_P(VersionsPassword, AskedOnlyOn9xAndOnlyAfterTheDelay) {
  {
    SCOPED_TRACE("input within the delay");
    TProcess Saver;
    ASSERT_NE(StartFullScreen(Saver, Folder + "\\Pelms.scr"), nullptr);
    Click();
    EXPECT_TRUE(Saver.Ended(2000));
    EXPECT_FALSE(Asked());
  }
  {
    SCOPED_TRACE("input after the delay");
    TProcess Saver;
    ASSERT_NE(StartFullScreen(Saver, Folder + "\\Pelms.scr"), nullptr);
    Sleep(kDelay * 1000 + 500);
    Click();
    if (GetParam().Family9x) {
      EXPECT_TRUE(WaitFor([&] { return Asked(); }, 3000)) << "no password asked";
      EXPECT_FALSE(Saver.Ended(1000)) << "ended although the password was refused";
    } else {
      EXPECT_TRUE(Saver.Ended(2000));
      EXPECT_FALSE(Asked());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Versions, ::testing::ValuesIn(kVersions),
                         [](const auto& Info) { return std::string(Info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Windows, VersionsPassword, ::testing::ValuesIn(kVersions),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
