// Mouse events: OnMouseDown, OnMouseUp and OnMouseMove in the control's client coordinates,
// OnClick and OnDblClick from the left button (csClickEvents), and the mouse capture while a
// button is held (csCaptureMouse). A windowed control hands each mouse message to the
// windowless child under the pointer, or to the one holding the mouse through it, and then
// lets the default window procedure have it (a right button's release asks for the context
// menu there). In a control, the window's own handling comes first, then the capture, the
// click and the event; a handler that frees the control ends the message there.
#include "controls.h"
#include "controls_internal.h"

using namespace LayerDetail;

namespace {

// The control that took the mouse through SetCaptureControl; a windowless one holds it
// through its parent's window. Kept in step by WM_CAPTURECHANGED.
TControl* gCaptureControl = nullptr;

constexpr WPARAM kButtonKeys = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

TShiftState MouseShiftState(WPARAM Keys) {
  TShiftState S;
  if (Keys & MK_SHIFT) S.Include(ssShift);
  if (Keys & MK_CONTROL) S.Include(ssCtrl);
  if (Keys & MK_LBUTTON) S.Include(ssLeft);
  if (Keys & MK_RBUTTON) S.Include(ssRight);
  if (Keys & MK_MBUTTON) S.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  return S;
}

// The window through which Control holds (or would hold) the mouse.
HWND CaptureWindowOf(TControl* Control) {
  TWinControl* W = dynamic_cast<TWinControl*>(Control);
  if (!W) W = Control->Parent();
  return W && W->HandleAllocated() ? W->Handle() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
void LayerDetail::MouseControlGone(TControl* Control) {
  if (gCaptureControl != Control) return;
  gCaptureControl = nullptr;
  // A windowless control holds the mouse through its parent, whose window stays.
  TWinControl* P = Control->Parent();
  if (P && P->HandleAllocated() && GetCapture() == P->Handle()) ReleaseCapture();
}

void LayerDetail::MouseCaptureChanged(TWinControl* Window, HWND NewHolder) {
  TControl* C = gCaptureControl;
  if (!C || !Window->HandleAllocated() || NewHolder == Window->Handle()) return;
  if (C != Window && (C->Parent() != Window || dynamic_cast<TWinControl*>(C))) return;
  gCaptureControl = nullptr;
  TControlState S = C->ControlState();
  C->SetControlState(S.Exclude(csClicked));  // a press that lost the mouse makes no click
}

TControl* GetCaptureControl() { return gCaptureControl; }

void SetCaptureControl(TControl* Control) {
  TControl* Old = gCaptureControl;
  gCaptureControl = nullptr;
  if (!Control) {
    if (Old)
      if (HWND W = CaptureWindowOf(Old))
        if (GetCapture() == W) ReleaseCapture();
    return;
  }
  HWND W = CaptureWindowOf(Control);
  if (!W) return;
  SetCapture(W);
  gCaptureControl = Control;
}

bool TControl::MouseCapture() const { return gCaptureControl == this; }

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() != Value) SetCaptureControl(Value ? this : nullptr);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

// ---------------------------------------------------------------------------------------------
void TControl::WMMouse(TMessage& Message) {
  TComponentWatch Self(this);
  DefaultHandler(Message);  // the window's own handling (a windowless control has none)
  if (!Self.Alive()) return;
  const int X = static_cast<short>(Message.LParamLo), Y = static_cast<short>(Message.LParamHi);
  TShiftState Shift = MouseShiftState(Message.WParam);
  const bool StdEvents = !FControlStyle.Contains(csNoStdEvents);
  TMouseButton Button = mbLeft;
  bool Down = false, Double = false;
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      if (StdEvents) MouseMove(Shift, X, Y);
      return;
    case WM_LBUTTONDBLCLK: Double = true; [[fallthrough]];
    case WM_LBUTTONDOWN: Down = true; break;
    case WM_LBUTTONUP: break;
    case WM_RBUTTONDBLCLK: Double = true; [[fallthrough]];
    case WM_RBUTTONDOWN: Down = true; [[fallthrough]];
    case WM_RBUTTONUP: Button = mbRight; break;
    case WM_MBUTTONDBLCLK: Double = true; [[fallthrough]];
    case WM_MBUTTONDOWN: Down = true; [[fallthrough]];
    case WM_MBUTTONUP: Button = mbMiddle; break;
    default: return;
  }
  if (Down) {
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (Button == mbLeft && FControlStyle.Contains(csClickEvents)) {
      if (Double) {
        FControlState.Exclude(csClicked);
        DblClick();
        if (!Self.Alive()) return;
      } else {
        FControlState.Include(csClicked);
      }
    }
    if (Double) Shift.Include(ssDouble);
    if (StdEvents) MouseDown(Button, Shift, X, Y);
    return;
  }
  if (MouseCapture() && !(Message.WParam & kButtonKeys)) SetMouseCapture(false);
  if (Button == mbLeft && FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    // A release over the control that got the press.
    if (GetClientRect().Contains(TPoint(X, Y))) {
      Click();
      if (!Self.Alive()) return;
    }
  }
  if (StdEvents) MouseUp(Button, Shift, X, Y);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* Control = gCaptureControl;
  if (Control && FHandle && GetCapture() == FHandle) {
    // The window's own capture, or a windowless child's through it.
    if (Control->FParent != this || Control->IsWindowed()) return false;
  } else {
    Control = ControlAtPos(TPoint(static_cast<short>(Message.LParamLo),
                                  static_cast<short>(Message.LParamHi)),
                           false);
    if (!Control || Control->IsWindowed()) return false;
  }
  const int X = static_cast<short>(Message.LParamLo) - Control->FLeft;
  const int Y = static_cast<short>(Message.LParamHi) - Control->FTop;
  TComponentWatch Self(this);
  Message.Result = Control->Perform(Message.Msg, Message.WParam,
                                    MAKELPARAM(static_cast<WORD>(X), static_cast<WORD>(Y)));
  if (Self.Alive() && Message.Result == 0 && FHandle)
    DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
  return true;
}
