// Three-dimensional looks: Ctl3D and ParentCtl3D, passed down the parent chain like the font
// and the colour, and the border they give a control with BorderStyle bsSingle.
#include "controls.h"

void TWinControl::SetCtl3D(bool Value) {
  FParentCtl3D = false;
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  Perform(CM_CTL3DCHANGED);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  if (Value && FParent) Perform(CM_PARENTCTL3DCHANGED);
}

void TWinControl::ParentCtl3DChanged() {
  if (!FParentCtl3D || !FParent) return;
  SetCtl3D(FParent->FCtl3D);
  FParentCtl3D = true;
}

void TWinControl::AddBorderStyle(TCreateParams& Params, TBorderStyle Style) const {
  if (Style != bsSingle) return;
  if (FCtl3D)
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  else
    Params.Style |= WS_BORDER;
}

void TWinControl::Ctl3DChanged() {
  for (size_t I = 0; I < FControls.size(); ++I)
    if (FControls[I]->IsWindowed()) FControls[I]->Perform(CM_PARENTCTL3DCHANGED);
  if (!FHandle) return;
  // A child's frame changes in place: the window, and what it holds, stays. (A top-level
  // window's frame is its border style's alone.)
  DWORD Style = static_cast<DWORD>(GetWindowLongA(FHandle, GWL_STYLE));
  if (!(Style & WS_CHILD)) return;
  TCreateParams Params;
  CreateParams(Params);
  const DWORD StyleBits = WS_BORDER, ExBits = WS_EX_CLIENTEDGE;
  DWORD Ex = static_cast<DWORD>(GetWindowLongA(FHandle, GWL_EXSTYLE));
  DWORD NewStyle = (Style & ~StyleBits) | (Params.Style & StyleBits);
  DWORD NewEx = (Ex & ~ExBits) | (Params.ExStyle & ExBits);
  if (NewStyle == Style && NewEx == Ex) return;
  SetWindowLongA(FHandle, GWL_STYLE, static_cast<LONG>(NewStyle));
  SetWindowLongA(FHandle, GWL_EXSTYLE, static_cast<LONG>(NewEx));
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Invalidate();
}
