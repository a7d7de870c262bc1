// The run flows through their real roads: kb_saver (a saver on the library) is started in a
// directory of its own with the stand-ins a case needs, and followed through its trace file,
// its windows, the stand-ins' call log and the preview host's report.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const UINT kAboutCommand = 3500;  // the dialog base's "About..." system-menu item

// The result has no trailing backslash, since the callers add "\\name" themselves. A program at
// C:\b\t\x.exe gives C:\b\t; either kind of slash is taken as the last separator.
std::string ExeDir() {
  char Path[MAX_PATH];
  DWORD N = GetModuleFileNameA(nullptr, Path, MAX_PATH);
  std::string S(Path, N);
  return S.substr(0, S.find_last_of("\\/"));
}

// Goes two levels up from the test program and into tools, so C:\b\x\y gives C:\b\tools.
// GetFullPathNameA only resolves the text and does not look at the disk; a wrong layout first
// shows as a failed copy in Put.
std::string ToolsDir() {
  char Buf[MAX_PATH];
  GetFullPathNameA((ExeDir() + "\\..\\..\\tools").c_str(), MAX_PATH, Buf, nullptr);
  return Buf;
}

// A file that cannot be opened reads as an empty string. The polling waits rely on this, because
// they start looking before the started program has written its first line.
std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Blank lines are kept, and a last line still without its newline is returned too, so a caller
// that polls a growing file must be ready for an incomplete end. A file that does not exist gives
// an empty vector, which the password-change cases compare with an empty expectation.
std::vector<std::string> Lines(const std::string& Path) {
  std::vector<std::string> L;
  std::ifstream In(Path, std::ios::binary);
  for (std::string S; std::getline(In, S);) {
    if (!S.empty() && S.back() == '\r') S.pop_back();
    L.push_back(S);
  }
  return L;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& Text, const std::string& Part) {
  int N = 0;
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++N;
  return N;
}

// Pumps this thread's messages (the saver sends to the test's windows) while waiting.
bool WaitFor(const std::function<bool()>& Done, DWORD Ms) {
  // Unsigned subtraction from this start keeps the elapsed time right when the tick counter wraps:
  // from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
  const DWORD Start = GetTickCount();
  for (;;) {
    MSG M;
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&M);
      DispatchMessageA(&M);
    }
    // The condition is tested before the clock, so it is asked at least once even with Ms 0, and
    // once more after the last sleep. A result that arrives during that sleep still counts.
    if (Done()) return true;
    if (GetTickCount() - Start >= Ms) return false;
    // Wakes early for a message, otherwise after 20 ms. The short slice is needed because the
    // conditions are mostly about files, processes and other programs' windows, whose changes post
    // nothing to this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// The condition never holds, so the full time passes, with messages still dispatched. A plain
// Sleep here would block a saver that sends a message to the test's parent window.
void Pump(DWORD Ms) {
  WaitFor([] { return false; }, Ms);
}

using TWindowTest = std::function<bool(HWND)>;

// Serves both EnumWindows and EnumChildWindows. L points to a pair of the test to run and the slot
// for its hit; returning FALSE stops the walk at the first match, so the slot holds that match or
// stays null.
BOOL CALLBACK EnumOne(HWND W, LPARAM L) {
  std::pair<const TWindowTest*, HWND>* Q = reinterpret_cast<std::pair<const TWindowTest*, HWND>*>(L);
  if ((*Q->first)(W)) {
    Q->second = W;
    return FALSE;
  }
  return TRUE;
}

// The first visible window of the process with the class (and title, when given): a top-level
// window, or with Children also a child window of any top-level window.
HWND FindWindowOf(DWORD Pid, const char* Class, const char* Title, bool Children) {
  const TWindowTest Test = [&](HWND W) {
    DWORD P = 0;
    GetWindowThreadProcessId(W, &P);
    // Both buffers start empty, so a window that vanishes during the walk compares as having no
    // class and no title. For a window of another process GetWindowTextA reads the stored caption
    // without sending a message, so a busy saver does not hold up the search.
    char C[128] = "", T[256] = "";
    GetClassNameA(W, C, sizeof C);
    GetWindowTextA(W, T, sizeof T);
    return P == Pid && lstrcmpA(C, Class) == 0 && (!Title || lstrcmpA(T, Title) == 0) &&
           IsWindowVisible(W);
  };
  std::pair<const TWindowTest*, HWND> Q{&Test, nullptr};
  EnumWindows(EnumOne, reinterpret_cast<LPARAM>(&Q));
  // Top-level windows take precedence: children are searched only when no top-level window matched
  // and the caller asked for them.
  if (Q.second || !Children) return Q.second;
  std::vector<HWND> Tops;
  const TWindowTest Collect = [&](HWND W) {
    Tops.push_back(W);
    // Answering false for each window keeps EnumOne going to the end, which turns the search into
    // a collection of the top-level windows.
    return false;
  };
  std::pair<const TWindowTest*, HWND> All{&Collect, nullptr};
  EnumWindows(EnumOne, reinterpret_cast<LPARAM>(&All));
  // The tops of every process are searched, not just those of Pid, because a preview window of the
  // saver lives inside a window of the host program. EnumChildWindows reaches nested descendants
  // as well, so a form inside a proxy inside the host is found.
  for (HWND Top : Tops) {
    EnumChildWindows(Top, EnumOne, reinterpret_cast<LPARAM>(&Q));
    if (Q.second) break;
  }
  return Q.second;
}

// Used where a hit inside another program's window would be wrong or is not expected, as for
// message boxes; FindOfProcess also accepts child windows.
HWND FindTopLevel(DWORD Pid, const char* Class, const char* Title = nullptr) {
  return FindWindowOf(Pid, Class, Title, false);
}

HWND FindOfProcess(DWORD Pid, const char* Class) { return FindWindowOf(Pid, Class, nullptr, true); }

std::string WindowText(HWND W) {
  char T[512] = "";
  GetWindowTextA(W, T, sizeof T);
  return T;
}

// The text of every static control of a message box.
std::string BoxText(HWND Box) {
  std::string All;
  // Only direct children are visited, and their texts are joined without a separator. The
  // comparisons with the expected message therefore hold only while the other static controls,
  // such as one for an icon, add no text.
  for (HWND C = GetWindow(Box, GW_CHILD); C; C = GetWindow(C, GW_HWNDNEXT)) {
    char Cls[64] = "";
    GetClassNameA(C, Cls, sizeof Cls);
    if (lstrcmpiA(Cls, "Static") == 0) All += WindowText(C);
  }
  return All;
}

// Screen coordinates, with right and bottom just past the window, so width is right minus left. If
// the window is already gone the result is all zeros.
RECT Rect(HWND W) {
  RECT R{};
  GetWindowRect(W, &R);
  return R;
}

// Creates the key when it does not exist. The ASSERT leaves only this function: on a failure the
// case is marked as failed, but the caller carries on with its next line.
void SetDword(HKEY Root, const std::string& Key, const char* Name, DWORD Value) {
  HKEY K;
  ASSERT_EQ(RegCreateKeyExA(Root, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &K, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(K, Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value), sizeof Value);
  RegCloseKey(K);
}

void SetText(HKEY Root, const std::string& Key, const char* Name, const char* Value) {
  HKEY K;
  ASSERT_EQ(RegCreateKeyExA(Root, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &K, nullptr),
            ERROR_SUCCESS);
  // The length of a REG_SZ value includes the closing null, hence the + 1: "win98" is written as 6
  // bytes.
  RegSetValueExA(K, Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(Value), lstrlenA(Value) + 1);
  RegCloseKey(K);
}

const char kSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
const char kDesktopKey[] = "Control Panel\\Desktop";
// Wine reads per-program settings from the AppDefaults key named after the executable. A Windows
// version or DLL override set here therefore reaches kb_saver.exe but not the test program or the
// preview host. TearDown deletes the key.
const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\kb_saver.exe";

// One saver run: its own directory with kb_saver.exe and the chosen stand-ins, the trace file,
// the stand-ins' log, the environment the run sees.
class Run : public ::testing::Test {
protected:
  void SetUp() override {
    char Tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, Tmp);
    static int Serial = 0;
    // The process id separates test programs running at the same time, and the serial separates
    // cases within one, as in kbflow_1234_1 and kbflow_1234_2. The counter is shared by the
    // fixtures derived from Run, since they all come through this function.
    Dir = std::string(Tmp) + "kbflow_" + std::to_string(GetCurrentProcessId()) + "_" +
          std::to_string(++Serial);
    CreateDirectoryA(Dir.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((ExeDir() + "\\kb_saver.exe").c_str(), (Dir + "\\kb_saver.exe").c_str(),
                          FALSE));
    Trace = Dir + "\\trace.log";
    StubLog = Dir + "\\stub.log";
    Report = Dir + "\\report.txt";
    Env["KB_LOG"] = Trace;
    Env["KIV_STUB_LOG"] = StubLog;
    Env["KIV_KIVPREV_REPORT"] = Report;
  }

  // Processes are ended before the registry and the system state are put back, so a saver still
  // running cannot act on half-restored settings or change them again.
  void TearDown() override {
    for (PROCESS_INFORMATION& P : Started) {
      // A zero wait only asks whether the process has ended. One still running is stopped here
      // with exit code 99, while strays get 98, so the two can be told apart.
      if (WaitForSingleObject(P.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(P.hProcess, 99);
      WaitForSingleObject(P.hProcess, 5000);
      CloseHandle(P.hProcess);
    }
    EndStrays();
    for (const auto& V : Env) SetEnvironmentVariableA(V.first.c_str(), nullptr);
    // The subkey goes first because RegDeleteKeyA does not delete a key that still has subkeys.
    RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kAppDefaults) + "\\DllOverrides").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
    BOOL Old = FALSE;
    // A saver that was terminated never got to clear the system-wide running state. Without this
    // reset a later case could read a state left behind by an earlier one.
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, FALSE, &Old, 0);
    // The parent goes last, after the processes whose dialogs it may own. It must be destroyed by
    // the thread that created it, which is the one running the tests.
    if (Parent) DestroyWindow(Parent);
  }

  // Ends what a failed case leaves running from its directory (savers that a host started,
  // a preview program that a saver started).
  void EndStrays() {
    // Matches processes by the path of their executable instead of by a handle, because the test
    // holds no owning handle for a program started by another program.
    HANDLE Snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (Snap == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 E{};
    E.dwSize = sizeof E;
    for (BOOL More = Process32First(Snap, &E); More; More = Process32Next(Snap, &E)) {
      if (E.th32ProcessID == GetCurrentProcessId()) continue;
      std::string Path;
      HANDLE Mods = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, E.th32ProcessID);
      if (Mods != INVALID_HANDLE_VALUE) {
        MODULEENTRY32 M{};
        M.dwSize = sizeof M;
        // The first module in a process snapshot is the executable itself, so its path tells where
        // the program was started from. When the snapshot cannot be taken, Path stays empty,
        // matches nothing, and the process is left alone.
        if (Module32First(Mods, &M)) Path = M.szExePath;
        CloseHandle(Mods);
      }
      // The trailing backslash is part of the comparison so that kbflow_1234_1 does not also match
      // a program in kbflow_1234_10. Case is ignored, as in Windows paths.
      if (lstrcmpiA(Path.substr(0, Dir.size() + 1).c_str(), (Dir + "\\").c_str()) != 0) continue;
      HANDLE P = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, E.th32ProcessID);
      if (!P) continue;
      TerminateProcess(P, 98);
      // TerminateProcess returns before the process is really gone, so the wait keeps a stray from
      // overlapping with the next case.
      WaitForSingleObject(P, 5000);
      CloseHandle(P);
    }
    CloseHandle(Snap);
  }

  // Must be called before the program that needs the tool is started. A failed copy marks the case
  // as failed but returns only from Put, so the body of the test goes on.
  void Put(const char* Tool) {
    ASSERT_TRUE(CopyFileA((ToolsDir() + "\\" + Tool).c_str(), (Dir + "\\" + Tool).c_str(), FALSE))
        << Tool;
  }

  // Starts a program of the run's directory (kb_saver.exe by default) with the environment.
  HANDLE Start(const std::string& Args, const char* Program = "kb_saver.exe") {
    // CreateProcessA gets no environment block below, so the child inherits this process's
    // environment. The variables are set here just for the call and removed right after it, even
    // when it fails, so that they do not leak into another program.
    for (const auto& V : Env)
      SetEnvironmentVariableA(V.first.c_str(), V.second.c_str());
    // The program path is quoted because the temporary directory may contain spaces. Arguments
    // follow after one space, as in "C:\T\kbflow_1_1\kb_saver.exe" /s; with none, nothing is
    // added.
    std::string Cmd = "\"" + Dir + "\\" + Program + "\"" + (Args.empty() ? "" : " " + Args);
    STARTUPINFOA Si{};
    Si.cb = sizeof Si;
    PROCESS_INFORMATION Pi{};
    BOOL Ok = CreateProcessA(nullptr, &Cmd[0], nullptr, nullptr, FALSE, 0, nullptr, Dir.c_str(),
                             &Si, &Pi);
    for (const auto& V : Env) SetEnvironmentVariableA(V.first.c_str(), nullptr);
    EXPECT_TRUE(Ok) << Cmd;
    if (!Ok) return nullptr;
    // Only the process handle is kept. The hThread in the stored record is closed from here on and
    // must not be used; the returned process handle is borrowed, since TearDown closes it.
    CloseHandle(Pi.hThread);
    Started.push_back(Pi);
    return Pi.hProcess;
  }

  // Remembers the process for SaverEnded and the liveness checks, and returns its id for the
  // window searches, or 0 when it did not start. A second call replaces Saver, while the earlier
  // process stays in Started and is still cleaned up.
  DWORD StartSaver(const std::string& Args) {
    HANDLE P = Start(Args);
    Saver = P;
    return P ? GetProcessId(P) : 0;
  }

  bool Ended(HANDLE P, DWORD Ms = 10000) {
    // Polls with a zero wait inside WaitFor instead of blocking on the handle. A saver that is
    // closing may send messages to the test's parent window, and would hang if this thread did not
    // pump them.
    return WaitFor([&] { return WaitForSingleObject(P, 0) == WAIT_OBJECT_0; }, Ms);
  }
  bool SaverEnded(DWORD Ms = 10000) { return Ended(Saver, Ms); }

  bool TraceHas(const std::string& Part, DWORD Ms = 10000) {
    // The whole trace is searched on each round, so text written before the call satisfies it at
    // once. To check for a repeated event, use Count after the run.
    return WaitFor([&] { return ReadFile(Trace).find(Part) != std::string::npos; }, Ms);
  }

  HWND WaitWindow(DWORD Pid, const char* Class, const char* Title = nullptr, DWORD Ms = 10000) {
    HWND W = nullptr;
    // FindOfProcess returns visible windows only, so a form or dialog obtained here has already
    // been shown. Child windows are included in the search.
    WaitFor([&] { return (W = FindOfProcess(Pid, Class)) != nullptr &&
                         (!Title || WindowText(W) == Title); },
            Ms);
    return W;
  }

  // The error box of the process, checked to show the error (or how it begins) and to wait for
  // its OK while the process lives; null when none came.
  HWND ErrorBoxThatWaits(DWORD Pid, HANDLE Process, const char* Error) {
    HWND Box = nullptr;
    // Standard dialogs and message boxes have the class #32770, so the class alone does not tell
    // one box from another; the text is compared next.
    if (!WaitFor([&] { return (Box = FindTopLevel(Pid, "#32770")) != nullptr; }, 10000)) {
      ADD_FAILURE() << "no error box: " << ReadFile(Trace);
      return nullptr;
    }
    // Only as many characters as Error has are compared, so a message that goes on after the
    // expected words still passes. The checks here are EXPECTs because an ASSERT cannot be used in
    // a function that returns a value.
    EXPECT_EQ(BoxText(Box).substr(0, strlen(Error)), Error);
    // The half second gives a box that closes by itself, or a process that ends without waiting,
    // time to do so before the two checks that follow.
    Pump(500);
    EXPECT_TRUE(IsWindow(Box)) << "the box waits for OK";
    EXPECT_EQ(WaitForSingleObject(Process, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    return Box;
  }

  // A top-level window of the test at the rectangle, for the saver to take as its parent.
  HWND MakeParent(int X, int Y, int W, int H) {
    // The STATIC class exists in each process, so no window class has to be registered. The window
    // belongs to this thread, which must keep pumping while a saver uses it as a parent.
    Parent = CreateWindowExA(0, "STATIC", "kb parent", WS_OVERLAPPED | WS_VISIBLE, X, Y, W, H,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    Pump(100);
    return Parent;
  }

  // The preview host's window tree as it stands now: the lines of a tree it writes on request.
  std::vector<std::string> FreshTree(HWND HostWnd) {
    // The report only grows, so the line count before the request separates the new tree from
    // older ones. Lines up to Before are not looked at.
    const size_t Before = Lines(Report).size();
    PostMessageA(HostWnd, WM_APP + 3, 0, 0);
    std::vector<std::string> Tree;
    WaitFor(
        [&] {
          const auto L = Lines(Report);
          for (size_t I = Before; I < L.size(); ++I)
            if (L[I].rfind("tree count=", 0) == 0) {
              const size_t N = std::stoul(L[I].substr(11));
              if (L.size() < I + 1 + N) return false;
              Tree.assign(L.begin() + I, L.begin() + I + 1 + N);
              return true;
            }
          return false;
        },
        5000);
    // Empty means that no complete tree came in time. A host with no windows gives one element,
    // "tree count=0", so callers can tell the two apart.
    return Tree;
  }

  std::string Dir, Trace, StubLog, Report;
  std::map<std::string, std::string> Env;
  // Owns the process handles until TearDown closes them. Programs started by the saver or by the
  // preview host are not in it; EndStrays deals with those.
  std::vector<PROCESS_INFORMATION> Started;
  // A borrowed copy of a handle in Started, so a case must not close it. It stays null until
  // StartSaver, and also in the cases where the preview host starts the saver.
  HANDLE Saver = nullptr;
  HWND Parent = nullptr;
};

// The system-wide "a screen saver runs" state. Wine keeps it for the server session in its own
// registry key; a process caches its first reading, so it is read from the key directly.
bool ScreenSaverRunning() {
  char V[16] = "";
  DWORD Size = sizeof V;
  HKEY K;
  if (RegOpenKeyExA(HKEY_CURRENT_USER,
                    "Software\\Wine\\Temporary System Parameters\\Control Panel\\Desktop", 0,
                    KEY_READ, &K) != ERROR_SUCCESS)
    return false;
  // The value is text, and only its first character decides. A key or value that does not exist
  // counts as not running.
  LONG Rc = RegQueryValueExA(K, "WINE_ScreenSaverRunning", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(V), &Size);
  RegCloseKey(K);
  return Rc == ERROR_SUCCESS && V[0] == '1';
}

std::string Dec(HWND W) { return std::to_string(reinterpret_cast<UINT_PTR>(W)); }

// ---------------------------------------------------------------------------------------------
// Full screen

class FullScreen : public Run, public ::testing::WithParamInterface<int> {};

// Levels add to each other: 0 is a captioned window, 1 covers the screen, 2 is also topmost, and 3
// also sets the system's running state. That state is read before the click, because the end of
// the run clears it.
TEST_P(FullScreen, ShowsTheLevelsWindowAndEndsOnInput) {
  const int Level = GetParam();
  Env["KB_LEVEL"] = std::to_string(Level);
  const int Cx = GetSystemMetrics(SM_CXSCREEN), Cy = GetSystemMetrics(SM_CYSCREEN);
  // The expected sizes are literal numbers for a 1024x768 screen: the window of level 0 is a
  // quarter of each side, 1024 / 4 = 256 and 768 / 4 = 192. On another screen the case stops here
  // instead of failing with misleading rectangles.
  ASSERT_EQ(Cx, 1024);
  ASSERT_EQ(Cy, 768);
  const DWORD Pid = StartSaver("/s");
  HWND Form = WaitWindow(Pid, "TKbSaverForm");
  ASSERT_TRUE(Form);
  const RECT R = Rect(Form);
  const LONG Style = GetWindowLongA(Form, GWL_STYLE);
  const LONG ExStyle = GetWindowLongA(Form, GWL_EXSTYLE);
  if (Level == 0) {
    EXPECT_EQ(R.right - R.left, 256);
    EXPECT_EQ(R.bottom - R.top, 192);
    // WS_CAPTION is made of two style bits, WS_BORDER and WS_DLGFRAME. Comparing with the full
    // mask demands both; a test for non-zero would accept a plain border.
    EXPECT_EQ(Style & WS_CAPTION, WS_CAPTION) << "bsSingle";
  } else {
    EXPECT_EQ(R.left, 0);
    EXPECT_EQ(R.top, 0);
    EXPECT_EQ(R.right, 1024);
    EXPECT_EQ(R.bottom, 768);
    EXPECT_EQ(Style & WS_CAPTION, 0) << "bsNone";
    EXPECT_NE(Style & WS_POPUP, 0);
  }
  EXPECT_EQ((ExStyle & WS_EX_TOPMOST) != 0, Level >= 2);
  EXPECT_EQ(ScreenSaverRunning(), Level == 3) << "the running state only under dlRelease";

  PostMessageA(Form, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  // The trace is read only once the process has ended; earlier, its last lines might not be
  // written yet.
  ASSERT_TRUE(SaverEnded());
  const std::string T = ReadFile(Trace);
  EXPECT_NE(T.find("Perfom full"), std::string::npos);
  EXPECT_EQ(Count(T, "kb form created mode=kmSFull"), 1);
  EXPECT_EQ(Count(T, "kb form destroyed"), 1);
  EXPECT_NE(T.find("kb run ended"), std::string::npos);
  EXPECT_FALSE(ScreenSaverRunning()) << "cleared when the run ends";
}

INSTANTIATE_TEST_SUITE_P(Levels, FullScreen, ::testing::Values(0, 1, 2, 3));

// ---------------------------------------------------------------------------------------------
// Class checks and missing classes that end the run

struct Misconfig {
  const char* Name;
  const char* Args;
  const char* Var;
  const char* Value;
  const char* Trace;
};
// GoogleTest finds this function by the parameter's type and uses it in its messages. Without it,
// the struct would be printed as raw bytes.
void PrintTo(const Misconfig& C, std::ostream* Os) { *Os << C.Name; }

class Misconfigured : public Run, public ::testing::WithParamInterface<Misconfig> {};

TEST_P(Misconfigured, EndsTheRunWithItsMessage) {
  const Misconfig& C = GetParam();
  Env["KB_LEVEL"] = "3";
  Env[C.Var] = C.Value;
  const DWORD Pid = StartSaver(C.Args);
  ASSERT_TRUE(Pid);
  // Nobody answers a box in this case, so the run has to end on its own; a message box waiting for
  // OK would make this wait run out.
  ASSERT_TRUE(SaverEnded()) << ReadFile(Trace);
  EXPECT_NE(ReadFile(Trace).find(C.Trace), std::string::npos) << ReadFile(Trace);
  EXPECT_EQ(FindTopLevel(Pid, "TKbSaverForm"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, Misconfigured,
    ::testing::Values(
        Misconfig{"FullNoClass", "/s", "KB_FULL", "", "No full form found. FormFullScreen=''"},
        Misconfig{"FullPlainForm", "/s", "KB_FULL", "TKbPlainForm",
                  "Saver class doesn't descend from TKivForm"},
        Misconfig{"FullDialog", "/s", "KB_FULL", "TKbDialog",
                  "Saver class doesn't descend from TKivForm"},
        Misconfig{"FullUnregistered", "/s", "KB_FULL", "TNoSuchForm",
                  "No full form found. FormFullScreen='TNoSuchForm'"},
        Misconfig{"ConfigSaverForm", "", "KB_CONFIG", "TKbSaverForm",
                  "Config class doesn't descend from TKivDialog"},
        Misconfig{"ChangeSaverForm", "/a", "KB_CHANGE", "TKbSaverForm",
                  "Change-password class doesn't descend from TKivDialog"}));

// ---------------------------------------------------------------------------------------------
// The main preview inside the preview host

enum class Road { DestroyArea, HostExitsWithoutDestroying, CloseProxy };

struct PreviewCase {
  const char* Name;
  const char* Preview;  // the preview class, "" for the default preview window
  Road How;
};
void PrintTo(const PreviewCase& C, std::ostream* Os) { *Os << C.Name; }

class MainPreview : public Run, public ::testing::WithParamInterface<PreviewCase> {
protected:
  // The report line "<key>=" field.
  static std::string Field(const std::string& Line, const std::string& Key) {
    // The leading space keeps a key from matching the end of a longer one: "pid" does not match
    // inside "xpid=". Key.size() + 2 then steps over the space, the key and the equals sign. A key
    // at the very start of a line is not found.
    size_t At = Line.find(" " + Key + "=");
    if (At == std::string::npos) return "";
    At += Key.size() + 2;
    // For the last field on a line there is no further space; the length computed from npos is
    // then longer than the string, and substr stops at the end of the line.
    return Line.substr(At, Line.find(' ', At) - At);
  }
  // The result points into L, so the vector must outlive its use. That is why the test below
  // copies lines it keeps, and only compares with null when it passes a temporary vector.
  const std::string* FindLine(const std::vector<std::string>& L, const std::string& Part) {
    for (const auto& S : L)
      if (S.find(Part) != std::string::npos) return &S;
    return nullptr;
  }
};

TEST_P(MainPreview, HostsTheSaverAndEndsWithTheHost) {
  const PreviewCase& C = GetParam();
  Env["KB_PREVIEW"] = C.Preview;
  Put("previewhost.exe");
  // The host starts the saver itself and hands its own environment down, so the Env entries reach
  // both. The saver is known only through the pid in the report.
  HANDLE Host = Start("--report \"" + Report + "\" --saver \"" + Dir +
                          "\\kb_saver.exe\" --size 200x150 --timeout 40000",
                      "previewhost.exe");
  ASSERT_TRUE(Host);
  const bool Default = *C.Preview == '\0';
  const char* Top = Default ? "class=KivDefaultPreviewWindowClass" : "class=KivPreviewProxyChild";
  ASSERT_TRUE(WaitFor(
      [&] {
        auto L = Lines(Report);
        // A hosted form appears after its proxy, so the wait asks for both; the default preview
        // has just the one window.
        return FindLine(L, Top) && (Default || FindLine(L, "class=TKbSaverForm"));
      },
      15000))
      << ReadFile(Report);
  HWND HostWnd = FindWindowA("KivPreviewHost", nullptr);
  ASSERT_TRUE(HostWnd);
  // The lines seen so far may describe windows as they were while being created. A tree requested
  // now gives the settled rectangles, visibility and parents that the checks need.
  const auto Tree = FreshTree(HostWnd);
  ASSERT_TRUE(FindLine(Tree, Top)) << ReadFile(Report);
  const std::string TopLine = *FindLine(Tree, Top);
  EXPECT_NE(TopLine.find("depth=1"), std::string::npos);
  EXPECT_NE(TopLine.find("rect=0,0,200,150"), std::string::npos) << TopLine;
  EXPECT_NE(TopLine.find("visible=1"), std::string::npos) << TopLine;
  if (!Default) {
    ASSERT_TRUE(FindLine(Tree, "class=TKbSaverForm"));
    const std::string FormLine = *FindLine(Tree, "class=TKbSaverForm");
    EXPECT_NE(FormLine.find("depth=2"), std::string::npos) << FormLine;
    EXPECT_EQ(Field(FormLine, "parent"), Field(TopLine, "hwnd")) << "hosted by the proxy";
    EXPECT_NE(FormLine.find("rect=0,0,200,150 client=200x150"), std::string::npos) << FormLine;
  }
  const auto All = Lines(Report);
  const std::string* StartedLine = FindLine(All, "started pid=");
  ASSERT_TRUE(StartedLine) << ReadFile(Report);
  // The leading 0 makes an absent pid field read as 0, which the next check reports; std::stoul
  // would throw on empty text. The base stays ten, so "0" + "123" is 123.
  const DWORD SaverPid = std::stoul("0" + Field(*StartedLine, "pid"));
  ASSERT_NE(SaverPid, 0u);
  // Opened while the saver is known to run. The handle keeps the process object, and with it the
  // pid, from being reused, so the later wait is about the right process.
  HANDLE SaverProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, SaverPid);
  ASSERT_TRUE(SaverProcess);

  Pump(300);
  EXPECT_EQ(WaitForSingleObject(SaverProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the preview runs while hosted";
  switch (C.How) {
    case Road::DestroyArea:
      PostMessageA(HostWnd, WM_APP + 1, 0, 0);
      break;
    case Road::HostExitsWithoutDestroying:
      PostMessageA(HostWnd, WM_APP + 2, 7, 0);
      ASSERT_TRUE(Ended(Host));
      break;
    case Road::CloseProxy:
      PostMessageA(reinterpret_cast<HWND>(std::stoul(Field(TopLine, "hwnd"))), WM_CLOSE, 0, 0);
      break;
  }
  EXPECT_TRUE(Ended(SaverProcess)) << "the preview ends with its host window";
  CloseHandle(SaverProcess);
  const std::string T = ReadFile(Trace);
  EXPECT_NE(T.find("Perform main preview"), std::string::npos);
  EXPECT_NE(T.find("kb run ended"), std::string::npos);
  if (!Default) {
    EXPECT_EQ(Count(T, "kb form created mode=kmSPMain"), 1);
    EXPECT_EQ(Count(T, "kb form destroyed"), 1);
  }
  // On this road the host outlives the saver, so the case can also check that the host noticed the
  // end, and then has to close it.
  if (C.How == Road::DestroyArea) {
    EXPECT_TRUE(WaitFor([&] { return FindLine(Lines(Report), "ended pid=") != nullptr; }, 5000));
    PostMessageA(HostWnd, WM_CLOSE, 0, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, MainPreview,
    ::testing::Values(PreviewCase{"FormHostDestroysArea", "TKbSaverForm", Road::DestroyArea},
                      PreviewCase{"FormHostDies", "TKbSaverForm", Road::HostExitsWithoutDestroying},
                      PreviewCase{"FormProxyClosed", "TKbSaverForm", Road::CloseProxy},
                      PreviewCase{"DefaultHostDestroysArea", "", Road::DestroyArea},
                      PreviewCase{"DefaultHostDies", "", Road::HostExitsWithoutDestroying},
                      PreviewCase{"DefaultClosed", "", Road::CloseProxy}));

// A main preview whose form fails: the error box stays until it is dismissed, then the run
// ends and leaves nothing in the host.
struct FailedPreviewCase {
  const char* Name;
  const char* Preview;
  const char* Error;
};
void PrintTo(const FailedPreviewCase& C, std::ostream* Os) { *Os << C.Name; }

class FailingPreview : public Run, public ::testing::WithParamInterface<FailedPreviewCase> {};

TEST_P(FailingPreview, ShowsItsErrorThenEndsAndTakesItsProxyAway) {
  const FailedPreviewCase& C = GetParam();
  Env["KB_PREVIEW"] = C.Preview;
  Env["KB_LEVEL"] = "3";
  Put("previewhost.exe");
  HANDLE Host = Start("--report \"" + Report + "\" --saver \"" + Dir +
                          "\\kb_saver.exe\" --timeout 40000",
                      "previewhost.exe");
  ASSERT_TRUE(Host);
  DWORD SaverPid = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const auto& S : Lines(Report))
          if (S.rfind("started pid=", 0) == 0) SaverPid = std::stoul(S.substr(12));
        return SaverPid != 0;
      },
      10000))
      << ReadFile(Report);
  HANDLE SaverProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, SaverPid);
  ASSERT_TRUE(SaverProcess);
  HWND Box = ErrorBoxThatWaits(SaverPid, SaverProcess, C.Error);
  ASSERT_TRUE(Box);
  PostMessageA(Box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(Ended(SaverProcess)) << "the run stays alive after its error";
  CloseHandle(SaverProcess);
  EXPECT_NE(ReadFile(Trace).find("kb run ended"), std::string::npos);
  const std::string R = ReadFile(Report);
  const size_t Created = R.find("notify create hwnd=");
  ASSERT_NE(Created, std::string::npos) << "the proxy window was made first";
  // Cuts the handle out of the line: the prefix is 19 characters, and the length runs up to the
  // line's end. With "notify create hwnd=77" Proxy is "77", and the same text must then turn up in
  // a destroy line.
  const std::string Proxy = R.substr(Created + 19, R.find('\n', Created) - Created - 19);
  EXPECT_NE(R.find("notify destroy hwnd=" + Proxy), std::string::npos) << "and is gone again";
  const auto Tree = FreshTree(FindWindowA("KivPreviewHost", nullptr));
  // Must come before Tree[0], as an unanswered request gives an empty vector.
  ASSERT_FALSE(Tree.empty());
  EXPECT_EQ(Tree[0], "tree count=0");
  PostMessageA(FindWindowA("KivPreviewHost", nullptr), WM_CLOSE, 0, 0);
  EXPECT_TRUE(Ended(Host));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FailingPreview,
    ::testing::Values(FailedPreviewCase{"FormRefused", "TKbThrowForm", "kb form refused"},
                      FailedPreviewCase{"FormWithoutResource", "TKbBareForm",
                                        "Resource TKBBAREFORM not found"},
                      FailedPreviewCase{"FormNotShown", "TKbShowThrowForm",
                                        "kb form cannot be shown"}));

// ---------------------------------------------------------------------------------------------
// Configuration

TEST_F(Run, RegularConfigWithoutParentIsATopLevelDialogAndEndsTheRun) {
  const DWORD Pid = StartSaver("");
  HWND Dlg = WaitWindow(Pid, "TKbDialog");
  ASSERT_TRUE(Dlg);
  // With neither WS_CHILD nor WS_POPUP set, the window is an ordinary overlapped one.
  EXPECT_EQ(GetWindowLongA(Dlg, GWL_STYLE) & (WS_CHILD | WS_POPUP), 0);
  PostMessageA(FindWindowExA(Dlg, nullptr, nullptr, "OK"), BM_CLICK, 0, 0);
  ASSERT_TRUE(SaverEnded());
  const std::string T = ReadFile(Trace);
  EXPECT_NE(T.find("Perform Config (regular)"), std::string::npos);
  EXPECT_EQ(Count(T, "kb dialog created mode=kmCRegular"), 1);
  EXPECT_EQ(Count(T, "kb dialog destroyed"), 1);
}

struct ParentCase {
  const char* Name;
  int X, Y, W, H;
};
void PrintTo(const ParentCase& C, std::ostream* Os) { *Os << C.Name; }

class ConfigOverParent : public Run, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ConfigOverParent, IsCentredOnTheParentAndKeptOnScreen) {
  const ParentCase& C = GetParam();
  HWND P = MakeParent(C.X, C.Y, C.W, C.H);
  ASSERT_TRUE(P);
  const RECT PR = Rect(P);
  const DWORD Pid = StartSaver("/c:" + Dec(P));
  HWND Dlg = WaitWindow(Pid, "TKbDialog");
  ASSERT_TRUE(Dlg);
  EXPECT_EQ(GetWindowLongA(Dlg, GWL_STYLE) & (WS_CHILD | WS_POPUP), 0) << "top-level";
  EXPECT_EQ(GetWindow(Dlg, GW_OWNER), P) << "owned by the parent";
  const RECT R = Rect(Dlg);
  const int W = R.right - R.left, H = R.bottom - R.top;
  // The expectation repeats the placement arithmetic. For the Centred parent, 200 to 600 across
  // and 150 to 450 down, the middle is (200 + 600) / 2 = 400 and 225 + 75 = 300, and half the
  // dialog's size is taken off each.
  int L = (PR.left + PR.right) / 2 - W / 2;
  // Top and bottom are halved separately, which can differ by a pixel from halving the sum: 101 /
  // 2 + 51 / 2 is 75, while 152 / 2 is 76. Merging the two divisions would break the check for odd
  // positions.
  int T = PR.bottom / 2 + PR.top / 2 - H / 2;
  const int MaxRight = GetSystemMetrics(SM_CXFULLSCREEN) - 16;
  const int MaxBottom = GetSystemMetrics(SM_CYFULLSCREEN) - 16;
  // Only the right and bottom edges are limited. The Clamped parent has its middle at 910, so if
  // the limit were 1008, a dialog 300 wide would reach 1060 and be moved left to 708.
  if (L + W > MaxRight) L = MaxRight - W;
  if (T + H > MaxBottom) T = MaxBottom - H;
  EXPECT_EQ(R.left, L);
  EXPECT_EQ(R.top, T);
  EXPECT_FALSE(IsWindowEnabled(P)) << "the parent is disabled while the dialog runs";
  PostMessageA(Dlg, WM_CLOSE, 0, 0);
  ASSERT_TRUE(SaverEnded());
  // The saver's process re-enables a window owned by this thread, so the state is awaited with
  // messages being pumped.
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(P) != FALSE; }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Places, ConfigOverParent,
                         ::testing::Values(ParentCase{"Centred", 200, 150, 400, 300},
                                           ParentCase{"Clamped", 800, 620, 220, 140}));

TEST_F(Run, ConfigWithoutSettingsSaysSoAndEndsTheRun) {
  Env["KB_CONFIG"] = "";
  const DWORD Pid = StartSaver("");
  HWND Box = WaitWindow(Pid, "#32770", "Screen saver");
  ASSERT_TRUE(Box);
  EXPECT_EQ(BoxText(Box), "This screen saver has no settings to configure");
  Pump(300);
  EXPECT_EQ(WaitForSingleObject(Saver, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "waits for OK";
  PostMessageA(Box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(SaverEnded());
  EXPECT_NE(ReadFile(Trace).find("Perform Config (regular)"), std::string::npos);
}

TEST_F(Run, ActiveConfigOpensOverTheRunningSaverAndReturnsToIt) {
  // With this value set, the right click below opens the panel over the saver instead of ending
  // the run.
  SetDword(HKEY_CURRENT_USER, kSaverKey, "Active Config", 1);
  Env["KB_ACTIVE"] = "TKbDialog";
  const DWORD Pid = StartSaver("/s");
  HWND Form = WaitWindow(Pid, "TKbSaverForm");
  ASSERT_TRUE(Form);
  Pump(200);
  PostMessageA(Form, WM_RBUTTONDOWN, MK_RBUTTON, 0);
  HWND Panel = WaitWindow(Pid, "TKbDialog");
  ASSERT_TRUE(Panel) << ReadFile(Trace);
  const LONG Style = GetWindowLongA(Panel, GWL_STYLE);
  EXPECT_EQ(Style & (WS_CHILD | WS_POPUP), WS_CHILD | WS_POPUP);
  EXPECT_EQ(GetParent(Panel), Form);
  // The centre of the 1024x768 screen is 512, 384, so a panel 300 wide is expected at 512 - 150 =
  // 362.
  const RECT R = Rect(Panel);
  EXPECT_EQ(R.left, 512 - (R.right - R.left) / 2) << "centred on the screen's centre";
  EXPECT_EQ(R.top, 384 - (R.bottom - R.top) / 2);
  PostMessageA(Panel, WM_CLOSE, 0, 0);
  EXPECT_TRUE(TraceHas("kb dialog destroyed"));
  Pump(500);
  EXPECT_EQ(WaitForSingleObject(Saver, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the saver runs on";
  EXPECT_TRUE(IsWindow(Form));
  // A left click must still end the run, which shows that the saver reacts to input again after
  // the panel has closed.
  PostMessageA(Form, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ASSERT_TRUE(SaverEnded());
  EXPECT_NE(ReadFile(Trace).find("Perform Config (active)"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Password verification on the 9x family

struct VerifyCase {
  const char* Name;
  bool Library;
  const char* Answer;  // KIV_STUB_VERIFY
  bool Ends;
  const char* Trace;
};
void PrintTo(const VerifyCase& C, std::ostream* Os) { *Os << C.Name; }

class VerifyPassword : public Run, public ::testing::WithParamInterface<VerifyCase> {
protected:
  void SetUp() override {
    Run::SetUp();
    // The Windows version set for kb_saver.exe makes Wine present itself to the saver as Windows
    // 98. The password setting and the zero delay then let the first click lead straight to the
    // check.
    SetText(HKEY_CURRENT_USER, kAppDefaults, "Version", "win98");
    SetDword(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword", 1);
    SetDword(HKEY_CURRENT_USER, kSaverKey, "Password Delay", 0);
  }
  void TearDown() override {
    // This value belongs to the user's desktop settings and is not removed with the AppDefaults
    // key. If it stayed at 1, later cases would run with a password in use.
    SetDword(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword", 0);
    Run::TearDown();
  }
};

TEST_P(VerifyPassword, DecidesWhetherTheSaverCloses) {
  const VerifyCase& C = GetParam();
  if (C.Library) Put("PASSWORD.CPL");
  if (C.Answer) Env["KIV_STUB_VERIFY"] = C.Answer;
  const DWORD Pid = StartSaver("/s");
  HWND Form = WaitWindow(Pid, "TKbSaverForm");
  ASSERT_TRUE(Form);
  Pump(200);
  PostMessageA(Form, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_TRUE(TraceHas(C.Trace)) << ReadFile(Trace);
  EXPECT_NE(ReadFile(Trace).find("Perform Verify Password"), std::string::npos);
  if (C.Ends) {
    EXPECT_TRUE(SaverEnded());
  } else {
    Pump(500);
    EXPECT_EQ(WaitForSingleObject(Saver, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "runs on";
  }
  if (C.Library) {
    const auto L = Lines(StubLog);
    // The log is compared as a whole, so a second call, a second load or an unload that did not
    // happen fails the case as surely as a wrong answer.
    const std::vector<std::string> Want = {
        "PASSWORD.CPL load",
        "PASSWORD.CPL VerifyScreenSavePwd hwnd=" + Dec(Form) + " -> " + C.Answer,
        "PASSWORD.CPL unload"};
    EXPECT_EQ(L, Want) << "loaded for the one call, owned by the saver form";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Win98, VerifyPassword,
    ::testing::Values(
        VerifyCase{"NoLibrary", false, nullptr, true,
                   "DefaultVerifyPasswordDialog: unable to load pwd-provider library. Aborting"},
        VerifyCase{"Refused", true, "0", false,
                   "DefaultVerifyPasswordDialog: verifypwd returned FALSE."},
        VerifyCase{"Accepted", true, "1", true,
                   "DefaultVerifyPasswordDialog: verifypwd returned TRUE!"}));

TEST_F(Run, VerifyPasswordDialogClassIsAPopupOverTheSaver) {
  SetText(HKEY_CURRENT_USER, kAppDefaults, "Version", "win98");
  SetDword(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword", 1);
  SetDword(HKEY_CURRENT_USER, kSaverKey, "Password Delay", 0);
  Env["KB_VERIFY"] = "TKbDialog";
  const DWORD Pid = StartSaver("/s");
  HWND Form = WaitWindow(Pid, "TKbSaverForm");
  ASSERT_TRUE(Form);
  Pump(200);
  // The order matters: Cancel refuses and leaves the saver running for a second click, while OK
  // accepts and ends it. That makes two dialogs in one run, the number counted in the trace at the
  // end.
  for (const char* Button : {"Cancel", "OK"}) {
    PostMessageA(Form, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    HWND Dlg = WaitWindow(Pid, "TKbDialog");
    ASSERT_TRUE(Dlg) << Button;
    EXPECT_EQ(GetWindowLongA(Dlg, GWL_STYLE) & (WS_CHILD | WS_POPUP), WS_POPUP);
    EXPECT_EQ(GetWindow(Dlg, GW_OWNER), Form);
    const RECT R = Rect(Dlg);
    EXPECT_EQ(R.left, 512 - (R.right - R.left) / 2);
    EXPECT_EQ(R.top, 384 - (R.bottom - R.top) / 2);
    PostMessageA(FindWindowExA(Dlg, nullptr, nullptr, Button), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(Dlg); }, 5000));
    if (std::string(Button) == "Cancel") {
      Pump(500);
      EXPECT_EQ(WaitForSingleObject(Saver, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "refused";
    }
  }
  EXPECT_TRUE(SaverEnded()) << "accepted";
  SetDword(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword", 0);
  EXPECT_EQ(Count(ReadFile(Trace), "kb dialog created mode=kmPasswordVerify"), 2);
}

// ---------------------------------------------------------------------------------------------
// Password change

struct ChangeCase {
  const char* Name;
  bool StandIn;  // MPR.DLL beside the saver with the native load order
  const char* Change;  // KB_CHANGE
};
void PrintTo(const ChangeCase& C, std::ostream* Os) { *Os << C.Name; }

class ChangePassword : public Run, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangePassword, RunsOnceAndEndsTheRun) {
  const ChangeCase& C = GetParam();
  if (C.StandIn) {
    Put("MPR.DLL");
    // Wine then tries the MPR.DLL beside the saver before its own, and falls back to its own if
    // that one does not load.
    SetText(HKEY_CURRENT_USER, std::string(kAppDefaults) + "\\DllOverrides", "mpr",
            "native,builtin");
  }
  if (C.Change) Env["KB_CHANGE"] = C.Change;
  HWND P = MakeParent(100, 100, 500, 400);
  const RECT PR = Rect(P);
  const DWORD Pid = StartSaver("/a:" + Dec(P));
  if (C.Change) {
    HWND Dlg = WaitWindow(Pid, "TKbDialog");
    ASSERT_TRUE(Dlg);
    EXPECT_EQ(GetWindowLongA(Dlg, GWL_STYLE) & (WS_CHILD | WS_POPUP), 0);
    EXPECT_EQ(GetWindow(Dlg, GW_OWNER), P);
    const RECT R = Rect(Dlg);
    EXPECT_EQ(R.left, (PR.left + PR.right) / 2 - (R.right - R.left) / 2);
    // The dialog's middle is expected a third of the way down the parent. For a parent from 100 to
    // 500 that is 500 / 3 + 200 / 3 = 166 + 66 = 232. The divisions are made separately, so the
    // rounding is part of the expectation.
    EXPECT_EQ(R.top, PR.bottom / 3 + (2 * PR.top) / 3 - (R.bottom - R.top) / 2);
    PostMessageA(Dlg, WM_CLOSE, 0, 0);
  }
  ASSERT_TRUE(SaverEnded());
  EXPECT_NE(ReadFile(Trace).find("Perform change password"), std::string::npos);
  std::vector<std::string> Want;
  if (C.StandIn && !C.Change)
    Want = {"MPR.DLL load",
            "MPR.DLL PwdChangePasswordA provider=SCRSAVE hwnd=" + Dec(P) + " arg3=0 arg4=0 -> 0",
            "MPR.DLL unload"};
  EXPECT_EQ(Lines(StubLog), Want);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChangePassword,
                         ::testing::Values(ChangeCase{"SystemLibrary", false, nullptr},
                                           ChangeCase{"StandIn", true, nullptr},
                                           ChangeCase{"DialogClass", true, "TKbDialog"}));

// ---------------------------------------------------------------------------------------------
// The about box from the configuration dialog's system menu

TEST_F(Run, AboutBoxIsCentredOnTheDialogAndEndsByOkOrEscape) {
  const DWORD Pid = StartSaver("");
  HWND Dlg = WaitWindow(Pid, "TKbDialog");
  ASSERT_TRUE(Dlg);
  // Both ways of closing are tried on one dialog, Escape first, so the second round also shows
  // that the box can be opened again after the first.
  for (bool Escape : {true, false}) {
    PostMessageA(Dlg, WM_SYSCOMMAND, kAboutCommand, 0);
    HWND About = WaitWindow(Pid, "#32770", "About Kivnest");
    ASSERT_TRUE(About) << ReadFile(Trace);
    EXPECT_EQ(GetWindow(About, GW_OWNER), Dlg);
    // With the dialog from 100 to 500 and a box 200 wide, the left edge is (600 - 200) / 2 = 200.
    // The sum is halved once, after the subtraction, and the rounding depends on that.
    const RECT A = Rect(About), D = Rect(Dlg);
    EXPECT_EQ(A.left, (D.left + D.right - (A.right - A.left)) / 2);
    EXPECT_EQ(A.top, (D.top + D.bottom - (A.bottom - A.top)) / 2);
    HWND Ok = GetDlgItem(About, IDOK);
    ASSERT_TRUE(Ok);
    EXPECT_EQ(WindowText(Ok), "OK");
    if (Escape) {
      // The key is posted to the button, a child of the box, so that the box's own message loop
      // sees it and can treat it as cancel. The last argument carries a repeat count of 1 and the
      // scan code of Escape; on release the two top bits are set as well.
      PostMessageA(Ok, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
      PostMessageA(Ok, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    } else {
      PostMessageA(Ok, BM_CLICK, 0, 0);
    }
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(About); }, 5000)) << (Escape ? "Escape" : "OK");
    EXPECT_TRUE(IsWindow(Dlg)) << "the configuration dialog stays";
  }
  EXPECT_EQ(Count(ReadFile(Trace), "Perform About Dialog"), 2);
  PostMessageA(Dlg, WM_CLOSE, 0, 0);
  ASSERT_TRUE(SaverEnded());
}

// ---------------------------------------------------------------------------------------------
// Preview into the preview program

TEST_F(Run, PreviewIntoARunningKivprev) {
  Put("kivprev.exe");
  HANDLE Prev = Start("--report \"" + Report + "\" --timeout 40000", "kivprev.exe");
  ASSERT_TRUE(Prev);
  HWND Kivprev = nullptr;
  // The program's window must exist before the saver starts; otherwise the saver could find none
  // and take the road of the next test, starting a program itself.
  ASSERT_TRUE(WaitFor([&] { return (Kivprev = FindWindowA("Kivprev", nullptr)) != nullptr; }, 10000));
  StartSaver("/p kivprev");
  ASSERT_TRUE(WaitFor([&] { return ReadFile(Report).find("class=TKbSaverForm") != std::string::npos; },
                      15000))
      << ReadFile(Report);
  PostMessageA(Kivprev, WM_CLOSE, 0, 0);
  EXPECT_TRUE(SaverEnded());
  EXPECT_TRUE(Ended(Prev));
}

TEST_F(Run, PreviewIntoKivprevStartsIt) {
  Put("kivprev.exe");
  // No report argument can be given here, because the saver starts the program. The report path
  // travels in the KIV_KIVPREV_REPORT variable, inherited through the saver.
  StartSaver("/p kivprev");
  ASSERT_TRUE(WaitFor([&] { return ReadFile(Report).find("class=TKbSaverForm") != std::string::npos; },
                      15000))
      << ReadFile(Report);
  HWND Kivprev = FindWindowA("Kivprev", nullptr);
  ASSERT_TRUE(Kivprev);
  DWORD PrevPid = 0;
  GetWindowThreadProcessId(Kivprev, &PrevPid);
  // Taken before the window is told to close, while its process still exists. If it cannot be
  // opened, only the wait for that process is left out; the saver's end is checked either way.
  HANDLE Prev = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, PrevPid);
  PostMessageA(Kivprev, WM_CLOSE, 0, 0);
  EXPECT_TRUE(SaverEnded());
  if (Prev) {
    EXPECT_TRUE(Ended(Prev));
    CloseHandle(Prev);
  }
}

TEST_F(Run, PreviewIntoKivprevWithoutOneSaysWhyAndEnds) {
  const DWORD Pid = StartSaver("/p kivprev");
  // No kivprev.exe is put beside the saver, so two boxes come one after the other. The wait is for
  // the text, since a search for just any box could find the first one again while it is closing.
  for (const char* Text : {"Error creating Kivprev process", "Could not find KivPrev for preview"}) {
    HWND Box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (Box = FindTopLevel(Pid, "#32770")) && BoxText(Box) == Text; },
                        10000))
        << Text << " / " << (Box ? BoxText(Box) : "no box");
    PostMessageA(Box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(Box); }, 5000);
  }
  EXPECT_TRUE(SaverEnded());
  EXPECT_EQ(FindTopLevel(Pid, "TKbSaverForm"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Runs whose dialog or form fails: the error is shown, and once it is dismissed the run ends

struct FailCase {
  const char* Name;
  const char* Args;
  const char* Var;
  const char* Value;
  const char* Error;  // the text of the error box, or how it begins
};
void PrintTo(const FailCase& C, std::ostream* Os) { *Os << C.Name; }

class FailingRun : public Run, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailingRun, ShowsItsErrorThenEnds) {
  const FailCase& C = GetParam();
  Env[C.Var] = C.Value;
  const DWORD Pid = StartSaver(C.Args);
  // For the whole table the box must come up and hold the run until it is answered. Ending
  // silently, or ending while the box is up, fails inside the helper.
  HWND Box = ErrorBoxThatWaits(Pid, Saver, C.Error);
  ASSERT_TRUE(Box);
  PostMessageA(Box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(SaverEnded()) << "the run stays alive after its error" << ReadFile(Trace);
  EXPECT_EQ(FindTopLevel(Pid, "TKbShowThrowForm"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, FailingRun,
    ::testing::Values(FailCase{"ConfigWithoutResource", "", "KB_CONFIG", "TKbBareDialog",
                               "Resource TKBBAREDIALOG not found"},
                      FailCase{"ConfigNotShown", "", "KB_CONFIG", "TKbShowThrowDialog",
                               "kb dialog cannot be shown"},
                      FailCase{"ChangeWithoutResource", "/a", "KB_CHANGE", "TKbBareDialog",
                               "Resource TKBBAREDIALOG not found"},
                      FailCase{"ChangeNotShown", "/a", "KB_CHANGE", "TKbShowThrowDialog",
                               "kb dialog cannot be shown"},
                      FailCase{"FullFormNotShown", "/s", "KB_FULL", "TKbShowThrowForm",
                               "kb form cannot be shown"},
                      FailCase{"FullFormRefused", "/s", "KB_FULL", "TKbThrowForm",
                               "kb form refused"},
                      FailCase{"FullWithoutResource", "/s", "KB_FULL", "TKbBareForm",
                               "Resource TKBBAREFORM not found"},
                      FailCase{"FullMalformedResource", "/s", "KB_FULL", "TKbBadForm",
                               "Error reading TKBBADFORM, line 3"}));

// A dialog that fails inside a run that goes on (the active panel and the password check over
// a full-screen saver, the about box over the configuration dialog): its error box stays until
// it is dismissed, and the run then goes on with the window it came from.
struct InRunCase {
  const char* Name;
  const char* Args;
  const char* Var;
  const char* Value;
  bool Win98;          // the 9x family with a password in use, so that a click asks for it
  const char* Window;  // the class of the window the dialog is opened from
  UINT Msg;            // what opens the dialog there
  WPARAM WParam;
  const char* Error;
};
void PrintTo(const InRunCase& C, std::ostream* Os) { *Os << C.Name; }

class FailingDialogInARun : public Run, public ::testing::WithParamInterface<InRunCase> {
protected:
  void TearDown() override {
    // Done for each case of the table, also those that never turned the password on, so the
    // setting is off whatever the case did.
    SetDword(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword", 0);
    Run::TearDown();
  }
};

TEST_P(FailingDialogInARun, ShowsItsErrorAndTheRunGoesOn) {
  const InRunCase& C = GetParam();
  Env[C.Var] = C.Value;
  Env["KB_LEVEL"] = "3";  // a topmost saver form: the box must still come over it
  // Set for the whole table, though only the active-panel cases open their dialog with a right
  // click.
  SetDword(HKEY_CURRENT_USER, kSaverKey, "Active Config", 1);
  if (C.Win98) {
    SetText(HKEY_CURRENT_USER, kAppDefaults, "Version", "win98");
    SetDword(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaveUsePassword", 1);
    SetDword(HKEY_CURRENT_USER, kSaverKey, "Password Delay", 0);
  }
  const DWORD Pid = StartSaver(C.Args);
  HWND From = WaitWindow(Pid, C.Window);
  ASSERT_TRUE(From);
  Pump(200);
  PostMessageA(From, C.Msg, C.WParam, 0);
  HWND Box = ErrorBoxThatWaits(Pid, Saver, C.Error);
  ASSERT_TRUE(Box);
  EXPECT_EQ(GetWindow(Box, GW_OWNER), From) << "owned by the window it came from";
  PostMessageA(Box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(Box); }, 5000));
  // Leaves time for a late end of the run or a second box before the final checks, which want the
  // process alive, the opening window visible and no box left.
  Pump(500);
  EXPECT_EQ(WaitForSingleObject(Saver, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the run goes on";
  EXPECT_TRUE(IsWindow(From));
  EXPECT_TRUE(IsWindowVisible(From));
  EXPECT_EQ(FindTopLevel(Pid, "#32770"), nullptr) << "one box for one failure";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FailingDialogInARun,
    ::testing::Values(
        InRunCase{"ActivePanelWithoutResource", "/s", "KB_ACTIVE", "TKbBareDialog", false,
                  "TKbSaverForm", WM_RBUTTONDOWN, MK_RBUTTON, "Resource TKBBAREDIALOG not found"},
        InRunCase{"ActivePanelNotShown", "/s", "KB_ACTIVE", "TKbShowThrowDialog", false,
                  "TKbSaverForm", WM_RBUTTONDOWN, MK_RBUTTON, "kb dialog cannot be shown"},
        InRunCase{"VerifyWithoutResource", "/s", "KB_VERIFY", "TKbBareDialog", true,
                  "TKbSaverForm", WM_LBUTTONDOWN, MK_LBUTTON, "Resource TKBBAREDIALOG not found"},
        InRunCase{"VerifyNotShown", "/s", "KB_VERIFY", "TKbShowThrowDialog", true,
                  "TKbSaverForm", WM_LBUTTONDOWN, MK_LBUTTON, "kb dialog cannot be shown"},
        InRunCase{"AboutWithoutResource", "", "KB_ABOUT", "TKbBareDialog", false, "TKbDialog",
                  WM_SYSCOMMAND, kAboutCommand, "Resource TKBBAREDIALOG not found"},
        InRunCase{"AboutNotShown", "", "KB_ABOUT", "TKbShowThrowDialog", false, "TKbDialog",
                  WM_SYSCOMMAND, kAboutCommand, "kb dialog cannot be shown"}));

}  // namespace
