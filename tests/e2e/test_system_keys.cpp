// A full-screen run of Pelms.scr and the keys the system keeps for itself: Alt, F10 and Alt
// with a letter or F4 end the run like any other key, ask for the password once on the 9x
// family, and never open the active panel that Ctrl opens. A window of another program that
// comes up over the run asks for the password once. Keys are sent with SendInput; every wait
// is bounded.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

struct TSystemKey {
  const char* Name;
  WORD Key;
  std::vector<WORD> Held;
};

const TSystemKey kSystemKeys[] = {{"Alt", VK_MENU, {}},
                                  {"F10", VK_F10, {}},
                                  {"AltLetter", 'X', {VK_MENU}},
                                  {"AltF4", VK_F4, {VK_MENU}}};

// The saver copied beside the password stand-in, which refuses every password and logs each
// time it is asked.
class SystemKeys : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = TempName("syskeys");
    CreateDirectoryA(Dir.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(SaverPath().c_str(), (Dir + "\\Pelms.scr").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(ToolPath("PASSWORD.CPL").c_str(), (Dir + "\\PASSWORD.CPL").c_str(), FALSE));
    StubLog = Dir + "\\stub.log";
    Report = Dir + "\\keywindow.txt";
    SetEnvironmentVariableA("KIV_STUB_VERIFY", "0");  // the runs started here inherit them
    SetEnvironmentVariableA("KIV_STUB_LOG", StubLog.c_str());
  }
  void TearDown() override {
    Saver.Kill();
    Other.Kill();
    SetEnvironmentVariableA("KIV_STUB_VERIFY", nullptr);
    SetEnvironmentVariableA("KIV_STUB_LOG", nullptr);
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
    WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 0);
    WriteDWord(kSaverKey, "Active Config", 0);
    for (const char* F : {"Pelms.scr", "PASSWORD.CPL", "stub.log", "keywindow.txt"})
      DeleteFileA((Dir + "\\" + F).c_str());
    RemoveDirectoryA(Dir.c_str());
  }
  // The 9x family with the password in use and no delay.
  void PasswordIn9x() {
    ASSERT_TRUE(WriteText(kAppDefaults, "Version", "win98"));
    ASSERT_TRUE(WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 1));
    ASSERT_TRUE(WriteDWord(kSaverKey, "Password Delay", 0));
  }
  // A fresh /s run, up and in the foreground.
  void StartSaver() {
    Saver.Kill();
    SetCursorPos(400, 300);
    ASSERT_TRUE(Saver.Start("\"" + Dir + "\\Pelms.scr\" /s"));
    Full = FullScreenWindowOf(Saver);
    ASSERT_NE(Full, nullptr) << "no full-screen window";
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == Full; }, 3000));
    Sleep(700);
  }
  int Prompts() { return CountLines(StubLog, "PASSWORD.CPL VerifyScreenSavePwd"); }
  // Whether a window of the saver holds the active panel's track bars.
  bool PanelUp() {
    for (HWND W : VisibleWindowsOf(Saver.Pid()))
      if (!Children(W, "TKivTrackBar").empty()) return true;
    return false;
  }

  std::string Dir, StubLog, Report;
  TProcess Saver, Other;
  HWND Full = nullptr;
};

TEST_F(SystemKeys, EachEndsTheRun) {
  for (const TSystemKey& K : kSystemKeys) {
    SCOPED_TRACE(K.Name);
    ASSERT_NO_FATAL_FAILURE(StartSaver());
    PressKey(K.Key, K.Held);
    EXPECT_TRUE(Saver.Ended(2000)) << "the run goes on" << Describe(Saver.Pid());
  }
}

TEST_F(SystemKeys, On9xPastTheDelayEachAsksOnce) {
  ASSERT_NO_FATAL_FAILURE(PasswordIn9x());
  for (const TSystemKey& K : kSystemKeys) {
    SCOPED_TRACE(K.Name);
    DeleteFileA(StubLog.c_str());
    ASSERT_NO_FATAL_FAILURE(StartSaver());
    // Spread out, the rest of a chord comes after the saver has asked for the first key, as
    // it does when the machine is busy.
    PressKeySpread(K.Key, K.Held);
    EXPECT_TRUE(WaitFor([&] { return Prompts() > 0; }, 3000)) << "no password asked";
    Sleep(700);
    EXPECT_EQ(Prompts(), 1);
    EXPECT_FALSE(Saver.Ended(0)) << "ended although the password was refused";
  }
}

TEST_F(SystemKeys, CtrlStillOpensTheActivePanelAltEndsTheRun) {
  ASSERT_TRUE(WriteDWord(kSaverKey, "Active Config", 1));
  ASSERT_NO_FATAL_FAILURE(StartSaver());
  PressKey(VK_MENU);
  EXPECT_TRUE(Saver.Ended(2000)) << "Alt did not end the run" << Describe(Saver.Pid());

  ASSERT_NO_FATAL_FAILURE(StartSaver());
  PressKey(VK_CONTROL);
  EXPECT_TRUE(WaitFor([&] { return PanelUp(); }, 5000)) << "no active panel"
                                                         << Describe(Saver.Pid());
  EXPECT_FALSE(Saver.Ended(0));
}

// Another program's window comes up over the run: the loss of activation is one request.
TEST_F(SystemKeys, AWindowOfAnotherProgramOverTheRunAsksOnce) {
  ASSERT_NO_FATAL_FAILURE(PasswordIn9x());
  ASSERT_NO_FATAL_FAILURE(StartSaver());
  ASSERT_TRUE(Other.Start("\"" + ToolPath("keywindow.exe") + "\" --report \"" + Report + "\""));
  ASSERT_TRUE(WaitFor([&] { return Prompts() > 0; }, 5000))
      << "no password asked" << ReadFileText(Report);
  Sleep(1000);
  EXPECT_EQ(Prompts(), 1);
  EXPECT_FALSE(Saver.Ended(0)) << "ended although the password was refused";
}

}  // namespace
