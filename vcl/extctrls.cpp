// Timers and panels.
#include "extctrls.h"

#include "controls_internal.h"

// ---------------------------------------------------------------------------------------------
// Timer

KIV_BEGIN_CLASS(TTimer, TComponent)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Interval, Interval, SetInterval)
  KIV_PROP(OnTimer, OnTimer, SetOnTimer)
KIV_END_CLASS

namespace {
// Timer ids are per window, and each TTimer has its own window, so one constant serves them all.
// SetTimer and KillTimer must use the same id.
constexpr UINT_PTR TimerId = 1;

// The reader finds these classes by name also where no published field declares them.
const bool Registered = [] {
  const TPersistentClass Classes[] = {TTimer::StaticClass(), TPanel::StaticClass()};
  RegisterClasses(Classes, 1);
  return true;
}();
}  // namespace

// Only the window is made here. OnTimer is still empty, so no timer starts until a setter finds
// all the conditions met.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  FWindowHandle = AllocateHWnd(MakeMethod<&TTimer::WndProc>(this));
}

TTimer::~TTimer() {
  FEnabled = false;
  if (FWindowHandle) {
    // The timer is stopped while its window still exists, since KillTimer needs the handle.
    if (FRunning) KillTimer(FWindowHandle, TimerId);
    DeallocateHWnd(FWindowHandle);
    FWindowHandle = nullptr;
  }
}

// Stops a running timer and starts it afresh if it may run, so a change of interval from 1000 to
// 250 counts a full 250 ms from now.
void TTimer::UpdateTimer() {
  if (!FWindowHandle) return;
  if (FRunning) KillTimer(FWindowHandle, TimerId);
  // Cleared before SetTimer is tried: if that fails and throws, the destructor and the next update
  // do not kill a timer that was never set.
  FRunning = false;
  if (FEnabled && FInterval > 0 && FOnTimer) {
    if (!SetTimer(FWindowHandle, TimerId, FInterval, nullptr))
      throw EOutOfResources("Not enough timers available");
    FRunning = true;
  }
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (Value == FInterval) return;
  // Zero stops the ticks while Enabled stays true; a later nonzero interval starts them again.
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  // Unlike the other setters this one compares nothing, so assigning even the same handler
  // restarts the interval.
  FOnTimer = Value;
  UpdateTimer();
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

// Nothing of the timer is touched after Timer(): the handler may free it. Its error goes to
// the application for the timer (the pointer only names it), an abort silent as everywhere.
void TTimer::WndProc(TMessage& Message) {
  // The timer id is not checked, because UpdateTimer sets only one timer on this window.
  if (Message.Msg == WM_TIMER) {
    try {
      Timer();
    } catch (...) {
      LayerDetail::HandleCallbackException(this);
    }
    return;
  }
  Message.Result = DefWindowProcA(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}

// ---------------------------------------------------------------------------------------------
// Panel

KIV_BEGIN_CLASS(TCustomPanel, TCustomControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TPanel, TCustomPanel)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(BevelInner, BevelInner, SetBevelInner)
  KIV_PROP(BevelOuter, BevelOuter, SetBevelOuter)
  KIV_PROP(BevelWidth, BevelWidth, SetBevelWidth)
  KIV_PROP(BorderWidth, BorderWidth, SetBorderWidth)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnResize, OnResize, OnResize)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csAcceptsControls also matters to the arrow keys: NextArrowStop passes over such a container
  // unless it is a tab stop.
  FControlStyle.Include(csAcceptsControls).Include(csSetCaption).Include(csOpaque);
  FWidth = 185;
  FHeight = 41;
  SetOwnColor(clBtnFace);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Keeps Paint, which fills the whole client area, from drawing over the child windows.
  Params.Style |= WS_CLIPCHILDREN;
  AddBorderStyle(Params, FBorderStyle);
}

// The inset from the panel's edge to its inside. With BorderWidth 3, BevelWidth 2 and both bevels
// on it is 3 + 2 + 2 = 7. It must match the steps by which Paint shrinks its rectangle, or
// children would cover the bevels.
int TCustomPanel::BevelSize() const {
  int N = FBorderWidth;
  if (FBevelOuter != bvNone) N += FBevelWidth;
  if (FBevelInner != bvNone) N += FBevelWidth;
  return N;
}

// With the default single raised bevel, a rectangle of (0, 0, 185, 41) becomes (1, 1, 184, 40).
void TCustomPanel::AdjustClientRect(TRect& Rect) {
  const int N = BevelSize();
  Rect.Left += N;
  Rect.Top += N;
  Rect.Right -= N;
  Rect.Bottom -= N;
}

namespace {

// One bevel of Width pixels: raised is light at the top left, lowered the other way round.
void DrawBevel(HDC DC, RECT& R, TBevelCut Cut, int Width) {
  // R stays as it is, so whatever is drawn next starts at the same edge.
  if (Cut == bvNone) return;
  const COLORREF Light = GetSysColor(COLOR_BTNHIGHLIGHT), Dark = GetSysColor(COLOR_BTNSHADOW);
  COLORREF TL = Cut == bvLowered ? Dark : Light, BR = Cut == bvLowered ? Light : Dark;
  // bvSpace takes up its width like the other bevels but is drawn flat, in the system's button
  // face colour and not the panel's own.
  if (Cut == bvSpace) TL = BR = GetSysColor(COLOR_BTNFACE);
  for (int i = 0; i < Width; ++i) {
    HBRUSH B1 = CreateSolidBrush(TL), B2 = CreateSolidBrush(BR);
    RECT T{R.left, R.top, R.right, R.top + 1}, L{R.left, R.top, R.left + 1, R.bottom};
    RECT Bt{R.left, R.bottom - 1, R.right, R.bottom}, Rt{R.right - 1, R.top, R.right, R.bottom};
    FillRect(DC, &T, B1);
    FillRect(DC, &L, B1);
    // Drawn after the top and left lines, so the shared top right and bottom left corners get the
    // second colour.
    FillRect(DC, &Bt, B2);
    FillRect(DC, &Rt, B2);
    DeleteObject(B1);
    DeleteObject(B2);
    // Each round draws a ring one pixel wide and moves inward. The caller gets R back as the area
    // inside the bevel: (0, 0, 185, 41) with Width 2 returns as (2, 2, 183, 39).
    InflateRect(&R, -1, -1);
  }
}

}  // namespace

// Works from the outside in, with R carrying the remaining area: outer bevel, border gap, inner
// bevel, then the caption in what is left.
void TCustomPanel::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(TRect(0, 0, Width(), Height()));
  HDC DC = C->Handle();
  RECT R{0, 0, Width(), Height()};
  DrawBevel(DC, R, FBevelOuter, FBevelWidth);
  InflateRect(&R, -FBorderWidth, -FBorderWidth);
  DrawBevel(DC, R, FBevelInner, FBevelWidth);
  const String Text = Caption();
  if (!Text.empty()) {
    C->SetFont(Font());
    C->Brush()->SetStyle(bsClear);
    DC = C->Handle();
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(Font()->Color()));
    // DT_VCENTER works only together with DT_SINGLELINE, so a line break in the caption starts no
    // new line. Without DT_NOPREFIX an ampersand underlines the next character.
    UINT F = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    F |= FAlignment == taLeftJustify ? DT_LEFT : FAlignment == taRightJustify ? DT_RIGHT : DT_CENTER;
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, F);
  }
}

void TCustomPanel::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_COLORCHANGED) {
    // The inherited handling comes first and the repaint is requested after it. Neither message
    // changes the inset, so no Realign is needed.
    TCustomControl::Dispatch(Message);
    Invalidate();
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  // The inset may have changed, so the children are laid out again as well as the panel repainted.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  // Clamped before the comparison, so 0 on a panel of width 1 changes nothing. A bevel is removed
  // with bvNone, not with its width.
  if (Value < 1) Value = 1;
  if (Value == FBevelWidth) return;
  FBevelWidth = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
  // A negative width would make the InflateRect in Paint grow the rectangle instead of shrinking
  // it.
  if (Value < 0) Value = 0;
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  Realign();
  Invalidate();
}

// CreateParams reads this value when the window is made, so it takes another path than the bevels,
// which need only Realign and Invalidate.
void TCustomPanel::SetBorderStyle(TBorderStyle Value) { SetCreationValue(FBorderStyle, Value); }
