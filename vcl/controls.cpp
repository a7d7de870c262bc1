/*
 * Runs the windowless control's message chain and gives canvases, cursors and hidden message
 * windows their Win32 handles. Setters such as SetColor and SetEnabled store the value and then
 * Perform a CM_ message, and Dispatch answers it by repainting or by taking over a value from the
 * parent. Painting arrives as WM_PAINT with a DC in WParam, which PaintControl binds to the canvas
 * for the length of Paint. Drawing at other times makes the canvas borrow a window DC, which is
 * recorded in one shared list and given back when the outermost callback scope ends, when its
 * window goes or when the canvas is freed. The utility windows stand apart from the controls: each
 * carries a heap copy of its method in the window's user data.
 */
#include "controls.h"

#include <algorithm>
#include <cstring>

#include "controls_internal.h"
#include "forms.h"

// ---------------------------------------------------------------------------------------------
// The callbacks' guard and the window DCs it lets go.
namespace LayerDetail {

namespace {
// Counts the nested callbacks of this thread, so a message sent from inside a handler does not end
// the outer handler's DCs.
thread_local int gCallbackDepth = 0;

// Canvases holding a window DC; let go when the outermost callback returns.
std::vector<TControlCanvas*>& WindowDCCanvases() {
  // Never destroyed: forms freed at exit still let their DCs go through it.
  static std::vector<TControlCanvas*>* List = new std::vector<TControlCanvas*>();
  return *List;
}

// The loop ends because FreeHandle takes its canvas off this very list. That relies on every
// listed canvas having FWindowDC set, which CreateHandle does before it adds the canvas.
void FreeDeviceContexts() {
  std::vector<TControlCanvas*>& L = WindowDCCanvases();
  while (!L.empty()) L.back()->FreeHandle();
}

}  // namespace

// Hands the exception being caught to the application (or the installed handler).
void HandleCallbackException(TObject* Sender) noexcept {
  // Must run inside a catch block, since the handlers work on the current exception. Whatever they
  // throw themselves is swallowed here, because this function is noexcept and an escaping
  // exception would end the program.
  try {
    if (Application)
      Application->HandleException(Sender);
    else
      HandleCurrentException();
  } catch (...) {
  }
}

TCallbackScope::TCallbackScope() { ++gCallbackDepth; }
// With two scopes open, the inner one brings the depth from 2 to 1 and frees nothing; the outer
// one reaches 0 and lets the window DCs go.
TCallbackScope::~TCallbackScope() {
  if (--gCallbackDepth == 0) FreeDeviceContexts();
}

}  // namespace LayerDetail

using namespace LayerDetail;

// A null name gives the module of the process's executable, even when this code is linked into a
// DLL.
HINSTANCE LayerInstance() { return GetModuleHandleA(nullptr); }

// ---------------------------------------------------------------------------------------------
// Cursors.
const TTypeInfo* CursorTypeInfo() {
  // The names and numbers must match the cr constants in controls.h, including the gap at -5. The
  // object is static, so the returned pointer stays valid.
  static const TTypeInfo Info(
      "TCursor", tkInteger,
      "crDefault=0, crNone=-1, crArrow=-2, crCross=-3, crIBeam=-4, crSizeNESW=-6, crSizeNS=-7,"
      "crSizeNWSE=-8, crSizeWE=-9, crUpArrow=-10, crHourGlass=-11, crDrag=-12, crNoDrop=-13,"
      "crHSplit=-14, crVSplit=-15, crMultiDrag=-16, crSQLWait=-17, crNo=-18, crAppStart=-19,"
      "crHelp=-20, crHandPoint=-21, crSizeAll=-22");
  return &Info;
}

namespace {

// The drag cursors have no stock cursor: an arrow that carries a sheet (crDrag) or a pile of
// them (crMultiDrag). 'X' is black, '.' white, anything else transparent; made once.
HCURSOR DragCursorHandle(bool Multi) {
  static const char* const Arrow[] = {
      "X",          "XX",         "X.X",        "X..X",       "X...X",      "X....X",
      "X.....X",    "X......X",   "X.......X",  "X........X", "X.....XXXXX", "X..X..X",
      "X.X X..X",   "XX  X..X",   "X    X..X",  "     X..X",  "      XX",
  };
  // One bit per pixel: 32 pixels make 4 bytes a row, 128 bytes a mask. And bits of 1 with Xor bits
  // of 0 leave the screen as it is, so the cursor starts out fully transparent.
  BYTE And[32 * 4], Xor[32 * 4];
  memset(And, 0xFF, sizeof And);
  memset(Xor, 0, sizeof Xor);
  // Clears the And bit to make a pixel opaque, then lets the Xor bit choose white (1) or black
  // (0). The leftmost pixel is the high bit: X 11, Y 19 is byte 19 * 4 + 1 = 77, bit 0x80 >> 3 =
  // 0x10. Points outside the 32 by 32 square are dropped.
  auto Put = [&](int X, int Y, char C) {
    if (X < 0 || X >= 32 || Y < 0 || Y >= 32 || (C != 'X' && C != '.')) return;
    const int I = Y * 4 + X / 8;
    const BYTE Bit = static_cast<BYTE>(0x80 >> (X % 8));
    And[I] &= static_cast<BYTE>(~Bit);
    if (C == '.')
      Xor[I] |= Bit;
    else
      Xor[I] &= static_cast<BYTE>(~Bit);
  };
  // Draws a sheet 9 pixels wide and 11 high with its corner at L, T: a black edge around white.
  auto Sheet = [&](int L, int T) {
    for (int Y = T; Y < T + 11; ++Y)
      for (int X = L; X < L + 9; ++X)
        Put(X, Y, X == L || X == L + 8 || Y == T || Y == T + 10 ? 'X' : '.');
  };
  // The rear sheet goes first, because the front one at 11, 19 overlaps it and has to overwrite
  // the shared pixels.
  if (Multi) Sheet(14, 16);
  Sheet(Multi ? 11 : 12, Multi ? 19 : 18);
  for (int Y = 0; Y < static_cast<int>(sizeof Arrow / sizeof *Arrow); ++Y)
    for (int X = 0; Arrow[Y][X]; ++X) Put(X, Y, Arrow[Y][X]);
  return CreateCursor(LayerInstance(), 0, 0, 32, 32, And, Xor);
}

}  // namespace

HCURSOR CursorHandle(TCursor Cursor) {
  LPCSTR Id = IDC_ARROW;
  switch (Cursor) {
    case crNone: return nullptr;
    case crDrag: {
      // Made at the first use and kept for the life of the process. If creation fails, the null is
      // kept too and later calls fall through to the arrow.
      static const HCURSOR C = DragCursorHandle(false);
      if (C) return C;
      break;
    }
    case crMultiDrag: {
      static const HCURSOR C = DragCursorHandle(true);
      if (C) return C;
      break;
    }
    case crCross: Id = IDC_CROSS; break;
    case crIBeam: Id = IDC_IBEAM; break;
    case crSizeNESW: Id = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: Id = IDC_SIZENS; break;
    case crSizeNWSE: Id = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: Id = IDC_SIZEWE; break;
    case crUpArrow: Id = IDC_UPARROW; break;
    case crHourGlass: case crSQLWait: Id = IDC_WAIT; break;
    case crNoDrop: case crNo: Id = IDC_NO; break;
    case crAppStart: Id = IDC_APPSTARTING; break;
    case crHelp: Id = IDC_HELP; break;
    case crHandPoint: Id = IDC_HAND; break;
    case crSizeAll: Id = IDC_SIZEALL; break;
    // crDefault, crArrow and unknown numbers keep the arrow chosen at the top.
    default: break;
  }
  return LoadCursorA(nullptr, Id);
}

// ---------------------------------------------------------------------------------------------
// TControlCanvas
TControlCanvas::~TControlCanvas() {
  // FreeHandle does nothing for a bound paint DC, so the handle is also cleared here; that DC is
  // only forgotten, since its owner releases it.
  FreeHandle();
  SetHandle(nullptr);
}

// Acts only on a DC that CreateHandle took. The canvas is detached before ReleaseDC, so it never
// holds a handle that has already gone back. Leaving the list here keeps the rule that a canvas is
// listed just while it owns a window DC.
void TControlCanvas::FreeHandle() {
  if (!FWindowDC) return;
  SetHandle(nullptr);
  ReleaseDC(FWindowDCOwner, FWindowDC);
  FWindowDC = nullptr;
  FWindowDCOwner = nullptr;
  std::vector<TControlCanvas*>& L = WindowDCCanvases();
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

void TControlCanvas::BindDC(HDC DC) {
  // A window DC still held must go back first; otherwise the new handle would replace it while it
  // stayed listed as owned.
  FreeHandle();
  SetHandle(DC);
}

// Leaves the canvas without a handle when there is no control, no parent or no window yet. It
// tests HandleAllocated rather than asking for Handle first, so drawing never forces a window into
// being.
void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  TWinControl* Win = FControl->IsWindowed() ? static_cast<TWinControl*>(FControl)
                                            : FControl->Parent();
  if (!Win || !Win->HandleAllocated()) return;
  HWND Wnd = Win->Handle();
  HDC DC = GetDCEx(Wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  if (!DC) return;
  if (!FControl->IsWindowed()) {
    // The origin moves before the clip is set, because IntersectClipRect takes logical
    // coordinates. A 50 by 30 control at 20, 10 is thus clipped to 20..70 by 10..40 of the
    // parent's client area.
    SetViewportOrgEx(DC, FControl->Left(), FControl->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, FControl->Width(), FControl->Height());
  }
  FWindowDC = DC;
  FWindowDCOwner = Wnd;
  WindowDCCanvases().push_back(this);
  SetHandle(DC);
}

void LayerDetail::FreeDeviceContextsOf(HWND Wnd) {
  // Works on a copy of the list, since FreeHandle erases entries from the real one during the
  // loop.
  std::vector<TControlCanvas*> L = WindowDCCanvases();
  for (TControlCanvas* C : L)
    if (C->DCWindow() == Wnd) C->FreeHandle();
}

// ---------------------------------------------------------------------------------------------
// TControl
KIV_BEGIN_CLASS(TControl, TComponent)
  KIV_PROP(Left, Left, SetLeft)
  KIV_PROP(Top, Top, SetTop)
  KIV_PROP(Width, Width, SetWidth)
  KIV_PROP(Height, Height, SetHeight)
  KIV_PROP_T(Cursor, Cursor, SetCursor, CursorTypeInfo())
  KIV_PROP(Hint, Hint, SetHint)
KIV_END_CLASS

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // DefaultWndProc calls the virtual WndProc, so overrides in derived classes are reached although
  // the binding is made in this base constructor.
  WindowProc = TWndMethod::Bind<&TControl::DefaultWndProc>(this);
  FFont = new TFont();
  FFont->OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

TControl::~TControl() {
  DragControlGone(this);
  HintControlGone(this, FShowHint);
  MouseControlGone(this);
  // The control leaves its parent while its font still exists, so code that runs during the
  // removal can still use it.
  if (FParent) FParent->RemoveControl(this);
  FreeAndNil(FFont);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  // Tested before the old parent is left, so a refused call changes nothing. FParent is not
  // assigned in this method; that is left to RemoveControl and InsertControl.
  if (AParent == this)
    throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetParentComponent(TComponent* Value) {
  // Anything that is not a TWinControl, null included, is ignored, so this call cannot take a
  // control off its parent.
  if (TWinControl* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

TComponent* TControl::GetParentComponent() const { return FParent; }
bool TControl::HasParent() const { return true; }

void TControl::SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
void TControl::SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
void TControl::SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
void TControl::SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

// The first Invalidate marks the old rectangle and the second the new one; without the first, a
// moved control would leave its image behind. The early return for equal bounds also stops the
// recursion when the parent's realignment sets the same bounds again. Resize is held back while
// the control is loading.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  Invalidate();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
  RequestAlign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

TRect TControl::GetClientRect() { return TRect(0, 0, FWidth, FHeight); }

// Keeps the difference between outer and client size: with a width of 200 and a client width of
// 184, asking for 300 sets 300 + 16 = 316. In a plain TControl the difference is 0.
void TControl::SetClientWidth(int Value) { SetWidth(Value + (FWidth - ClientWidth())); }
void TControl::SetClientHeight(int Value) { SetHeight(Value + (FHeight - ClientHeight())); }

// Adds up the offsets through the parents; without a parent, Left and Top already count as screen
// coordinates. A control at 20, 10 in a parent whose origin is 100, 50 starts at 120, 60, so
// ScreenToClient turns 125, 65 into 5, 5.
TPoint TControl::ClientOrigin() {
  if (!FParent) return TPoint(FLeft, FTop);
  TPoint P = FParent->ClientOrigin();
  return TPoint(P.X + FLeft, P.Y + FTop);
}

TPoint TControl::ClientToScreen(const TPoint& P) {
  TPoint O = ClientOrigin();
  return TPoint(P.X + O.X, P.Y + O.Y);
}

TPoint TControl::ScreenToClient(const TPoint& P) {
  TPoint O = ClientOrigin();
  return TPoint(P.X - O.X, P.Y - O.Y);
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  RequestAlign();
}

void TControl::RequestAlign() {
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // The hook runs while FVisible still has the old value, so an exception thrown there leaves the
  // control unchanged.
  VisibleChanging();
  FVisible = Value;
  if (!Value) HintControlHidden(this);
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::Show() {
  // The parents are asked to come into view first, then the control itself is made visible.
  if (FParent) FParent->ShowControl(this);
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor Value) {
  if (FColor != Value) {
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
  }
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (Value && FParent) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!FParentColor || !FParent) return;
  SetColor(FParent->Color());
  // SetColor clears FParentColor as it does for a colour of the control's own, so the flag is set
  // again here.
  FParentColor = true;
}

// The FFont object itself stays, so the OnChange binding made in the constructor keeps reporting
// changes.
void TControl::SetFont(TFont* Value) { FFont->Assign(Value); }

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  // Tells FontChanged that the change comes from the parent; without it, following the parent's
  // font would switch ParentFont off. The flag is reset on an exception as well, or later changes
  // of the control's own font would no longer clear ParentFont.
  FUpdatingFont = true;
  try {
    FFont->Assign(FParent->Font());
  } catch (...) {
    FUpdatingFont = false;
    throw;
  }
  FUpdatingFont = false;
}

void TControl::FontChanged(TObject*) {
  if (!FUpdatingFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

String TControl::GetText() {
  LRESULT Len = Perform(WM_GETTEXTLENGTH);
  if (Len <= 0) return String();
  // One character more than the reported length, because WM_GETTEXT counts the terminating null in
  // its buffer size.
  String S(static_cast<size_t>(Len) + 1, '\0');
  LRESULT Got = Perform(WM_GETTEXT, static_cast<WPARAM>(Len) + 1, reinterpret_cast<LPARAM>(&S[0]));
  if (Got < 0) Got = 0;
  // The reported length may exceed the text really copied, so the string is cut to what came back:
  // a length of 10 with 8 copied gives 8. The upper bound also drops the extra null.
  S.resize(std::min(static_cast<size_t>(Got), static_cast<size_t>(Len)));
  return S;
}

void TControl::SetText(const String& Value) {
  // Equal text sends no messages at all. The comparison goes through GetText, so it sees the text
  // that the message chain currently answers with.
  if (GetText() == Value) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
  Perform(CM_TEXTCHANGED);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

// Runs the chain at once and returns the handler's Result, which starts at 0 and stays 0 if nobody
// answers. Replacing WindowProc intercepts everything sent here; an empty one falls back to
// WndProc.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage M = MakeMessage(Msg, WParam, LParam);
  if (WindowProc)
    WindowProc(M);
  else
    WndProc(M);
  return M.Result;
}

// Changes Message.Msg in place, so later stages see the press: WM_RBUTTONDBLCLK, 0x206, less 2
// becomes WM_RBUTTONDOWN, 0x204. The drag test comes after this and before Dispatch, so handlers
// in Dispatch never see a press that starts an automatic drag.
void TControl::WndProc(TMessage& Message) {
  // Without csDoubleClicks a double click's second press is a press.
  if ((Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK ||
       Message.Msg == WM_MBUTTONDBLCLK) &&
      !FControlStyle.Contains(csDoubleClicks))
    Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  // An automatic drag takes the left button's press; the control does not see it.
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
      FDragMode == dmAutomatic && !ComponentState().Contains(csDesigning)) {
    BeginDrag(true);
    return;
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      PaintControl(reinterpret_cast<HDC>(Message.WParam));
      return;
    case CM_VISIBLECHANGED:
      if (FParent && FParent->HandleAllocated()) {
        // Invalidate cannot be used here: it tests FVisible, which is already false when the
        // control is being hidden, and the parent would keep the old image.
        RECT R = BoundsRect();
        InvalidateRect(FParent->Handle(), &R, TRUE);
      }
      return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:  // a windowless control paints itself greyed
      Invalidate();
      return;
    case CM_PARENTFONTCHANGED:
      ParentFontChanged();
      return;
    case CM_PARENTCOLORCHANGED:
      ParentColorChanged();
      return;
    case CM_PARENTSHOWHINTCHANGED:
      ParentShowHintChanged();
      return;
    case CM_DRAG:
      CMDrag(Message);
      return;
    case WM_CONTEXTMENU:
      WMContextMenu(Message);
      return;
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
      WMMouse(Message);
      return;
    default:
      DefaultHandler(Message);
  }
}

// Without a window the text lives in the object.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH:
      Message.Result = static_cast<LRESULT>(FText.size());
      break;
    case WM_GETTEXT: {
      char* Buf = reinterpret_cast<char*>(Message.LParam);
      size_t Size = static_cast<size_t>(Message.WParam);
      // A size of 0 must leave before Size - 1, which would wrap around to a huge unsigned number.
      if (!Buf || Size == 0) {
        Message.Result = 0;
        break;
      }
      // Room is kept for the null: "Hello" with a size of 4 copies 3 characters, "Hel", and the
      // result is 3.
      size_t N = std::min(FText.size(), Size - 1);
      FText.copy(Buf, N);
      Buf[N] = '\0';
      Message.Result = static_cast<LRESULT>(N);
      break;
    }
    case WM_SETTEXT: {
      const char* S = reinterpret_cast<const char*>(Message.LParam);
      FText = S ? S : "";
      Message.Result = TRUE;
      break;
    }
    default:
      break;
  }
}

void TControl::Invalidate() {
  if (FVisible && FParent && FParent->HandleAllocated()) {
    RECT R = BoundsRect();
    // A windowless control has no window of its own, so its rectangle is marked on the parent's.
    // An opaque control asks for no background erase, as it covers its whole area itself.
    InvalidateRect(FParent->Handle(), &R, !FControlStyle.Contains(csOpaque));
  }
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!FParent) return;
  std::vector<TControl*>& L = FParent->FControls;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return;
  L.erase(It);
  // The last windowless position: in front of the other windowless controls.
  auto Pos = std::find_if(L.begin(), L.end(), [](TControl* C) { return C->IsWindowed(); });
  // The list holds windowless controls before windowed ones, and this keeps it so. Bringing the
  // label forward in label, shape, edit gives shape, label, edit; with no windowed sibling it goes
  // to the end.
  L.insert(Pos, this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  std::vector<TControl*>& L = FParent->FControls;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return;
  L.erase(It);
  L.insert(L.begin(), this);
  Invalidate();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

HPALETTE TControl::GetPalette() { return nullptr; }

bool TControl::PaletteChanged(bool Foreground) {
  HPALETTE Palette = GetPalette();
  if (!Palette) return false;
  TWinControl* Win = IsWindowed() ? static_cast<TWinControl*>(this) : FParent;
  if (!Win || !Win->HandleAllocated()) return false;
  HWND Wnd = Win->Handle();
  HDC DC = GetDC(Wnd);
  if (!DC) return false;
  // The last argument forces the palette into the background when Foreground is false.
  // RealizePalette then returns how many entries were mapped anew, and only a change there is
  // worth a repaint.
  HPALETTE Old = SelectPalette(DC, Palette, !Foreground);
  UINT Changed = RealizePalette(DC);
  if (Changed != 0 && Changed != GDI_ERROR) Invalidate();
  // The old palette goes back before the DC is released. The result is true even when no entry
  // changed: it says that a palette was realised, not that a repaint followed.
  SelectPalette(DC, Old, TRUE);
  RealizePalette(DC);
  ReleaseDC(Wnd, DC);
  return true;
}

void TControl::ShowControl(TControl*) {
  // Each level passes itself on rather than the control it was given, so every parent is asked to
  // show its own direct child.
  if (FParent) FParent->ShowControl(this);
}

void TControl::Loaded() {
  TComponent::Loaded();
  // The setters take over the parent's values only if a parent is there at that moment, so a
  // loaded control catches up here, once it has its parent.
  if (FParent) {
    if (FParentFont) ParentFontChanged();
    if (FParentColor) ParentColorChanged();
    if (FParentShowHint) ParentShowHintChanged();
  }
}

void TControl::PaintControl(HDC) {}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TGraphicControl, TControl)
KIV_END_CLASS

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  FCanvas = new TControlCanvas(this);
}

TGraphicControl::~TGraphicControl() {
  FreeAndNil(FCanvas);
}

void TGraphicControl::PaintControl(HDC DC) {
  // A WM_PAINT without a DC in WParam paints nothing. The binding below is undone by its
  // destructor, even when Paint throws.
  if (!DC) return;
  TControlCanvas::TBinding Bound(FCanvas, DC);
  Paint();
}

KIV_BEGIN_CLASS(TCustomControl, TWinControl)
KIV_END_CLASS

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = new TControlCanvas(this);
  FControlState.Include(csCustomPaint);
}

TCustomControl::~TCustomControl() {
  FreeAndNil(FCanvas);
}

void TCustomControl::PaintWindow(HDC DC) {
  TControlCanvas::TBinding Bound(FCanvas, DC);
  Paint();
}

void TCustomControl::DestroyWindowHandle() {
  // A window DC has to go back while its window still exists, so the canvas lets go before the
  // inherited call destroys the window.
  if (FCanvas) FCanvas->FreeHandle();
  TWinControl::DestroyWindowHandle();
}

// ---------------------------------------------------------------------------------------------
// Utility windows.
namespace {
const char* const UtilClassName = "KivLayerUtilWindow";

LRESULT CALLBACK UtilWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWndMethod* Stored = reinterpret_cast<TWndMethod*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
  // Messages that arrive during CreateWindowEx come before the method is stored, and those sent by
  // DestroyWindow come after it is cleared; both take the default handling.
  if (!Stored || !Stored->Assigned()) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  TWndMethod Method = *Stored;  // the method may deallocate this window
  // No callback scope: a window DC that a handler here takes (the animation form's canvas on
  // every timer tick) is kept until a layer window's callback ends, as the platform keeps it,
  // rather than let go and taken again at every tick.
  TMessage M = MakeMessage(Msg, WParam, LParam);
  try {
    Method(M);
  } catch (...) {
    HandleCallbackException(nullptr);
  }
  // After an exception this returns whatever Result held by then, which is 0 unless the method had
  // set it.
  return M.Result;
}

// Checks both the process and the class before DeallocateHWnd reads the user data as a TWndMethod
// pointer; in any other window that value could mean anything. Class names ignore case, hence
// lstrcmpiA.
bool IsUtilWindow(HWND Wnd) {
  char Name[64];
  DWORD Pid = 0;
  return Wnd && GetWindowThreadProcessId(Wnd, &Pid) && Pid == GetCurrentProcessId() &&
         GetClassNameA(Wnd, Name, sizeof Name) && lstrcmpiA(Name, UtilClassName) == 0;
}
}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
  static const bool Registered = [] {
    WNDCLASSA WC{};
    WC.lpfnWndProc = UtilWndProc;
    WC.hInstance = LayerInstance();
    WC.lpszClassName = UtilClassName;
    return RegisterClassA(&WC) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)Registered;
  // A message-only window: it only takes posted and sent messages and timers, so the system
  // need not make it a top-level window (under Wine each top-level window costs a window of
  // the X server). Windows 9x and NT 4 have no message-only windows: there it is a hidden
  // top-level window.
  HWND Wnd = CreateWindowExA(0, UtilClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             LayerInstance(), nullptr);
  if (!Wnd)
    Wnd = CreateWindowExA(WS_EX_TOOLWINDOW, UtilClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                          nullptr, LayerInstance(), nullptr);
  if (!Wnd) RaiseLastOSError();
  // The window owns this heap copy until DeallocateHWnd deletes it. With an empty Method nothing
  // is stored and every message gets the default handling.
  if (Method)
    SetWindowLongPtrA(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TWndMethod(Method)));
  return Wnd;
}

void DeallocateHWnd(HWND Wnd) {
  if (!IsUtilWindow(Wnd)) return;
  TWndMethod* Stored = reinterpret_cast<TWndMethod*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
  // Cleared before DestroyWindow, so WM_DESTROY and WM_NCDESTROY no longer reach the method. The
  // copy is deleted last; a method that is running now works on its own copy from UtilWndProc.
  SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);
  // At the exit the unlinked window goes with the process.
  if (!LayerExiting()) DestroyWindow(Wnd);
  delete Stored;
}
