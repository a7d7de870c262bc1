// keywindow.exe: stands in for a program the user works in (a text editor) that sits behind a
// running screen saver, and reports what reaches it.
//
//   keywindow.exe --report <file> [--timeout MS]
//
// Makes a visible top-level window of class "KivKeyWindow" (title "Key window", 0,0 400x300)
// with an edit control filling its client area, brings it to the foreground and runs until it
// is closed or the timeout (default 60000 ms) passes.
//
// Report: truncated at start; one line per event, "\n" ends:
//   ready hwnd=<top> edit=<edit>
//   foreground                  the window became the foreground (active) window
//   background                  it lost the activation
//   key vk=<virtual key>        a WM_KEYDOWN or WM_SYSKEYDOWN reached the window or its edit
//   exit                        last line
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string gReport;
HWND gEdit = nullptr;
WNDPROC gEditProc = nullptr;

void Report(const char* fmt, ...) {
  char line[256];
  va_list ap;
  va_start(ap, fmt);
  int len = vsnprintf(line, sizeof line - 1, fmt, ap);
  va_end(ap);
  if (len < 0) return;
  if (len > static_cast<int>(sizeof line) - 2) len = sizeof line - 2;
  line[len++] = '\n';
  HANDLE f = CreateFileA(gReport.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(len), &written, nullptr);
  CloseHandle(f);
}

LRESULT CALLBACK EditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) Report("key vk=%u", static_cast<unsigned>(wp));
  return CallWindowProcA(gEditProc, w, msg, wp, lp);
}

LRESULT CALLBACK TopProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ACTIVATE:
      Report(LOWORD(wp) == WA_INACTIVE ? "background" : "foreground");
      if (LOWORD(wp) != WA_INACTIVE && gEdit) SetFocus(gEdit);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Report("key vk=%u", static_cast<unsigned>(wp));
      break;
    case WM_SIZE:
      if (gEdit) MoveWindow(gEdit, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_TIMER:
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  int timeout = 60000;
  for (int i = 1; i < __argc; ++i) {
    if (!strcmp(__argv[i], "--report") && i + 1 < __argc) {
      gReport = __argv[++i];
    } else if (!strcmp(__argv[i], "--timeout") && i + 1 < __argc) {
      timeout = atoi(__argv[++i]);
    } else {
      fprintf(stderr, "keywindow: unknown argument %s\n", __argv[i]);
      return 2;
    }
  }
  if (gReport.empty()) {
    fprintf(stderr, "keywindow: --report is required\n");
    return 2;
  }
  CloseHandle(CreateFileA(gReport.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));

  WNDCLASSA wc{};
  wc.lpfnWndProc = TopProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "KivKeyWindow";
  RegisterClassA(&wc);
  HWND top = CreateWindowExA(0, "KivKeyWindow", "Key window", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                             nullptr, nullptr, inst, nullptr);
  if (!top) return 1;
  gEdit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 300,
                          top, nullptr, inst, nullptr);
  gEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(gEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  ShowWindow(top, SW_SHOWNORMAL);
  SetForegroundWindow(top);
  SetFocus(gEdit);
  Report("ready hwnd=%lu edit=%lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(top)),
         static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(gEdit)));
  if (timeout > 0) SetTimer(top, 1, static_cast<UINT>(timeout), nullptr);

  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  Report("exit");
  return 0;
}
