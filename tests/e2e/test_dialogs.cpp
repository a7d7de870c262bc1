// Pelms.scr's two dialogs as a user meets them: the options dialog of /c with its pages, OK
// saving every setting and Cancel saving none; the active-configuration panel that the right
// button opens during /s, whose track bars change the running animation and whose Cancel
// brings the stored settings back. Every wait is bounded.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kOwnKey[] = "Software\\KivNest\\Pelms";
const char kSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

std::string SaverPath() {
  char path[MAX_PATH], full[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir = std::string(path, n).substr(0, std::string(path, n).find_last_of("\\/"));
  GetFullPathNameA((dir + "\\..\\..\\app\\Pelms.scr").c_str(), MAX_PATH, full, nullptr);
  return full;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(20))
    if (done()) return true;
  return done();
}

void WriteDWord(const char* key, const char* name, DWORD value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}

bool ReadDWord(const char* key, const char* name, DWORD* value) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof *value;
  bool ok = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD;
  RegCloseKey(k);
  return ok;
}

BOOL CALLBACK CollectWindow(HWND W, LPARAM P) {
  reinterpret_cast<std::vector<HWND>*>(P)->push_back(W);
  return TRUE;
}

// The top-level windows (Parent null) or all descendants of Parent.
std::vector<HWND> AllWindows(HWND Parent) {
  std::vector<HWND> L;
  if (Parent)
    EnumChildWindows(Parent, &CollectWindow, reinterpret_cast<LPARAM>(&L));
  else
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&L));
  return L;
}

class TSaverRun {
public:
  ~TSaverRun() {
    if (!FInfo.hProcess) return;
    if (!Ended(0)) TerminateProcess(FInfo.hProcess, 99);
    Ended(5000);
    CloseHandle(FInfo.hProcess);
  }
  bool Start(const char* Switch, const std::string& Program = SaverPath()) {
    std::string cmd = "\"" + Program + "\" " + Switch;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &FInfo))
      return false;
    CloseHandle(FInfo.hThread);
    return true;
  }
  bool Ended(DWORD ms) const { return WaitForSingleObject(FInfo.hProcess, ms) == WAIT_OBJECT_0; }
  // The process's first visible top-level window that Match accepts.
  HWND Window(const std::function<bool(HWND)>& Match, DWORD ms) const {
    HWND Found = nullptr;
    WaitFor([&] {
      for (HWND W : AllWindows(nullptr)) {
        DWORD Owner = 0;
        GetWindowThreadProcessId(W, &Owner);
        if (Owner == FInfo.dwProcessId && IsWindowVisible(W) && Match(W)) {
          Found = W;
          return true;
        }
      }
      return false;
    }, ms);
    return Found;
  }

private:
  PROCESS_INFORMATION FInfo{};
};

std::string TextOf(HWND W) {
  char Buf[128] = "";
  GetWindowTextA(W, Buf, sizeof Buf);
  return Buf;
}

std::string ClassOf(HWND W) {
  char Buf[64] = "";
  GetClassNameA(W, Buf, sizeof Buf);
  return Buf;
}

// The descendants of Parent of a window class (the visible ones only with VisibleOnly).
std::vector<HWND> Children(HWND Parent, const char* Class, bool VisibleOnly = true) {
  std::vector<HWND> Found;
  for (HWND W : AllWindows(Parent))
    if ((!VisibleOnly || IsWindowVisible(W)) && ClassOf(W) == Class) Found.push_back(W);
  return Found;
}

// The program's windows have the class names of their controls ("TKivTrackBar"), as the
// platform's component library names them.
// The track bars of a window, top to bottom.
std::vector<HWND> TrackBars(HWND Parent) {
  std::vector<HWND> T = Children(Parent, "TKivTrackBar");
  std::sort(T.begin(), T.end(), [](HWND A, HWND B) {
    RECT Ra, Rb;
    GetWindowRect(A, &Ra);
    GetWindowRect(B, &Rb);
    return Ra.top < Rb.top;
  });
  return T;
}

LRESULT Pos(HWND TrackBar) { return SendMessageA(TrackBar, TBM_GETPOS, 0, 0); }

// Moves a track bar's thumb as the keyboard would: the new position, then the notification
// that its parent passes on to the control.
void MoveThumb(HWND TrackBar, int Position) {
  SendMessageA(TrackBar, TBM_SETPOS, TRUE, Position);
  SendMessageA(GetParent(TrackBar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, Position),
               reinterpret_cast<LPARAM>(TrackBar));
  SendMessageA(GetParent(TrackBar), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(TrackBar));
}

void Input(std::vector<INPUT> In) { SendInput(static_cast<UINT>(In.size()), In.data(), sizeof(INPUT)); }

void PressKey(WORD Vk) {
  INPUT In[2]{};
  In[0].type = In[1].type = INPUT_KEYBOARD;
  In[0].ki.wVk = In[1].ki.wVk = Vk;
  In[1].ki.dwFlags = KEYEVENTF_KEYUP;
  Input({In[0], In[1]});
}

void ClickAt(int X, int Y, DWORD Down = MOUSEEVENTF_LEFTDOWN, DWORD Up = MOUSEEVENTF_LEFTUP) {
  SetCursorPos(X, Y);
  INPUT In[2]{};
  In[0].type = In[1].type = INPUT_MOUSE;
  In[0].mi.dwFlags = Down;
  In[1].mi.dwFlags = Up;
  Input({In[0], In[1]});
}

// ---------------------------------------------------------------------------------------------
class OptionsDialog : public ::testing::Test {
protected:
  void Open(TSaverRun& Saver, const std::string& Program = SaverPath()) {
    ASSERT_TRUE(Saver.Start("/c", Program));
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
  TSaverRun Saver;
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
  RECT R;
  GetClientRect(Form, &R);
  EXPECT_EQ(R.right, 153);
  EXPECT_EQ(R.bottom, 113);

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
    TSaverRun Saver;
    Open(Saver);
    MoveThumb(TrackBars(Dialog)[0], 100);
    PressKey(C.Key);
    ASSERT_TRUE(Saver.Ended(5000));
    DWORD V = 0;
    EXPECT_EQ(ReadDWord(kOwnKey, "Number", &V), C.Saved);
    if (!C.Saved) continue;
    EXPECT_EQ(V, 100u);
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
      V = 0xFFFF;
      EXPECT_TRUE(ReadDWord(S.Key, S.Name, &V)) << S.Name;
      EXPECT_EQ(V, S.Want) << S.Name;
    }
  }
}

// The stored value's type and number (REG_DWORD) or text (REG_SZ); type 0 when missing.
struct TStored {
  DWORD Type = 0;
  DWORD Number = 0;
  std::string Text;
  bool operator==(const TStored& O) const {
    return Type == O.Type && Number == O.Number && Text == O.Text;
  }
};
void PrintTo(const TStored& S, std::ostream* Os) {
  *Os << "type " << S.Type << " number " << S.Number << " text '" << S.Text << "'";
}

TStored Stored(const char* Key, const char* Name) {
  TStored S;
  HKEY K;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, KEY_READ, &K) != ERROR_SUCCESS) return S;
  char Data[256] = {};
  DWORD Size = sizeof Data - 1;
  if (RegQueryValueExA(K, Name, nullptr, &S.Type, reinterpret_cast<BYTE*>(Data), &Size) !=
      ERROR_SUCCESS)
    S.Type = 0;
  RegCloseKey(K);
  if (S.Type == REG_DWORD) memcpy(&S.Number, Data, 4);
  if (S.Type == REG_SZ) S.Text = Data;
  return S;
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
  char Tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, Tmp);
  const std::string Dir = std::string(Tmp) + "pelms_ok_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(Dir.c_str(), nullptr);
  const std::string Program = Dir + "\\Pelms.scr";
  char Hots[MAX_PATH];
  GetFullPathNameA((SaverPath() + "\\..\\..\\tools\\KivHots.dll").c_str(), MAX_PATH, Hots, nullptr);
  ASSERT_TRUE(CopyFileA(SaverPath().c_str(), Program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(Hots, (Dir + "\\KivHots.dll").c_str(), FALSE)) << Hots;
  RegDeleteKeyA(HKEY_CURRENT_USER, kOwnKey);
  TSaverRun Saver;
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
  std::sort(Combos.begin(), Combos.end(), [](HWND A, HWND B) {
    RECT Ra, Rb;
    GetWindowRect(A, &Ra);
    GetWindowRect(B, &Rb);
    return Ra.top < Rb.top;
  });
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
  for (const auto& C : Cases) EXPECT_EQ(Stored(C.Key, C.Name), C.Want) << C.Name;
  DeleteFileA(Program.c_str());
  DeleteFileA((Dir + "\\KivHots.dll").c_str());
  DeleteFileA((Dir + "\\KivHots.dll.log").c_str());
  RemoveDirectoryA(Dir.c_str());
}

// ---------------------------------------------------------------------------------------------
// Painted (not black) pixels of the screen.
size_t PaintedPixels() {
  const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
  HDC Screen = GetDC(nullptr);
  HDC Mem = CreateCompatibleDC(Screen);
  BITMAPINFO Bi{};
  Bi.bmiHeader = {sizeof Bi.bmiHeader, W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* Bits = nullptr;
  HBITMAP Bmp = CreateDIBSection(Screen, &Bi, DIB_RGB_COLORS, &Bits, nullptr, 0);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  BitBlt(Mem, 0, 0, W, H, Screen, 0, 0, SRCCOPY);
  GdiFlush();
  size_t N = 0;
  const DWORD* P = static_cast<const DWORD*>(Bits);
  for (size_t I = 0; I < static_cast<size_t>(W) * H; ++I) N += (P[I] & 0xFFFFFF) != 0;
  SelectObject(Mem, Old);
  DeleteObject(Bmp);
  DeleteDC(Mem);
  ReleaseDC(nullptr, Screen);
  return N;
}

class ActivePanel : public ::testing::Test {
protected:
  // A full-screen run that allows the panel, and the panel opened with the right button.
  void Open() {
    WriteDWord(kSaverKey, "Active Config", 1);
    SetCursorPos(400, 300);
    ASSERT_TRUE(Saver.Start("/s"));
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
  TSaverRun Saver;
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
  DWORD V = 0;
  EXPECT_FALSE(ReadDWord(kOwnKey, "Number", &V));  // nothing was saved
}

}  // namespace
