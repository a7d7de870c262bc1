// The monitor picture with its screen-area panel, and the embedded live preview.
#include "kivmonitor.h"

#include "kivcontrol.h"
#include "kivpreview.h"

#include "forms.h"

#include <vector>

namespace {

// The size of the built-in picture (one half of "KIVMONITOR").
constexpr int kMonitorWidth = 184;
constexpr int kMonitorHeight = 170;
// The insets count pixels of the unscaled picture. At 184 by 170 they leave a screen area of 184 -
// 16 - 15 = 153 by 170 - 17 - 40 = 113, which is also the initial size of TKivPreview.
constexpr int kDefaultInsideLeft = 16;
constexpr int kDefaultInsideTop = 17;
constexpr int kDefaultInsideRight = 15;
constexpr int kDefaultInsideBottom = 40;

// Draws the rectangle (0, 0, Width, Height) with the stock black pen and dark-grey brush, and
// with Diagonals both its diagonals.
void DrawGreyRectangle(HDC DC, int Width, int Height, bool Diagonals = false) {
  HGDIOBJ OldPen = SelectObject(DC, GetStockObject(BLACK_PEN));
  HGDIOBJ OldBrush = SelectObject(DC, GetStockObject(DKGRAY_BRUSH));
  ::Rectangle(DC, 0, 0, Width, Height);
  if (Diagonals) {
    MoveToEx(DC, 0, 0, nullptr);
    LineTo(DC, Width, Height);
    MoveToEx(DC, 0, Height, nullptr);
    LineTo(DC, Width, 0);
  }
  // The device context belongs to the caller, so its own brush and pen go back in.
  SelectObject(DC, OldBrush);
  SelectObject(DC, OldPen);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivMonitor, TCustomControl)
  KIV_PROP(InsideLeft, InsideLeft, SetInsideLeft)
  KIV_PROP(InsideTop, InsideTop, SetInsideTop)
  KIV_PROP(InsideRight, InsideRight, SetInsideRight)
  KIV_PROP(InsideBottom, InsideBottom, SetInsideBottom)
  KIV_PROP_T(InsideColor, InsideColor, SetInsideColor, ColorTypeInfo())
  KIV_PROP(Picture, Picture, SetPicture)
KIV_END_CLASS

TKivMonitor::TKivMonitor(TComponent* AOwner) : TCustomControl(AOwner) {
  FPicture = new TPicture();
  FPicture->OnChange = MakeMethod<&TKivMonitor::PictureChanged>(this);
  FInsideLeft = kDefaultInsideLeft;
  FInsideTop = kDefaultInsideTop;
  FInsideRight = kDefaultInsideRight;
  FInsideBottom = kDefaultInsideBottom;
  FPanel = Create<TPanel>(this);
  FPanel->SetParent(this);
  FPanel->SetBevelInner(bvNone);
  FPanel->SetBevelOuter(bvNone);
  FPanel->SetVisible(true);
  // The picture, insets and panel must exist by now, because SetBounds runs AdjustInsides, which
  // reads them all.
  SetBounds(0, 0, kMonitorWidth, kMonitorHeight);
  AdjustInsides();
  FControlStyle.Include(csAcceptsControls);
}

TKivMonitor::~TKivMonitor() {
  // The panel has normally gone with the monitor's child controls already.
  FreeAndNil(FPanel);
  FreeAndNil(FPicture);
  FreeAndNil(FDefaultBitmap);
}

void TKivMonitor::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The panel can be freed before the monitor. Clearing the pointer keeps the destructor from
  // freeing it twice and lets the other methods test for it.
  if (Operation == opRemove && AComponent == FPanel) FPanel = nullptr;
}

void TKivMonitor::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Paint stretches the picture over the whole client area; clipping keeps it from drawing over
  // the panel.
  Params.Style |= WS_CLIPCHILDREN;
}

void TKivMonitor::SetInsideLeft(int Value) {
  if (Value == FInsideLeft) return;
  FInsideLeft = Value;
  AdjustInsides();
}

void TKivMonitor::SetInsideTop(int Value) {
  if (Value == FInsideTop) return;
  FInsideTop = Value;
  AdjustInsides();
}

void TKivMonitor::SetInsideRight(int Value) {
  if (Value == FInsideRight) return;
  FInsideRight = Value;
  AdjustInsides();
}

void TKivMonitor::SetInsideBottom(int Value) {
  if (Value == FInsideBottom) return;
  FInsideBottom = Value;
  AdjustInsides();
}

TColor TKivMonitor::InsideColor() const { return FPanel ? FPanel->Color() : clBtnFace; }

void TKivMonitor::SetInsideColor(TColor Value) {
  if (FPanel) FPanel->SetColor(Value);
}

// This copies the picture and leaves the control's size and the panel's place alone;
// RestoreMonitor updates those too.
void TKivMonitor::SetPicture(TPicture* Value) { FPicture->Assign(Value); }

void TKivMonitor::PictureChanged(TObject*) {
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, TRUE);
}

HPALETTE TKivMonitor::GetPalette() {
  TGraphic* G = FPicture ? FPicture->Graphic() : nullptr;
  return G ? G->Palette() : nullptr;
}

// The bitmap holds two halves side by side, so a 368 by 170 bitmap gives 184 by 170. The result is
// never zero, since AdjustInsides divides by it: a bitmap one pixel wide halves to 0 and falls
// back to 184.
void TKivMonitor::ReferenceSize(int& Width, int& Height) {
  Width = kMonitorWidth;
  Height = kMonitorHeight;
  if (FPicture) {
    TBitmap* B = FPicture->Bitmap();
    if (!B->Empty()) {
      Width = B->Width() / 2;
      Height = B->Height();
    }
  }
  if (Width == 0) Width = kMonitorWidth;
  if (Height == 0) Height = kMonitorHeight;
}

void TKivMonitor::AdjustInsides() {
  int RW, RH;
  ReferenceSize(RW, RH);
  const int W = Width(), H = Height();
  // Multiplying before the integer division keeps the precision. With the default insets and
  // picture, a width of 368 gives L = 16 * 368 / 184 = 32 and R = 368 - 30 = 338, so the panel is
  // 306 wide.
  const int L = FInsideLeft * W / RW;
  const int R = W - FInsideRight * W / RW;
  const int T = FInsideTop * H / RH;
  const int B = H - FInsideBottom * H / RH;
  if (FPanel) FPanel->SetBounds(L, T, R - L, B - T);
}

void TKivMonitor::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustInsides();
}

void TKivMonitor::RestoreSize() {
  int RW, RH;
  ReferenceSize(RW, RH);
  SetBounds(Left(), Top(), RW, RH);
}

void TKivMonitor::RestoreMonitor(TPicture* APicture) {
  // The picture comes first because RestoreSize measures it. RestoreSize still places the panel by
  // the old insets, so AdjustInsides has to run again once the defaults are in.
  SetPicture(APicture);
  RestoreSize();
  FInsideLeft = kDefaultInsideLeft;
  FInsideTop = kDefaultInsideTop;
  FInsideRight = kDefaultInsideRight;
  FInsideBottom = kDefaultInsideBottom;
  AdjustInsides();
}

void TKivMonitor::InsertControl(TControl* AControl) {
  // The panel itself must take the inherited path, or it would become its own parent.
  if (!AControl || AControl == FPanel || !FPanel) {
    TCustomControl::InsertControl(AControl);
    return;
  }
  AControl->SetParent(FPanel);
}

void TKivMonitor::GetChildren(TGetChildProc Proc, TComponent*) {
  if (!FPanel || !Proc) return;
  // The panel is skipped and its controls are reported in its place; Loaded moves such controls
  // back onto the panel after reading.
  for (int I = 0; I < FPanel->ControlCount(); ++I) Proc(FPanel->Controls(I));
}

TComponent* TKivMonitor::GetChildOwner() {
  if (dynamic_cast<TForm*>(Owner())) return Owner();
  return this;
}

void TKivMonitor::Loaded() {
  TCustomControl::Loaded();
  if (!FPanel) return;
  // SetParent removes a control from this monitor's list, which would shift the indices during the
  // loop, so the controls are collected first.
  std::vector<TControl*> Moving;
  for (int I = 0; I < ControlCount(); ++I)
    if (Controls(I) != FPanel) Moving.push_back(Controls(I));
  for (TControl* C : Moving) C->SetParent(FPanel);
}

void TKivMonitor::Paint() {
  TBitmap* Source = nullptr;
  TBitmap* Own = FPicture->Bitmap();
  if (!Own->Empty()) {
    Source = Own;
  } else {
    // The built-in bitmap is loaded at the first paint that needs it and kept until the
    // destructor.
    if (!FDefaultBitmap) {
      FDefaultBitmap = new TBitmap();
      FDefaultBitmap->LoadFromResourceName(LayerInstance(), "KIVMONITOR");
    }
    if (!FDefaultBitmap->Empty()) Source = FDefaultBitmap;
  }

  HDC DC = Canvas()->Handle();
  if (!Source) {
    DrawGreyRectangle(DC, Width(), Height());
    return;
  }
  const int SW = Source->Width(), SH = Source->Height();
  const int Half = SW / 2;
  HDC Src = Source->Canvas()->Handle();
  // Whole pixels only: a blended mask pixel would tint the background.
  const int OldMode = SetStretchBltMode(DC, COLORONCOLOR);
  // The right half is the mask: its white pixels keep the background and its black ones clear it.
  // The left half is then ORed in, so it must be black wherever the mask is white. In the reverse
  // order the mask would wipe out the picture.
  StretchBlt(DC, 0, 0, Width(), Height(), Src, Half, 0, Half, SH, SRCAND);
  StretchBlt(DC, 0, 0, Width(), Height(), Src, 0, 0, Half, SH, SRCPAINT);
  if (OldMode) SetStretchBltMode(DC, OldMode);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivPreview, TCustomControl)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(AutoPreview, FAutoPreview, FAutoPreview)
KIV_END_CLASS

TKivPreview::TKivPreview(TComponent* AOwner) : TCustomControl(AOwner) {
  FPreviewPresent = false;
  FAutoPreview = true;
  SetBounds(Left(), Top(), 153, 113);
  FControlStyle.Include(csOpaque);
}

TKivPreview::~TKivPreview() = default;

void TKivPreview::BeforeDestruction() {
  // The preview is closed here, ahead of the destructor, because RemovePreview needs the control's
  // window to find it.
  if (FPreviewPresent) RemovePreview();
  TCustomControl::BeforeDestruction();
}

void TKivPreview::CreateHandle() {
  TCustomControl::CreateHandle();
  // The flag is set directly, as SetPreviewPresent could create a second preview. It outlives the
  // window, so a recreated window gets its preview again.
  if (FAutoPreview) FPreviewPresent = true;
  if (FPreviewPresent) CreatePreview();
}

void TKivPreview::SetPreviewPresent(bool Value) {
  if (Value == FPreviewPresent) return;
  // The flag must change before HandleNeeded, because CreateHandle reads it to decide whether to
  // create the preview.
  FPreviewPresent = Value;
  if (!Value) {
    RemovePreview();
  } else if (HandleAllocated()) {
    CreatePreview();
  } else {
    // Making the window makes the preview (CreateHandle): asking again here would host a
    // second one, which no later removal would reach.
    HandleNeeded();
  }
}

void TKivPreview::CreatePreview() {
  if (!gKivControl) return;
  if ((gKivSaver || gKivMode == kmSFull) && FAutoPreview) {
    // Passing false means that closing this window does not end the application, unlike a default
    // preview window created with true.
    DefaultPreviewWindow(Handle(), false);
    return;
  }
  gKivControl->CreatePreview(Handle());
}

void TKivPreview::RemovePreview() {
  if (!HandleAllocated()) return;
  HWND Child = GetWindow(FHandle, GW_CHILD);
  if (!Child) return;
  // SendMessageA returns only after the child has handled the close. The window procedures of the
  // proxy and the default preview leave WM_CLOSE to DefWindowProcA, which destroys the window and
  // so brings on their WM_DESTROY handling.
  SendMessageA(Child, WM_CLOSE, 0, 0);
  if (Application) Application->ProcessMessages();
}

// At run time the preview's windows cover this.
void TKivPreview::Paint() {
  DrawGreyRectangle(Canvas()->Handle(), Width(), Height(),
                    ComponentState().Contains(csDesigning));
}
