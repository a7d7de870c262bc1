// Pelms.scr from the keyboard, as a Windows user meets it: the foreground stays with the
// running saver after its dialogs close (a program behind it never gets a key), the
// active-configuration panel and the options dialog answer the keys a dialog answers, and the
// options dialog of /c never takes one of the program's own windows as its owner. Keys are
// sent with SendInput; every wait is bounded.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

// The window that has the keyboard focus in the thread of W.
HWND FocusOf(HWND W) {
  GUITHREADINFO Info{};
  Info.cbSize = sizeof Info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(W, nullptr), &Info)) return nullptr;
  return Info.hwndFocus;
}

bool IsDefaultLook(HWND Button) {
  return (GetWindowLongA(Button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

// The active-configuration panel of a full-screen run: a window with three track bars, inside
// the saver form or beside it.
HWND FindPanel(const TProcess& Saver, HWND Full, DWORD Ms) {
  HWND Panel = nullptr;
  WaitFor([&] {
    std::vector<HWND> T = Children(Full, "TKivTrackBar");
    Panel = T.size() == 3 ? GetParent(T[0]) : nullptr;
    if (!Panel)
      Panel = Saver.Window([](HWND W) { return Children(W, "TKivTrackBar").size() == 3; }, 0);
    return Panel != nullptr;
  }, Ms);
  return Panel;
}

// ---------------------------------------------------------------------------------------------
// A program the user worked in, behind a full-screen run.

struct BehindCase {
  const char* Name;
  const char* Button;  // the panel's button clicked; null: a refused password instead
};
void PrintTo(const BehindCase& C, std::ostream* Os) { *Os << C.Name; }

class BehindTheSaver : public ::testing::TestWithParam<BehindCase> {
protected:
  void SetUp() override {
    Report = TempName("keys") + ".txt";
    Dir = TempName("run");
    CreateDirectoryA(Dir.c_str(), nullptr);
    // A copy of the saver beside the password stand-in, which refuses every password.
    ASSERT_TRUE(CopyFileA(SaverPath().c_str(), (Dir + "\\Pelms.scr").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(ToolPath("PASSWORD.CPL").c_str(), (Dir + "\\PASSWORD.CPL").c_str(), FALSE));
    StubLog = Dir + "\\stub.log";
    ASSERT_TRUE(Other.Start("\"" + ToolPath("keywindow.exe") + "\" --report \"" + Report + "\""));
    ASSERT_TRUE(WaitFor([&] { return CountLines(Report, "foreground") > 0; }, 10000))
        << "the other program did not come up";
    OtherWindow = FindWindowA("KivKeyWindow", nullptr);
    ASSERT_NE(OtherWindow, nullptr);
  }
  void TearDown() override {
    Saver.Kill();
    Other.Kill();
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
    WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 0);
    DeleteFileA(Report.c_str());
    DeleteFileA((Dir + "\\Pelms.scr").c_str());
    DeleteFileA((Dir + "\\PASSWORD.CPL").c_str());
    DeleteFileA(StubLog.c_str());
    RemoveDirectoryA(Dir.c_str());
  }
  void StartSaver() {
    SetCursorPos(400, 300);
    SetEnvironmentVariableA("KIV_STUB_VERIFY", "0");
    SetEnvironmentVariableA("KIV_STUB_LOG", StubLog.c_str());
    ASSERT_TRUE(Saver.Start("\"" + Dir + "\\Pelms.scr\" /s"));
    SetEnvironmentVariableA("KIV_STUB_VERIFY", nullptr);
    SetEnvironmentVariableA("KIV_STUB_LOG", nullptr);
    const int Cx = GetSystemMetrics(SM_CXSCREEN);
    Full = Saver.Window([Cx](HWND W) {
      RECT R;
      GetWindowRect(W, &R);
      return R.left == 0 && R.right == Cx;
    }, 10000);
    ASSERT_NE(Full, nullptr) << "no full-screen window";
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == Full; }, 3000));
    Sleep(700);
  }
  // Polls the foreground window for Ms; true when the other program's window never had it.
  bool OtherNeverForeground(DWORD Ms) {
    bool Never = true;
    WaitFor([&] {
      if (GetForegroundWindow() == OtherWindow) Never = false;
      return false;
    }, Ms);
    return Never;
  }
  std::string Report, Dir, StubLog;
  TProcess Other, Saver;
  HWND OtherWindow = nullptr;
  HWND Full = nullptr;
};

TEST_P(BehindTheSaver, NeverGetsTheForegroundNorAKey) {
  const BehindCase& C = GetParam();
  if (C.Button) {
    WriteDWord(kSaverKey, "Active Config", 1);
  } else {
    WriteText(kAppDefaults, "Version", "win98");
    WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 1);
    WriteDWord(kSaverKey, "Password Delay", 0);
  }
  StartSaver();
  const int Activations = CountLines(Report, "foreground");
  if (C.Button) {
    ClickAt(400, 300, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    HWND Panel = FindPanel(Saver, Full, 5000);
    ASSERT_NE(Panel, nullptr) << "no active panel" << Describe(Saver.Pid());
    HWND Button = Child(Panel, "TButton", C.Button);
    ASSERT_NE(Button, nullptr);
    // The user clicks once the panel is up: it has taken the focus.
    ASSERT_TRUE(WaitFor([&] { return IsChild(Panel, FocusOf(Full)); }, 3000))
        << "the panel never took the focus";
    // Under the heavy load of a whole-suite run a click on the button is now and then not
    // taken (never seen alone): it is given once more, and said, rather than failing what this
    // test is about, the foreground after the panel closes.
    auto Closed = [&] { return !IsWindow(Button) || !IsWindowVisible(Button); };
    ClickOn(Button);
    if (!WaitFor(Closed, 1500)) {
      std::cout << "the click on " << C.Button << " was not taken; clicking again" << std::endl;
      ClickOn(Button);
    }
    ASSERT_TRUE(WaitFor(Closed, 3000)) << "the panel did not close" << Describe(Saver.Pid());
  } else {
    ClickAt(400, 300);
    ASSERT_TRUE(WaitFor([&] { return CountLines(StubLog, "PASSWORD.CPL VerifyScreenSavePwd") == 1; },
                        5000))
        << "no password check";
  }
  EXPECT_TRUE(OtherNeverForeground(700));
  EXPECT_FALSE(Saver.Ended(0)) << "the run goes on";
  EXPECT_EQ(GetForegroundWindow(), Full);
  EXPECT_EQ(CountLines(Report, "foreground"), Activations);

  PressKey('A');
  if (C.Button)
    EXPECT_TRUE(Saver.Ended(3000)) << "the key ends the run";
  else  // the key reaches the saver, which asks for the password again
    EXPECT_TRUE(WaitFor([&] { return CountLines(StubLog, "PASSWORD.CPL VerifyScreenSavePwd") == 2; },
                        3000));
  Sleep(300);
  EXPECT_EQ(CountLines(Report, "key"), 0) << "a key reached the program behind the saver";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, BehindTheSaver,
                         ::testing::Values(BehindCase{"PanelCancel", "Cancel"},
                                           BehindCase{"PanelOk", "OK"},
                                           BehindCase{"RefusedPasswordWin98", nullptr}));

// ---------------------------------------------------------------------------------------------
// The active-configuration panel from the keyboard.

class PanelKeys : public ::testing::Test {
protected:
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey); }
  // Opens the panel with Ctrl and waits until its first control has the focus.
  HWND OpenWithCtrl() {
    PressKey(VK_CONTROL);
    return FindPanel(Saver, Full, 5000);
  }
  TProcess Saver;
  HWND Full = nullptr;
};

TEST_F(PanelKeys, ArrowsMoveTheFocusedTrackBarEscapeCancelsEnterSaves) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey);
  WriteDWord(kSaverKey, "Active Config", 1);
  SetCursorPos(400, 300);
  ASSERT_TRUE(Saver.Start("\"" + SaverPath() + "\" /s"));
  const int Cx = GetSystemMetrics(SM_CXSCREEN);
  Full = Saver.Window([Cx](HWND W) {
    RECT R;
    GetWindowRect(W, &R);
    return R.left == 0 && R.right == Cx;
  }, 10000);
  ASSERT_NE(Full, nullptr);
  Sleep(700);

  struct {
    const char* What;
    WORD Key;
    DWORD Stored;  // Number in the registry afterwards; 0: none
  } Rounds[] = {{"Escape", VK_ESCAPE, 0}, {"Enter", VK_RETURN, 21}};
  for (const auto& R : Rounds) {
    SCOPED_TRACE(R.What);
    HWND Panel = OpenWithCtrl();
    ASSERT_NE(Panel, nullptr) << "no active panel" << Describe(Saver.Pid());
    HWND Ok = Child(Panel, "TButton", "OK");
    ASSERT_TRUE(WaitFor([&] { return FocusOf(Full) == Ok; }, 2000))
        << "focus on " << ClassOf(FocusOf(Full)) << " '" << TextOf(FocusOf(Full)) << "'"
        << " foreground " << ClassOf(GetForegroundWindow()) << " panel style " << std::hex
        << GetWindowLongA(Panel, GWL_STYLE) << " enabled " << IsWindowEnabled(Full);
    std::vector<HWND> T = Children(Panel, "TKivTrackBar");
    EXPECT_EQ(Pos(T[0]), 20) << "the stored settings";
    PressKey(VK_TAB);
    PressKey(VK_TAB);  // OK, Cancel, then the Number track bar
    ASSERT_TRUE(WaitFor([&] { return FocusOf(Full) == T[0]; }, 2000));
    PressKey(VK_RIGHT);
    EXPECT_TRUE(WaitFor([&] { return Pos(T[0]) == 21; }, 2000)) << Pos(T[0]);
    PressKey(R.Key);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(Panel) || !IsWindowVisible(Panel); }, 3000));
    EXPECT_FALSE(Saver.Ended(300)) << "the run goes on";
    const TStored S = Read(kOwnKey, "Number");
    EXPECT_EQ(S.Found(), R.Stored != 0);
    if (R.Stored) {
      EXPECT_EQ(S.Number, R.Stored);
    }
    Sleep(300);
  }
}

// ---------------------------------------------------------------------------------------------
// The options dialog of /c.

class OptionsKeys : public ::testing::Test {
protected:
  void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey); }
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey); }
  void Open(const std::string& Program = "") {
    ASSERT_TRUE(Saver.Start("\"" + (Program.empty() ? SaverPath() : Program) + "\" /c"));
    Dialog = Saver.Window([](HWND W) { return TextOf(W) == "Options for Pelms"; }, 10000);
    ASSERT_NE(Dialog, nullptr) << "no options dialog";
    std::vector<HWND> Tabs = Children(Dialog, "TPageControl");
    ASSERT_EQ(Tabs.size(), 1u);
    Pages = Tabs[0];
    ASSERT_TRUE(WaitFor([&] { return Children(Dialog, "TKivTrackBar").size() == 3; }, 5000));
    SetForegroundWindow(Dialog);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == Dialog; }, 3000));
  }
  LRESULT Page() const { return SendMessageA(Pages, TCM_GETCURSEL, 0, 0); }
  // Brings the General page forward with the mouse.
  void ShowGeneral() {
    RECT Tab;
    GetWindowRect(Pages, &Tab);
    DWORD Clicked = 0;
    ASSERT_TRUE(WaitFor([&] {
      if (Page() != 0 && GetTickCount() - Clicked > 500) {
        ClickAt(Tab.left + 25, Tab.top + 10);
        Clicked = GetTickCount();
      }
      return Page() == 0 && Child(Dialog, "TKivCheckBox", "Erase background") != nullptr;
    }, 5000));
  }
  // The General page's "Disable active-configuration" check box, once the page has its windows.
  HWND DisableBox() {
    HWND Box = nullptr;
    WaitFor([&] {
      return (Box = Child(Dialog, "TKivCheckBox", "&Disable active-configuration")) != nullptr;
    }, 3000);
    return Box;
  }
  TProcess Saver;
  HWND Dialog = nullptr;
  HWND Pages = nullptr;
};

bool Dropped(HWND Combo) { return SendMessageA(Combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }

TEST_F(OptionsKeys, DroppedDownComboKeepsEnterAndEscape) {
  Open();
  MoveThumb(Children(Dialog, "TKivTrackBar")[0], 100);  // a change on the Options page
  ShowGeneral();
  std::vector<HWND> Combos = Children(Dialog, "TKivComboBox");
  ASSERT_EQ(Combos.size(), 2u);
  HWND Mouse = Combos[0];  // Mouse sensitivity, above the units of the wait
  const LRESULT Before = SendMessageA(Mouse, CB_GETCURSEL, 0, 0);
  ASSERT_GE(Before, 0);
  ASSERT_LT(Before, 3);

  ClickOn(Mouse);
  ASSERT_TRUE(WaitFor([&] { return Dropped(Mouse); }, 3000)) << "the list did not drop down";
  PressKey(VK_DOWN);
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitFor([&] { return !Dropped(Mouse); }, 3000)) << "Escape closes the list";
  EXPECT_FALSE(Saver.Ended(500)) << "Escape in the list cancelled the dialog";
  EXPECT_EQ(SendMessageA(Mouse, CB_GETCURSEL, 0, 0), Before) << "the previous choice stays";

  ClickOn(Mouse);
  ASSERT_TRUE(WaitFor([&] { return Dropped(Mouse); }, 3000));
  PressKey(VK_DOWN);
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitFor([&] { return !Dropped(Mouse); }, 3000)) << "Enter closes the list";
  EXPECT_FALSE(Saver.Ended(500)) << "Enter in the list pressed OK";
  EXPECT_EQ(SendMessageA(Mouse, CB_GETCURSEL, 0, 0), Before + 1) << "Enter picks the entry";

  PressKey(VK_RETURN);  // closed, the combo box passes Enter on to OK
  ASSERT_TRUE(Saver.Ended(5000));
  EXPECT_EQ(Read(kOwnKey, "Number").Number, 100u);
  EXPECT_EQ(Read(kSaverKey, "Mouse Threshold Index").Number, static_cast<DWORD>(Before + 1));
}

TEST_F(OptionsKeys, KeyboardOnlyWalk) {
  Open();
  HWND Ok = Child(Dialog, "TButton", "OK");
  HWND Cancel = Child(Dialog, "TButton", "Cancel");
  ASSERT_TRUE(Ok && Cancel);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Ok; }, 2000)) << "the first control";
  EXPECT_TRUE(IsDefaultLook(Ok));
  EXPECT_FALSE(IsDefaultLook(Cancel));

  PressKey(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Cancel; }, 2000));
  EXPECT_TRUE(IsDefaultLook(Cancel)) << "the focused button is the default one";
  EXPECT_FALSE(IsDefaultLook(Ok));
  PressKey(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Pages; }, 2000));
  EXPECT_TRUE(IsDefaultLook(Ok)) << "no button focused: the default button again";
  EXPECT_FALSE(IsDefaultLook(Cancel));

  EXPECT_EQ(Page(), 1);
  PressKey(VK_TAB, {VK_CONTROL});
  EXPECT_TRUE(WaitFor([&] { return Page() == 0; }, 2000)) << "Ctrl+Tab: the General page";
  HWND Disable = DisableBox();
  ASSERT_NE(Disable, nullptr);
  const LRESULT Was = SendMessageA(Disable, BM_GETCHECK, 0, 0);
  PressKey('D', {VK_MENU});
  EXPECT_TRUE(WaitFor([&] { return SendMessageA(Disable, BM_GETCHECK, 0, 0) != Was; }, 2000))
      << "Alt+D toggles the check box";
  EXPECT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Disable; }, 2000)) << "and focuses it";

  PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_TRUE(WaitFor([&] { return Page() == 1; }, 2000)) << "Ctrl+Shift+Tab: back to Options";
  PressKey(VK_TAB, {VK_CONTROL});
  EXPECT_TRUE(WaitFor([&] { return Page() == 0; }, 2000)) << "Ctrl+Tab: General again";

  PressKey(VK_RETURN);
  ASSERT_TRUE(Saver.Ended(5000));
  const TStored Active = Read(kSaverKey, "Active Config");
  EXPECT_EQ(Active.Type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(Active.Number, Was == BST_CHECKED ? 1u : 0u) << "the toggled setting was saved";
}

TEST_F(OptionsKeys, ConfigWithoutAWindowHasNoOwnerOfItsOwnOnBothFamilies) {
  RECT Nt{};
  for (const char* Version : {"nt", "win98"}) {
    SCOPED_TRACE(Version);
    if (std::string(Version) == "win98") {
      WriteText(kAppDefaults, "Version", "win98");
    }
    Open();
    HWND Owner = GetWindow(Dialog, GW_OWNER);
    EXPECT_TRUE(!Owner || ProcessOf(Owner) != Saver.Pid())
        << "owned by its own " << ClassOf(Owner) << " '" << TextOf(Owner) << "'";
    // A disabled desktop would take the input of every other window for as long as it runs.
    EXPECT_TRUE(IsWindowEnabled(GetDesktopWindow()));
    RECT R;
    GetWindowRect(Dialog, &R);
    if (std::string(Version) == "nt") {
      Nt = R;
    } else {
      EXPECT_EQ(R.left, Nt.left) << "placed as on the NT family";
      EXPECT_EQ(R.top, Nt.top);
    }
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(Saver.Ended(5000));
    Saver.Kill();
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
}

// ---------------------------------------------------------------------------------------------
// The options dialog's pages and its edit from the keyboard.

// The selection of an edit window: first and one past the last character.
std::pair<DWORD, DWORD> Selection(HWND Edit) {
  DWORD Start = 0, End = 0;
  SendMessageA(Edit, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
  return {Start, End};
}

// An edit's text, asked of the window itself (another process's window text is not the edit's).
std::string EditText(HWND Edit) {
  char Buf[64] = "";
  SendMessageA(Edit, WM_GETTEXT, sizeof Buf, reinterpret_cast<LPARAM>(Buf));
  return Buf;
}

TEST_F(OptionsKeys, CtrlTabTurnsThePagesFromTheFirstFocusAndFromInsideAPage) {
  Open();
  HWND Ok = Child(Dialog, "TButton", "OK");
  ASSERT_NE(Ok, nullptr);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Ok; }, 2000)) << "the first control";
  ASSERT_EQ(Page(), 1);
  PressKey(VK_TAB, {VK_CONTROL});
  EXPECT_TRUE(WaitFor([&] { return Page() == 0; }, 2000)) << "Ctrl+Tab from OK";
  EXPECT_EQ(FocusOf(Dialog), Ok) << "the focus stays on OK";
  PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_TRUE(WaitFor([&] { return Page() == 1; }, 2000)) << "Ctrl+Shift+Tab from OK";

  // Into the Options page, then from its control to the other page and back.
  for (int I = 0; I < 3; ++I) PressKey(VK_TAB);  // OK, Cancel, the pages, the page's first control
  ASSERT_TRUE(WaitFor([&] { return IsChild(Pages, FocusOf(Dialog)); }, 2000));
  auto OnAVisibleControlOfThePage = [&] {
    HWND F = FocusOf(Dialog);
    return IsChild(Pages, F) && IsWindowVisible(F) && ClassOf(F) != "TTabSheet";
  };
  PressKey(VK_TAB, {VK_CONTROL});
  ASSERT_TRUE(WaitFor([&] { return Page() == 0; }, 2000)) << "Ctrl+Tab from inside a page";
  HWND Disable = DisableBox();
  ASSERT_NE(Disable, nullptr);
  EXPECT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Disable; }, 2000))
      << "the first control of General, not " << ClassOf(FocusOf(Dialog)) << " '"
      << TextOf(FocusOf(Dialog)) << "' visible " << IsWindowVisible(FocusOf(Dialog));
  const LRESULT Was = SendMessageA(Disable, BM_GETCHECK, 0, 0);
  PressKey(VK_SPACE);
  EXPECT_TRUE(WaitFor([&] { return SendMessageA(Disable, BM_GETCHECK, 0, 0) != Was; }, 2000))
      << "Space reaches the focused check box";

  PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
  ASSERT_TRUE(WaitFor([&] { return Page() == 1; }, 2000)) << "Ctrl+Shift+Tab from inside a page";
  EXPECT_TRUE(WaitFor(OnAVisibleControlOfThePage, 2000))
      << "the focus is on " << ClassOf(FocusOf(Dialog)) << " visible "
      << IsWindowVisible(FocusOf(Dialog));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(Saver.Ended(5000));
}

TEST_F(OptionsKeys, TabIntoTheWaitEditSelectsItsTextAClickDoesNot) {
  WriteDWord(kSaverKey, "Password Delay", 30);
  WriteDWord(kSaverKey, "Password Delay Index", 0);
  Open();
  ShowGeneral();
  std::vector<HWND> Edits = Children(Dialog, "TKivEdit");
  ASSERT_EQ(Edits.size(), 1u);
  HWND Wait = Edits[0];
  ASSERT_TRUE(WaitFor([&] { return EditText(Wait) == "30"; }, 2000)) << EditText(Wait);

  ClickOn(Wait);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Wait; }, 3000)) << "the click focuses it";
  Sleep(100);
  EXPECT_EQ(Selection(Wait).first, Selection(Wait).second) << "a click selects nothing";

  PressKey(VK_TAB, {VK_SHIFT});
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) != Wait; }, 2000));
  PressKey(VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Wait; }, 2000)) << "Tab comes back";
  EXPECT_TRUE(WaitFor([&] { return Selection(Wait) == std::make_pair<DWORD, DWORD>(0, 2); }, 1000))
      << "Tab selects the whole text: " << Selection(Wait).first << "-" << Selection(Wait).second;
  PressKey('4');
  PressKey('5');
  EXPECT_TRUE(WaitFor([&] { return EditText(Wait) == "45"; }, 2000)) << EditText(Wait);
  PressKey(VK_RETURN);
  ASSERT_TRUE(Saver.Ended(5000)) << "OK takes the value";
  EXPECT_EQ(Read(kSaverKey, "Password Delay").Number, 45u);
  WriteDWord(kSaverKey, "Password Delay", 30);
}

// The arrow keys on the General page move among the controls that show the focus: the monitor
// picture around the corners and the group box of the dismissing options are passed over.
TEST_F(OptionsKeys, ArrowsOnTheGeneralPageStopOnlyWhereTheFocusShows) {
  Open();
  HWND Ok = Child(Dialog, "TButton", "OK");
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Ok; }, 2000)) << "the first control";
  PressKey(VK_TAB, {VK_CONTROL});
  ASSERT_TRUE(WaitFor([&] { return Page() == 0; }, 2000)) << "Ctrl+Tab: the General page";
  HWND Disable = DisableBox();
  ASSERT_NE(Disable, nullptr);
  for (int I = 0; I < 3; ++I) PressKey(VK_TAB);  // Cancel, the pages, the page's first control
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Disable; }, 2000));
  for (WORD Key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_UP, VK_UP}) {
    SCOPED_TRACE(Key == VK_DOWN ? "Down" : "Up");
    HWND Was = FocusOf(Dialog);
    PressKey(Key);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) != Was; }, 2000)) << "the focus stays";
    HWND Now = FocusOf(Dialog);
    ASSERT_EQ(ClassOf(Now), "TKivCheckBox")
        << "the focus is on " << ClassOf(Now) << " '" << TextOf(Now) << "'";
  }
  // The focused check box takes the key.
  HWND Focused = FocusOf(Dialog);
  const LRESULT Was = SendMessageA(Focused, BM_GETCHECK, 0, 0);
  PressKey(VK_SPACE);
  EXPECT_TRUE(WaitFor([&] { return SendMessageA(Focused, BM_GETCHECK, 0, 0) != Was; }, 2000));
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(Saver.Ended(5000));
}

// "&Mouse sensitivity" and "&Wait" stand for the controls beside them: Alt and the letter move
// the focus there, and the Wait edit has its whole text selected, as Tab gives it.
TEST_F(OptionsKeys, LabelMnemonicsFocusTheControlsTheyName) {
  WriteDWord(kSaverKey, "Password Delay", 30);
  WriteDWord(kSaverKey, "Password Delay Index", 0);
  Open();
  HWND Ok = Child(Dialog, "TButton", "OK");
  ASSERT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Ok; }, 2000)) << "the first control";
  PressKey(VK_TAB, {VK_CONTROL});
  ASSERT_TRUE(WaitFor([&] { return Page() == 0; }, 2000)) << "Ctrl+Tab: the General page";
  ASSERT_NE(DisableBox(), nullptr);
  std::vector<HWND> Combos = Children(Dialog, "TKivComboBox");
  std::vector<HWND> Edits = Children(Dialog, "TKivEdit");
  ASSERT_EQ(Combos.size(), 2u);
  ASSERT_EQ(Edits.size(), 1u);
  HWND Mouse = Combos[0], Wait = Edits[0];
  ASSERT_TRUE(WaitFor([&] { return EditText(Wait) == "30"; }, 2000)) << EditText(Wait);

  PressKey('M', {VK_MENU});
  EXPECT_TRUE(WaitFor([&] {
    HWND F = FocusOf(Dialog);
    return F == Mouse || IsChild(Mouse, F);
  }, 2000)) << "Alt+M: the focus is on " << ClassOf(FocusOf(Dialog));
  PressKey('W', {VK_MENU});
  EXPECT_TRUE(WaitFor([&] { return FocusOf(Dialog) == Wait; }, 2000))
      << "Alt+W: the focus is on " << ClassOf(FocusOf(Dialog));
  EXPECT_TRUE(WaitFor([&] { return Selection(Wait) == std::make_pair<DWORD, DWORD>(0, 2); }, 1000))
      << "the whole text selected: " << Selection(Wait).first << "-" << Selection(Wait).second;
  EXPECT_FALSE(Saver.Ended(0)) << "a mnemonic ended the dialog";
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(Saver.Ended(5000));
}

}  // namespace
