// Checks the stand-ins that the saver's tests put in place of outside programs: the libraries
// answer what the environment says, log each call exactly and use the standard calling
// convention; the preview hosts report the client's window and survive both kinds of death.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "call_measure.h"


namespace {

// Cuts the name at the last separator: "C:\x\y.exe" gives "C:\x", so callers add their own
// backslash.
std::string ExeDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of("\\/"));
}

// KIV_TOOLS_DIR wins if it is set and fits the buffer; a result of MAX_PATH or more means it did
// not fit. Otherwise the directory is found from the executable: from "C:\b\tests\kiv" the path
// resolves to "C:\b\tools".
std::string ToolsDir() {
  char buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("KIV_TOOLS_DIR", buf, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return buf;
  std::string rel = ExeDir() + "\\..\\..\\tools";
  GetFullPathNameA(rel.c_str(), MAX_PATH, buf, nullptr);
  return buf;
}

// Only makes the name and removes an old file behind it; whoever writes first creates the file.
// The process id keeps test processes running side by side apart.
std::string TempFile(const std::string& name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + "kivtools_" + std::to_string(GetCurrentProcessId()) + "_" + name;
  DeleteFileA(path.c_str());
  return path;
}

// A missing file gives an empty list, which lets callers poll a report before it exists. Binary
// mode keeps any carriage return in the line, so exact comparisons would notice one.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Unsigned subtraction keeps the elapsed time right even when the tick count wraps. The check
// after the loop catches a condition met during the last sleep, and runs once even for a limit of
// 0.
bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(20))
    if (done()) return true;
  return done();
}

// The value of "key=" in a report line, up to the next space.
std::string Field(const std::string& line, const std::string& key) {
  // The leading space keeps a key from matching the tail of a longer one. In "host hwnd=65
  // size=2x3" the key hwnd is found at 4, its value starts at 4 + 6 = 10 and ends at the space at
  // 12. For the last field, find returns npos and substr stops at the end of the line.
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  return line.substr(at, line.find(' ', at) - at);
}

// The result points into lines, so a vector passed as a temporary allows its use only within the
// same expression.
const std::string* FindLine(const std::vector<std::string>& lines, const std::string& prefix,
                            const std::string& containing = "") {
  for (const auto& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0 && l.find(containing) != std::string::npos) return &l;
  return nullptr;
}

// Decimal is the form in which the reports give window handles, so these strings can be compared
// directly.
std::string Dec(const void* p) { return std::to_string(reinterpret_cast<UINT_PTR>(p)); }

// Owns the process handle. A process still running when the object goes away is killed with code
// 99, so a failed assertion leaves no program behind.
struct Process {
  PROCESS_INFORMATION pi{};
  // The command is taken by value because CreateProcessA needs a buffer it may write to.
  bool Start(std::string cmd) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    pi.hThread = nullptr;
    return true;
  }
  bool Ended(DWORD ms) const { return WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0; }
  // While the process still runs this gives STILL_ACTIVE (259), so wait with Ended first.
  DWORD Code() const {
    DWORD c = 0;
    GetExitCodeProcess(pi.hProcess, &c);
    return c;
  }
  ~Process() {
    if (!pi.hProcess) return;
    if (!Ended(0)) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
  }
};

class StubLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = TempFile("stub.log");
    SetEnvironmentVariableA("KIV_STUB_LOG", log_.c_str());
  }
  void TearDown() override {
    // A null value removes the variable, so the next test starts from the default answers.
    for (const char* v : {"KIV_STUB_LOG", "KIV_STUB_VERIFY", "KIV_STUB_CHANGE", "KIV_STUB_HOTS", "KIV_STUB_SAGE"})
      SetEnvironmentVariableA(v, nullptr);
    DeleteFileA(log_.c_str());
  }
  HMODULE Load(const char* file) {
    HMODULE m = LoadLibraryA((ToolsDir() + "\\" + file).c_str());
    EXPECT_NE(m, nullptr) << file << " in " << ToolsDir();
    return m;
  }
  std::string log_;
};

TEST_F(StubLibrary, PasswordCplAnswersAsSetLogsAndPopsItsArgument) {
  HMODULE m = Load("PASSWORD.CPL");
  ASSERT_TRUE(m);
  void* fn = reinterpret_cast<void*>(GetProcAddress(m, "VerifyScreenSavePwd"));
  ASSERT_TRUE(fn) << "plain export name";
  int popped = -1;
  // Not a real window, just a recognisable number: 0x1234 is the 4660 expected in the log.
  unsigned hwnd = 0x1234;
  SetEnvironmentVariableA("KIV_STUB_VERIFY", "0");
  EXPECT_EQ(kiv_call_measure(fn, 1, &hwnd, &popped), 0u);
  // One four-byte argument removed by the callee shows the standard calling convention; a C
  // function would leave 0.
  EXPECT_EQ(popped, 4);
  SetEnvironmentVariableA("KIV_STUB_VERIFY", nullptr);
  EXPECT_EQ(kiv_call_measure(fn, 1, &hwnd, &popped), 1u) << "default answer";
  // Unloading comes before the log is read, because the last expected line is written by the
  // unload.
  FreeLibrary(m);
  std::vector<std::string> want = {"PASSWORD.CPL load", "PASSWORD.CPL VerifyScreenSavePwd hwnd=4660 -> 0",
                                   "PASSWORD.CPL VerifyScreenSavePwd hwnd=4660 -> 1", "PASSWORD.CPL unload"};
  EXPECT_EQ(ReadLines(log_), want);
}

// Wine's own MPR.DLL wins over a file of that name, even beside the program, unless the load
// order for the program says native first: HKCU\\Software\\Wine\\AppDefaults\\<exe>\\DllOverrides
// "mpr" = "native,builtin", written before the process starts. (WINEDLLOVERRIDES in the
// environment of a process started from Win32 has no effect.)
TEST_F(StubLibrary, MprStandInIsUsedBesideTheProgramOnlyWithTheNativeOverride) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string dir = std::string(tmp) + "kivtools_" + std::to_string(GetCurrentProcessId()) + "_mpr";
  CreateDirectoryA(dir.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((ExeDir() + "\\stubcall.exe").c_str(), (dir + "\\stubcall.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((ToolsDir() + "\\MPR.DLL").c_str(), (dir + "\\MPR.DLL").c_str(), FALSE));
  std::string out = dir + "\\out.txt";
  const char kApp[] = "Software\\Wine\\AppDefaults\\stubcall.exe";
  // Runs the copied stubcall.exe once and returns the first line of its output, or an empty string
  // if there is none. The override exists only for the length of a native run.
  auto run = [&](bool native) {
    if (native) {
      HKEY key;
      EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kApp) + "\\DllOverrides").c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
      // The 15 bytes are the 14 characters of "native,builtin" and the terminator.
      RegSetValueExA(key, "mpr", 0, REG_SZ, reinterpret_cast<const BYTE*>("native,builtin"), 15);
      RegCloseKey(key);
    }
    Process p;
    // The s: prefix passes a pointer to the text, the rest are numbers: four arguments, hence
    // popped=16 in both results.
    bool ok = p.Start("\"" + dir + "\\stubcall.exe\" \"" + out + "\" MPR.DLL PwdChangePasswordA s:SCRSAVE 77 0 5");
    EXPECT_TRUE(ok && p.Ended(10000));
    if (native) {
      // The subkey must go first, since a key with subkeys can't be deleted.
      RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kApp) + "\\DllOverrides").c_str());
      RegDeleteKeyA(HKEY_CURRENT_USER, kApp);
    }
    auto lines = ReadLines(out);
    return lines.empty() ? std::string() : lines[0];
  };
  SetEnvironmentVariableA("KIV_STUB_CHANGE", "3");
  EXPECT_EQ(run(true), "result=3 popped=16");
  std::vector<std::string> want = {"MPR.DLL load",
                                   "MPR.DLL PwdChangePasswordA provider=SCRSAVE hwnd=77 arg3=0 arg4=5 -> 3",
                                   "MPR.DLL unload"};
  EXPECT_EQ(ReadLines(log_), want);

  // Without this, the three lines of the first run would still be there and the emptiness check
  // below would fail.
  DeleteFileA(log_.c_str());
  EXPECT_EQ(run(false), "result=0 popped=16") << "Wine's built-in answer";
  EXPECT_TRUE(ReadLines(log_).empty()) << "without the override the stand-in is not loaded";
  for (const char* f : {"stubcall.exe", "MPR.DLL", "out.txt"}) DeleteFileA((dir + "\\" + f).c_str());
  RemoveDirectoryA(dir.c_str());
}

// The two variables get opposite values, so a library that read the other one's variable would
// give the wrong answer.
TEST_F(StubLibrary, HotCornerLibrariesAnswerTheirOwnVariables) {
  SetEnvironmentVariableA("KIV_STUB_HOTS", "0");
  SetEnvironmentVariableA("KIV_STUB_SAGE", "1");
  for (const char* lib : {"KivHots.dll", "Sage.DLL"}) {
    HMODULE m = Load(lib);
    ASSERT_TRUE(m);
    void* detect = reinterpret_cast<void*>(GetProcAddress(m, "System_Agent_Detect"));
    void* changed = reinterpret_cast<void*>(GetProcAddress(m, "Screen_Saver_Changed"));
    ASSERT_TRUE(detect && changed) << lib;
    int popped = -1;
    unsigned answer = kiv_call_measure(detect, 0, nullptr, &popped);
    EXPECT_EQ(answer, std::string(lib) == "Sage.DLL" ? 1u : 0u) << lib;
    kiv_call_measure(changed, 0, nullptr, &popped);
    EXPECT_EQ(popped, 0);
    FreeLibrary(m);
  }
  std::vector<std::string> want = {"KivHots.dll load", "KivHots.dll System_Agent_Detect -> 0",
                                   "KivHots.dll Screen_Saver_Changed", "KivHots.dll unload",
                                   "Sage.DLL load", "Sage.DLL System_Agent_Detect -> 1",
                                   "Sage.DLL Screen_Saver_Changed", "Sage.DLL unload"};
  EXPECT_EQ(ReadLines(log_), want);
}

// The host writes report_ and the client writes clientLog_. The client finds its log through the
// inherited environment, so the variable must be set before any process starts.
class PreviewHost : public ::testing::Test {
 protected:
  void SetUp() override {
    report_ = TempFile("host.txt");
    clientLog_ = TempFile("client.log");
    SetEnvironmentVariableA("KIV_CHILDSAVER_LOG", clientLog_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableA("KIV_CHILDSAVER_LOG", nullptr);
    DeleteFileA(report_.c_str());
    DeleteFileA(clientLog_.c_str());
  }
  std::string ChildSaver() const { return "\"" + ExeDir() + "\\childsaver.exe\""; }
  std::string Tool(const char* exe) const { return "\"" + ToolsDir() + "\\" + exe + "\""; }

  // Waits for the client's window in the report and checks how the host described it.
  std::string WaitForClient(const std::string& preview, int w, int h) {
    std::string line;
    // The tree is written again whenever it changes, so the window may first be reported
    // before it is shown: wait for the newest report of it to say it is visible.
    bool seen = WaitFor([&] {
      auto lines = ReadLines(report_);
      // Searches from the end, because older descriptions of the same window stay in the report.
      for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("window depth=1 ", 0) == 0 && it->find("class=KivTestChild") != std::string::npos) {
          line = *it;
          break;
        }
      return !line.empty() && Field(line, "visible") == "1";
    }, 10000);
    // If the window was reported but never became visible, the last line is still used, so the
    // checks below fail with that line in the message rather than with "no client window
    // reported".
    seen = seen || !line.empty();
    EXPECT_TRUE(seen) << "no client window reported";
    if (!seen) return "";
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    EXPECT_EQ(Field(line, "parent"), preview) << line;
    EXPECT_EQ(Field(line, "rect"), "0,0," + std::to_string(w) + "," + std::to_string(h)) << line;
    EXPECT_EQ(Field(line, "client"), size) << line;
    EXPECT_EQ(Field(line, "visible"), "1") << line;
    return line;
  }

  std::string report_, clientLog_;
};

TEST_F(PreviewHost, ReportsTheClientAndItsEndWhenThePreviewIsDestroyed) {
  Process host;
  ASSERT_TRUE(host.Start(Tool("previewhost.exe") + " --report \"" + report_ + "\" --saver " +
                         ExeDir() + "\\childsaver.exe --size 220x140 --timeout 30000"));
  std::string started, hostLine;
  // The report grows while the host starts, so both lines are awaited before any field is read
  // from them.
  ASSERT_TRUE(WaitFor([&] {
    auto lines = ReadLines(report_);
    if (auto l = FindLine(lines, "host ")) hostLine = *l;
    if (auto l = FindLine(lines, "started ")) started = *l;
    return !hostLine.empty() && !started.empty();
  }, 10000));
  std::string preview = Field(hostLine, "preview");
  HWND top = reinterpret_cast<HWND>(std::stoul(Field(hostLine, "hwnd")));
  EXPECT_EQ(Field(hostLine, "size"), "220x140");
  EXPECT_EQ(FindWindowA("KivPreviewHost", nullptr), top);
  EXPECT_EQ(Dec(GetWindow(top, GW_CHILD)), preview) << "the preview area is the first child";
  EXPECT_NE(started.find("/p " + preview), std::string::npos) << started;

  std::string client = WaitForClient(preview, 220, 140);
  EXPECT_EQ(Field(client, "pid"), Field(started, "pid"));
  EXPECT_TRUE(FindLine(ReadLines(report_), "notify create hwnd=" + Field(client, "hwnd")));

  // This message makes the host destroy only the preview area. The client then receives WM_DESTROY
  // and ends with code 0, while the host keeps running until the WM_CLOSE below.
  PostMessageA(top, WM_APP + 1, 0, 0);
  std::string ended = "ended pid=" + Field(started, "pid") + " code=0";
  EXPECT_TRUE(WaitFor([&] { return FindLine(ReadLines(report_), ended) != nullptr; }, 10000)) << ended;
  auto lines = ReadLines(report_);
  EXPECT_TRUE(FindLine(lines, "preview destroyed hwnd=" + preview));
  // FindLine compares the start of a line, so "ncdestroy" can't pass for "destroy" here.
  EXPECT_TRUE(FindLine(ReadLines(clientLog_), "destroy"));
  EXPECT_FALSE(host.Ended(0)) << "the host outlives its preview";

  PostMessageA(top, WM_CLOSE, 0, 0);
  ASSERT_TRUE(host.Ended(5000));
  EXPECT_EQ(host.Code(), 0u);
  EXPECT_EQ(ReadLines(report_).back(), "exit code=0");
}

TEST_F(PreviewHost, ExitingWithoutDestroyingLeavesTheClientOnlyNcDestroy) {
  Process host;
  ASSERT_TRUE(host.Start(Tool("previewhost.exe") + " --report \"" + report_ + "\" --cmd \"" + ChildSaver() +
                         " /p {hex}\" --timeout 30000"));
  std::string started, hostLine;
  ASSERT_TRUE(WaitFor([&] {
    auto lines = ReadLines(report_);
    if (auto l = FindLine(lines, "host ")) hostLine = *l;
    if (auto l = FindLine(lines, "started ")) started = *l;
    return !hostLine.empty() && !started.empty();
  }, 10000));
  // No --size was given to this host, so its default of 200x150 is expected.
  WaitForClient(Field(hostLine, "preview"), 200, 150);
  // The handle is opened while the client is alive. It keeps the exit code readable after the
  // client ends and the process id from being reused.
  HANDLE client = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, std::stoul(Field(started, "pid")));
  ASSERT_TRUE(client);

  // Makes the host exit at once with wParam, here 3, as its code and without destroying its
  // windows.
  PostMessageA(reinterpret_cast<HWND>(std::stoul(Field(hostLine, "hwnd"))), WM_APP + 2, 3, 0);
  ASSERT_TRUE(host.Ended(5000));
  EXPECT_EQ(host.Code(), 3u);
  EXPECT_EQ(ReadLines(report_).back(), "exit without-destroy code=3");

  ASSERT_EQ(WaitForSingleObject(client, 5000), WAIT_OBJECT_0) << "the client never heard of the host's death";
  DWORD code = 0;
  GetExitCodeProcess(client, &code);
  CloseHandle(client);
  EXPECT_TRUE(FindLine(ReadLines(clientLog_), "ncdestroy"));
  // Wine sends no WM_DESTROY to a child whose foreign parent died without destroying it.
  EXPECT_EQ(code, 7u);
}

TEST_F(PreviewHost, KivprevWindowsFirstChildHostsAPreview) {
  Process prev;
  ASSERT_TRUE(prev.Start(Tool("kivprev.exe") + " --report \"" + report_ + "\" --timeout 30000"));
  HWND top = nullptr;
  // The condition also stores the window in top, and waits for the host line because the report is
  // read right after.
  ASSERT_TRUE(WaitFor([&] { return (top = FindWindowA("Kivprev", nullptr)) != nullptr &&
                                   FindLine(ReadLines(report_), "host "); }, 10000));
  HWND area = GetWindow(top, GW_CHILD);
  ASSERT_TRUE(area);
  EXPECT_EQ(GetWindow(area, GW_HWNDNEXT), nullptr) << "one child only";
  EXPECT_EQ(Field(*FindLine(ReadLines(report_), "host "), "preview"), Dec(area));

  Process client;
  // Here the test starts the client itself and hands it the area's handle, so its exit code can be
  // read directly.
  ASSERT_TRUE(client.Start(ChildSaver() + " /p " + Dec(area)));
  WaitForClient(Dec(area), 200, 150);

  PostMessageA(top, WM_CLOSE, 0, 0);
  ASSERT_TRUE(prev.Ended(5000));
  ASSERT_TRUE(client.Ended(5000));
  // Code 0 means WM_DESTROY reached the client; had only WM_NCDESTROY come, it would be 7 as in
  // the test above.
  EXPECT_EQ(client.Code(), 0u) << "closing the window destroys the preview properly";
}

}  // namespace
