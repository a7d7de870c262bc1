// Run modes from the command line, window owners, the preview program, and the shared
// screen-saver settings in the registry.
#include "kivmodes.h"

#include "test_modes_fresh.h"

#include <gtest/gtest.h>
#include <winperf.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const char kSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
const char kDesktopKey[] = "Control Panel\\Desktop";

// The handle is cut to 32 bits and printed through the caller's format, which must take exactly
// one unsigned. A handle of 0x20 gives "32" with %u, "0x20" with 0x%X and "040" with 0%o, the
// three bases the command line tests feed to the parser.
std::string Num(HWND w, const char* fmt) {
  char buf[40];
  snprintf(buf, sizeof buf, fmt, static_cast<unsigned>(reinterpret_cast<UINT_PTR>(w)));
  return buf;
}

// A number that names no window.
HWND NoWindow() {
  // Tries every second number from 0x7FFF0000 upwards and returns the first that IsWindow denies.
  // The answer holds only for the moment of the call, and null means that no number tried was
  // free, so callers check for it.
  for (UINT_PTR n = 0x7FFF0000; n < 0x7FFFFFFF; n += 2)
    if (!IsWindow(reinterpret_cast<HWND>(n))) return reinterpret_cast<HWND>(n);
  return nullptr;
}

// Empties the queue without waiting for new messages, so that the messages which follow showing
// and activating a window are handled before a test asks for the foreground window.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// ---- command line ------------------------------------------------------------------------

enum class Want { Null, Win, Fg };

struct LineCase {
  const char* line;  // {W} {X} {O}: the test window in decimal, hex, octal; {N}: no window
  TKivMode mode;
  // Win stands for the test window and Fg for whatever window was in front when the table started.
  // SetUp puts the test window in front, so both come to the same handle here, and the check
  // separates them from null.
  Want hwnd;
};

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    win_ = CreateWindowA("STATIC", "target", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 50, nullptr,
                         nullptr, nullptr, nullptr);
    ASSERT_NE(win_, nullptr);
    SetForegroundWindow(win_);
    Pump();
    ASSERT_EQ(GetForegroundWindow(), win_);  // so the foreground cases tell null from it
    noWin_ = NoWindow();
    ASSERT_NE(noWin_, nullptr);
  }
  void TearDown() override { DestroyWindow(win_); }

  // Each placeholder is three characters long, which is the fixed length passed to replace. The
  // inner loop ends because the inserted digits never contain a placeholder. With a window handle
  // of 0x20, "prog /p:{W}" becomes "prog /p:32".
  std::string Expand(std::string s) {
    const std::pair<const char*, std::string> subs[] = {
        {"{W}", Num(win_, "%u")}, {"{X}", Num(win_, "0x%X")},
        {"{O}", Num(win_, "0%o")}, {"{N}", Num(noWin_, "%u")}};
    for (const auto& sub : subs)
      for (size_t p; (p = s.find(sub.first)) != std::string::npos;) s.replace(p, 3, sub.second);
    return s;
  }

  HWND win_ = nullptr;
  HWND noWin_ = nullptr;
};

// The table pins the grammar. A quoted program name runs to its closing quote; then may come one
// '-', then one '/', then a letter in either case, so "-/s" passes while "/-s", "//s" and "--s" do
// not. Text after the letter is no obstacle in "/saver". The preview letters p and l need a number
// that names a live window, otherwise the mode is kmNone; c and a keep their mode and fall back to
// the foreground window.
TEST_F(CommandLine, TableOfSwitches) {
  const LineCase cases[] = {
      {"prog", kmCRegular, Want::Null},
      {"prog    ", kmCRegular, Want::Null},
      {"\"C:\\Program Files\\My Savers\\pelms one.scr\"", kmCRegular, Want::Null},
      {"\"C:\\Program Files\\My Savers\\pelms one.scr\" /s", kmSFull, Want::Null},
      {"\"C:\\Program Files\\pelms.scr\"/s", kmSFull, Want::Null},
      {"\"C:\\Program Files\\pelms.scr /s", kmNone, Want::Null},
      {"\"\"", kmCRegular, Want::Null},
      {"prog /s", kmSFull, Want::Null},
      {"prog -s", kmSFull, Want::Null},
      {"prog S", kmSFull, Want::Null},
      {"prog -/s", kmSFull, Want::Null},
      {"prog /saver", kmSFull, Want::Null},
      {"prog /S {W}", kmSFull, Want::Null},
      {"prog //s", kmNone, Want::Null},
      {"prog --s", kmNone, Want::Null},
      {"prog /-s", kmNone, Want::Null},
      {"prog \t/s", kmNone, Want::Null},
      {"prog /p {W}", kmSPMain, Want::Win},
      {"prog /p:{W}", kmSPMain, Want::Win},
      {"prog /p{W}", kmSPMain, Want::Win},
      {"prog /p : :{W}", kmSPMain, Want::Win},
      {"prog /l {W}", kmSPMain, Want::Win},
      {"prog -P {W}", kmSPMain, Want::Win},
      {"prog L{W} trailing", kmSPMain, Want::Win},
      {"prog /p {X}", kmSPMain, Want::Win},
      {"prog /p {O}", kmSPMain, Want::Win},
      {"prog /p {N}", kmNone, Want::Null},
      {"prog /l:{N}", kmNone, Want::Null},
      {"prog /p 0", kmNone, Want::Null},
      {"prog /p -1", kmNone, Want::Null},
      {"prog /p 99999999999999999999999", kmNone, Want::Null},
      {"prog /p", kmNone, Want::Null},
      {"prog /p  ::  ", kmNone, Want::Null},
      {"prog /preview 5", kmNone, Want::Null},
      {"prog /p x{W}", kmNone, Want::Null},
      {"prog /c", kmCRegular, Want::Fg},
      {"prog /c:{N}", kmCRegular, Want::Fg},
      {"prog /config", kmCRegular, Want::Fg},
      {"prog -c junk", kmCRegular, Want::Fg},
      {"prog /c {W}", kmCRegular, Want::Win},
      {"prog /C:{X}", kmCRegular, Want::Win},
      {"prog c{O}", kmCRegular, Want::Win},
      {"prog /a {W}", kmPasswordChange, Want::Win},
      {"prog /a", kmPasswordChange, Want::Fg},
      {"prog -A {N}", kmPasswordChange, Want::Fg},
      {"prog /x", kmNone, Want::Null},
      {"prog /", kmNone, Want::Null},
      {"prog -", kmNone, Want::Null},
      {"prog -/", kmNone, Want::Null},
      {"prog /1", kmNone, Want::Null},
      {"prog /\xE9", kmNone, Want::Null},
  };
  HWND fg = GetForegroundWindow();
  for (const LineCase& c : cases) {
    std::string line = Expand(c.line);
    // No case expects kmAbout or a handle of 1, so an output that the parser leaves unwritten
    // fails the comparison.
    TKivMode mode = kmAbout;
    HWND hwnd = reinterpret_cast<HWND>(1);
    ParseCommandLineText(line.c_str(), &mode, &hwnd);
    HWND want = c.hwnd == Want::Win ? win_ : c.hwnd == Want::Fg ? fg : nullptr;
    // The names are compared instead of the numbers so that a failure prints a readable mode.
    EXPECT_EQ(KivModeName(mode), KivModeName(c.mode)) << line;
    EXPECT_EQ(hwnd, want) << line;
  }
}

TEST_F(CommandLine, AnyTextOfAnyLengthGivesAMode) {
  TKivMode mode;
  HWND hwnd;
  // A null line is accepted and counts like a bare program name: regular configuration.
  ParseCommandLineText(nullptr, &mode, &hwnd);
  EXPECT_EQ(mode, kmCRegular);

  // Each line stretches one scanning step to 100000 characters: a number far beyond any integer
  // type, a run of separators, a quote that never closes, blanks only, and a run of dashes.
  const std::string longLines[] = {
      "prog /p " + std::string(100000, '7'), "prog /c " + std::string(100000, ':'),
      "\"" + std::string(100000, 'x'), std::string(100000, ' '), "prog " + std::string(100000, '-')};
  for (const std::string& line : longLines) {
    ParseCommandLineText(line.c_str(), &mode, &hwnd);
    // Only the start of the line goes into the message, because the whole would be 100000
    // characters.
    EXPECT_TRUE(mode == kmNone || mode == kmCRegular) << line.substr(0, 20);
  }

  // The fixed seed makes the generator give the same lines on each run, so a failure can be
  // repeated.
  std::mt19937 rng(5);
  for (int i = 0; i < 3000; ++i) {
    std::string line(rng() % 40, ' ');
    // The bytes range from 1 to 255. Zero is left out because it would end the C string early;
    // values above 127 become negative where char is signed, which tries the parser's handling of
    // such characters.
    for (char& ch : line) ch = static_cast<char>(1 + rng() % 255);
    ParseCommandLineText(("prog " + line).c_str(), &mode, &hwnd);
    EXPECT_TRUE(mode == kmNone || mode == kmSFull || mode == kmSPMain || mode == kmCRegular ||
                mode == kmPasswordChange);
    // Modes that use no window must also clear the handle, even though the previous line may have
    // left a window in it.
    if (mode == kmNone || mode == kmSFull) {
      EXPECT_EQ(hwnd, nullptr);
    }
  }
}

// The public road reads the process's own command line.
TEST(ParseCommandLine, ReadsTheProcessCommandLine) {
  // The same test body plays two parts. In the fresh child it parses that process's own command
  // line and compares the result with KIV_EXPECT; otherwise it goes on below and starts one child
  // per command line.
  if (KivInFreshChild("ParseCommandLine.ReadsTheProcessCommandLine")) {
    char want[64] = "";
    GetEnvironmentVariableA("KIV_EXPECT", want, sizeof want);
    ParseCommandLine(&gKivMode, &gKivHWnd);
    char got[64];
    snprintf(got, sizeof got, "%s %u", KivModeName(gKivMode).c_str(),
             static_cast<unsigned>(reinterpret_cast<UINT_PTR>(gKivHWnd)));
    EXPECT_STREQ(got, want);
    return;
  }
  // Window handles are valid across processes, so the child can recognise this window by number.
  // It must stay alive until the last child has finished, which is why it is destroyed only after
  // the loop.
  HWND w = CreateWindowA("STATIC", "host", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                         nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  const std::string id = Num(w, "%u");
  // The second string is what the child prints as mode name, blank and decimal handle. The "-c:"
  // run passes the handle in hex and still expects it back in decimal, which shows that the number
  // was really parsed.
  const std::pair<std::string, std::string> runs[] = {
      {"/s", "kmSFull 0"},
      {"/p " + id, "kmSPMain " + id},
      {"-c:" + Num(w, "0x%x"), "kmCRegular " + id},
      {"/x", "kmNone 0"},
  };
  for (const auto& run : runs)
    EXPECT_EQ(KivRunFresh("ParseCommandLine.ReadsTheProcessCommandLine", run.first,
                          {{"KIV_EXPECT", run.second}}),
              0u)
        << run.first;
  DestroyWindow(w);
}

TEST(KivModeName, NamesEveryModeAndNoOther) {
  // The order of this list fixes the numeric values of the modes from 0 to 11. Inserting or moving
  // an enumerator breaks the comparison, and 12 is the first value expected to have no name.
  const char* names[] = {"kmNone",   "kmSaver",    "kmSFull",   "kmSPreview",
                         "kmSPConfig", "kmSPMain", "kmConfig",  "kmCRegular",
                         "kmCActive", "kmAbout",   "kmPasswordChange", "kmPasswordVerify"};
  for (int m = 0; m < 12; ++m) EXPECT_EQ(KivModeName(static_cast<TKivMode>(m)), names[m]);
  EXPECT_EQ(KivModeName(static_cast<TKivMode>(12)), "km_????");
  EXPECT_EQ(KivModeName(static_cast<TKivMode>(255)), "km_????");
}

// ---- the preview program -------------------------------------------------------------------

// Reads and dismisses the "Error" message boxes that appear while it runs.
class ErrorBoxWatcher {
 public:
  // A message box blocks the thread that opens it, so the boxes have to be read and closed from a
  // second thread while the test thread waits inside the call.
  ErrorBoxWatcher()
      : thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
  ~ErrorBoxWatcher() { Join(); }
  // The thread is joined before the texts are copied, so the vector needs no lock. The destructor
  // may join again afterwards without harm.
  std::vector<std::string> Stop() {
    Join();
    return texts_;
  }

 private:
  static BOOL CALLBACK FindText(HWND child, LPARAM lp) {
    char cls[32], text[256];
    GetClassNameA(child, cls, sizeof cls);
    // Only a static control with text is wanted; one without text, such as the icon of a message
    // box, is passed over. Returning FALSE ends the enumeration at the first match.
    if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
      *reinterpret_cast<std::string*>(lp) = text;
      return FALSE;
    }
    return TRUE;
  }
  void Watch() {
    while (!stop_) {
      HWND box = FindWindowA("#32770", "Error");
      if (box && IsWindowVisible(box)) {
        std::string text;
        EnumChildWindows(box, FindText, reinterpret_cast<LPARAM>(&text));
        // A box whose text cannot be read yet is left open and looked at again on the next round,
        // so no empty entry is recorded.
        if (!text.empty()) {
          texts_.push_back(text);
          // The message is posted, not sent, so this thread does not wait for the handler. It then
          // waits until the box is gone; otherwise the next round could find the same box and
          // record its text twice.
          PostMessageA(box, WM_COMMAND, IDOK, 0);
          while (IsWindow(box) && !stop_) Sleep(5);
        }
      }
      Sleep(10);
    }
  }
  static DWORD WINAPI Run(LPVOID self) {
    static_cast<ErrorBoxWatcher*>(self)->Watch();
    return 0;
  }
  // The flag has to be set before the wait, because Watch ends only when it sees it. Clearing the
  // handle makes a second call do nothing, and the same test covers a thread that could not be
  // created.
  void Join() {
    stop_ = true;
    if (thread_) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
  }
  std::atomic<bool> stop_{false};
  std::vector<std::string> texts_;
  // Must stay the last member. Members are initialised in the order of declaration, and the thread
  // starts using stop_ and texts_ as soon as it is created.
  HANDLE thread_;
};

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcA(h, m, w, l);
}

TEST(Kivprev, MissingProgramTellsTheUserTwice) {
  // The test needs a desktop without a Kivprev window, since the parser would find that one
  // instead of reporting an error.
  ASSERT_EQ(FindWindowA("Kivprev", nullptr), nullptr);
  ErrorBoxWatcher watcher;
  TKivMode mode;
  HWND hwnd;
  ParseCommandLineText("prog /p kivprev", &mode, &hwnd);
  // The parser returns only after its boxes are closed, so by now both texts have been collected.
  // The comparison below also checks their order.
  std::vector<std::string> texts = watcher.Stop();
  EXPECT_EQ(mode, kmNone);
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(texts, (std::vector<std::string>{"Error creating Kivprev process",
                                             "Could not find KivPrev for preview"}));
}

TEST(Kivprev, RunningProgramGivesItsFirstChild) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  // The test plays the preview program itself: a window of this class in its own process is what
  // the search is expected to find.
  wc.lpszClassName = "Kivprev";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND host = CreateWindowA("Kivprev", "preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                            200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(host, nullptr);

  {  // without a child window: two messages and no mode
    ErrorBoxWatcher watcher;
    // The host window is found but has no child, so the result is null and exactly one text is
    // collected.
    EXPECT_EQ(CheckForKivprev(), nullptr);
    EXPECT_EQ(watcher.Stop(), (std::vector<std::string>{"Could not find Kivprev child"}));
  }
  HWND child = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host, nullptr,
                             nullptr, nullptr);
  // Three accepted spellings, each with a different separator before the name: a blank, a colon
  // and none at all. The watcher is gone by now, so a message box raised from here on would hold
  // up the test until someone closed it.
  for (const char* line : {"prog /p kivprev", "prog /l:KivPrev", "prog -pKIVPREV"}) {
    TKivMode mode;
    HWND hwnd;
    ParseCommandLineText(line, &mode, &hwnd);
    EXPECT_EQ(mode, kmSPMain) << line;
    EXPECT_EQ(hwnd, child) << line;
  }
  TKivMode mode;
  HWND hwnd;
  ParseCommandLineText("prog /p KIVprev", &mode, &hwnd);  // not one of the three spellings
  EXPECT_EQ(mode, kmNone);
  // One trailing blank is enough to spoil the match, so the rest of the line must equal a spelling
  // exactly.
  ParseCommandLineText("prog /p kivprev ", &mode, &hwnd);
  EXPECT_EQ(mode, kmNone);
  // Destroying the host destroys its child too. It has to come before the class is unregistered,
  // which fails while a window of the class exists.
  DestroyWindow(host);
  UnregisterClassA("Kivprev", wc.hInstance);
}

// ---- owners of windows ---------------------------------------------------------------------

TEST(ModuleName, ToolhelpFindsProcessesOfTheRealList) {
  // The expected name is the program's file name without path and extension, in upper case, so
  // this test depends on the executable being called test_modes.exe.
  EXPECT_EQ(ModuleNameFromProcessIdToolhelp(GetCurrentProcessId()), "TEST_MODES");
  EXPECT_EQ(ModuleNameFromProcessIdToolhelp(0xFFFFFFF0u), "");
}

TEST(ModuleName, NullOrDeadWindowGivesNoName) {
  EXPECT_EQ(ModuleNameFromHWnd(nullptr), "");
  HWND w = CreateWindowA("STATIC", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                         nullptr);
  // The handle is kept after the window is destroyed, which gives a number that did name a window
  // but no longer does.
  DestroyWindow(w);
  EXPECT_EQ(ModuleNameFromHWnd(w), "");
  // Wine is NT by default, and its performance data holds no process objects.
  EXPECT_EQ(ModuleNameFromProcessIdPerfData(GetCurrentProcessId()), "");
}

// Under the 9x family the owner of a window comes from the tool-help list, and the development
// environment's foreground window is not taken as a dialog owner.
TEST(ModuleName, NinetyFivePathAndDevelopmentEnvironment) {
  // Held in one variable because the check for the child and the launch of the child must use the
  // same test name.
  const char* name = "ModuleName.NinetyFivePathAndDevelopmentEnvironment";
  if (KivInFreshChild(name)) {
    OSVERSIONINFOA vi = {};
    vi.dwOSVersionInfoSize = sizeof vi;
    GetVersionExA(&vi);
    // Stops the child if the Windows 98 setting did not take effect; the checks below would
    // otherwise run on the NT path.
    ASSERT_EQ(vi.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    HWND w = CreateWindowA("STATIC", "ide", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 50, nullptr,
                           nullptr, nullptr, nullptr);
    SetForegroundWindow(w);
    Pump();
    EXPECT_EQ(ModuleNameFromHWnd(w), "TEST_MODES");
    ASSERT_EQ(GetForegroundWindow(), w);
    TKivMode mode;
    HWND hwnd;
    // The reference case: with no development environment name set, the foreground window is
    // handed over as owner.
    ParseCommandLineText("prog /c", &mode, &hwnd);
    EXPECT_EQ(hwnd, w);
    // Naming this very program as the development environment makes the foreground window belong
    // to it. From here on the fallback gives null while the mode stays as parsed.
    gKivDevEnvModuleName = "TEST_MODES";
    ParseCommandLineText("prog /a", &mode, &hwnd);
    EXPECT_EQ(mode, kmPasswordChange);
    EXPECT_EQ(hwnd, nullptr);
    // Zero names no window, so this line also takes the fallback to the foreground window and
    // meets the same exclusion.
    ParseCommandLineText("prog /c:0", &mode, &hwnd);
    EXPECT_EQ(mode, kmCRegular);
    EXPECT_EQ(hwnd, nullptr);
    DestroyWindow(w);
    return;
  }
  // Wine reads a version setting per executable from this key. It must be written before the child
  // starts, and it is removed afterwards so that later runs of the program see the default version
  // again.
  const char* key = "Software\\Wine\\AppDefaults\\test_modes.exe";
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr),
            ERROR_SUCCESS);
  // The size of 6 counts the five characters of "win98" and the terminating zero, as a string
  // value requires.
  RegSetValueExA(k, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
  RegCloseKey(k);
  EXPECT_EQ(KivRunFresh(name, ""), 0u);
  RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

TEST(PerfCounterIndex, ListOfPairs) {
  // The list alternates index and name, each ended by a zero. The literals are split after the
  // zeros because a digit directly after \0 would be read as part of the octal escape: "1\01847"
  // would hold the character \01 followed by "847".
  const char list[] = "1\0" "1847\0" "2\0System\0" "230\0Process\0" "784\0ID Process\0"
                      "x9\0Bad\0" "\0";
  const size_t size = sizeof list - 1;  // the literal's own terminator is not data
  // Names must match whole and in case, so "process" and "Proc" give -1. "1847" is found as the
  // name of entry 1, not as an index. The entry with index text "x9" is found but its number reads
  // as 0, which differs from the -1 for a missing name.
  const std::pair<const char*, int> cases[] = {
      {"Process", 230}, {"ID Process", 784}, {"System", 2}, {"1847", 1},
      {"process", -1},  {"Proc", -1},        {"Bad", 0},    {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(PerfCounterIndexInList(list, size, c.first), c.second);
  // A list cut anywhere, without its terminators, is read only within its size.
  for (size_t cut = 0; cut <= size; ++cut) {
    // The copy ends exactly at the cut, so no later part of the list lies behind it to be read by
    // accident. The outcome must be the complete match or none, never a number from a half-read
    // entry.
    std::vector<char> part(list, list + cut);
    int got = PerfCounterIndexInList(part.data(), part.size(), "ID Process");
    EXPECT_TRUE(got == -1 || got == 784) << cut;
  }
}

// A performance data block as NT gives it: one "Process" object with two counters and
// instances, each followed by its counter block holding the process id at offset 8.
class PerfBlock : public ::testing::Test {
 protected:
  static const int kIdCounter = 784;
  template <typename T>
  size_t Put(const T& v) {
    // Returns an offset and not a pointer, because the vector may move its storage when more is
    // appended.
    size_t at = data_.size();
    data_.resize(at + sizeof v);
    memcpy(&data_[at], &v, sizeof v);
    return at;
  }
  // Lays out the block in reading order: data header, object header, two counter definitions, then
  // for each instance its definition, its name and its counters. Lengths not set here, such as
  // TotalByteLength, stay zero.
  void Build(const std::vector<std::pair<std::wstring, DWORD>>& instances) {
    data_.clear();
    PERF_DATA_BLOCK block = {};
    block.HeaderLength = sizeof block;
    block.NumObjectTypes = 1;
    Put(block);
    PERF_OBJECT_TYPE object = {};
    object.HeaderLength = sizeof object;
    object.NumCounters = 2;
    // This length leads from the object header to the first instance, so it must cover both
    // counter definitions.
    object.DefinitionLength = sizeof object + 2 * sizeof(PERF_COUNTER_DEFINITION);
    object.NumInstances = static_cast<LONG>(instances.size());
    objectAt_ = Put(object);
    PERF_COUNTER_DEFINITION cpu = {};
    cpu.ByteLength = sizeof cpu;
    cpu.CounterNameTitleIndex = 6;
    // Counter offsets count from the start of the counter block, whose own length field takes the
    // first four bytes. The two values therefore sit at 4 and 8.
    cpu.CounterOffset = 4;
    Put(cpu);
    PERF_COUNTER_DEFINITION id = cpu;
    id.CounterNameTitleIndex = kIdCounter;
    id.CounterOffset = 8;
    Put(id);
    for (const auto& inst : instances) {
      PERF_INSTANCE_DEFINITION def = {};
      DWORD nameBytes = static_cast<DWORD>((inst.first.size() + 1) * sizeof(WCHAR));
      def.NameOffset = sizeof def;
      def.NameLength = nameBytes;
      // The name, including its terminator, is padded to a multiple of eight. L"Idle" takes 10
      // bytes and is padded to 16, and the counter block begins right after that.
      def.ByteLength = sizeof def + ((nameBytes + 7) & ~7u);
      size_t at = Put(def);
      data_.resize(at + def.ByteLength, 0);
      memcpy(&data_[at + def.NameOffset], inst.first.c_str(), nameBytes);
      PERF_COUNTER_BLOCK counters = {};
      // Twelve bytes: the length field itself and the two four-byte counters put behind it.
      counters.ByteLength = 12;
      Put(counters);
      // A recognisable value in the first counter. A lookup that used the wrong counter offset
      // would find it as a process id, which the search for 0x5555 rules out.
      Put(DWORD(0x5555));
      Put(inst.second);
    }
  }
  AnsiString Find(DWORD pid, int counter = kIdCounter) {
    return ModuleNameFromPerfDataBlock(data_.data(), data_.size(), pid, counter);
  }
  std::vector<BYTE> data_;
  // Where the object header begins, so that a test can overwrite single fields in the finished
  // block.
  size_t objectAt_ = 0;
};

TEST_F(PerfBlock, FindsAnyInstanceButTheLast) {
  // The names come back in upper case and without extension, so "svchost.exe" is expected as
  // SVCHOST. Process id 0 is an ordinary id here and must be found too.
  Build({{L"Idle", 0}, {L"explorer", 200}, {L"svchost.exe", 300}, {L"_Total", 400}});
  EXPECT_EQ(Find(0), "IDLE");
  EXPECT_EQ(Find(200), "EXPLORER");
  EXPECT_EQ(Find(300), "SVCHOST");
  EXPECT_EQ(Find(400), "");  // the last instance is never compared
  EXPECT_EQ(Find(0x5555), "");
  EXPECT_EQ(Find(999), "");
  EXPECT_EQ(Find(200, 785), "");  // no "ID Process" counter in the object
}

TEST_F(PerfBlock, TruncatedOrCorruptBlocksStayInside) {
  // The second instance is needed because the last one is never compared; alone, "explorer" would
  // not be found.
  Build({{L"explorer", 200}, {L"last", 300}});
  for (size_t cut = 0; cut <= data_.size(); ++cut) {
    // Only the size passed in shrinks while the buffer stays whole. The lookup must go by that
    // size and may give nothing or the right name, never part of one.
    AnsiString got = ModuleNameFromPerfDataBlock(data_.data(), cut, 200, kIdCounter);
    EXPECT_TRUE(got.empty() || got == "EXPLORER") << cut;
  }
  EXPECT_EQ(ModuleNameFromPerfDataBlock(data_.data(), data_.size(), 200, kIdCounter), "EXPLORER");

  // No objects at all, as Wine answers: the header is all there is.
  PERF_DATA_BLOCK empty = {};
  empty.HeaderLength = sizeof empty;
  EXPECT_EQ(ModuleNameFromPerfDataBlock(&empty, sizeof empty, 200, kIdCounter), "");

  const size_t fields[] = {offsetof(PERF_OBJECT_TYPE, HeaderLength),
                           offsetof(PERF_OBJECT_TYPE, DefinitionLength),
                           offsetof(PERF_OBJECT_TYPE, NumCounters),
                           offsetof(PERF_OBJECT_TYPE, NumInstances)};
  for (size_t field : fields)
    for (DWORD bad : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
      // The block is rebuilt for each value so that just one field is wrong at a time. The large
      // values provoke overflow in sums and products, and 0xFFFFFFF0 and 0xFFFFFFFF become
      // negative in the signed counts.
      Build({{L"explorer", 200}, {L"last", 300}});
      memcpy(&data_[objectAt_ + field], &bad, sizeof bad);
      AnsiString got = Find(200);
      EXPECT_TRUE(got.empty() || got == "EXPLORER") << field << " " << bad;
    }
  // An instance whose name offset and lengths point far outside.
  Build({{L"explorer", 200}, {L"last", 300}});
  // The offset of the first instance definition, which follows the object header and its two
  // counter definitions.
  size_t inst = objectAt_ + sizeof(PERF_OBJECT_TYPE) + 2 * sizeof(PERF_COUNTER_DEFINITION);
  // So close to the top of the 32-bit range that adding 0x100 wraps round to zero; a bounds check
  // that adds first would be deceived.
  DWORD outside = 0xFFFFFF00u;
  memcpy(&data_[inst + offsetof(PERF_INSTANCE_DEFINITION, NameOffset)], &outside, sizeof outside);
  EXPECT_EQ(Find(200), "");
  // The bad name offset from the step before is still in place, so now both fields point outside.
  memcpy(&data_[inst + offsetof(PERF_INSTANCE_DEFINITION, ByteLength)], &outside, sizeof outside);
  EXPECT_EQ(Find(200), "");
}

// ---- shared settings in the registry ---------------------------------------------------------

struct RegValue {
  std::string name;
  DWORD type;
  std::vector<BYTE> data;
  // The type takes part in the comparison: the same bytes stored as REG_BINARY and as REG_DWORD
  // count as different values.
  bool operator==(const RegValue& o) const {
    return name == o.name && type == o.type && data == o.data;
  }
};

// The values of a key as they stand, and putting them back.
struct KeySnapshot {
  // Only the pointer is kept, so the string must outlive the snapshot. The callers pass constants.
  const char* path;
  // Tells a missing key from an empty one, since Restore removes the first and leaves the second
  // in place.
  bool existed = false;
  std::vector<RegValue> values;

  explicit KeySnapshot(const char* p) : path(p) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return;
    existed = true;
    for (DWORD i = 0;; ++i) {
      char name[256];
      BYTE data[4096];
      // The call overwrites both lengths with the sizes it found, so they have to be set to the
      // full buffer sizes again on each pass.
      DWORD nameLen = sizeof name, dataLen = sizeof data, type;
      if (RegEnumValueA(k, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS)
        break;
      values.push_back({name, type, std::vector<BYTE>(data, data + dataLen)});
    }
    RegCloseKey(k);
  }
  // Clears the key first, because writing the old values back would not remove the ones a test has
  // added.
  void Restore() const {
    ClearKey(path);
    if (!existed) {
      RegDeleteKeyA(HKEY_CURRENT_USER, path);
      return;
    }
    for (const RegValue& v : values) Write(path, v.name.c_str(), v.type, v.data);
  }
  static void ClearKey(const char* path) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    char name[256];
    DWORD len;
    // Deleting a value moves the others down, so index 0 is read again and again until nothing is
    // left. Counting upwards would skip every second value.
    while (len = sizeof name, RegEnumValueA(k, 0, name, &len, nullptr, nullptr, nullptr,
                                            nullptr) == ERROR_SUCCESS)
      RegDeleteValueA(k, name);
    RegCloseKey(k);
  }
  // Creates the key if it is missing. A failed assertion leaves only this function, so the calling
  // test carries on.
  static void Write(const char* path, const char* name, DWORD type,
                    const std::vector<BYTE>& data) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(k);
  }
};

// Copies the number as it lies in memory, so on Windows Dword(1) gives the bytes 1, 0, 0, 0.
std::vector<BYTE> Dword(DWORD v) {
  return std::vector<BYTE>(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4);
}
// The terminating zero is part of the data: Sz("1") is the two bytes 0x31 and 0.
std::vector<BYTE> Sz(const char* s) {
  return std::vector<BYTE>(s, s + strlen(s) + 1);
}
std::vector<BYTE> Bytes(std::initializer_list<BYTE> b) { return std::vector<BYTE>(b); }

// Returns false for a missing key or value and also for data over 256 bytes; the output is then
// left as it was.
bool ReadValue(const char* path, const char* name, RegValue* out) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  BYTE data[256];
  DWORD len = sizeof data, type;
  bool ok = RegQueryValueExA(k, name, nullptr, &type, data, &len) == ERROR_SUCCESS;
  RegCloseKey(k);
  if (ok) *out = {name, type, std::vector<BYTE>(data, data + len)};
  return ok;
}

class SharedSettings : public ::testing::Test {
 protected:
  // The tests write to the current user's real settings, so both keys are put back after each one.
  // The slot is cleared as well, or the next test would get its answers from this one's function.
  void TearDown() override {
    saver_.Restore();
    desktop_.Restore();
    GetSysValueProc = nullptr;
  }
  void WriteSaver(const char* name, DWORD type, const std::vector<BYTE>& data) {
    KeySnapshot::Write(kSaverKey, name, type, data);
  }
  void ExpectSaverValue(const char* name, DWORD type, const std::vector<BYTE>& data,
                        const std::string& why) {
    RegValue v;
    ASSERT_TRUE(ReadValue(kSaverKey, name, &v)) << name << " " << why;
    EXPECT_EQ(v, (RegValue{name, type, data})) << name << " " << why;
  }
  // The snapshots are taken while the fixture is constructed, before the test body can change
  // anything.
  KeySnapshot saver_{kSaverKey};
  KeySnapshot desktop_{kDesktopKey};
};

const struct {
  const char* name;
  DWORD type;
  std::vector<BYTE> data;
} kDefaults[] = {
    {"Password Delay", REG_DWORD, Dword(30)},   {"Password Delay Index", REG_DWORD, Dword(0)},
    {"Mouse Threshold", REG_DWORD, Dword(100)}, {"Mouse Threshold Index", REG_DWORD, Dword(1)},
    {"Mouse Corners", REG_SZ, Sz("----")},      {"Mute Sound", REG_DWORD, Dword(0)},
    {"Active Config", REG_DWORD, Dword(0)},
};

TEST_F(SharedSettings, InitialiseFillsAnEmptyOrMissingKey) {
  for (bool keyExists : {false, true}) {
    // Each round starts without the key. The second then creates it with one unrelated value, so
    // the defaults must be added beside existing data.
    KeySnapshot::ClearKey(kSaverKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, kSaverKey);
    if (keyExists) KeySnapshot::Write(kSaverKey, "Other", REG_SZ, Sz("kept"));
    InitialiseRegistry();
    for (const auto& d : kDefaults)
      ExpectSaverValue(d.name, d.type, d.data, keyExists ? "empty key" : "missing key");
    KeySnapshot after(kSaverKey);
    // Seven defaults, or eight values with "Other": nothing further may be written and the
    // unrelated value must survive.
    EXPECT_EQ(after.values.size(), sizeof kDefaults / sizeof kDefaults[0] + (keyExists ? 1 : 0));
    EXPECT_EQ(KeySnapshot(kDesktopKey).values, desktop_.values);
  }
}

TEST_F(SharedSettings, InitialiseKeepsReadableValuesAndFixesOthers) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> before;
    DWORD afterType;
    std::vector<BYTE> after;
  };
  // Data longer than four bytes cannot be read as a number and is replaced; shorter data is kept
  // with its type. Indexes must also be in range: 0 and 1 pass for the password delay while 2 is
  // reset, and 3 passes for the mouse threshold while 4 is reset. The corners allow five bytes, so
  // "Y-N-" with its zero just fits and "Y-N-Y" with six is replaced.
  const Case cases[] = {
      {"Password Delay Index", REG_DWORD, Dword(1), REG_DWORD, Dword(1)},
      {"Password Delay Index", REG_DWORD, Dword(2), REG_DWORD, Dword(0)},
      {"Password Delay Index", REG_BINARY, Dword(0xFFFFFFFF), REG_DWORD, Dword(0)},
      {"Password Delay Index", REG_SZ, Sz("1"), REG_DWORD, Dword(0)},  // reads as 0x31
      {"Password Delay Index", REG_BINARY, Bytes({1, 0, 0, 0, 0}), REG_DWORD, Dword(0)},
      {"Mouse Threshold Index", REG_DWORD, Dword(3), REG_DWORD, Dword(3)},
      {"Mouse Threshold Index", REG_DWORD, Dword(4), REG_DWORD, Dword(1)},
      {"Mouse Threshold Index", REG_BINARY, Bytes({2}), REG_BINARY, Bytes({2})},
      {"Password Delay", REG_DWORD, Dword(600), REG_DWORD, Dword(600)},
      {"Password Delay", REG_SZ, Sz("12345"), REG_DWORD, Dword(30)},
      {"Mouse Threshold", REG_DWORD, Dword(5), REG_DWORD, Dword(5)},
      {"Mouse Threshold", REG_BINARY, Bytes({}), REG_BINARY, Bytes({})},
      {"Mouse Corners", REG_SZ, Sz("Y-N-"), REG_SZ, Sz("Y-N-")},
      {"Mouse Corners", REG_SZ, Sz("YN"), REG_SZ, Sz("YN")},
      {"Mouse Corners", REG_SZ, Sz("Y-N-Y"), REG_SZ, Sz("----")},
      {"Mouse Corners", REG_SZ, Sz("YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY"), REG_SZ,
       Sz("----")},
      {"Mouse Corners", REG_DWORD, Dword(7), REG_DWORD, Dword(7)},
      {"Mute Sound", REG_BINARY, Bytes({1, 2, 3, 4, 5, 6, 7, 8}), REG_DWORD, Dword(0)},
      {"Mute Sound", REG_DWORD, Dword(1), REG_DWORD, Dword(1)},
      {"Active Config", REG_DWORD, Dword(1), REG_DWORD, Dword(1)},
  };
  for (const Case& c : cases) {
    // With only the case's own value present, every other setting must come out as its default,
    // which the inner loop below checks.
    KeySnapshot::ClearKey(kSaverKey);
    WriteSaver(c.name, c.type, c.before);
    InitialiseRegistry();
    ExpectSaverValue(c.name, c.afterType, c.after, "case of " + std::to_string(c.before.size()));
    for (const auto& d : kDefaults)
      if (strcmp(d.name, c.name) != 0) ExpectSaverValue(d.name, d.type, d.data, c.name);
  }
}

// The cached answer outlives the test, because TearDown restores the registry but not the cache.
// No other test here asks for svUsePassword.
TEST_F(SharedSettings, UsePasswordIsReadAgainUntilFoundMissing) {
  const char* name = "ScreenSaveUsePassword";
  KeySnapshot::Write(kDesktopKey, name, REG_DWORD, Dword(1));
  EXPECT_EQ(GetSysValue(svUsePassword, nullptr), 1);
  KeySnapshot::Write(kDesktopKey, name, REG_DWORD, Dword(0));
  EXPECT_EQ(GetSysValue(svUsePassword, nullptr), 0);
  KeySnapshot::Write(kDesktopKey, name, REG_BINARY, Bytes({3}));
  EXPECT_EQ(GetSysValue(svUsePassword, nullptr), 3);
  KeySnapshot::Write(kDesktopKey, name, REG_SZ, Sz("1"));  // "1" and its zero: 0x31
  EXPECT_EQ(GetSysValue(svUsePassword, nullptr), 0x31);

  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  RegDeleteValueA(k, name);
  RegCloseKey(k);
  EXPECT_EQ(GetSysValue(svUsePassword, nullptr), 0);
  KeySnapshot::Write(kDesktopKey, name, REG_DWORD, Dword(1));
  EXPECT_EQ(GetSysValue(svUsePassword, nullptr), 0);  // cached for the rest of the process
}

TEST_F(SharedSettings, UnopenableKeyGivesDefaultsUncached) {
  KeySnapshot::ClearKey(kSaverKey);
  RegDeleteKeyA(HKEY_CURRENT_USER, kSaverKey);
  // Asked twice, and followed by real values below, to show that a default given for a missing key
  // is not remembered. The 15 and 50 differ from the 30 and 100 that InitialiseRegistry writes.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(GetSysValue(svPasswordDelay, nullptr), 15);
    EXPECT_EQ(GetSysValue(svMouseThreshold, nullptr), 50);
  }
  WriteSaver("Password Delay", REG_DWORD, Dword(600));
  WriteSaver("Mouse Threshold", REG_BINARY, Bytes({7}));
  EXPECT_EQ(GetSysValue(svPasswordDelay, nullptr), 600);
  EXPECT_EQ(GetSysValue(svMouseThreshold, nullptr), 7);
  // All bits set come back as -1, since the four bytes are returned as a signed int.
  WriteSaver("Mouse Threshold", REG_DWORD, Dword(0xFFFFFFFF));
  EXPECT_EQ(GetSysValue(svMouseThreshold, nullptr), -1);
}

int gSlotCalls = 0;
TComponent* gSlotOwner = nullptr;
bool AnswerEverything(TKivSysValue, TComponent* owner, int* value) {
  ++gSlotCalls;
  gSlotOwner = owner;
  *value = 99;
  return true;
}
bool AnswerSome(TKivSysValue kind, TComponent* owner, int* value) {
  ++gSlotCalls;
  gSlotOwner = owner;
  // Returning false leaves the value unset and hands the question back to GetSysValue, which is
  // how a slot can answer for some kinds only.
  if (kind == svMouseThreshold) *value = 77;
  else if (kind == 9) *value = 42;
  else return false;
  return true;
}

TEST_F(SharedSettings, OversizedValueCachesTheDefaultAndSkipsTheSlot) {
  // This first reading needs a process in which svMute has not been cached yet. It also shows that
  // a readable value is not cached, because the next write changes the answer.
  WriteSaver("Mute Sound", REG_DWORD, Dword(1));
  EXPECT_EQ(GetSysValue(svMute, nullptr), 1);
  WriteSaver("Mute Sound", REG_BINARY, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(GetSysValue(svMute, nullptr), 0);
  WriteSaver("Active Config", REG_SZ, Sz("12345"));
  EXPECT_EQ(GetSysValue(svActiveConfig, nullptr), 0);

  // The registry now holds readable values again and the slot would answer 99, yet both settings
  // must stay at the cached 0 without a single call to the slot.
  WriteSaver("Mute Sound", REG_DWORD, Dword(1));
  WriteSaver("Active Config", REG_DWORD, Dword(1));
  gSlotCalls = 0;
  GetSysValueProc = AnswerEverything;
  EXPECT_EQ(GetSysValue(svMute, nullptr), 0);
  EXPECT_EQ(GetSysValue(svActiveConfig, nullptr), 0);
  EXPECT_EQ(gSlotCalls, 0);
}

TEST_F(SharedSettings, SlotAnswersBeforeTheRegistry) {
  WriteSaver("Mouse Threshold", REG_DWORD, Dword(5));
  // An arbitrary address that the slot functions here only store and the test only compares;
  // nothing may read through it.
  TComponent* owner = reinterpret_cast<TComponent*>(0x1234);
  EXPECT_EQ(GetSysValue(static_cast<TKivSysValue>(9), owner), -1);  // no slot, unknown kind
  GetSysValueProc = AnswerSome;
  gSlotCalls = 0;
  EXPECT_EQ(GetSysValue(svMouseThreshold, owner), 77);
  EXPECT_EQ(gSlotOwner, owner);
  EXPECT_EQ(GetSysValue(static_cast<TKivSysValue>(9), owner), 42);
  // The slot declines this kind and there is no setting behind it, so the result is the same -1 as
  // without a slot.
  EXPECT_EQ(GetSysValue(static_cast<TKivSysValue>(8), owner), -1);
  EXPECT_EQ(GetSysValue(static_cast<TKivSysValue>(255), nullptr), -1);
  // Counts the two answered and the two declined questions. The first call of the test came before
  // the slot was set and is not among them.
  EXPECT_EQ(gSlotCalls, 4);
  GetSysValueProc = nullptr;
  // The registry value appears once the slot is gone, so the 77 was not cached.
  EXPECT_EQ(GetSysValue(svMouseThreshold, owner), 5);
}

}  // namespace
