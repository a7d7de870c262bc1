// TWinControl: windowed controls, their children, focus and tab order, messages, window
// creation and destruction.
#include <algorithm>

#include "controls_internal.h"
#include "forms.h"

using namespace LayerDetail;
KIV_BEGIN_CLASS(TWinControl, TControl)
KIV_END_CLASS

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  FBrush = new TBrush();
  FBrush->SetColor(FColor);
}

TWinControl::~TWinControl() {
  // A window still here means the object is going without Free(): let the window go first.
  if (FHandle) {
    StoreControl(FHandle, nullptr);
    HWND Wnd = FHandle;
    FHandle = nullptr;
    DestroyWindow(Wnd);
  }
  while (!FControls.empty()) RemoveControl(FControls.back());
  if (FParent) FParent->RemoveControl(this);
  FreeAndNil(FBrush);
}

HWND TWinControl::GetHandle() {
  HandleNeeded();
  return FHandle;
}

// Works from the topmost parent down, because a child window can only be created once its parent's
// handle exists.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// The parent window is read only when a window is created (CreateParams), so an existing window is
// destroyed. UpdateControlState creates a new one if the control can show.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParentWindow == Value) return;
  if (FHandle) DestroyHandle();
  FParentWindow = Value;
  UpdateControlState();
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount()) TList::Error(Index);
  return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  if (AControl->IsWindowed() && AControl == this) return;
  AControl->FParent = this;
  if (AControl->IsWindowed()) {
    FControls.push_back(AControl);
    TWinControl* W = static_cast<TWinControl*>(AControl);
    FTabList.push_back(W);
    if (W->FPendingTabOrder >= 0) {
      int T = W->FPendingTabOrder;
      W->FPendingTabOrder = -1;
      W->SetTabOrder(T);
    }
  } else {
    auto Pos = std::find_if(FControls.begin(), FControls.end(),
                            [](TControl* C) { return C->IsWindowed(); });
    FControls.insert(Pos, AControl);
  }
  if (!AControl->ComponentState().Contains(csLoading)) {
    if (AControl->FParentFont) AControl->ParentFontChanged();
    if (AControl->FParentColor) AControl->ParentColorChanged();
    if (AControl->FParentShowHint) AControl->ParentShowHintChanged();
    if (AControl->IsWindowed() && static_cast<TWinControl*>(AControl)->FParentCtl3D)
      static_cast<TWinControl*>(AControl)->ParentCtl3DChanged();
  }
  if (AControl->IsWindowed())
    static_cast<TWinControl*>(AControl)->UpdateControlState();
  else
    AControl->Invalidate();
  if (AControl->FAlign != alNone) Realign();
}

// Detaches the control without freeing it. The order matters: the form gives up the focus and the
// window is destroyed while FParent and the lists are still intact, and FParent is cleared only
// afterwards. A windowless control likewise invalidates its area while it still has a parent.
void TWinControl::RemoveControl(TControl* AControl) {
  if (!AControl || AControl->FParent != this) return;
  if (AControl->IsWindowed()) {
    TWinControl* W = static_cast<TWinControl*>(AControl);
    if (TCustomForm* F = GetParentForm(this)) F->DefocusControl(W, true);
    W->DestroyHandle();
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), W), FTabList.end());
  } else {
    AControl->Invalidate();
  }
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  AControl->FParent = nullptr;
  if (AControl->FAlign != alNone) Realign();
}

// Walks up from Control, so a control contains itself, and null gives false.
bool TWinControl::ContainsControl(TControl* Control) const {
  for (TControl* C = Control; C; C = C->FParent)
    if (C == this) return true;
  return false;
}

// Hands the same message record to each child in turn until one leaves a non-zero Result, which
// the sender then sees. The count is read again on each pass because a handler may change the
// list.
void TWinControl::Broadcast(TMessage& Message) {
  for (int I = 0; I < ControlCount(); ++I) {
    FControls[static_cast<size_t>(I)]->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

// Searches from the end of the list because the last control lies in front. Pos is in client
// coordinates. Windowed children are found too, so callers interested in windowless ones must test
// IsWindowed on the result.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled) {
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TControl* C = *It;
    if (C->FVisible && (AllowDisabled || C->FEnabled) && C->BoundsRect().Contains(Pos)) return C;
  }
  return nullptr;
}

int TWinControl::TabOrder() const {
  if (!FParent) return FPendingTabOrder;
  const std::vector<TWinControl*>& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

// Without a parent the value is only remembered for InsertControl. Otherwise the control is taken
// out before the value is limited, so Value is its final index: in A, B, C, moving A to 2 leaves
// B, C and then gives B, C, A. A value of 9 has the same effect.
void TWinControl::SetTabOrder(int Value) {
  if (!FParent) {
    FPendingTabOrder = Value;
    return;
  }
  std::vector<TWinControl*>& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return;
  L.erase(It);
  if (Value < 0) Value = 0;
  if (Value > static_cast<int>(L.size())) Value = static_cast<int>(L.size());
  L.insert(L.begin() + Value, this);
}

// Changes the style of a live window directly; a window created later gets the bit from
// CreateParams.
void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (FHandle) {
    LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
    SetWindowLongA(FHandle, GWL_STYLE, Value ? (Style | WS_TABSTOP) : (Style & ~WS_TABSTOP));
  }
}

// A control needs a form above it, and it and each parent below that form must be visible and
// enabled. The form's own state is not tested, so a control on a hidden form can still be chosen.
bool TWinControl::CanFocus() {
  TCustomForm* Form = GetParentForm(this);
  if (!Form) return false;
  for (TControl* C = this; C && C != Form; C = C->FParent)
    if (!C->FVisible || !C->FEnabled) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) {
    // The parent gets a chance to bring the control into view, after which the test is repeated.
    if (FParent) FParent->ShowControl(this);
    if (!CanFocus()) return;
  }
  // Controls on a form leave the focus change to the form, so that it can keep track of its active
  // control. Only the form itself goes on to the Win32 call below.
  if (TCustomForm* Form = GetParentForm(this)) {
    if (Form != this) {
      Form->FocusControl(this);
      return;
    }
  }
  if (FHandle && IsWindowVisible(FHandle)) ::SetFocus(FHandle);
}

// The handle test matters: GetFocus may return null, which would otherwise equal the null handle
// of a control without a window.
bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

// Lists each control ahead of its own children: a panel P holding A and B, followed by C, gives P,
// A, B, C.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* C : FTabList) {
    List.push_back(C);
    C->GetTabOrderList(List);
  }
}

// Goes round the flattened tab list from CurControl, wrapping at the ends. The starting control is
// tested last, so it is itself the result when nothing else qualifies. CheckParent admits only
// direct children of this control.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty()) return nullptr;
  int Count = static_cast<int>(List.size());
  auto It = std::find(List.begin(), List.end(), CurControl);
  // A control that is not in the list starts at the far end, so that the first step lands on the
  // first entry going forward (Count - 1 wraps to 0) or on the last going backward.
  int Start = It == List.end() ? (GoForward ? Count - 1 : 0) : static_cast<int>(It - List.begin());
  int I = Start;
  do {
    if (GoForward) {
      if (++I == Count) I = 0;
    } else {
      if (I == 0) I = Count;
      --I;
    }
    TWinControl* C = List[static_cast<size_t>(I)];
    if (C->CanFocus() && (!CheckTabStop || C->FTabStop) && (!CheckParent || C->FParent == this))
      return C;
  } while (I != Start);
  return nullptr;
}

// When tab stops are ignored the search stays among the direct children; when they count it covers
// all levels.
void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  if (TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    C->SetFocus();
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

// Calls pair with DisableAlign and may nest. Only the outermost one carries out an alignment that
// Realign had to postpone in between.
void TWinControl::EnableAlign() {
  if (--FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

// While alignment is disabled or the control is loading, the request is only recorded in
// csAlignmentNeeded, for EnableAlign or Loaded to carry out.
void TWinControl::Realign() {
  TComponentState CS = ComponentState();
  if (CS.Contains(csDestroying)) return;
  if (FAlignLevel != 0 || CS.Contains(csLoading)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  // Moving children makes them ask for alignment again. The raised level turns those requests into
  // a mere flag, which is cleared at the end. TLevel lowers the level even when a child raises.
  ++FAlignLevel;
  struct TLevel {
    int& L;
    ~TLevel() { --L; }
  } Level{FAlignLevel};
  TRect R = GetClientRect();
  AdjustClientRect(R);
  AlignControls(nullptr, R);
  FControlState.Exclude(csAlignmentNeeded);
}

// Each aligned child takes a strip off Rect, and alClient gets what is left. In a 200 x 100 area,
// an alTop child of height 20 gets the full width, an alLeft child of width 50 then gets a height
// of 80, and an alClient child ends up at (50, 20) with 150 x 80. Within one kind, list order
// decides who is nearer the edge.
void TWinControl::AlignControls(TControl*, TRect& Rect) {
  static const TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign A : Order) {
    for (int I = 0; I < ControlCount(); ++I) {
      TControl* C = FControls[static_cast<size_t>(I)];
      if (C->FAlign != A || !C->FVisible) continue;
      switch (A) {
        case alTop:
          C->SetBounds(Rect.Left, Rect.Top, Rect.Width(), C->FHeight);
          // The height is read back from the child after SetBounds, since the child may have
          // settled on another size than asked for. The other edges do the same.
          Rect.Top += C->FHeight;
          break;
        case alBottom:
          C->SetBounds(Rect.Left, Rect.Bottom - C->FHeight, Rect.Width(), C->FHeight);
          Rect.Bottom -= C->FHeight;
          break;
        case alLeft:
          C->SetBounds(Rect.Left, Rect.Top, C->FWidth, Rect.Height());
          Rect.Left += C->FWidth;
          break;
        case alRight:
          C->SetBounds(Rect.Right - C->FWidth, Rect.Top, C->FWidth, Rect.Height());
          Rect.Right -= C->FWidth;
          break;
        case alClient:
          C->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
          break;
        default:
          break;
      }
    }
  }
}

// Gives the control a color of its own, no longer taken from the parent. No CM_COLORCHANGED is
// sent and nothing is repainted here.
void TWinControl::SetOwnColor(TColor Value) {
  FParentColor = false;
  FColor = Value;
  FBrush->SetColor(Value);
}

// Without a window there is nothing to do: the next creation reads the current properties anyway.
void TWinControl::RecreateWnd() {
  if (FHandle) Perform(CM_RECREATEWND);
}

// Shows the control when every parent shows and the topmost one is a form or sits in a
// foreign window.
void TWinControl::UpdateControlState() {
  TWinControl* C = this;
  while (C->FParent) {
    C = C->FParent;
    // A parent that does not show ends the walk. Once it shows, its own UpdateShowing comes down
    // to this control.
    if (!C->FShowing) return;
  }
  if (C->CanShowWithoutParent() || C->FParentWindow) UpdateShowing();
}

// Makes the window and its visibility agree with the control's state. Windows are created only for
// controls that are to show, and the children are handled before this control is made visible.
// Hiding leaves the children's own FShowing as it is.
void TWinControl::UpdateShowing() {
  TComponentState CS = ComponentState();
  bool Show = FVisible && !CS.Contains(csLoading) && !CS.Contains(csDestroying) &&
              !FControlState.Contains(csReadingState);
  if (Show) {
    if (!FHandle) CreateHandle();
    for (size_t I = 0; I < FControls.size(); ++I)
      if (FControls[I]->IsWindowed()) static_cast<TWinControl*>(FControls[I])->UpdateShowing();
  }
  if (FHandle && FShowing != Show) {
    // FShowing changes before the message because the handler chooses between showing and hiding
    // by it. If the handler raises, the old value returns so that a later call tries again.
    FShowing = Show;
    try {
      Perform(CM_SHOWINGCHANGED);
    } catch (...) {
      FShowing = !Show;
      throw;
    }
  }
}

// Copies the real window position into the fields. A minimized window is skipped, as its rectangle
// would replace the normal bounds.
void TWinControl::UpdateBounds() {
  if (!FHandle || IsIconic(FHandle)) return;
  RECT R;
  if (!GetWindowRect(FHandle, &R)) return;
  if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) {
    // GetWindowRect answers in screen coordinates, but a child's position counts from its parent's
    // client area. With that area at (100, 50) on the screen, a window at (110, 70) gets Left 10
    // and Top 20. Both corners are converted, hence the 2.
    if (HWND P = GetParent(FHandle)) MapWindowPoints(nullptr, P, reinterpret_cast<POINT*>(&R), 2);
  }
  FLeft = R.left;
  FTop = R.top;
  FWidth = R.right - R.left;
  FHeight = R.bottom - R.top;
}

// With a window, Windows has the last word on the size, so the fields are read back from it.
// Without one, or while it is minimized, the fields are set directly, and the realigning and the
// Resize call that WM_SIZE would bring are made here. The early exit for unchanged bounds also
// ends repeated alignment rounds.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool Resized = AWidth != FWidth || AHeight != FHeight;
  if (FHandle && !IsIconic(FHandle)) {
    // WM_SIZE realigns the children and reports the resize.
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateBounds();
    RequestAlign();
    return;
  }
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (Resized) Realign();
  RequestAlign();
  if (Resized && !ComponentState().Contains(csLoading)) Resize();
}

// Without a window the whole control counts as client area, so alignment also works before windows
// exist.
TRect TWinControl::GetClientRect() {
  if (FHandle) {
    RECT R;
    if (::GetClientRect(FHandle, &R)) return TRect(R);
  }
  return TRect(0, 0, FWidth, FHeight);
}

TPoint TWinControl::ClientOrigin() {
  if (FHandle) {
    POINT P{0, 0};
    ::ClientToScreen(FHandle, &P);
    return TPoint(P);
  }
  return TControl::ClientOrigin();
}

// An opaque control covers its whole area itself, so the background is not erased first.
void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

// The end of FControls is the front. The list is changed even without a window, so hit testing
// follows the new order. Only a window that is not a child may be activated by the move.
void TWinControl::BringToFront() {
  if (FParent) {
    std::vector<TControl*>& L = FParent->FControls;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    L.push_back(this);
  }
  if (FHandle) {
    UINT Flags = SWP_NOMOVE | SWP_NOSIZE;
    if (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) Flags |= SWP_NOACTIVATE;
    SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, Flags);
  }
}

void TWinControl::SendToBack() {
  if (FParent) {
    std::vector<TControl*>& L = FParent->FControls;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    // The position is searched after the control has been taken out, so it cannot find itself. It
    // ends up behind its windowed siblings but still after the windowless ones.
    auto Pos = std::find_if(L.begin(), L.end(), [](TControl* C) { return C->IsWindowed(); });
    L.insert(Pos, this);
  }
  if (FHandle)
    SetWindowPos(FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// In the foreground the first control that reports a change ends the search; in the background
// each visible level passes the call on to its children. The index is checked against the count
// again because a child's handler may remove controls.
bool TWinControl::PaletteChanged(bool Foreground) {
  bool Result = TControl::PaletteChanged(Foreground);
  if (!FVisible) return Result;
  for (int I = ControlCount() - 1; I >= 0; --I) {
    if (I >= ControlCount()) continue;
    if (Foreground && Result) return Result;
    Result = FControls[static_cast<size_t>(I)]->PaletteChanged(Foreground) || Result;
  }
  return Result;
}

void TWinControl::MainWndProc(TMessage& Message) {
  try {
    WindowProc(Message);
  } catch (...) {
    HandleMessageException(this, Message);
  }
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* Form = GetParentForm(this);
      if (Form && !Form->SetFocusedControl(this)) return;
      TControl::WndProc(Message);
      SetIme();
      return;
    }
    case WM_KILLFOCUS:
      if (FControlState.Contains(csFocusing)) return;
      ResetIme();
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      // A windowless child under the pointer takes the message (and drags automatically).
      if (IsControlMouseMsg(Message)) return;
      break;
    case WM_CAPTURECHANGED:
      MouseCaptureChanged(this, reinterpret_cast<HWND>(Message.LParam));
      break;
    default:
      break;
  }
  TControl::WndProc(Message);
}

// Sends a notification back to the control it concerns, with CN_BASE added to its number, and
// returns that control's answer to the sender. Windows without a control, and this control itself,
// get the default handling instead.
void TWinControl::ReflectToChild(TMessage& Message, HWND Child) {
  TWinControl* C = Child ? FindControl(Child) : nullptr;
  if (C && C != this)
    Message.Result = C->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
  else
    DefaultHandler(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Child notifications go back to the child's control as CN_* (a menu's command has no
    // control and stays here).
    case WM_COMMAND:
      ReflectToChild(Message, reinterpret_cast<HWND>(Message.LParam));
      return;
    case WM_NOTIFY: {
      const NMHDR* H = reinterpret_cast<const NMHDR*>(Message.LParam);
      ReflectToChild(Message, H ? H->hwndFrom : nullptr);
      return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      ReflectToChild(Message, reinterpret_cast<HWND>(Message.LParam));
      return;
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* D = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
      ReflectToChild(Message, D && D->CtlType != ODT_MENU ? D->hwndItem : nullptr);
      return;
    }
    case WM_DELETEITEM: {
      const DELETEITEMSTRUCT* D = reinterpret_cast<const DELETEITEMSTRUCT*>(Message.LParam);
      ReflectToChild(Message, D ? D->hwndItem : nullptr);
      return;
    }
    case WM_COMPAREITEM: {
      const COMPAREITEMSTRUCT* D = reinterpret_cast<const COMPAREITEMSTRUCT*>(Message.LParam);
      ReflectToChild(Message, D ? D->hwndItem : nullptr);
      return;
    }
    case WM_MEASUREITEM: {
      const MEASUREITEMSTRUCT* D = reinterpret_cast<const MEASUREITEMSTRUCT*>(Message.LParam);
      HWND Child = D && D->CtlType != ODT_MENU && FHandle
                       ? GetDlgItem(FHandle, static_cast<int>(D->CtlID))
                       : nullptr;
      ReflectToChild(Message, Child);
      return;
    }
    case WM_NCDESTROY:
      WMNCDestroy(Message);
      return;
    case WM_ERASEBKGND:
      WMEraseBkgnd(Message);
      return;
    case WM_PAINT:
      if (!FControlState.Contains(csCustomPaint) && ControlCount() == 0)
        DefaultHandler(Message);
      else
        PaintHandler(Message);
      return;
    case WM_SETCURSOR:
      WMSetCursor(Message);
      return;
    case WM_SIZE:
      DefaultHandler(Message);
      UpdateBounds();
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
      return;
    case WM_MOVE:
      DefaultHandler(Message);
      UpdateBounds();
      return;
    case CM_VISIBLECHANGED:
      if (!FVisible && FParent)
        if (TCustomForm* F = GetParentForm(this)) F->DefocusControl(this, false);
      UpdateControlState();
      return;
    case CM_ENABLEDCHANGED:
      // A disabled window can hold no focus: the form takes the focus the control had, as
      // the system would leave it nowhere.
      if (!FEnabled && FParent)
        if (TCustomForm* F = GetParentForm(this)) {
          const bool Had = F->ActiveControl() && ContainsControl(F->ActiveControl());
          F->DefocusControl(this, false);
          if (Had && F->Active() && F->HandleAllocated()) ::SetFocus(F->Handle());
        }
      if (FHandle) EnableWindow(FHandle, FEnabled);
      return;
    case CM_COLORCHANGED:
      FBrush->SetColor(FColor);
      for (int I = 0; I < ControlCount(); ++I)
        FControls[static_cast<size_t>(I)]->Perform(CM_PARENTCOLORCHANGED);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 0);
      for (int I = 0; I < ControlCount(); ++I)
        FControls[static_cast<size_t>(I)]->Perform(CM_PARENTFONTCHANGED);
      Invalidate();
      return;
    case CM_TEXTCHANGED:
      return;
    case CM_CTL3DCHANGED:
      Ctl3DChanged();
      return;
    case CM_PARENTCTL3DCHANGED:
      ParentCtl3DChanged();
      return;
    case CM_SHOWHINTCHANGED:
      for (size_t I = 0; I < FControls.size(); ++I)
        FControls[I]->Perform(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_CURSORCHANGED:
      if (FHandle) {
        POINT P;
        if (GetCursorPos(&P) && WindowFromPoint(P) == FHandle)
          Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(FHandle), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      }
      return;
    case CM_SHOWINGCHANGED:
      if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                         (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
      return;
    case CM_RECREATEWND: {
      bool WasFocused = Focused();
      DestroyHandle();
      UpdateControlState();
      if (WasFocused && FHandle) ::SetFocus(FHandle);
      return;
    }
    case CM_DIALOGKEY:
    case CM_FOCUSCHANGED:
      Broadcast(Message);
      return;
    case CM_DIALOGCHAR:
      // The form asks every reachable control itself; a container answers for none of its
      // controls (a hidden one among them).
      Message.Result = 0;
      return;
    case CM_CHILDKEY:
      if (FParent) Message.Result = FParent->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
    case CN_CHAR:
    case CN_SYSCHAR:
      DoKeyPreprocess(Message);
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!DoKeyDown(Message)) DefaultHandler(Message);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(Message)) DefaultHandler(Message);
      return;
    case WM_CHAR:
      if (!DoKeyPress(Message)) DefaultHandler(Message);
      return;
    default:
      TControl::Dispatch(Message);
  }
}

// The key pre-processing that the message loop asks for before dispatching a key message.
// A dialog key (Tab, arrows, Enter, Escape) that the control does not want goes to its form's
// CM_DIALOGKEY; a non-zero answer swallows the key. Characters a control does not want go to
// CM_DIALOGCHAR (accelerators).
void TWinControl::DoKeyPreprocess(TMessage& Message) {
  // A Result of 0 lets the key take its normal way.
  Message.Result = 0;
  if (ComponentState().Contains(csDesigning)) return;
  WPARAM Key = Message.WParam;
  if (Message.Msg == CN_KEYDOWN || Message.Msg == CN_SYSKEYDOWN) {
    // Starts at this control and climbs through its parents, with the control that has the key in
    // LParam. A parent that answers non-zero takes the key.
    if (Perform(CM_CHILDKEY, Key, reinterpret_cast<LPARAM>(this)) != 0) {
      Message.Result = 1;
      return;
    }
    LRESULT Mask = 0;
    switch (Key) {
      case VK_TAB: Mask = DLGC_WANTTAB; break;
      case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: Mask = DLGC_WANTARROWS; break;
      case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    // Three cases leave the key to the control: it is no dialog key, the control asks for it by
    // CM_WANTSPECIALKEY, or its dialog code includes it. A Tab thus stays in a control that
    // answers DLGC_WANTTAB and otherwise goes to the form.
    if (Mask == 0 || Perform(CM_WANTSPECIALKEY, Key) != 0 || (Perform(WM_GETDLGCODE) & Mask))
      return;
    if (TCustomForm* Form = GetParentForm(this))
      if (Form->Perform(CM_DIALOGKEY, Key, Message.LParam) != 0) Message.Result = 1;
    return;
  }
  // A control that takes typed characters keeps them, so a plain letter in an edit field does not
  // trigger an accelerator.
  if (Message.Msg == CN_CHAR && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS)) return;
  // Alt+Space opens the system menu and is left to Windows.
  if (Message.Msg == CN_SYSCHAR && Key == VK_SPACE) return;
  if (TCustomForm* Form = GetParentForm(this))
    if (Form->Perform(CM_DIALOGCHAR, Key, Message.LParam) != 0) Message.Result = 1;
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) {
    TControl::DefaultHandler(Message);
    return;
  }
  // A reflected color request is answered with the control's own font color, background color and
  // brush, on the device context passed in WParam. The parent returns this brush to Windows.
  if (Message.Msg >= CN_CTLCOLORMSGBOX && Message.Msg <= CN_CTLCOLORSTATIC) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    SetTextColor(DC, ColorToRGB(FFont->Color()));
    SetBkColor(DC, ColorToRGB(FBrush->Color()));
    Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
    return;
  }
  // Reflected notifications nobody handled stop here: the class procedure knows none of them.
  if (Message.Msg >= CN_BASE && Message.Msg < CN_BASE + 0x400) return;
  // FDefWndProc is the procedure of the underlying window class, kept by CreateWnd; this is how a
  // standard control still gets its own behavior.
  WNDPROC Proc = FDefWndProc ? FDefWndProc : DefWindowProcA;
  Message.Result = CallWindowProcA(Proc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::WMNCDestroy(TMessage& Message) {
  DefaultHandler(Message);
  HWND Wnd = FHandle;
  FreeDeviceContextsOf(Wnd);
  StoreControl(Wnd, nullptr);
  FHandle = nullptr;
  FShowing = false;
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  if (!FControlStyle.Contains(csOpaque)) {
    RECT R = GetClientRect();
    FillRect(reinterpret_cast<HDC>(Message.WParam), &R, FBrush->Handle());
  }
  // Reports the background as done even for an opaque control, so that Windows does not erase it
  // either.
  Message.Result = 1;
}

// The cursor is chosen in order: the Screen's, that of a windowless child under the pointer, then
// the control's own. crDefault passes the choice on, and if it remains to the end, the default
// handling sets the cursor. Only the client area of this very window is treated so.
void TWinControl::WMSetCursor(TMessage& Message) {
  if (LOWORD(Message.LParam) == HTCLIENT && reinterpret_cast<HWND>(Message.WParam) == FHandle) {
    TCursor Cur = Screen ? Screen->Cursor() : crDefault;
    if (Cur == crDefault) {
      POINT P;
      TControl* C = nullptr;
      if (GetCursorPos(&P)) C = ControlAtPos(ScreenToClient(TPoint(P)), false);
      if (C && !C->IsWindowed()) Cur = C->Cursor();
      if (Cur == crDefault) Cur = FCursor;
    }
    if (Cur != crDefault) {
      ::SetCursor(CursorHandle(Cur));
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(Message);
}

void TWinControl::PaintWindow(HDC DC) {
  TMessage M = MakeMessage(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  DefaultHandler(M);
}

// Paints the windowless children in list order, so later ones cover earlier ones. Origin and
// clipping are moved to each child, which can then paint from (0, 0) and not outside its bounds;
// RestoreDC undoes both for the next one. Windowed children receive WM_PAINT of their own.
void TWinControl::PaintControls(HDC DC) {
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = FControls[static_cast<size_t>(I)];
    if (C->IsWindowed() || !C->FVisible) continue;
    int Saved = SaveDC(DC);
    POINT Old;
    OffsetViewportOrgEx(DC, C->FLeft, C->FTop, &Old);
    IntersectClipRect(DC, 0, 0, C->FWidth, C->FHeight);
    C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, Saved);
  }
}

void TWinControl::PaintHandler(TMessage& Message) {
  HDC DC = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT PS;
  // Ends the painting on every way out, exceptions included. Wnd stays null when the caller
  // supplied the device context in WParam, as then there was no BeginPaint to match.
  struct TEnd {
    HWND Wnd;
    PAINTSTRUCT* PS;
    ~TEnd() {
      if (Wnd) EndPaint(Wnd, PS);
    }
  } End{nullptr, &PS};
  if (!DC) {
    DC = BeginPaint(FHandle, &PS);
    End.Wnd = FHandle;
  }
  // The state is restored before the children paint, so they do not inherit a font, origin or
  // clipping left by PaintWindow.
  int Saved = SaveDC(DC);
  PaintWindow(DC);
  RestoreDC(DC, Saved);
  PaintControls(DC);
  Message.Result = 0;
}

// Describes the window from the current properties. WS_VISIBLE is left out on purpose: the window
// appears only through CM_SHOWINGCHANGED. The class has no background brush because WMEraseBkgnd
// fills the background.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // Asking for the parent's handle creates the parent's window if it is not there yet.
  Params.WndParent = FParent ? FParent->GetHandle() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProcA;
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  Params.WindowClass.hbrBackground = nullptr;
  Params.WindowClass.hInstance = LayerInstance();
  Params.WinClassName = ClassName();
}

// Bases the window on an existing class such as "EDIT". Its procedure stays in Params.WindowClass,
// from where CreateWnd takes it as FDefWndProc. Call it after the inherited CreateParams, whose
// redraw styles and instance are carried over. An unknown class leaves Params unchanged.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
  if (!ControlClassName) return;
  HINSTANCE SaveInstance = Params.WindowClass.hInstance;
  UINT CS_OFF = CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS;
  UINT CS_ON = CS_VREDRAW | CS_HREDRAW;
  WNDCLASSA WC{};
  if (GetClassInfoA(LayerInstance(), ControlClassName, &WC) ||
      GetClassInfoA(nullptr, ControlClassName, &WC)) {
    WC.hInstance = SaveInstance;
    WC.style = (WC.style & ~CS_OFF) | (Params.WindowClass.style & CS_ON);
    WC.lpszClassName = nullptr;
    WC.lpszMenuName = nullptr;
    Params.WindowClass = WC;
  }
}

void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  if (!Params.WndParent && (Params.Style & WS_CHILD))
    throw EInvalidOperation(Format("Control '%s' has no parent window", Name().c_str()));
  FDefWndProc = Params.WindowClass.lpfnWndProc ? Params.WindowClass.lpfnWndProc : DefWindowProcA;
  WNDCLASSA Existing{};
  HINSTANCE Inst = Params.WindowClass.hInstance ? Params.WindowClass.hInstance : LayerInstance();
  bool Registered = GetClassInfoA(Inst, Params.WinClassName.c_str(), &Existing) != 0;
  if (!Registered || Existing.lpfnWndProc != KivLayerWndProc) {
    if (Registered) UnregisterClassA(Params.WinClassName.c_str(), Inst);
    WNDCLASSA WC = Params.WindowClass;
    WC.lpfnWndProc = KivLayerWndProc;
    WC.hInstance = Inst;
    WC.lpszClassName = Params.WinClassName.c_str();
    AddControlSlot(WC);
    if (!RegisterClassA(&WC)) RaiseLastOSError();
  }
  Params.WindowClass.hInstance = Inst;
  gCreationControl = this;
  try {
    CreateWindowHandle(Params);
  } catch (...) {
    gCreationControl = nullptr;
    throw;
  }
  gCreationControl = nullptr;
  if (!FHandle) RaiseLastOSError();
  if ((GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD) && GetWindowLongA(FHandle, GWL_ID) == 0)
    SetWindowLongA(FHandle, GWL_ID, static_cast<LONG>(reinterpret_cast<LONG_PTR>(FHandle)));
  UpdateBounds();
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), 1);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  HWND Wnd = CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                             Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                             Params.WndParent, nullptr, Params.WindowClass.hInstance,
                             Params.Param);
  // The hook has set FHandle from the first message; a window that failed is already gone.
  FHandle = Wnd;
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  if (FParent && FHandle) {
    // Place the window behind the windowed siblings that follow it in the list.
    HWND After = HWND_TOP;
    std::vector<TControl*>& L = FParent->FControls;
    auto It = std::find(L.begin(), L.end(), this);
    for (auto J = It == L.end() ? L.end() : It + 1; J != L.end(); ++J)
      if ((*J)->IsWindowed() && static_cast<TWinControl*>(*J)->FHandle) {
        After = GetWindow(static_cast<TWinControl*>(*J)->FHandle, GW_HWNDPREV);
        if (!After) After = HWND_TOP;
        break;
      }
    if (After != FHandle)
      SetWindowPos(FHandle, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (FHandle) NotifyAssociateWindow(this, true);
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (size_t I = 0; I < FControls.size(); ++I)
    if (FControls[I]->IsWindowed()) static_cast<TWinControl*>(FControls[I])->DestroyHandle();
  NotifyAssociateWindow(this, false);
  DestroyWnd();
}

// Saves the window's text in FText, from where CreateParams passes it to the next window. The
// buffer has room for the terminating null and is then cut to the length really copied.
void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  int Len = GetWindowTextLengthA(FHandle);
  if (Len <= 0) {
    FText.clear();
  } else {
    String S(static_cast<size_t>(Len) + 1, '\0');
    int Got = GetWindowTextA(FHandle, &S[0], Len + 1);
    S.resize(static_cast<size_t>(std::max(0, Got)));
    FText = S;
  }
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  if (!FHandle) return;
  FreeDeviceContextsOf(FHandle);
  FControlState.Include(csDestroyingHandle);
  HWND Wnd = FHandle;
  DestroyWindow(Wnd);
  FControlState.Exclude(csDestroyingHandle);
  // WM_NCDESTROY has cleared the handle; a window that refused to go is let go of here.
  if (FHandle) {
    StoreControl(FHandle, nullptr);
    FHandle = nullptr;
    FShowing = false;
  }
}

// The window goes while the object is still complete, so the messages of its destruction reach the
// overriding methods of descendants.
void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  DestroyHandle();
}

// Frees the controls still on this parent after the inherited call, whoever owns them. Each is
// removed before it is freed, so the list shrinks on each pass and the loop ends.
void TWinControl::FreeChildren() {
  TControl::FreeChildren();
  while (!FControls.empty()) {
    TControl* C = FControls.back();
    RemoveControl(C);
    TObject::Free(C);
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  if (FParent && FParentCtl3D) ParentCtl3DChanged();
  if (FControlState.Contains(csAlignmentNeeded)) Realign();
  UpdateControlState();
}

void TWinControl::ParentFontChanged() { TControl::ParentFontChanged(); }
void TWinControl::ParentColorChanged() { TControl::ParentColorChanged(); }

