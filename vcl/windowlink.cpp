// The link from a layer window to its control: the last pointer-sized slot of the window's
// extra bytes, read on every message without a call into the system's server (a window
// property would be one). It is set from the window's first message: the control being
// created is handed to the window procedure through a thread-local, because WM_GETMINMAXINFO
// and WM_NCCREATE arrive before CreateWindowEx returns. It is cleared when the window or the
// control goes, so that a message to a window whose control is gone touches nothing.
#include "controls_internal.h"
#include "controls.h"

namespace LayerDetail {

thread_local TWinControl* gCreationControl = nullptr;

namespace {

// The slot's offset in the window's extra bytes; negative for a class without one.
int ControlSlot(HWND Wnd) {
  return static_cast<int>(GetClassLongA(Wnd, GCL_CBWNDEXTRA)) - static_cast<int>(sizeof(LONG_PTR));
}

TWinControl* StoredControl(HWND Wnd) {
  const int Slot = ControlSlot(Wnd);
  return Slot < 0 ? nullptr : reinterpret_cast<TWinControl*>(GetWindowLongPtrA(Wnd, Slot));
}

}  // namespace

void AddControlSlot(WNDCLASSA& Class) {
  const int Own = Class.cbWndExtra > 0 ? Class.cbWndExtra : 0;
  Class.cbWndExtra = Own + static_cast<int>(sizeof(LONG_PTR));
}

void StoreControl(HWND Wnd, TWinControl* Control) {
  const int Slot = ControlSlot(Wnd);
  if (Wnd && Slot >= 0) SetWindowLongPtrA(Wnd, Slot, reinterpret_cast<LONG_PTR>(Control));
}

}  // namespace LayerDetail

using namespace LayerDetail;

LRESULT CALLBACK KivLayerWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* Control = StoredControl(Wnd);
  if (!Control) {
    Control = gCreationControl;
    if (!Control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    gCreationControl = nullptr;
    Control->FHandle = Wnd;
    StoreControl(Wnd, Control);
  }
  TCallbackScope Scope;
  TMessage M = MakeMessage(Msg, WParam, LParam);
  Control->MainWndProc(M);  // may free Control
  return M.Result;
}

TWinControl* FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  DWORD Pid = 0;
  if (!GetWindowThreadProcessId(Handle, &Pid) || Pid != GetCurrentProcessId()) return nullptr;
  // Only the layer's own classes have the slot; another class's extra bytes hold its own data.
  const ULONG_PTR Proc = GetClassLongA(Handle, GCL_WNDPROC);
  if (Proc != reinterpret_cast<ULONG_PTR>(&KivLayerWndProc)) return nullptr;
  return StoredControl(Handle);
}
