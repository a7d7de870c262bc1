#include "host_window.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kivhost {
namespace {

const char kAreaClass[] = "KivPreviewArea";
const UINT_PTR kPollTimer = 1;
const UINT kPollMs = 50;

struct State {
  Options opts;
  HWND top = nullptr;
  HWND area = nullptr;
  HANDLE saver = nullptr;
  DWORD saverPid = 0;
  DWORD startTick = 0;
  bool exitDone = false;
  std::string lastTree;
} g;

// Window handles carry only 32 significant bits even in 64-bit processes, so the narrowed number
// still identifies the window.
unsigned long Num(const void* p) { return static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(p)); }

// Opens and closes the file for each call, so earlier lines are already written when ExitProcess
// ends the host.
void Report(const char* fmt, ...) {
  if (g.opts.report.empty()) return;
  char line[2048];
  va_list ap;
  va_start(ap, fmt);
  int len = vsnprintf(line, sizeof line - 1, fmt, ap);
  va_end(ap);
  if (len < 0) return;
  // vsnprintf returns the length it wanted, not what it stored. A 3000-character text leaves 2046
  // characters in the buffer, so len becomes 2046 and the newline replaces the terminator.
  if (len > static_cast<int>(sizeof line) - 2) len = sizeof line - 2;
  line[len++] = '\n';
  HANDLE f = CreateFileA(g.opts.report.c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(len), &written, nullptr);
  CloseHandle(f);
}

// Walks depth first, siblings in z-order, so each window's line comes directly before those of its
// descendants.
void DescribeTree(HWND parent, int depth, std::string& out, int& count) {
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[256] = "";
    GetClassNameA(w, cls, sizeof cls);
    RECT r{}, c{};
    GetWindowRect(w, &r);
    // Treats the rectangle as two points and converts them from screen to parent client
    // coordinates. A child filling a 200x150 area reads 0,0,200,150.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(w, &c);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char line[512];
    snprintf(line, sizeof line,
             "window depth=%d hwnd=%lu parent=%lu class=%s rect=%ld,%ld,%ld,%ld client=%ldx%ld visible=%d pid=%lu\n",
             depth, Num(w), Num(parent), cls, r.left, r.top, r.right, r.bottom, c.right - c.left,
             c.bottom - c.top, IsWindowVisible(w) ? 1 : 0, static_cast<unsigned long>(pid));
    out += line;
    ++count;
    DescribeTree(w, depth + 1, out, count);
  }
}

// Logs a snapshot only if it differs from the last one, unless forced. The first always differs,
// because lastTree starts empty and the head line is always present.
void ReportTree(bool force) {
  std::string body;
  int count = 0;
  if (g.area && IsWindow(g.area)) DescribeTree(g.area, 1, body, count);
  char head[64];
  snprintf(head, sizeof head, "tree count=%d\n", count);
  std::string tree = head + body;
  if (!force && tree == g.lastTree) return;
  // Stored before the newline is removed, so the next comparison is between equally terminated
  // texts.
  g.lastTree = tree;
  tree.pop_back();  // Report adds the final newline
  Report("%s", tree.c_str());
}

// ExitProcess does not return and no WM_DESTROY is handled here, so the last tree and the exit
// line must be logged first.
void ExitWithoutDestroying(UINT code) {
  ReportTree(false);
  Report("exit without-destroy code=%u", code);
  ExitProcess(code);
}

void Poll() {
  ReportTree(false);
  if (g.saver && WaitForSingleObject(g.saver, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(g.saver, &code);
    Report("ended pid=%lu code=%lu", static_cast<unsigned long>(g.saverPid), static_cast<unsigned long>(code));
    CloseHandle(g.saver);
    g.saver = nullptr;
  }
  DWORD elapsed = GetTickCount() - g.startTick;
  if (!g.exitDone && g.opts.exitAfterMs >= 0 && elapsed >= static_cast<DWORD>(g.opts.exitAfterMs)) {
    g.exitDone = true;
    ExitWithoutDestroying(0);
  }
  if (g.opts.timeoutMs >= 0 && elapsed >= static_cast<DWORD>(g.opts.timeoutMs)) {
    Report("timeout");
    DestroyWindow(g.top);
  }
}

LRESULT CALLBACK AreaProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PARENTNOTIFY:
      // These notifications also catch windows that come and go between two polls.
      if (LOWORD(wp) == WM_CREATE || LOWORD(wp) == WM_DESTROY)
        Report("notify %s hwnd=%lu", LOWORD(wp) == WM_CREATE ? "create" : "destroy",
               Num(reinterpret_cast<HWND>(lp)));
      return 0;
    case WM_DESTROY:
      Report("preview destroyed hwnd=%lu", Num(hwnd));
      // Cleared so that later snapshots and destroy commands do not use a dead handle.
      g.area = nullptr;
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TopProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kCmdDestroyPreview:
      // DestroyWindow runs AreaProc's WM_DESTROY before returning, so g.area is already null for
      // the snapshot that follows, which then counts 0.
      if (g.area) DestroyWindow(g.area);
      ReportTree(false);
      return 0;
    case kCmdExitNoDestroy:
      ExitWithoutDestroying(static_cast<UINT>(wp));
      return 0;
    case kCmdReport:
      ReportTree(true);
      return 0;
    case kCmdQuit:
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_TIMER:
      if (wp == kPollTimer) Poll();
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kPollTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Replaces every placeholder: for handle 6699, "{hwnd}" becomes "6699" and "{hex}" becomes
// "0x1A2B".
std::string Expand(std::string text, HWND area) {
  char dec[32], hex[32];
  snprintf(dec, sizeof dec, "%lu", Num(area));
  snprintf(hex, sizeof hex, "0x%lX", Num(area));
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{hwnd}", dec}, {"{hex}", hex}}) {
    // The search resumes behind the inserted value, so replaced text is not scanned again.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}

// --destroy-after, to the millisecond: a thread waits and posts the command, which the host's
// own loop carries out at once (the poll timer is far coarser than a saver's start).
DWORD WINAPI DestroyLater(LPVOID) {
  Sleep(static_cast<DWORD>(g.opts.destroyAfterMs));
  PostMessageA(g.top, kCmdDestroyPreview, 0, 0);
  return 0;
}

void StartSaver() {
  std::string cmd = Expand(g.opts.command, g.area);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a writable buffer; the copy leaves cmd intact for the log lines.
  std::string buf = cmd;
  if (!CreateProcessA(nullptr, &buf[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Report("start-failed error=%lu cmd=%s", static_cast<unsigned long>(GetLastError()), cmd.c_str());
    return;
  }
  // Only the process handle is needed later, for waiting and for the exit code.
  CloseHandle(pi.hThread);
  g.saver = pi.hProcess;
  g.saverPid = pi.dwProcessId;
  Report("started pid=%lu cmd=%s", static_cast<unsigned long>(pi.dwProcessId), cmd.c_str());
}

// Accepts only text that is a number to its end: "12ms" and "" fail and leave out untouched.
bool ToInt(const char* text, int& out) {
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (end == text || *end) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// Arguments come in name and value pairs, and a later one overrides an earlier one; --saver and
// --cmd set the same field. On failure, opts keeps what was already parsed.
bool ParseArgs(int argc, char** argv, Options& opts, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    // Checked before the name, so an unknown last argument is reported as missing its value.
    if (!v) {
      error = "missing value after " + a;
      return false;
    }
    bool ok = true;
    if (a == "--report") opts.report = v;
    else if (a == "--saver") opts.command = std::string("\"") + v + "\" /p {hwnd}";
    else if (a == "--cmd") opts.command = v;
    else if (a == "--size") ok = sscanf(v, "%dx%d", &opts.width, &opts.height) == 2;
    else if (a == "--destroy-after") ok = ToInt(v, opts.destroyAfterMs);
    else if (a == "--exit-after") ok = ToInt(v, opts.exitAfterMs);
    else if (a == "--timeout") ok = ToInt(v, opts.timeoutMs);
    else {
      error = "unknown argument " + a;
      return false;
    }
    if (!ok) {
      error = "bad value for " + a + ": " + v;
      return false;
    }
    ++i;
  }
  return true;
}

int Run(HINSTANCE inst, const Options& opts) {
  g.opts = opts;
  g.startTick = GetTickCount();
  if (!g.opts.report.empty()) {
    HANDLE f = CreateFileA(g.opts.report.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TopProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = g.opts.topClass;
  RegisterClassExA(&wc);
  wc.lpfnWndProc = AreaProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kAreaClass;
  RegisterClassExA(&wc);

  RECT frame{0, 0, g.opts.width + 40, g.opts.height + 40};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  g.top = CreateWindowExA(0, g.opts.topClass, g.opts.title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                          frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, inst, nullptr);
  if (!g.top) {
    Report("error top-level window not created: %lu", static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  // The area is the top-level window's first child.
  g.area = CreateWindowExA(0, kAreaClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, g.opts.width,
                           g.opts.height, g.top, nullptr, inst, nullptr);
  if (!g.area) {
    Report("error preview window not created: %lu", static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  ShowWindow(g.top, SW_SHOW);
  UpdateWindow(g.top);
  Report("host pid=%lu hwnd=%lu preview=%lu size=%dx%d", static_cast<unsigned long>(GetCurrentProcessId()),
         Num(g.top), Num(g.area), g.opts.width, g.opts.height);

  SetTimer(g.top, kPollTimer, kPollMs, nullptr);
  if (!g.opts.command.empty()) StartSaver();
  if (g.opts.destroyAfterMs >= 0) {
    HANDLE t = CreateThread(nullptr, 0, DestroyLater, nullptr, 0, nullptr);
    if (t) CloseHandle(t);
  }

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (g.saver) {
    // One last look: the saver may have ended with the host's windows.
    if (WaitForSingleObject(g.saver, 500) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(g.saver, &code);
      Report("ended pid=%lu code=%lu", static_cast<unsigned long>(g.saverPid), static_cast<unsigned long>(code));
    }
    CloseHandle(g.saver);
  }
  Report("exit code=0");
  return 0;
}

}  // namespace kivhost
