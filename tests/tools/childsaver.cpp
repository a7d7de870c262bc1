// A minimal preview client for the host tests: `childsaver.exe /p <hwnd>` makes a visible child
// window of class "KivTestChild" filling the client area of <hwnd> and runs until that window
// goes away. Log (KIV_CHILDSAVER_LOG, appended, one line each): "start parent=<h>",
// "created hwnd=<h> client=<w>x<h>", "destroy", "ncdestroy", "exit code=<n>".
// Exit code: 0 when WM_DESTROY arrived, 7 when only WM_NCDESTROY did (the host died without
// destroying its window), 2 on bad arguments, 9 after 30 s without an end.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool gGotDestroy = false;

static void Log(const char* fmt, ...) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("KIV_CHILDSAVER_LOG", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  int len = vsnprintf(line, sizeof line - 1, fmt, ap);
  va_end(ap);
  if (len < 0 || len > static_cast<int>(sizeof line) - 2) return;
  line[len++] = '\n';
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(f, line, len, &written, nullptr);
  CloseHandle(f);
}

static LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    gGotDestroy = true;
    Log("destroy");
  } else if (msg == WM_NCDESTROY) {
    Log("ncdestroy");
    PostQuitMessage(gGotDestroy ? 0 : 7);
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  const char* cmd = GetCommandLineA();
  const char* p = strstr(cmd, "/p");
  HWND parent = p ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(strtoul(p + 2, nullptr, 0))) : nullptr;
  Log("start parent=%lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(parent)));
  if (!parent || !IsWindow(parent)) {
    Log("exit code=2");
    return 2;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = ChildProc;
  wc.hInstance = inst;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "KivTestChild";
  RegisterClassA(&wc);
  RECT r{};
  GetClientRect(parent, &r);
  HWND child = CreateWindowExA(0, "KivTestChild", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent,
                               nullptr, inst, nullptr);
  if (!child) {
    Log("exit code=2");
    return 2;
  }
  Log("created hwnd=%lu client=%ldx%ld", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(child)), r.right,
      r.bottom);
  SetTimer(nullptr, 0, 30000, nullptr);
  MSG msg;
  int code = 9;
  for (;;) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      code = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0 || (msg.message == WM_TIMER && msg.hwnd == nullptr)) break;
    DispatchMessageA(&msg);
  }
  Log("exit code=%d", code);
  return code;
}
