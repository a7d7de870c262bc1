// The height of an auto-sized edit: the text height of its font plus the border the system
// draws around a one-line edit (eight border widths with the sunken 3D edge, six with the flat
// single line), so MS Sans Serif 8 at 96 dpi gives the familiar 21 pixels.
#include "stdctrls.h"

void TCustomEdit::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (!ComponentState().Contains(csLoading)) UpdateHeight();
}

void TCustomEdit::UpdateHeight() {
  if (FAutoSize && FBorderStyle == bsSingle) AdjustHeight();
}

void TCustomEdit::AdjustHeight() {
  HDC DC = GetDC(nullptr);
  if (!DC) return;
  HGDIOBJ Old = SelectObject(DC, FFont->Handle());
  TEXTMETRICA Metrics{};
  BOOL Measured = GetTextMetricsA(DC, &Metrics);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  if (!Measured) return;
  SetHeight(Metrics.tmHeight + GetSystemMetrics(SM_CYBORDER) * (Ctl3D() ? 8 : 6));
}

// The font a resource gives (or the parent's, taken in the inherited Loaded) is final here.
void TCustomEdit::Loaded() {
  TWinControl::Loaded();
  UpdateHeight();
}
