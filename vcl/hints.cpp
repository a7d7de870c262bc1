// Hints: the short hint of the control under the pointer in a small window of the system's
// tooltip colours and font, after the pointer has rested on it for the hint pause, gone after
// the hide pause, when the pointer leaves the control, on a click or a key, and when the
// control is hidden or freed.
//
// The message loop hands every message to TrackHint, which does nothing while no control has
// ShowHint. The hint window never takes the activation or the focus: it is a topmost tool
// popup shown without activation that answers clicks with MA_NOACTIVATE and lets the mouse
// through to the window below. Leaving is seen from the mouse messages and, for leaving the
// application's windows, from a timer that runs only while a hinted control is under the
// pointer.
#include <climits>
#include <cstddef>

#include "controls_internal.h"
#include "forms.h"

namespace LayerDetail {
int gShowHintCount = 0;
}

using namespace LayerDetail;

namespace {

constexpr UINT HintPause = 500;       // ms the pointer rests before the hint shows
constexpr UINT HintHidePause = 2500;  // ms the hint stays
constexpr UINT WatchInterval = 100;   // ms between looks at where the pointer is
constexpr UINT_PTR PhaseTimer = 1, WatchTimer = 2;
const char* const HintClassName = "KivLayerHintWindow";

enum THintPhase { hpNone, hpWaiting, hpShown, hpDone };

struct THintState {
  HWND Wnd = nullptr;            // the hint window, made on first use; carries the timers
  TControl* Control = nullptr;   // the hinted control under the pointer
  THintPhase Phase = hpNone;
  bool Watching = false;
  POINT LastPos{INT_MIN, INT_MIN};
  HWND LastWnd = nullptr;
  String Text;                   // what the window shows
  HFONT Font = nullptr;
  bool OwnFont = false;
};

THintState gHint;

String ShortHint(const String& Hint) {
  size_t Bar = Hint.find('|');
  return Bar == String::npos ? Hint : Hint.substr(0, Bar);
}

// The control whose hint shows for the point in Wnd (screen coordinates): the windowless child
// under the point or the window's own control, then the first one up the parent chain with a
// hint; none unless that one shows hints.
TControl* HintControlAt(HWND Wnd, POINT Pos) {
  TWinControl* Win = nullptr;
  while (Wnd && !(Win = FindControl(Wnd))) Wnd = GetParent(Wnd);
  if (!Win) return nullptr;
  TControl* C = Win;
  if (TControl* Child = Win->ControlAtPos(Win->ScreenToClient(TPoint(Pos)), true))
    if (!dynamic_cast<TWinControl*>(Child)) C = Child;
  while (C && C->Hint().empty()) C = C->Parent();
  // A hint that is all long hint ("|...") has nothing to show.
  if (!C || !C->ShowHint() || C->Hint()[0] == '|') return nullptr;
  return C;
}

void SelectHintFont() {
  if (gHint.Font && gHint.OwnFont) DeleteObject(gHint.Font);
  gHint.Font = nullptr;
  gHint.OwnFont = false;
  // The size that every system knows (later ones have grown the record).
  NONCLIENTMETRICSA M{};
  M.cbSize = static_cast<UINT>(offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA));
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, M.cbSize, &M, 0)) {
    gHint.Font = CreateFontIndirectA(&M.lfStatusFont);
    gHint.OwnFont = gHint.Font != nullptr;
  }
  if (!gHint.Font) gHint.Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void PaintHint(HWND Wnd) {
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(Wnd, &PS);
  if (!DC) return;
  RECT R;
  GetClientRect(Wnd, &R);
  HBRUSH Back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  FillRect(DC, &R, Back);
  DeleteObject(Back);
  HGDIOBJ Old = gHint.Font ? SelectObject(DC, gHint.Font) : nullptr;
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, GetSysColor(COLOR_INFOTEXT));
  R.left += 2;
  R.top += 2;
  DrawTextA(DC, gHint.Text.c_str(), static_cast<int>(gHint.Text.size()), &R,
            DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
  if (Old) SelectObject(DC, Old);
  EndPaint(Wnd, &PS);
}

void HintTimer(UINT_PTR Id);
void CancelHint();

LRESULT CALLBACK HintWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintHint(Wnd);
      return 0;
    case WM_TIMER:
      try {
        HintTimer(WParam);
      } catch (...) {
        CancelHint();
      }
      return 0;
    case WM_NCDESTROY:
      // Goes with the application's window at exit.
      if (gHint.Wnd == Wnd) {
        gHint.Wnd = nullptr;
        gHint.Control = nullptr;
        gHint.Phase = hpNone;
        gHint.Watching = false;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

bool HintWindowNeeded() {
  if (gHint.Wnd) return true;
  static const bool Registered = [] {
    WNDCLASSA WC{};
    WC.style = CS_SAVEBITS;
    WC.lpfnWndProc = HintWndProc;
    WC.hInstance = LayerInstance();
    WC.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    WC.lpszClassName = HintClassName;
    return RegisterClassA(&WC) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!Registered) return false;
  gHint.Wnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, HintClassName, "",
                              WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                              Application ? Application->Handle() : nullptr, nullptr,
                              LayerInstance(), nullptr);
  return gHint.Wnd != nullptr;
}

void HideHintWindow() {
  if (gHint.Wnd && IsWindowVisible(gHint.Wnd))
    SetWindowPos(gHint.Wnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

void StopTimers() {
  if (!gHint.Wnd) return;
  KillTimer(gHint.Wnd, PhaseTimer);
  if (gHint.Watching) KillTimer(gHint.Wnd, WatchTimer);
  gHint.Watching = false;
}

// The screen the hint is kept on: the whole desktop where the system knows it, else the
// primary screen.
RECT ScreenRect() {
  RECT R{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  int W = GetSystemMetrics(SM_CXVIRTUALSCREEN), H = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (W > 0 && H > 0) {
    R.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    R.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    R.right = R.left + W;
    R.bottom = R.top + H;
  }
  return R;
}

// Shows the control's short hint below the pointer, kept on the screen.
void ShowHintWindow() {
  if (!gHint.Control || !HintWindowNeeded()) return;
  gHint.Text = ShortHint(gHint.Control->Hint());
  if (gHint.Text.empty()) {
    gHint.Phase = hpDone;
    return;
  }
  SelectHintFont();
  const RECT Screen = ScreenRect();
  const int ScreenW = Screen.right - Screen.left, ScreenH = Screen.bottom - Screen.top;
  RECT R{0, 0, ScreenW, 0};
  if (HDC DC = GetDC(gHint.Wnd)) {
    HGDIOBJ Old = SelectObject(DC, gHint.Font);
    DrawTextA(DC, gHint.Text.c_str(), static_cast<int>(gHint.Text.size()), &R,
              DT_CALCRECT | DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
    SelectObject(DC, Old);
    ReleaseDC(gHint.Wnd, DC);
  }
  const int Border = 2 * GetSystemMetrics(SM_CXBORDER);
  int W = R.right - R.left + 6 + Border, H = R.bottom - R.top + 2 + Border;
  if (W > ScreenW) W = ScreenW;
  if (H > ScreenH) H = ScreenH;
  POINT P;
  if (!GetCursorPos(&P)) P = gHint.LastPos;
  int X = P.x, Y = P.y + GetSystemMetrics(SM_CYCURSOR) * 5 / 8;
  if (X + W > Screen.right) X = Screen.right - W;
  if (X < Screen.left) X = Screen.left;
  if (Y + H > Screen.bottom) Y = P.y - H - 2;
  if (Y < Screen.top) Y = Screen.top;
  // The window's text is the hint, as with any window that shows a text.
  SetWindowTextA(gHint.Wnd, gHint.Text.c_str());
  InvalidateRect(gHint.Wnd, nullptr, FALSE);
  SetWindowPos(gHint.Wnd, HWND_TOPMOST, X, Y, W, H, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  gHint.Phase = hpShown;
  SetTimer(gHint.Wnd, PhaseTimer, HintHidePause, nullptr);
}

// The pointer is over C (or over no hinted control): a hint showing moves to C at once,
// otherwise C's hint waits for the pause.
void SetHintControl(TControl* C) {
  if (C == gHint.Control) return;
  const bool WasShown = gHint.Phase == hpShown;
  HideHintWindow();
  StopTimers();
  gHint.Control = C;
  gHint.Phase = hpNone;
  if (!C || !HintWindowNeeded()) {
    gHint.Control = nullptr;
    return;
  }
  gHint.Watching = SetTimer(gHint.Wnd, WatchTimer, WatchInterval, nullptr) != 0;
  if (WasShown) {
    ShowHintWindow();
  } else {
    gHint.Phase = hpWaiting;
    SetTimer(gHint.Wnd, PhaseTimer, HintPause, nullptr);
  }
}

void CancelHint() {
  HideHintWindow();
  StopTimers();
  gHint.Control = nullptr;
  gHint.Phase = hpNone;
}

void HintTimer(UINT_PTR Id) {
  if (Id == WatchTimer) {
    POINT P;
    if (!gHint.Control || !GetCursorPos(&P)) {
      CancelHint();
      return;
    }
    HWND Wnd = WindowFromPoint(P);
    if (Wnd != gHint.Wnd) SetHintControl(HintControlAt(Wnd, P));
    return;
  }
  if (Id != PhaseTimer) return;
  KillTimer(gHint.Wnd, PhaseTimer);
  if (gHint.Phase == hpWaiting) {
    ShowHintWindow();
  } else if (gHint.Phase == hpShown) {
    // Gone for good until the pointer moves to another control.
    HideHintWindow();
    gHint.Phase = hpDone;
  }
}

void MouseMoved(HWND Wnd, POINT Pos) {
  // The system repeats a move when windows come and go under a resting pointer.
  if (Wnd == gHint.LastWnd && Pos.x == gHint.LastPos.x && Pos.y == gHint.LastPos.y) return;
  gHint.LastWnd = Wnd;
  gHint.LastPos = Pos;
  SetHintControl(HintControlAt(Wnd, Pos));
}

}  // namespace

namespace LayerDetail {

void HintMessage(const MSG& Msg) noexcept {
  try {
    switch (Msg.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE:
        MouseMoved(Msg.hwnd, Msg.pt);
        return;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONDBLCLK:
      case WM_NCLBUTTONDOWN:
      case WM_NCLBUTTONDBLCLK:
      case WM_NCRBUTTONDOWN:
      case WM_NCRBUTTONDBLCLK:
      case WM_NCMBUTTONDOWN:
      case WM_NCMBUTTONDBLCLK:
      case WM_MOUSEWHEEL:
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (gHint.Control) CancelHint();
        return;
      default:
        return;
    }
  } catch (...) {
    CancelHint();
  }
}

void HintControlGone(TControl* Control, bool ShowedHints) noexcept {
  if (ShowedHints) --gShowHintCount;
  if (Control == gHint.Control || (gHint.Control && gShowHintCount == 0)) CancelHint();
}

void HintControlHidden(TControl* Control) noexcept {
  for (TControl* C = gHint.Control; C; C = C->Parent())
    if (C == Control) {
      CancelHint();
      return;
    }
}

}  // namespace LayerDetail

// ---------------------------------------------------------------------------------------------
void TControl::SetShowHint(bool Value) {
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  gShowHintCount += Value ? 1 : -1;
  if (!Value && gHint.Control && gShowHintCount == 0) CancelHint();
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (Value && FParent) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::ParentShowHintChanged() {
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->FShowHint);
  FParentShowHint = true;
}
