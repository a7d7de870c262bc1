// The floor of a running saver: the least full-screen saver that paints what Pelms.scr paints.
// With "/s [<number> <length> <colours>]" (default 20 30 60, the saver's defaults) it covers
// the screen with a black topmost window, hides the cursor and paints the floor's animation
// (floor.h) on a timer of the same 1 ms interval as the saver's, in the plain message loop of
// a Win32 program; a key, a button or a mouse move of more than 10 pixels ends it. Any other
// command line ends it at once. What a steady run of the saver costs is measured against it.
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "floor.h"

namespace {

POINT gStart;
std::unique_ptr<bench::TFloorPainter> gPainter;

LRESULT CALLBACK WndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_TIMER:
      if (gPainter) gPainter->Tick();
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
      gPainter.reset();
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
  int Setting[3] = {20, 30, 60};
  char* Next = const_cast<char*>(Arg + 2);
  for (int& S : Setting) {
    const long V = std::strtol(Next, &Next, 10);
    if (V > 0) S = int(V);
  }

  WNDCLASSA Wc{};
  Wc.lpfnWndProc = WndProc;
  Wc.hInstance = Instance;
  Wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
  Wc.lpszClassName = "FloorSaver";
  RegisterClassA(&Wc);
  ShowCursor(FALSE);
  GetCursorPos(&gStart);
  const int Cx = GetSystemMetrics(SM_CXSCREEN), Cy = GetSystemMetrics(SM_CYSCREEN);
  HWND Window = CreateWindowExA(WS_EX_TOPMOST, "FloorSaver", "FloorSaver", WS_POPUP | WS_VISIBLE,
                                0, 0, Cx, Cy, nullptr, nullptr, Instance, nullptr);
  if (!Window) return 1;
  gPainter = std::make_unique<bench::TFloorPainter>(Window, Setting[2], Setting[0], Setting[1],
                                                    Cx, Cy);
  SetTimer(Window, 1, 1, nullptr);
  MSG Msg;
  while (GetMessageA(&Msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  return 0;
}
