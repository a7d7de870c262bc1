// Pelms.scr's two dialogs as a user meets them: the options dialog of /c with its pages, OK
// saving every setting and Cancel saving none; the active-configuration panel that the right
// button opens during /s, whose track bars change the running animation and whose Cancel
// brings the stored settings back. Every wait is bounded.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

std::vector<HWND> TrackBars(HWND Parent) { return Children(Parent, "TKivTrackBar"); }

// ---------------------------------------------------------------------------------------------
class OptionsDialog : public ::testing::Test {
protected:
  void Open(TProcess& Saver, const std::string& Program = "") {
    ASSERT_TRUE(Saver.Start(SaverCommand("/c", Program)));
    Dialog = Saver.Window([](HWND W) { return TextOf(W) == "Options for Pelms"; }, 10000);
    ASSERT_NE(Dialog, nullptr) << "no options dialog";
    std::vector<HWND> Tabs = Children(Dialog, "TPageControl");
    ASSERT_EQ(Tabs.size(), 1u);
    Pages = Tabs[0];
    ASSERT_TRUE(WaitFor([&] { return TrackBars(Dialog).size() == 3; }, 5000));
    SetForegroundWindow(Dialog);
  }
  HWND Dialog = nullptr;
  HWND Pages = nullptr;
};

TEST_F(OptionsDialog, OpensOnOptionsWithTheDefaultsAndALivePreview) {
  TProcess Saver;
  Open(Saver);
  EXPECT_EQ(SendMessageA(Pages, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(Pages, TCM_GETCURSEL, 0, 0), 1);
  std::vector<HWND> T = TrackBars(Dialog);
  EXPECT_EQ(Pos(T[0]), 20);
  EXPECT_EQ(Pos(T[1]), 30);
  EXPECT_EQ(Pos(T[2]), 60);
  EXPECT_EQ(SendMessageA(T[0], TBM_GETRANGEMAX, 0, 0), 120);
  EXPECT_EQ(SendMessageA(T[2], TBM_GETRANGEMIN, 0, 0), 2);
  // The live preview: a saver form inside the monitor picture's screen area.
  std::vector<HWND> Proxies = Children(Dialog, "KivPreviewProxyChild", false);
  ASSERT_EQ(Proxies.size(), 1u);
  HWND Form = GetWindow(Proxies[0], GW_CHILD);
  ASSERT_NE(Form, nullptr);
  // It fills the preview control, whatever the screen's resolution makes of the monitor.
  RECT R, Host;
  GetClientRect(Form, &R);
  GetClientRect(GetParent(Proxies[0]), &Host);
  EXPECT_EQ(R.right, Host.right);
  EXPECT_EQ(R.bottom, Host.bottom);
  HDC Screen = GetDC(nullptr);
  const int PPI = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  if (const char* Asked = getenv("KIV_WINE_LOGPIXELS")) {
    EXPECT_EQ(PPI, atoi(Asked));
  }
  if (PPI == 96) {
    EXPECT_EQ(R.right, 153);
    EXPECT_EQ(R.bottom, 113);
  } else {
    EXPECT_GT(R.right, 153);
    EXPECT_GT(R.bottom, 113);
  }

  // The General page: the two check boxes, "Erase background" ticked.
  RECT Tab;
  GetWindowRect(Pages, &Tab);
  HWND Erase = nullptr;
  DWORD Clicked = 0;
  ASSERT_TRUE(WaitFor([&] {
    // A click that lands before the dialog has the foreground changes nothing: click again.
    if (SendMessageA(Pages, TCM_GETCURSEL, 0, 0) != 0 && GetTickCount() - Clicked > 500) {
      SetForegroundWindow(Dialog);
      ClickAt(Tab.left + 25, Tab.top + 10);
      Clicked = GetTickCount();
    }
    for (HWND B : Children(Dialog, "TKivCheckBox"))
      if (TextOf(B) == "Erase background") Erase = B;
    return Erase != nullptr;
  }, 5000)) << "page " << SendMessageA(Pages, TCM_GETCURSEL, 0, 0) << "; windows:" << [&] {
    std::string D;
    for (HWND W : AllWindows(Dialog))
      D += " " + ClassOf(W) + "'" + TextOf(W) + "'" + (IsWindowVisible(W) ? "+" : "-");
    return D;
  }();
  EXPECT_EQ(SendMessageA(Pages, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageA(Erase, BM_GETCHECK, 0, 0), BST_CHECKED);
  bool Disable = false;
  for (HWND B : Children(Dialog, "TKivCheckBox"))
    Disable = Disable || TextOf(B) == "&Disable active-configuration";
  EXPECT_TRUE(Disable);
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(Saver.Ended(5000));
}

TEST_F(OptionsDialog, OkSavesEverySettingAndCancelNone) {
  struct {
    const char* What;
    WORD Key;
    bool Saved;
  } Cases[] = {{"Cancel", VK_ESCAPE, false}, {"OK", VK_RETURN, true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey);
    TProcess Saver;
    Open(Saver);
    MoveThumb(TrackBars(Dialog)[0], 100);
    PressKey(C.Key);
    ASSERT_TRUE(Saver.Ended(5000));
    const TStored N = Read(kOwnKey, "Number");
    EXPECT_EQ(N.Found(), C.Saved);
    if (!C.Saved) continue;
    EXPECT_EQ(N.Number, 100u);
    struct {
      const char* Key;
      const char* Name;
      DWORD Want;
    } Stored[] = {{kOwnKey, "Length", 30}, {kOwnKey, "Colour", 60}, {kOwnKey, "Erase", 1},
                  {kSaverKey, "Password Delay", 30}, {kSaverKey, "Password Delay Index", 0},
                  // the stored 100 reads as "Normal" and is written back as that range's 200
                  {kSaverKey, "Mouse Threshold", 200}, {kSaverKey, "Mouse Threshold Index", 1},
                  {kSaverKey, "Mute Sound", 0}, {kSaverKey, "Active Config", 0}};
    for (const auto& S : Stored) {
      const TStored V = Read(S.Key, S.Name);
      EXPECT_EQ(V.Type, static_cast<DWORD>(REG_DWORD)) << S.Name;
      EXPECT_EQ(V.Number, S.Want) << S.Name;
    }
  }
}

// A combo box's choice as the user makes it: the selection, then the notification its parent
// passes on to the control.
void Choose(HWND Combo, int Index) {
  SendMessageA(Combo, CB_SETCURSEL, Index, 0);
  SendMessageA(GetParent(Combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Combo));
}

TEST_F(OptionsDialog, OkWritesEverySettingOfBothPagesUnderItsNameAndType) {
  // The saver beside a hot-corner service, so that the corners can be chosen.
  const std::string Dir = TempName("ok");
  CreateDirectoryA(Dir.c_str(), nullptr);
  const std::string Program = Dir + "\\Pelms.scr";
  const std::string Hots = ToolPath("KivHots.dll");
  ASSERT_TRUE(CopyFileA(SaverPath().c_str(), Program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(Hots.c_str(), (Dir + "\\KivHots.dll").c_str(), FALSE)) << Hots;
  RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey);
  TProcess Saver;
  Open(Saver, Program);

  // The Options page: the three track bars.
  std::vector<HWND> T = TrackBars(Dialog);
  MoveThumb(T[0], 100);
  MoveThumb(T[1], 7);
  MoveThumb(T[2], 2);

  // The General page.
  RECT Tab;
  GetWindowRect(Pages, &Tab);
  DWORD Clicked = 0;
  ASSERT_TRUE(WaitFor([&] {
    if (SendMessageA(Pages, TCM_GETCURSEL, 0, 0) != 0 && GetTickCount() - Clicked > 500) {
      SetForegroundWindow(Dialog);
      ClickAt(Tab.left + 25, Tab.top + 10);
      Clicked = GetTickCount();
    }
    return SendMessageA(Pages, TCM_GETCURSEL, 0, 0) == 0 && !Children(Dialog, "TKivCorners").empty();
  }, 5000));
  std::vector<HWND> Combos = Children(Dialog, "TKivComboBox");
  ASSERT_EQ(Combos.size(), 2u);
  Choose(Combos[0], 2);  // Mouse sensitivity "Low"
  std::vector<HWND> Edits = Children(Dialog, "TKivEdit");
  ASSERT_EQ(Edits.size(), 1u);
  SendMessageA(Edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>("5"));  // wait 5 ...
  Choose(Combos[1], 1);                                                   // ... minutes
  for (HWND B : Children(Dialog, "TKivCheckBox")) SendMessageA(B, BM_CLICK, 0, 0);
  // The top-left hot corner: its cell's menu, the first item ("Now").
  RECT Corners;
  GetWindowRect(Children(Dialog, "TKivCorners")[0], &Corners);
  ClickAt(Corners.left + 6, Corners.top + 6);
  Sleep(300);
  PressKey(VK_DOWN);
  PressKey(VK_RETURN);
  Sleep(300);

  PressKey(VK_RETURN);
  ASSERT_TRUE(Saver.Ended(5000));
  auto Number = [](DWORD N) {
    TStored S;
    S.Type = REG_DWORD;
    S.Number = N;
    return S;
  };
  TStored Corner;
  Corner.Type = REG_SZ;
  Corner.Text = "Y---";
  struct {
    const char* Key;
    const char* Name;
    TStored Want;
  } Cases[] = {{kOwnKey, "Number", Number(100)},
               {kOwnKey, "Length", Number(7)},
               {kOwnKey, "Colour", Number(2)},
               {kOwnKey, "Erase", Number(0)},
               {kSaverKey, "Mouse Threshold", Number(400)},
               {kSaverKey, "Mouse Threshold Index", Number(2)},
               {kSaverKey, "Password Delay", Number(300)},
               {kSaverKey, "Password Delay Index", Number(1)},
               {kSaverKey, "Active Config", Number(1)},  // stored inverted: allowed again
               {kSaverKey, "Mute", Number(1)},
               {kSaverKey, "Mouse Corners", Corner}};
  for (const auto& C : Cases) EXPECT_EQ(Read(C.Key, C.Name), C.Want) << C.Name;
  DeleteFileA(Program.c_str());
  DeleteFileA((Dir + "\\KivHots.dll").c_str());
  DeleteFileA((Dir + "\\KivHots.dll.log").c_str());
  RemoveDirectoryA(Dir.c_str());
}

// ---------------------------------------------------------------------------------------------
class ActivePanel : public ::testing::Test {
protected:
  // A full-screen run that allows the panel, and the panel opened with the right button.
  void Open() {
    WriteDWord(kSaverKey, "Active Config", 1);
    SetCursorPos(400, 300);
    ASSERT_TRUE(Saver.Start(SaverCommand("/s")));
    const int Cx = GetSystemMetrics(SM_CXSCREEN);
    Full = Saver.Window([Cx](HWND W) {
      RECT R;
      GetWindowRect(W, &R);
      return R.left == 0 && R.right == Cx;
    }, 10000);
    ASSERT_NE(Full, nullptr) << "no full-screen window";
    Sleep(700);
    ClickAt(400, 300, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    Panel = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (HWND T : Children(Full, "TKivTrackBar")) Panel = GetParent(T);
      if (!Panel) Panel = Saver.Window([](HWND W) { return TrackBars(W).size() == 3; }, 0);
      return Panel != nullptr;
    }, 5000)) << "no active panel";
  }
  TProcess Saver;
  HWND Full = nullptr;
  HWND Panel = nullptr;
};

TEST_F(ActivePanel, TrackBarsChangeTheAnimationAndCancelReloads) {
  Open();
  std::vector<HWND> T = TrackBars(Panel);
  ASSERT_EQ(T.size(), 3u);
  EXPECT_EQ(Pos(T[0]), 20);
  EXPECT_EQ(Pos(T[1]), 30);
  EXPECT_EQ(Pos(T[2]), 60);
  const size_t Before = PaintedPixels();
  MoveThumb(T[0], 120);
  Sleep(1500);  // the rebuild 400 ms later, then the new pelms grow to their length
  const size_t Many = PaintedPixels();
  EXPECT_GT(Many, Before + 3000) << Before << " -> " << Many;

  HWND Cancel = nullptr;
  for (HWND B : Children(Panel, "TButton"))
    if (TextOf(B) == "Cancel") Cancel = B;
  ASSERT_NE(Cancel, nullptr);
  RECT R;
  GetWindowRect(Cancel, &R);
  ClickAt((R.left + R.right) / 2, (R.top + R.bottom) / 2);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(Panel) || !IsWindowVisible(Panel); }, 3000));
  Sleep(1500);
  const size_t After = PaintedPixels();
  EXPECT_LT(After, Many - 3000) << Many << " -> " << After;
  EXPECT_FALSE(Saver.Ended(0));  // the run goes on
  EXPECT_FALSE(Read(kOwnKey, "Number").Found());  // nothing was saved
}

}  // namespace
