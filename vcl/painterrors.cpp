// Errors of paint and draw handlers. Shown at once, an error box raised from inside a paint
// uncovers the window when it closes; the repaint raises again and another box follows,
// without end. So the error of a paint or draw message is shown after the paint, from a
// posted message, and once per window: later paint errors of that window go to the debug
// output only, and the window stays usable and closable.
#include <exception>
#include <vector>

#include "controls.h"
#include "controls_internal.h"

namespace {

constexpr UINT WM_SHOWERRORS = WM_APP + 1;

// The property of a window whose paint error was shown. An integer atom: a property by that
// name takes no reference a window gone without removing it would keep.
LPCSTR FailedProp() {
  static const ATOM Atom = GlobalAddAtomA("KivLayerPaintFailed");
  return MAKEINTATOM(Atom);
}

struct TPaintErrors {
  struct TPending {
    HWND Wnd;
    std::exception_ptr Error;
  };
  HWND Window = nullptr;
  std::vector<TPending> Pending;

  void WndProc(TMessage& Message) {
    if (Message.Msg != WM_SHOWERRORS) {
      Message.Result = DefWindowProcA(Window, Message.Msg, Message.WParam, Message.LParam);
      return;
    }
    while (!Pending.empty()) {
      const TPending P = Pending.front();
      Pending.erase(Pending.begin());
      try {
        std::rethrow_exception(P.Error);
      } catch (...) {
        LayerDetail::HandleCallbackException(FindControl(P.Wnd));
      }
    }
  }
};

TPaintErrors& PaintErrors() {
  static TPaintErrors* P = new TPaintErrors();
  return *P;
}

// The window that was painting when the handler of Message raised, or null for a message
// that does not paint.
HWND PaintingWindow(TWinControl* Control, const TMessage& Message) {
  switch (Message.Msg) {
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* D = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
      if (D && D->CtlType != ODT_MENU && D->hwndItem) return D->hwndItem;
      break;
    }
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_ERASEBKGND:
      break;
    default:
      return nullptr;
  }
  return Control->HandleAllocated() ? Control->Handle() : nullptr;
}

void Trace(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (Exception& E) {
    OutputDebugStringA(E.Message.c_str());
  } catch (std::exception& E) {
    OutputDebugStringA(E.what());
  } catch (...) {
  }
}

}  // namespace

namespace LayerDetail {

void HandleMessageException(TWinControl* Control, const TMessage& Message) noexcept {
  const HWND Wnd = PaintingWindow(Control, Message);
  if (!Wnd) {
    HandleCallbackException(Control);
    return;
  }
  const std::exception_ptr Error = std::current_exception();
  try {
    try {
      std::rethrow_exception(Error);
    } catch (EAbort&) {
      return;  // silent, as everywhere
    } catch (...) {
    }
    if (GetPropA(Wnd, FailedProp())) {
      Trace(Error);
      return;
    }
    TPaintErrors& P = PaintErrors();
    if (!P.Window || !IsWindow(P.Window))
      P.Window = AllocateHWnd(TWndMethod::Bind<&TPaintErrors::WndProc>(&P));
    P.Pending.push_back({Wnd, Error});
    SetPropA(Wnd, FailedProp(), reinterpret_cast<HANDLE>(1));
    PostMessageA(P.Window, WM_SHOWERRORS, 0, 0);
  } catch (...) {
    HandleCallbackException(Control);
  }
}

}  // namespace LayerDetail
