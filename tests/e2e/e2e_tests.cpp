// Pelms.scr as Windows runs it: full screen with real input, inside the preview host, with
// settings stored beforehand, and with command lines that name no run. Every wait is bounded.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "swarm.h"

namespace {

using namespace e2e;

// The file names of the modules loaded in a process, upper case; empty when it cannot be read.
std::set<std::string> ModulesOf(DWORD pid) {
  std::set<std::string> names;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snap == INVALID_HANDLE_VALUE) return names;
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Module32First(snap, &entry); ok; ok = Module32Next(snap, &entry)) {
    std::string name = entry.szModule;
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    names.insert(name);
  }
  CloseHandle(snap);
  return names;
}

// The hues of a palette of `colours` entries, as 0x00RRGGBB.
std::set<DWORD> PaletteHues(int colours) {
  std::set<DWORD> hues;
  for (int i = 1; i < colours; ++i) {
    COLORREF c = HsvToColorRef(static_cast<int>(i * 360.0 / colours), 0.5, 1.0);
    hues.insert(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
  }
  return hues;
}

struct TPaint {
  size_t painted = 0;        // pixels that are not black
  size_t foreign = 0;        // painted pixels of no palette hue
  DWORD firstForeign = 0;
  std::set<DWORD> colours;   // distinct painted colours
};

TPaint Analyse(const std::vector<DWORD>& pixels, const std::set<DWORD>& hues) {
  TPaint r;
  for (DWORD p : pixels) {
    if (p == 0) continue;
    ++r.painted;
    r.colours.insert(p);
    if (!hues.count(p) && r.foreign++ == 0) r.firstForeign = p;
  }
  return r;
}

constexpr int kStartX = 400, kStartY = 300;

// A full-screen run: the saver started with /s and its window up.
class FullScreen : public ::testing::Test {
protected:
  void StartSaver() {
    SetCursorPos(kStartX, kStartY);
    MoveMouseTo(kStartX, kStartY);
    ASSERT_TRUE(Saver.Start("\"" + SaverPath() + "\" /s")) << SaverPath();
    ASSERT_TRUE(WaitFor([&] {
      for (HWND w : VisibleWindowsOf(Saver.Pid())) {
        RECT r;
        GetWindowRect(w, &r);
        if (r.left == 0 && r.top == 0 && r.right == GetSystemMetrics(SM_CXSCREEN) &&
            r.bottom == GetSystemMetrics(SM_CYSCREEN)) {
          Window = w;
          return true;
        }
      }
      return false;
    }, 10000)) << "no full-screen window";
    Sleep(700);  // some 70 ticks
  }
  // One small move first: the first move after the window appears never counts.
  void SwallowFirstMove() {
    MoveMouseTo(kStartX + 2, kStartY);
    Sleep(150);
  }
  TPaint Painted(int colours) {
    int w, h;
    return Analyse(Screenshot(w, h), PaletteHues(colours));
  }
  TProcess Saver;
  HWND Window = nullptr;
};

TEST_F(FullScreen, EmptyRegistryWritesDefaultsAndPaintsPalettePelmsWithoutCursor) {
  StartSaver();
  struct { const char* name; DWORD want; } numbers[] = {
      {"Password Delay", 30}, {"Password Delay Index", 0}, {"Mouse Threshold", 100},
      {"Mouse Threshold Index", 1}, {"Mute Sound", 0}, {"Active Config", 0}};
  for (auto& v : numbers) {
    const TStored n = Read(kSaverKey, v.name);
    ASSERT_TRUE(n.Found()) << v.name;
    EXPECT_EQ(n.Number, v.want) << v.name;
  }
  EXPECT_EQ(Read(kSaverKey, "Mouse Corners").Text, "----");

  TPaint p = Painted(60);
  EXPECT_GT(p.painted, 200u);
  EXPECT_LE(p.painted, 20u * 30 * 4);  // Number 20, Length 30, 2 by 2 squares
  EXPECT_EQ(p.foreign, 0u) << std::hex << "foreign colour " << p.firstForeign;
  EXPECT_GT(p.colours.size(), 10u);

  SwallowFirstMove();
  MoveMouseTo(kStartX + 20, kStartY + 10);  // within the threshold: WM_SETCURSOR, no close
  Sleep(200);
  CURSORINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(GetCursorInfo(&ci));
  EXPECT_TRUE(ci.hCursor == nullptr || !(ci.flags & CURSOR_SHOWING));
  EXPECT_FALSE(Saver.Ended(0));
}

// The common controls library serves only the dialogs' track bars and pages: a full-screen run
// must not wait for it to load.
TEST_F(FullScreen, RunLoadsNoCommonControlsLibrary) {
  StartSaver();
  std::set<std::string> modules = ModulesOf(Saver.Pid());
  ASSERT_EQ(modules.count("PELMS.SCR"), 1u) << "the saver's modules cannot be listed";
  EXPECT_EQ(modules.count("USER32.DLL"), 1u);
  EXPECT_EQ(modules.count("COMCTL32.DLL"), 0u);
}

TEST_F(FullScreen, InputEndsTheRunWithinASecond) {
  struct { const char* what; std::function<void()> act; } cases[] = {
      {"move beyond the threshold", [] { MoveMouseTo(kStartX + 250, kStartY); }},
      {"click", [] { Click(); }},
      {"key", [] { PressKey('A'); }},
      {"wheel", [] { Wheel(); }},
      {"side button", [] { SideClick(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartSaver();
    SwallowFirstMove();
    ASSERT_FALSE(Saver.Ended(0));
    c.act();
    EXPECT_TRUE(Saver.Ended(1000));
    Saver.Kill();
    WaitFor([] { return false; }, 300);
  }
}

// On the 9x family, past the password delay with a password in use, the wheel and a side
// button ask for the password like any button: once for one turn or one click. The stand-in
// beside the saver refuses every password, so the run goes on.
TEST_F(FullScreen, WheelAndSideButtonAskOnceOn9xPastTheDelay) {
  const std::string Dir = TempName("wheel");
  CreateDirectoryA(Dir.c_str(), nullptr);
  const std::string Program = Dir + "\\Pelms.scr", Log = Dir + "\\stub.log";
  ASSERT_TRUE(CopyFileA(SaverPath().c_str(), Program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(ToolPath("PASSWORD.CPL").c_str(), (Dir + "\\PASSWORD.CPL").c_str(), FALSE));
  ASSERT_TRUE(WriteText(kAppDefaults, "Version", "win98"));
  ASSERT_TRUE(WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 1));
  ASSERT_TRUE(WriteDWord(kSaverKey, "Password Delay", 0));
  SetEnvironmentVariableA("KIV_STUB_LOG", Log.c_str());
  SetEnvironmentVariableA("KIV_STUB_VERIFY", "0");
  const auto Asked = [&] { return CountLines(Log, "PASSWORD.CPL VerifyScreenSavePwd"); };
  struct {
    const char* What;
    void (*Act)();
  } Cases[] = {{"wheel", Wheel}, {"side button", SideClick}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    DeleteFileA(Log.c_str());
    SetCursorPos(kStartX, kStartY);
    MoveMouseTo(kStartX, kStartY);
    ASSERT_TRUE(Saver.Start("\"" + Program + "\" /s"));
    ASSERT_NE(FullScreenWindowOf(Saver), nullptr) << "no full-screen window";
    Sleep(700);
    SwallowFirstMove();
    C.Act();
    EXPECT_TRUE(WaitFor([&] { return Asked() >= 1; }, 3000)) << "no password asked";
    Sleep(1000);
    EXPECT_EQ(Asked(), 1) << "asked more than once";
    EXPECT_FALSE(Saver.Ended(0)) << "ended although the password was refused";
    Saver.Kill();
  }
  SetEnvironmentVariableA("KIV_STUB_LOG", nullptr);
  SetEnvironmentVariableA("KIV_STUB_VERIFY", nullptr);
  WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 0);
  WriteDWord(kSaverKey, "Password Delay", 30);
  RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
  DeleteFileA(Log.c_str());
  DeleteFileA(Program.c_str());
  DeleteFileA((Dir + "\\PASSWORD.CPL").c_str());
  RemoveDirectoryA(Dir.c_str());
}

TEST_F(FullScreen, MovesWithinTheThresholdDoNotEndTheRun) {
  StartSaver();
  SwallowFirstMove();
  for (int dx : {50, 100, 150, 190, 120}) {
    MoveMouseTo(kStartX + dx, kStartY + dx / 4);
    Sleep(100);
  }
  EXPECT_FALSE(Saver.Ended(1000));
}

TEST_F(FullScreen, StoredSettingsChangeWhatIsPainted) {
  WriteDWord(kOwnKey, "Number", 5);
  WriteDWord(kOwnKey, "Colour", 2);
  WriteDWord(kOwnKey, "Erase", 0);
  StartSaver();
  TPaint p = Painted(2);
  // Five pelms in the one hue of a two-entry palette. The erase rule itself is checked on the
  // form, in saver_form_tests: a window of this driver does not stay under the saver here.
  EXPECT_GT(p.painted, 20u);
  EXPECT_LE(p.painted, 5u * 30 * 4);
  EXPECT_EQ(p.foreign, 0u) << std::hex << "foreign colour " << p.firstForeign;
  EXPECT_EQ(p.colours, (std::set<DWORD>{0x7FFFFF}));
}

TEST_F(FullScreen, OutOfSpanSettingsLoadAsTheDefaults) {
  WriteDWord(kOwnKey, "Number", 500);
  WriteDWord(kOwnKey, "Colour", 1);
  WriteDWord(kOwnKey, "Length", 0);
  StartSaver();
  TPaint p = Painted(60);
  EXPECT_GT(p.painted, 200u);
  EXPECT_LE(p.painted, 20u * 30 * 4);
  EXPECT_EQ(p.foreign, 0u) << std::hex << "foreign colour " << p.firstForeign;
  EXPECT_GT(p.colours.size(), 10u);
}

// ---------------------------------------------------------------------------------------------
TEST(CommandLine, NoRunEndsAtOnceWithoutAWindow) {
  for (const char* args : {"/x", "/p 12345", "/p"}) {
    SCOPED_TRACE(args);
    TProcess saver;
    ASSERT_TRUE(saver.Start("\"" + SaverPath() + "\" " + args));
    bool shown = false;
    bool ended = WaitFor([&] {
      if (!VisibleWindowsOf(saver.Pid()).empty()) shown = true;
      return saver.Ended(0);
    }, 3000);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(shown);
  }
}

// ---------------------------------------------------------------------------------------------

std::string Field(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  return line.substr(at, line.find(' ', at) - at);
}

// The saver inside the preview host, its windows as the host reports them.
class Preview : public ::testing::Test {
protected:
  void SetUp() override {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    Report = std::string(dir) + "pelms_preview_" + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileA(Report.c_str());
    ASSERT_TRUE(Host.Start("\"" + ToolPath("previewhost.exe") + "\" --report \"" + Report +
                           "\" --saver \"" + SaverPath() + "\" --size 200x150 --timeout 60000"));
    ASSERT_TRUE(WaitFor([&] {
      for (auto& l : Lines(Report))
        if (l.rfind("started pid=", 0) == 0) SaverPid = std::stoul(Field(" " + l, "pid"));
      return SaverPid != 0;
    }, 10000)) << "the host did not start the saver";
    Saver.Adopt(SaverPid);
    // The saver's windows fill the area: the proxy and the form inside it.
    ASSERT_TRUE(WaitFor([&] {
      Windows.clear();
      for (auto& l : Lines(Report)) {
        if (l.rfind("tree count=", 0) == 0) Windows.clear();  // the latest tree only
        if (l.rfind("window ", 0) == 0 && Field(l, "pid") == std::to_string(SaverPid))
          Windows.push_back(l);
      }
      return Windows.size() >= 2;
    }, 10000)) << "no saver windows in the preview";
  }
  void TearDown() override {
    Saver.Kill();
    Host.Kill();
    DeleteFileA(Report.c_str());
  }
  std::string Report;
  TProcess Host, Saver;
  DWORD SaverPid = 0;
  std::vector<std::string> Windows;
};

TEST_F(Preview, SaverCoversTheAreaAndAnimates) {
  for (auto& w : Windows) {
    EXPECT_EQ(Field(w, "rect"), "0,0,200,150") << w;
    EXPECT_EQ(Field(w, "client"), "200x150") << w;
  }
  // The saver's thread takes timer messages: the animation runs.
  HWND form = reinterpret_cast<HWND>(std::stoul(Field(Windows.back(), "hwnd")));
  DWORD tid = GetWindowThreadProcessId(form, nullptr);
  ASSERT_NE(tid, 0u);
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                  "KivE2ETickCount");
  ASSERT_NE(map, nullptr);
  auto* count = static_cast<volatile LONG*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
  HMODULE dll = LoadLibraryA((ExeDir() + "\\kivtickhook.dll").c_str());
  ASSERT_NE(dll, nullptr);
  auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll, "GetMsgHook")));
  ASSERT_NE(proc, nullptr);
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, proc, dll, tid);
  ASSERT_NE(hook, nullptr);
  // A message makes the thread notice the hook at once.
  PostMessageA(form, WM_NULL, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return *count >= 30; }, 3000)) << "ticks seen: " << *count;
  UnhookWindowsHookEx(hook);
  UnmapViewOfFile(const_cast<LONG*>(count));
  CloseHandle(map);
  EXPECT_FALSE(Saver.Ended(0));
}

TEST_F(Preview, DestroyingTheHostWindowEndsTheSaver) {
  HWND top = FindWindowA("KivPreviewHost", nullptr);
  ASSERT_NE(top, nullptr);
  PostMessageA(top, WM_APP + 1, 0, 0);  // destroy the preview area
  EXPECT_TRUE(Saver.Ended(3000));
}

TEST_F(Preview, KillingTheHostProcessEndsTheSaver) {
  TerminateProcess(Host.Handle(), 3);
  EXPECT_TRUE(Saver.Ended(5000));
}

}  // namespace
