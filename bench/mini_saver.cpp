// The least full-screen screen saver: with /s it covers the screen with a black topmost
// window, hides the cursor, and on its first timer tick paints one pastel 2 by 2 square at
// the centre of the screen; a key, a button or a mouse move of more than 10 pixels ends it.
// Any other command line ends it at once. The start-up and end-of-run floor of the saver.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

POINT gStart;
bool gPainted = false;

LRESULT CALLBACK WndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_CREATE:
      GetCursorPos(&gStart);
      SetTimer(Window, 1, 1, nullptr);
      return 0;
    case WM_TIMER:
      if (!gPainted) {
        HDC Dc = GetDC(Window);
        HBRUSH Brush = CreateSolidBrush(RGB(255, 191, 127));
        const int X = GetSystemMetrics(SM_CXSCREEN) / 2, Y = GetSystemMetrics(SM_CYSCREEN) / 2;
        const RECT R{X, Y, X + 2, Y + 2};
        FillRect(Dc, &R, Brush);
        DeleteObject(Brush);
        ReleaseDC(Window, Dc);
        gPainted = true;
      }
      return 0;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    case WM_MOUSEMOVE: {
      POINT P;
      GetCursorPos(&P);
      const long Dx = P.x - gStart.x, Dy = P.y - gStart.y;
      if (Dx * Dx + Dy * Dy > 100) DestroyWindow(Window);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      DestroyWindow(Window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(Window, Msg, WParam, LParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR CmdLine, int) {
  const char* Arg = CmdLine;
  while (*Arg == ' ') ++Arg;
  if (!(Arg[0] == '/' || Arg[0] == '-') || (Arg[1] != 's' && Arg[1] != 'S')) return 0;

  WNDCLASSA Wc{};
  Wc.lpfnWndProc = WndProc;
  Wc.hInstance = Instance;
  Wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
  Wc.lpszClassName = "MiniSaver";
  RegisterClassA(&Wc);
  ShowCursor(FALSE);
  HWND Window = CreateWindowExA(WS_EX_TOPMOST, "MiniSaver", "MiniSaver", WS_POPUP | WS_VISIBLE, 0,
                                0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, Instance, nullptr);
  if (!Window) return 1;
  MSG Msg;
  while (GetMessageA(&Msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  return 0;
}
