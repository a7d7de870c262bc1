// Track bars, up-down buttons and page controls on the common-control window classes.
#include "comctrls.h"

#include "controls_internal.h"

#include <commctrl.h>

namespace {
// The reader finds these classes by name also where no published field declares them.
const bool Registered = [] {
  const TPersistentClass Classes[] = {TTrackBar::StaticClass(), TUpDown::StaticClass(),
                                      TPageControl::StaticClass(), TTabSheet::StaticClass()};
  RegisterClasses(Classes, 3);
  return true;
}();
}  // namespace

// The library is loaded here, on the first common control, not with the program: a run that
// makes none (the full-screen saver, the previews) does not wait for it to load and register
// its classes. It stays loaded for the rest of the process. Libraries without
// InitCommonControlsEx (before version 4.70) have InitCommonControls.
// Without the library (or its classes) a common control would be made as a plain window: a
// page control without tabs, track bars that do nothing. Each such control raises instead, so
// the dialog fails with a clear error.
void InitCommonControlsOnce() {
  // The lambda runs once, on the first call, and its result is kept: a failed load is not tried
  // again. The exception is thrown outside the lambda, because an initializer left by an exception
  // would run anew on the next call. This way later calls raise the same error from the stored
  // code.
  static const DWORD Error = [] {
    typedef BOOL(WINAPI * TInitEx)(const INITCOMMONCONTROLSEX*);
    typedef void(WINAPI * TInit)();
    HMODULE Library = LoadLibraryA("COMCTL32.DLL");
    // Zero means success to the caller, so a load that failed without setting an error code still
    // has to yield a non-zero one.
    if (!Library) return GetLastError() ? GetLastError() : DWORD(ERROR_MOD_NOT_FOUND);
    INITCOMMONCONTROLSEX I;
    I.dwSize = sizeof I;
    I.dwICC = ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_TAB_CLASSES | ICC_WIN95_CLASSES;
    TInitEx InitEx = reinterpret_cast<TInitEx>(
        reinterpret_cast<void*>(GetProcAddress(Library, "InitCommonControlsEx")));
    // The older function is the fallback in two cases: the newer one is not exported, or it is
    // there but reports failure for the requested classes. It returns nothing, so its outcome
    // shows only in the class check that follows.
    if (!InitEx || !InitEx(&I))
      if (TInit Init = reinterpret_cast<TInit>(
              reinterpret_cast<void*>(GetProcAddress(Library, "InitCommonControls"))))
        Init();
    WNDCLASSA Info;
    // Whether the window classes exist decides the result, not what the initialization calls
    // reported. One class missing out of the three is enough to fail, also for a control that
    // would have used another of them.
    for (const char* Class : {TRACKBAR_CLASSA, UPDOWN_CLASSA, WC_TABCONTROLA})
      if (!GetClassInfoA(nullptr, Class, &Info)) return DWORD(ERROR_CLASS_DOES_NOT_EXIST);
    return DWORD(0);
  }();
  if (Error)
    throw EOSError(Format("The common controls library COMCTL32.DLL is not available (error %lu): "
                          "track bars, up-down buttons and page controls cannot be made",
                          static_cast<unsigned long>(Error)),
                   Error);
}

// ---------------------------------------------------------------------------------------------
// Track bar

KIV_BEGIN_CLASS(TTrackBar, TWinControl)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Frequency, Frequency, SetFrequency)
  KIV_PROP(LineSize, LineSize, SetLineSize)
  KIV_PROP(Max, Max, SetMax)
  KIV_PROP(Min, Min, SetMin)
  KIV_PROP(Orientation, Orientation, SetOrientation)
  KIV_PROP(PageSize, PageSize, SetPageSize)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(Position, Position, SetPosition)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(ThumbLength, ThumbLength, SetThumbLength)
  KIV_PROP(TickMarks, TickMarks, SetTickMarks)
  KIV_PROP(TickStyle, TickStyle, SetTickStyle)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 150;
  FHeight = 45;
  // The class takes the mouse; quick presses each count.
  FControlStyle.Exclude(csCaptureMouse).Exclude(csClickEvents).Exclude(csDoubleClicks);
  FTabStop = true;
  SetOwnColor(clBtnFace);
}

// The library must be loaded before the window is made from its class, so that call comes first
// and may raise. The base class fills Params before the styles are added with |=, which keeps what
// it has set.
void TTrackBar::CreateParams(TCreateParams& Params) {
  InitCommonControlsOnce();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, TRACKBAR_CLASSA);
  // Without TBS_FIXEDLENGTH the control ignores TBM_SETTHUMBLENGTH, and ThumbLength would have no
  // effect.
  Params.Style |= WS_TABSTOP | TBS_FIXEDLENGTH;
  Params.Style |= FOrientation == trVertical ? TBS_VERT : TBS_HORZ;
  // tsManual falls to the default and adds no style: the control then places no ticks by
  // Frequency, since TBM_SETTICFREQ works only with TBS_AUTOTICKS.
  switch (FTickStyle) {
    case tsNone: Params.Style |= TBS_NOTICKS; break;
    case tsAuto: Params.Style |= TBS_AUTOTICKS; break;
    default: break;
  }
  // TBS_TOP and TBS_BOTTOM have the same values as TBS_LEFT and TBS_RIGHT, so these cases serve a
  // vertical bar too: tmTopLeft puts its ticks on the left.
  switch (FTickMarks) {
    case tmTopLeft: Params.Style |= TBS_TOP; break;
    case tmBoth: Params.Style |= TBS_BOTH; break;
    default: Params.Style |= TBS_BOTTOM; break;
  }
}

// Brings a new window up to the stored fields, which may have been set long before it existed or
// come from a window just recreated. Changed is not called, as the values themselves stay the
// same.
void TTrackBar::CreateWnd() {
  TWinControl::CreateWnd();
  HWND H = Handle();
  SendMessageA(H, TBM_SETTHUMBLENGTH, FThumbLength, 0);
  SendMessageA(H, TBM_SETLINESIZE, 0, FLineSize);
  SendMessageA(H, TBM_SETPAGESIZE, 0, FPageSize);
  // The range has to be in place before the position, because the control limits a position to the
  // range it has at that moment. The range messages pass FALSE for no redraw, and TBM_SETPOS then
  // redraws once with the final values.
  SendMessageA(H, TBM_SETRANGEMIN, FALSE, FMin);
  SendMessageA(H, TBM_SETRANGEMAX, FALSE, FMax);
  SendMessageA(H, TBM_SETPOS, TRUE, FPosition);
  SendMessageA(H, TBM_SETTICFREQ, FFrequency, 1);
}

// The common path of SetMin, SetMax and SetPosition; callers must pass AMin <= AMax. The position
// is clamped first and the range goes to the window before it, so the window gets a position that
// fits. OnChange fires only when the position really differs: with 0..10 at 5, SetMax(8) is
// silent, while SetMax(3) moves the position to 3 and fires once.
void TTrackBar::SetParams(int AMin, int AMax, int APosition) {
  if (APosition < AMin) APosition = AMin;
  if (APosition > AMax) APosition = AMax;
  if (AMin != FMin) {
    FMin = AMin;
    if (HandleAllocated()) SendMessageA(Handle(), TBM_SETRANGEMIN, TRUE, AMin);
  }
  if (AMax != FMax) {
    FMax = AMax;
    if (HandleAllocated()) SendMessageA(Handle(), TBM_SETRANGEMAX, TRUE, AMax);
  }
  if (APosition != FPosition) {
    FPosition = APosition;
    if (HandleAllocated()) SendMessageA(Handle(), TBM_SETPOS, TRUE, APosition);
    Changed();
  }
}

// A minimum above the maximum takes the maximum with it: with 0..10 at 5, SetMin(20) asks for
// 20..20, and the position follows to 20.
void TTrackBar::SetMin(int Value) { SetParams(Value, Value > FMax ? Value : FMax, FPosition); }

// The mirror case of SetMin: with 5..10 at 7, SetMax(2) asks for 2..2, and the position follows to
// 2.
void TTrackBar::SetMax(int Value) { SetParams(Value < FMin ? Value : FMin, Value, FPosition); }

void TTrackBar::SetPosition(int Value) { SetParams(FMin, FMax, Value); }

void TTrackBar::SetFrequency(int Value) {
  if (Value == FFrequency) return;
  FFrequency = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETTICFREQ, Value, 1);
}

void TTrackBar::SetLineSize(int Value) {
  if (Value == FLineSize) return;
  FLineSize = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETLINESIZE, 0, Value);
}

void TTrackBar::SetPageSize(int Value) {
  if (Value == FPageSize) return;
  FPageSize = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETPAGESIZE, 0, Value);
}

void TTrackBar::SetThumbLength(int Value) {
  if (Value == FThumbLength) return;
  FThumbLength = Value;
  if (HandleAllocated()) SendMessageA(Handle(), TBM_SETTHUMBLENGTH, Value, 0);
}

// The direction is a window style that CreateParams sets, so an existing window must be made
// again; CreateWnd then restores range and position from the fields.
void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  // Turning the bar swaps its sides: 150 by 45 becomes 45 by 150. While loading, the bounds belong
  // to the form resource and already suit the orientation stored with them, so a swap would spoil
  // them.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  RecreateWnd();
}

// The tick settings are styles chosen in CreateParams, with no message here to change them on a
// living window; hence SetCreationValue instead of a plain store. SetTickMarks works the same way.
void TTrackBar::SetTickStyle(TTickStyle Value) { SetCreationValue(FTickStyle, Value); }

void TTrackBar::SetTickMarks(TTickMark Value) { SetCreationValue(FTickMarks, Value); }

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

void TTrackBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
      // The user moved the thumb, so the window holds the newer value and the field is read back
      // from it before the handler runs. A handler that asks for Position gets the new one. The
      // old value is not compared, so a notification that leaves the thumb in place fires OnChange
      // as well.
      if (HandleAllocated()) FPosition = static_cast<int>(SendMessageA(Handle(), TBM_GETPOS, 0, 0));
      Changed();
      Message.Result = 0;
      return;
    // The control asks its parent for a background brush. The answer is the brush handle in
    // Result, and the text background colour is set on the same device context to match it.
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORBTN:
      SetBkColor(reinterpret_cast<HDC>(Message.WParam), ColorToRGB(Brush()->Color()));
      Message.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
      return;
    default:
      TWinControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------------------------
// Up-down

namespace {
// The up-down messages used here carry range and position in 16-bit words. Without the clamp a
// cast to short would wrap: 40000 would arrive as -25536, whereas here it becomes 32767.
int Clamp16(int V) { return V < -32768 ? -32768 : V > 32767 ? 32767 : V; }
}

// The base class publishes no properties of its own; TUpDown lists those that a form resource may
// set.
KIV_BEGIN_CLASS(TCustomUpDown, TWinControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TUpDown, TCustomUpDown)
  KIV_PROP(AlignButton, AlignButton, SetAlignButton)
  KIV_PROP(Associate, Associate, SetAssociate)
  KIV_PROP(ArrowKeys, ArrowKeys, SetArrowKeys)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Increment, Increment, SetIncrement)
  KIV_PROP(Min, Min, SetMin)
  KIV_PROP(Max, Max, SetMax)
  KIV_PROP(Orientation, Orientation, SetOrientation)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(Position, Position, SetPosition)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(Wrap, Wrap, SetWrap)
  KIV_PROP(OnChanging, OnChanging, OnChanging)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
KIV_END_CLASS

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 15;
  FHeight = 25;
  // The class takes the mouse; quick presses on an arrow each count.
  FControlStyle.Exclude(csCaptureMouse).Exclude(csClickEvents).Exclude(csDoubleClicks);
}

// ArrowKeys, Wrap and Orientation take effect only here, as style bits, which is why their setters
// go through SetCreationValue.
void TCustomUpDown::CreateParams(TCreateParams& Params) {
  InitCommonControlsOnce();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, UPDOWN_CLASSA);
  // No thousands separator, so the buddy's text always reads back as an integer.
  Params.Style |= UDS_SETBUDDYINT | UDS_NOTHOUSANDS;
  // The align styles make the window place itself against its buddy and narrow it when the buddy
  // is set. With FAligned false neither style is given, and the pair keeps the bounds it has.
  if (FAligned) Params.Style |= FAlignButton == udLeft ? UDS_ALIGNLEFT : UDS_ALIGNRIGHT;
  if (FArrowKeys) Params.Style |= UDS_ARROWKEYS;
  if (FWrap) Params.Style |= UDS_WRAP;
  if (FOrientation == udHorizontal) Params.Style |= UDS_HORZ;
}

void TCustomUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  HWND H = Handle();
  // UDM_SETRANGE wants the maximum in the low word and the minimum in the high word: 0..100 is
  // sent as MAKELONG(100, 0). It precedes the position, which the control would otherwise limit to
  // its default range.
  SendMessageA(H, UDM_SETRANGE, 0, MAKELONG(static_cast<short>(FMax), static_cast<short>(FMin)));
  SendMessageA(H, UDM_SETPOS, 0, MAKELONG(static_cast<short>(FPosition), 0));
  // A single acceleration entry starting at 0 seconds: the step is FIncrement from the first press
  // on and does not grow while an arrow is held.
  UDACCEL Accel{0, static_cast<UINT>(FIncrement)};
  SendMessageA(H, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&Accel));
  // Last on purpose: UDM_SETPOS with a buddy already attached would write the number into the
  // buddy's text.
  if (FAssociate) Attach();
}

// The window's position, as UDM_GETPOS gives it. Its error flag is set without a buddy (and
// when the buddy's text is no number): FPosition then holds the position that the last scroll
// notification carried.
int TCustomUpDown::Position() {
  if (HandleAllocated()) {
    const LRESULT R = SendMessageA(Handle(), UDM_GETPOS, 0, 0);
    // The low word holds a signed 16-bit value and must go through short: -5 comes back as 0xFFFB,
    // which would read as 65531 without the cast.
    if (HIWORD(R) == 0) FPosition = static_cast<short>(LOWORD(R));
  }
  return FPosition;
}

// The minimum may lie above the maximum, which the up-down class allows to reverse its direction,
// so the limits are sorted before clamping: with Min 100 and Max 0, a Value of 150 becomes 100.
void TCustomUpDown::SetPosition(int Value) {
  Value = Clamp16(Value);
  const int Lo = FMin < FMax ? FMin : FMax, Hi = FMin < FMax ? FMax : FMin;
  if (Value < Lo) Value = Lo;
  if (Value > Hi) Value = Hi;
  // The comparison uses Position(), not the field, so a number typed into the buddy counts as the
  // current position.
  if (Value == Position()) return;  // an equal position writes nothing into the buddy
  FPosition = Value;
  if (HandleAllocated()) SendMessageA(Handle(), UDM_SETPOS, 0, MAKELONG(static_cast<short>(Value), 0));
}

// The range message carries both bounds, so the unchanged maximum is sent along. Min and Max are
// clamped before the comparison: setting -40000 twice stores -32768 the first time and returns
// early the second.
void TCustomUpDown::SetMin(int Value) {
  Value = Clamp16(Value);
  if (Value == FMin) return;
  FMin = Value;
  if (HandleAllocated())
    SendMessageA(Handle(), UDM_SETRANGE, 0, MAKELONG(static_cast<short>(FMax), static_cast<short>(FMin)));
}

void TCustomUpDown::SetMax(int Value) {
  Value = Clamp16(Value);
  if (Value == FMax) return;
  FMax = Value;
  if (HandleAllocated())
    SendMessageA(Handle(), UDM_SETRANGE, 0, MAKELONG(static_cast<short>(FMax), static_cast<short>(FMin)));
}

void TCustomUpDown::SetIncrement(int Value) {
  if (Value == FIncrement) return;
  FIncrement = Value;
  if (HandleAllocated()) {
    UDACCEL Accel{0, static_cast<UINT>(Value)};
    SendMessageA(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&Accel));
  }
}

void TCustomUpDown::SetArrowKeys(bool Value) { SetCreationValue(FArrowKeys, Value); }

void TCustomUpDown::SetWrap(bool Value) { SetCreationValue(FWrap, Value); }

void TCustomUpDown::SetOrientation(TUDOrientation Value) { SetCreationValue(FOrientation, Value); }

// An up-down cannot be its own buddy; such a value counts as none. The old buddy is let go of
// while FAssociate still names it, and the new one is attached only after the tracking and
// AssociateChanged have been done. Without a window the attaching waits for CreateWnd.
void TCustomUpDown::SetAssociate(TWinControl* Value) {
  if (Value == this) Value = nullptr;
  if (Value == FAssociate) return;
  if (FAssociate && HandleAllocated()) SendMessageA(Handle(), UDM_SETBUDDY, 0, 0);
  FAssociate = Value;
  Track(FAssociate != nullptr);
  if (FAssociate) {
    // Asks to be told when the Associate is freed, also when another component owns it;
    // Notification then clears the pointer, which would dangle otherwise.
    FAssociate->FreeNotification(this);
    AssociateChanged();
    if (HandleAllocated()) Attach();
  }
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // A former Associate may still announce its end here; the comparison makes sure that only the
  // current one is dropped.
  if (Operation == opRemove && AComponent == FAssociate) {
    FAssociate = nullptr;
    Track(false);
    // An up-down that is being destroyed itself sends its window nothing more; the cleared pointer
    // is enough.
    if (HandleAllocated() && !ComponentState().Contains(csDestroying))
      SendMessageA(Handle(), UDM_SETBUDDY, 0, 0);
  }
}

void TCustomUpDown::Click(TUDBtnType Button) {
  if (OnClick) OnClick(this, Button);
}

bool TCustomUpDown::CanChange() {
  bool Allow = true;
  if (OnChanging) OnChanging(this, Allow);
  return Allow;
}

void TCustomUpDown::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
      // The class also reports the end of a scroll (SB_ENDSCROLL), which carries no new position
      // and must not count as a click.
      if (LOWORD(Message.WParam) == SB_THUMBPOSITION) {
        // The notification carries the new position; the buddy's text, when it reads back,
        // has the last word.
        const int Old = FPosition;
        // The field must take the notified position first, because Position() overwrites it only
        // when the window reports no error. Going from 5 to 6 gives btNext, and back to 5 gives
        // btPrev. An equal value fires nothing, for instance at the end of the range.
        FPosition = static_cast<short>(HIWORD(Message.WParam));
        const int New = Position();
        if (New != Old) Click(New > Old ? btNext : btPrev);
      }
      Message.Result = 0;
      return;
    case CN_NOTIFY: {
      const NMHDR* H = reinterpret_cast<const NMHDR*>(Message.LParam);
      // Non-zero keeps the position.
      Message.Result = H && H->code == static_cast<UINT>(UDN_DELTAPOS) && !CanChange() ? 1 : 0;
      return;
    }
    default:
      TWinControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------------------------
// Tab sheets and page controls

KIV_BEGIN_CLASS(TTabSheet, TWinControl)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(PageIndex, PageIndex, SetPageIndex)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
KIV_END_CLASS

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FVisible = false;
  FAlign = alClient;
  SetOwnColor(clBtnFace);
}

// Takes the sheet out of the list, so that the page control keeps no pointer to it. When the page
// control goes first, its destructor has already cleared the link, and nothing is called on it.
TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

// Page membership follows the parent. The old page control drops the sheet before the parent
// changes, and the new one takes it in only afterwards, when the sheet is already its child.
// Setting the same page control again leaves the page order alone. Under a parent of another kind
// the sheet belongs to no page control, and PageIndex is -1.
void TTabSheet::SetParent(TWinControl* AParent) {
  TPageControl* NewPC = dynamic_cast<TPageControl*>(AParent);
  if (FPageControl && FPageControl != NewPC) FPageControl->RemovePage(this);
  TWinControl::SetParent(AParent);
  if (NewPC && FPageControl != NewPC) NewPC->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  for (int i = 0; i < FPageControl->PageCount(); ++i)
    if (FPageControl->Pages(i) == this) return i;
  return -1;
}

void TTabSheet::SetPageIndex(int Value) {
  if (!FPageControl) return;
  std::vector<TTabSheet*>& P = FPageControl->FPages;
  const int Cur = PageIndex();
  if (Value < 0) Value = 0;
  if (Value >= static_cast<int>(P.size())) Value = static_cast<int>(P.size()) - 1;
  if (Cur < 0 || Value == Cur) return;
  // After the removal, inserting at Value gives exactly that final index in both directions:
  // moving A of A, B, C, D to 2 leaves B, C, D and then B, C, A, D.
  P.erase(P.begin() + Cur);
  P.insert(P.begin() + Value, this);
  // The tabs are not moved one by one: the new window gets them from CreateWnd in list order, with
  // the tab of the active page selected wherever it now stands.
  if (FPageControl->HandleAllocated()) FPageControl->RecreateWnd();
}

// The base class handles the message first; the tab is then rewritten from Caption().
void TTabSheet::Dispatch(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (Message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->UpdateTab(this);
}

void TTabSheet::PaintWindow(HDC DC) {
  RECT R{0, 0, Width(), Height()};
  FillRect(DC, &R, Brush()->Handle());
}

KIV_BEGIN_CLASS(TPageControl, TWinControl)
  KIV_PROP(ActivePage, ActivePage, SetActivePage)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP(OnChanging, OnChanging, OnChanging)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 289;
  FHeight = 193;
  FControlStyle.Exclude(csCaptureMouse).Exclude(csClickEvents);  // the tabs answer the mouse
  FTabStop = true;
  FControlStyle.Include(csAcceptsControls);
  SetOwnColor(clBtnFace);
}

// The sheets may outlive this destructor, as the base class still has its children to deal with.
// With the link cleared, their own destructors do not call RemovePage on a page control that is
// already gone.
TPageControl::~TPageControl() {
  for (TTabSheet* P : FPages) P->FPageControl = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) TList::Error(Index);
  return FPages[static_cast<size_t>(Index)];
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// An index out of range is no error here, unlike in Pages: it leaves no page active, and
// ActivePageIndex then gives -1.
void TPageControl::SetActivePageIndex(int Value) {
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[static_cast<size_t>(Value)] : nullptr);
}

void TPageControl::CreateParams(TCreateParams& Params) {
  InitCommonControlsOnce();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TABCONTROLA);
  // WS_CLIPCHILDREN keeps the tab control from painting over the page that lies inside it.
  Params.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
}

void TPageControl::CreateWnd() {
  TWinControl::CreateWnd();
  HWND H = Handle();
  // Tab index and page index must stay equal, since notifications and TCM_SETCURSEL are translated
  // by position alone. Text keeps the caption alive during the call, because pszText points into
  // it.
  for (size_t i = 0; i < FPages.size(); ++i) {
    String Text = FPages[i]->Caption();
    TCITEMA Item{};
    Item.mask = TCIF_TEXT;
    Item.pszText = const_cast<char*>(Text.c_str());
    SendMessageA(H, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&Item));
  }
  const int I = ActivePageIndex();
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so restoring the selection fires no OnChange.
  if (I >= 0) SendMessageA(H, TCM_SETCURSEL, I, 0);
  // From here on DisplayRect asks the window instead of using its fixed margins, so pages laid out
  // earlier have to be placed again.
  Realign();
}

void TPageControl::Loaded() {
  TWinControl::Loaded();
  // Runs after the properties are read, so a page named by the resource keeps its place and the
  // first one is only the fallback. No event is fired for it.
  if (!FActivePage && !FPages.empty()) ChangeActivePage(FPages.front());
}

TRect TPageControl::DisplayRect() {
  TRect R(0, 0, Width(), Height());
  if (HandleAllocated()) {
    RECT C;
    ::GetClientRect(Handle(), &C);
    // FALSE turns the whole window area into the area inside the tabs; TRUE would compute the
    // opposite way.
    SendMessageA(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&C));
    return TRect(C);
  }
  // Without a window: the usual frame and one row of tabs.
  R.Left += 4;
  // For the default size of 289 by 193 these margins give the rectangle 4, 24, 285, 189.
  R.Top += 24;
  R.Right -= 4;
  R.Bottom -= 4;
  return R;
}

void TPageControl::AdjustClientRect(TRect& Rect) { Rect = DisplayRect(); }

// The page goes to the end of the list and its tab to the same index. A page just added is not the
// active one and is therefore hidden; adding the first page to a running program does not activate
// it.
void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->FPageControl = this;
  if (HandleAllocated()) {
    String Text = Page->Caption();
    TCITEMA Item{};
    Item.mask = TCIF_TEXT;
    Item.pszText = const_cast<char*>(Text.c_str());
    SendMessageA(Handle(), TCM_INSERTITEMA, FPages.size() - 1, reinterpret_cast<LPARAM>(&Item));
  }
  Page->SetVisible(Page == FActivePage);
}

void TPageControl::RemovePage(TTabSheet* Page) {
  for (size_t i = 0; i < FPages.size(); ++i)
    if (FPages[i] == Page) {
      FPages.erase(FPages.begin() + i);
      // The tab is deleted at the index the page had in the list, which keeps both in step. While
      // the page control is being destroyed, the window is left alone.
      if (HandleAllocated() && !ComponentState().Contains(csDestroying))
        SendMessageA(Handle(), TCM_DELETEITEM, i, 0);
      break;
    }
  Page->FPageControl = nullptr;
  if (FActivePage == Page) {
    // Cleared before another page is chosen, so that ChangeActivePage neither moves the focus out
    // of the departing page nor hides it. The first remaining page takes over, whichever was
    // removed.
    FActivePage = nullptr;
    if (!ComponentState().Contains(csDestroying) && !FPages.empty()) ChangeActivePage(FPages.front());
  }
}

void TPageControl::UpdateTab(TTabSheet* Page) {
  const int I = Page->PageIndex();
  if (I < 0 || !HandleAllocated()) return;
  String Text = Page->Caption();
  TCITEMA Item{};
  Item.mask = TCIF_TEXT;
  Item.pszText = const_cast<char*>(Text.c_str());
  SendMessageA(Handle(), TCM_SETITEMA, I, reinterpret_cast<LPARAM>(&Item));
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  // A foreign page would have no tab here, and its index would select a wrong one. Null is allowed
  // and leaves no page active.
  if (Page && Page->FPageControl != this) return;
  ChangeActivePage(Page);
  // The index is taken from FActivePage, not from Page: when the change was refused, this selects
  // the old tab again. OnChanging and OnChange are not fired for a change made by the program.
  if (HandleAllocated()) SendMessageA(Handle(), TCM_SETCURSEL, ActivePageIndex(), 0);
}

// Showing another page first moves the focus off the old one; when the focused control keeps
// it (its CM_EXIT took it back), the change is refused and the old tab selected again. Focus
// that was inside the old page goes to the first tab stop of the new one (to the page control
// when it has none) before the old page is hidden, so it never rests on a hidden window.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (Page == FActivePage) return;
  TCustomForm* Form = GetParentForm(this);
  const bool FocusInOld = Form && FActivePage && Form->ActiveControl() &&
                          FActivePage->ContainsControl(Form->ActiveControl());
  if (FocusInOld) {
    // Making the old page itself the active control forces the focused control inside it to exit,
    // and that is its chance to refuse. Nothing has been changed yet at this point, so a refusal
    // needs only the tab put back.
    Form->SetActiveControl(FActivePage);
    if (Form->ActiveControl() != FActivePage) {
      if (HandleAllocated()) SendMessageA(Handle(), TCM_SETCURSEL, ActivePageIndex(), 0);
      return;
    }
  }
  TTabSheet* Old = FActivePage;
  FActivePage = Page;
  if (Page) {
    // The new page is raised and shown while the old one is still visible: a control on it can
    // take the focus only once it is visible.
    Page->BringToFront();
    Page->SetVisible(true);
  }
  if (FocusInOld) {
    TWinControl* First = Page ? Page->FindNextControl(nullptr, true, true, false) : nullptr;
    Form->SetActiveControl(First ? First : this);
  }
  if (Old) Old->SetVisible(false);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurrentPage, bool GoForward) {
  if (FPages.empty()) return nullptr;
  int I = CurrentPage ? CurrentPage->PageIndex() : -1;
  const int N = PageCount();
  // Without a current page the start is chosen so that the step lands on an end: with 3 pages,
  // forward starts at 2 and gives (2 + 1) % 3 = 0, backward starts at 0 and gives (0 + 2) % 3 = 2.
  // Adding N before subtracting avoids a negative remainder.
  if (I < 0) I = GoForward ? N - 1 : 0;
  I = GoForward ? (I + 1) % N : (I + N - 1) % N;
  return FPages[static_cast<size_t>(I)];
}

// Turns the page as the user would, so unlike SetActivePage it asks OnChanging first and fires
// OnChange afterwards. With a single page the next one is the page itself, and no handler is
// called.
void TPageControl::SelectNextPage(bool GoForward) {
  TTabSheet* P = FindNextPage(FActivePage, GoForward);
  if (!P || P == FActivePage) return;
  TComponentWatch Self(this);
  if (CanChange() && Self.Alive()) {  // a handler may free the control
    SetActivePage(P);
    if (FActivePage == P) Change();  // not when the focused control refused to let go
  }
}

// The page is activated before the base class goes on, so that a control deep inside a hidden page
// can come into view.
void TPageControl::ShowControl(TControl* AControl) {
  if (TTabSheet* P = dynamic_cast<TTabSheet*>(AControl))
    if (P->FPageControl == this) SetActivePage(P);
  TWinControl::ShowControl(AControl);
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

bool TPageControl::CanChange() {
  bool Allow = true;
  if (OnChanging) OnChanging(this, Allow);
  return Allow;
}

// Whether Form holds exactly one page control the user can reach: visible and enabled, in
// visible and enabled parents.
static bool HasOnePageControl(TWinControl* Form) {
  int Count = 0;
  // Walks the tree with a stack of its own and stops once two are found, as the exact number no
  // longer matters. Children of hidden or disabled controls are not visited, so a page control on
  // an inactive tab sheet does not count, but one on the active sheet does, along with the control
  // around it.
  std::vector<TWinControl*> Pending{Form};
  while (!Pending.empty() && Count < 2) {
    TWinControl* W = Pending.back();
    Pending.pop_back();
    for (int I = 0; I < W->ControlCount(); ++I)
      if (TWinControl* C = dynamic_cast<TWinControl*>(W->Controls(I))) {
        if (!C->Visible() || !C->Enabled()) continue;
        if (dynamic_cast<TPageControl*>(C)) ++Count;
        Pending.push_back(C);
      }
  }
  return Count == 1;
}

void TPageControl::Dispatch(TMessage& Message) {
  // A negative key state means the key is down. The search through the form comes last, so it runs
  // only when the focus is outside this control.
  if (Message.Msg == CM_DIALOGKEY && Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 &&
      HandleAllocated() && CanFocus() &&
      (Focused() || IsChild(Handle(), GetFocus()) ||
       HasOnePageControl(GetParentForm(this)))) {
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages while the focus is on the control or a page,
    // and from any control of a form that has no other page control.
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    // Non-zero tells the sender that the key is used up. That holds even when SelectNextPage
    // stayed on the same page or a handler refused.
    Message.Result = 1;
    return;
  }
  if (Message.Msg == CN_NOTIFY) {
    const NMHDR* H = reinterpret_cast<const NMHDR*>(Message.LParam);
    Message.Result = 0;
    if (!H) return;
    if (H->code == static_cast<UINT>(TCN_SELCHANGING)) {
      Message.Result = CanChange() ? 0 : 1;  // non-zero keeps the tab
    } else if (H->code == static_cast<UINT>(TCN_SELCHANGE)) {
      const int I = static_cast<int>(SendMessageA(Handle(), TCM_GETCURSEL, 0, 0));
      TTabSheet* Before = FActivePage;
      // The tab control has already selected the clicked tab, so only the page has to follow;
      // hence ChangeActivePage and not SetActivePage. If the focused control refuses, the old tab
      // is selected again, FActivePage equals Before, and OnChange stays silent.
      ChangeActivePage(I >= 0 && I < PageCount() ? FPages[static_cast<size_t>(I)] : nullptr);
      if (FActivePage != Before) Change();
    }
    return;
  }
  TWinControl::Dispatch(Message);
  // The tabs' height follows the font: the pages go to the new display area.
  if (Message.Msg == CM_FONTCHANGED) Realign();
}
