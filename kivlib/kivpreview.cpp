// The preview proxy and the default preview window.
#include "kivpreview.h"

#include "kivdebug.h"

#include "forms.h"
#include "graphics.h"

const char kKivPreviewProxyClass[] = "KivPreviewProxyChild";
const char kKivDefaultPreviewClass[] = "KivDefaultPreviewWindowClass";

namespace {

HINSTANCE ModuleInstance() { return GetModuleHandleA(nullptr); }

// Registers the class unless the module already has it; false when registration fails.
bool EnsureClass(const char* Name, UINT Style, WNDPROC Proc, HCURSOR Cursor, HBRUSH Background) {
  WNDCLASSEXA Wc{};
  Wc.cbSize = sizeof Wc;
  if (GetClassInfoExA(ModuleInstance(), Name, &Wc)) return true;
  Wc = WNDCLASSEXA{};
  Wc.cbSize = sizeof Wc;
  Wc.style = Style;
  Wc.lpfnWndProc = Proc;
  Wc.hInstance = ModuleInstance();
  Wc.hCursor = Cursor;
  Wc.hbrBackground = Background;
  Wc.lpszClassName = Name;
  return RegisterClassExA(&Wc) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPreviewProxy

KIV_BEGIN_CLASS(TPreviewProxy, TComponent)
KIV_END_CLASS

TPreviewProxy::TPreviewProxy(TComponent* AOwner) : TComponent(AOwner) {
  if (!EnsureClass(kKivPreviewProxyClass, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW,
                   PreviewProxyWndProc, nullptr,
                   static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)))) {
    KivDebug(tlErr, "Failed to register class for KivPreviewProxyChild");
    KivDebugTerminate();
  }
}

TPreviewProxy::~TPreviewProxy() {
  FDestroying = true;
  if (FChild) {
    TWinControl* Child = FChild;
    FChild = nullptr;
    Child->Free();
  }
  if (FWindow) {
    HWND Wnd = FWindow;
    FWindow = nullptr;
    SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);
    DestroyWindow(Wnd);
  }
  FDestroying = false;
}

void TPreviewProxy::CreateProxyWindow(HWND Host) {
  if (FHasWindow) {
    KivDebug(tlErr, "Proxy component: trying to set child again");
    KivDebugTerminate();
    return;
  }
  if (!Host || !IsWindow(Host)) return;
  RECT R{};
  GetWindowRect(Host, &R);
  HWND Wnd = CreateWindowExA(0, kKivPreviewProxyClass, "Proxy", WS_CHILD | WS_VISIBLE, 0, 0,
                             R.right - R.left, R.bottom - R.top, Host,
                             reinterpret_cast<HMENU>(100), ModuleInstance(), nullptr);
  if (!Wnd) return;
  FWindow = Wnd;
  SetWindowLongPtrA(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  FHasWindow = true;
}

void TPreviewProxy::SetChild(TWinControl* Child) {
  if (FHasChild) {
    KivDebug(tlErr, "Proxy component: trying to set child again");
    KivDebugTerminate();
    return;
  }
  FChild = Child;
  if (Child) Child->FreeNotification(this);
  FHasChild = true;
}

void TPreviewProxy::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent != nullptr && AComponent == FChild) {
    FChild = nullptr;
    if (!FDestroying) DestroySelf();
  }
}

void TPreviewProxy::ProxyWindowMessage(UINT Msg, WPARAM /*WParam*/, LPARAM /*LParam*/) {
  // A host that destroys its window sends WM_DESTROY down to the proxy window. A host process
  // that ends without destroying it leaves the system to tear the window down with only
  // WM_NCDESTROY; the preview must end then as well, or it would run on unseen. After
  // WM_DESTROY has been handled the window no longer names the proxy, so this runs once.
  if ((Msg == WM_DESTROY || Msg == WM_NCDESTROY) && !FDestroying) WindowGone();
}

void TPreviewProxy::WindowGone() {
  FDestroying = true;
  if (FChild) {
    TWinControl* Child = FChild;
    Child->Free();  // a main preview form ends the application here
  }
  FChild = nullptr;
  if (FWindow) {
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
    FWindow = nullptr;  // the system is destroying it
  }
  FDestroying = false;
  DestroySelf();
}

void TPreviewProxy::DestroySelf() { Free(); }

LRESULT CALLBACK PreviewProxyWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TPreviewProxy* Proxy =
      reinterpret_cast<TPreviewProxy*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
  if (Proxy) Proxy->ProxyWindowMessage(Msg, WParam, LParam);
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// ---------------------------------------------------------------------------------------------
// The default preview window

HWND DefaultPreviewWindow(HWND Parent, bool TerminateOnDestroy) {
  if (!EnsureClass(kKivDefaultPreviewClass, 0, DefaultPreviewWindowProc,
                   LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)),
                   reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1))) {
    KivDebug(tlErr, "Failed to register class for default window");
    KivDebugTerminate();
    return nullptr;
  }
  RECT R{};
  if (Parent) GetWindowRect(Parent, &R);
  HWND Wnd = CreateWindowExA(0, kKivDefaultPreviewClass, "Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                             R.right - R.left, R.bottom - R.top, Parent, nullptr,
                             ModuleInstance(),
                             reinterpret_cast<LPVOID>(TerminateOnDestroy ? 1 : 0));
  if (Wnd) ShowWindow(Wnd, SW_SHOW);
  return Wnd;
}

LRESULT CALLBACK DefaultPreviewWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_CREATE: {
      const CREATESTRUCTA* Cs = reinterpret_cast<const CREATESTRUCTA*>(LParam);
      SetWindowLongPtrA(Wnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(Cs ? Cs->lpCreateParams : nullptr));
      break;
    }
    case WM_DESTROY:
    case WM_NCDESTROY:
      // WM_NCDESTROY alone: the host process ended without destroying its window. The flag is
      // cleared once acted on, so the end is asked for once.
      if (GetWindowLongPtrA(Wnd, GWLP_USERDATA) != 0) {
        SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);
        KivDebugTerminate();
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT Ps;
      HDC Dc = BeginPaint(Wnd, &Ps);
      RECT R{};
      GetClientRect(Wnd, &R);
      TIcon* Icon = Application ? Application->Icon() : nullptr;
      if (Dc && Icon && !Icon->Empty()) {
        const int X = (R.right - R.left - Icon->Width()) / 2;
        const int Y = (R.bottom - R.top - Icon->Height()) / 2;
        DrawIcon(Dc, X, Y, Icon->Handle());
      }
      EndPaint(Wnd, &Ps);
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}
