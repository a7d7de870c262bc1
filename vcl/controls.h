// Controls on Win32: the message record and numbers, windowless and windowed controls, window
// creation and ownership, message routing and reflection, focus, dialog keys and painting.
#pragma once

// windows.h maps some names the layer uses (RegisterClass, GetObject, MessageBox) onto its
// ...A functions; take those macros back before the layer's own declarations are seen.
#include <windows.h>
#undef RegisterClass
#undef GetObject
#undef MessageBox

#include <vector>

#include "classes.h"
#include "graphics.h"

class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;

// ---------------------------------------------------------------------------------------------
// The message record passed through Perform, WndProc, Dispatch and DefaultHandler.
struct TMessage {
  UINT Msg;
  union {
    WPARAM WParam;
    struct {
      WORD WParamLo, WParamHi;
    };
  };
  union {
    LPARAM LParam;
    struct {
      WORD LParamLo, LParamHi;
    };
  };
  union {
    LRESULT Result;
    struct {
      WORD ResultLo, ResultHi;
    };
  };
};

inline TMessage MakeMessage(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) {
  TMessage M;
  M.Msg = Msg;
  M.WParam = WParam;
  M.LParam = LParam;
  M.Result = 0;
  return M;
}

using TWndMethod = TMethod<void(TMessage& Message)>;

// ---------------------------------------------------------------------------------------------
// Component messages: CM_BASE and the 56 numbers that follow it, in this order.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;

// Reflected notifications: a container passes a child's notification back to the child's
// control as CN_BASE + the window message.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// ---------------------------------------------------------------------------------------------
// Enumerations and sets.
KIV_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)

KIV_ENUM(TControlStyleFlag, csAcceptsControls, csCaptureMouse, csDesignInteractive,
         csClickEvents, csFramed, csSetCaption, csOpaque, csDoubleClicks, csFixedWidth,
         csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents, csDisplayDragImage,
         csReflector, csActionClient, csMenuEvents)
using TControlStyle = Set<TControlStyleFlag, 16>;

KIV_ENUM(TControlStateFlag, csLButtonDown, csClicked, csPalette, csReadingState,
         csAlignmentNeeded, csFocusing, csCreating, csPaintCopy, csCustomPaint,
         csDestroyingHandle, csDocking)
using TControlState = Set<TControlStateFlag, 15>;

// Form border styles; TBorderStyle (bsNone, bsSingle) of the controls is the same type.
KIV_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;

KIV_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = Set<TShiftStateFlag>;
KIV_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
// The modifier keys and mouse buttons held down now, as the thread's key state has them.
TShiftState KeyboardShiftState();
// The shift state of a key message: Shift and Ctrl as held now, Alt from the key data.
TShiftState KeyDataToShiftState(LPARAM KeyData);

using TMouseEvent = TMethod<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y)>;
using TMouseMoveEvent = TMethod<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TMethod<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TMethod<void(TObject* Sender, char& Key)>;

// Cursors: crDefault (0) leaves the window's own cursor; the others are stock cursors.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
// Type information of TCursor properties (identifiers "crDefault", "crHourGlass", ...).
const TTypeInfo* CursorTypeInfo();
// The Win32 cursor of a TCursor; null for crNone, the arrow for unknown values.
HCURSOR CursorHandle(TCursor Cursor);

using TCaption = String;

// ---------------------------------------------------------------------------------------------
// Dragging (dragging.cpp). A drag runs between BeginDrag and EndDrag (the button going up,
// Escape, or the capture being lost); meanwhile each move finds the control under the pointer
// and asks it through CM_DRAG (OnDragOver) whether it takes the drop.
KIV_ENUM(TDragMode, dmManual, dmAutomatic)
KIV_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
KIV_ENUM(TDragMessage, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel)

// What is being dragged. The layer makes a TDragControlObject for the control unless
// OnStartDrag supplies an object of its own (which then stays the handler's to free).
class TDragObject : public TObject {
public:
  // The cursor over a target that accepts (or refuses) the drop.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  virtual void Finished(TObject* Target, int X, int Y, bool Accepted);
  TPoint DragPos() const { return FDragPos; }
  TControl* DragTarget() const { return FDragTarget; }

private:
  friend class TDragSession;
  TPoint FDragPos;
  TControl* FDragTarget = nullptr;
};

class TDragControlObject : public TDragObject {
public:
  explicit TDragControlObject(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;

private:
  TControl* FControl;
};

// CM_DRAG: WParam is the TDragMessage, LParam points to this record. Source is the dragged
// control (or the drag object when it is not a control's); Result answers the drag-over
// question (non-zero: the drop is taken).
struct TDragRec {
  TPoint Pos;  // screen coordinates
  TObject* Source;
  TDragObject* DragObject;
  TControl* Target;
};

using TDragOverEvent = TMethod<void(TObject* Sender, TObject* Source, int X, int Y,
                                    TDragState State, bool& Accept)>;
using TDragDropEvent = TMethod<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TMethod<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TMethod<void(TObject* Sender, TObject* Target, int X, int Y)>;

// The control holding the mouse through SetMouseCapture, or null; null lets the mouse go.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

// The control under a screen point (a windowless child before its windowed parent), or null.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// Ends the drag under way, if any, without a drop.
void CancelDrag();

// ---------------------------------------------------------------------------------------------
// Input method modes (imemode.cpp): applied to a windowed control when it gets the focus.
KIV_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata,
         imKata, imChinese, imSHanguel, imHanguel)
using TImeName = String;

// ---------------------------------------------------------------------------------------------
// What CreateParams fills in and CreateWindowHandle passes to CreateWindowEx.
struct TCreateParams {
  String Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASSA WindowClass{};
  String WinClassName;
};

// ---------------------------------------------------------------------------------------------
// A canvas on a control: the window DC outside painting (made on demand and let go when the
// window goes or FreeHandle is called), or the paint DC that the control's WM_PAINT binds.
// A windowless control's canvas draws on its parent's DC, offset to the control.
class TControlCanvas : public TCanvas {
public:
  explicit TControlCanvas(TControl* AControl) : FControl(AControl) {}
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  void FreeHandle();  // lets go of a window DC (a bound paint DC is left to its owner)
  // Binds a DC that someone else owns (the paint DC); null unbinds it.
  void BindDC(HDC DC);
  // The window whose DC the canvas holds (null when it holds none of its own).
  HWND DCWindow() const { return FWindowDCOwner; }

  // Binds a paint DC for as long as it lives.
  class TBinding {
  public:
    TBinding(TControlCanvas* ACanvas, HDC DC) : FCanvas(ACanvas) { FCanvas->BindDC(DC); }
    ~TBinding() { FCanvas->BindDC(nullptr); }
    TBinding(const TBinding&) = delete;
    TBinding& operator=(const TBinding&) = delete;

  private:
    TControlCanvas* FCanvas;
  };

protected:
  void CreateHandle() override;

private:
  TControl* FControl;
  HDC FWindowDC = nullptr;
  HWND FWindowDCOwner = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TControl: bounds, parent, visibility, colour, font, text, cursor and the message chain
// Perform -> WindowProc (WndProc by default) -> Dispatch -> DefaultHandler.
class TControl : public TComponent {
  KIV_CLASS(TControl)
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Parent
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override;

  // Bounds, in the parent's client coordinates (screen coordinates for a top-level form).
  int Left() const { return FLeft; }
  void SetLeft(int Value);
  int Top() const { return FTop; }
  void SetTop(int Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  // Every change of position or size goes through here (setters, streaming, alignment).
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect GetClientRect();
  TRect ClientRect() { return GetClientRect(); }
  int ClientWidth() { return GetClientRect().Width(); }
  void SetClientWidth(int Value);
  int ClientHeight() { return GetClientRect().Height(); }
  void SetClientHeight(int Value);
  virtual TPoint ClientOrigin();  // the client area's top-left corner on the screen
  TPoint ClientToScreen(const TPoint& P);
  TPoint ScreenToClient(const TPoint& P);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  void Show();
  void Hide();
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  // Caption and Text are one string: stored without a window, the window's text with one
  // (read and written through WM_GETTEXT / WM_SETTEXT, so through WndProc).
  String Caption() { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }
  String Text() { return GetText(); }
  void SetText(const String& Value);
  String GetText();

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // Hints (hints.cpp): with ShowHint the text of Hint up to a '|' shows in a hint window
  // while the pointer rests on the control. ParentShowHint follows the parent's ShowHint;
  // setting ShowHint clears it.
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);

  // The menu that the right button and the context-menu key show (WM_CONTEXTMENU); without
  // one the message goes on to the parent.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);

  // Dragging: dmAutomatic starts a drag at the left button's press.
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  // Starts a drag of this control: at once, or when the pointer has moved Threshold pixels
  // (the system's drag distance when negative). A form cannot be dragged.
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);  // ends this control's drag, dropping on the target when Drop
  bool Dragging() const;

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }

  // Message chain. WindowProc may be replaced (subclassing an object); WndProc is the
  // virtual entry every control overrides; Dispatch runs the class's handlers and passes
  // the rest to DefaultHandler.
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  TWndMethod WindowProc;
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  virtual void BringToFront();
  virtual void SendToBack();

  virtual void Click();     // OnClick
  virtual void DblClick();  // OnDblClick
  // Whether the control holds the mouse (a windowless one through its parent's window); set
  // at a button's press when csCaptureMouse is in ControlStyle, let go when no button is down.
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);
  void Changed();           // performs CM_CHANGED with the control in LParam

  // Palette: GetPalette gives the control's logical palette (none by default);
  // PaletteChanged selects and realises it in a window DC and repaints when entries changed.
  virtual HPALETTE GetPalette();
  virtual bool PaletteChanged(bool Foreground);

  // Brings the control into view inside its parents (a page control shows its page).
  virtual void ShowControl(TControl* AControl);

  // Scales the control by M/D (formscaling.cpp): its position and size (through its edges,
  // so that controls side by side stay so) and its own font; a font taken from the parent
  // follows the parent's. A windowed control scales its children first.
  virtual void ChangeScale(int M, int D);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void Loaded() override;
  // The drag events: DragOver answers false without an OnDragOver handler.
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual bool DragOver(TObject* Source, int X, int Y, TDragState State);
  virtual void DragDrop(TObject* Source, int X, int Y);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  void CMDrag(TMessage& Message);
  // WM_CONTEXTMENU: shows PopupMenu at the point (at the control for the keyboard's -1, -1);
  // Result 1 when a menu was shown, otherwise the default handling (the parent's turn).
  void WMContextMenu(TMessage& Message);
  // The mouse events (mouseevents.cpp), in the control's client coordinates.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // WM_MOUSEMOVE and the buttons' messages: the window's own handling first, then the capture,
  // the clicks and the events.
  void WMMouse(TMessage& Message);
  virtual void VisibleChanging() {}
  virtual void Resize();  // OnResize
  void RequestAlign();    // realigns the parent when this control is aligned
  // Paints a windowless control on DC (the parent's, offset to the control).
  virtual void PaintControl(HDC DC);
  virtual bool IsWindowed() const { return false; }
  void FontChanged(TObject* Sender);
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  void ParentShowHintChanged();  // CM_PARENTSHOWHINTCHANGED

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  TFont* FFont = nullptr;
  bool FParentFont = true;
  String FText;
  TCursor FCursor = crDefault;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TControlStyle FControlStyle;
  TControlState FControlState;
  TPopupMenu* FPopupMenu = nullptr;
  TDragMode FDragMode = dmManual;
  TCursor FDragCursor = crDrag;

private:
  friend class TWinControl;
  friend class TControlCanvas;
  friend class TDragControlObject;
  friend class TDragSession;
  void DefaultWndProc(TMessage& Message) { WndProc(Message); }
  bool FUpdatingFont = false;
};

// ---------------------------------------------------------------------------------------------
// TWinControl: a control with a window, created on demand (HandleNeeded) and owned by the
// object from its first message: Handle is set and FindControl answers before CreateWindowEx
// returns. The window procedure finds the object through a window property, so it works
// through foreign subclass chains (SetWindowLong + CallWindowProc).
class TWinControl : public TControl {
  KIV_CLASS(TWinControl)
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  HWND Handle() { return GetHandle(); }
  HWND GetHandle();  // creates the window (parents first) when there is none
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  // A foreign parent window for a control without Parent. Changing it destroys an existing
  // window; it is made again when needed.
  HWND ParentWindow() const { return FParentWindow; }
  virtual void SetParentWindow(HWND Value);
  bool Showing() const { return FShowing; }

  // Child controls, in z-order (windowless ones first).
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;  // itself or a descendant
  void Broadcast(TMessage& Message);  // to every child until one answers (Result != 0)
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled);

  // Tab order and focus.
  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  virtual bool CanFocus();
  // Focuses the control. A control that cannot take the focus first asks its parents to
  // bring it into view (ShowControl); if it still cannot, nothing happens.
  virtual void SetFocus();
  virtual bool Focused();
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  TBrush* Brush() const { return FBrush; }
  // Three-dimensional looks (ctl3d.cpp): without Ctl3D a control with a border has the flat
  // single one. ParentCtl3D follows the parent's Ctl3D; setting Ctl3D clears it.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value);

  // The input method's mode and the input method (by its description) that the control asks
  // for while it has the focus; nothing happens where no input method is present.
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value);
  const TImeName& ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value);

  void DisableAlign();
  void EnableAlign();  // realigns at the outermost call
  void Realign();
  void RecreateWnd();  // only when a window exists
  void UpdateControlState();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void ChangeScale(int M, int D) override;
  // ChangeScale with the alignment held until the whole tree is scaled.
  void ScaleBy(int M, int D);
  TRect GetClientRect() override;
  TPoint ClientOrigin() override;
  void Invalidate() override;
  void Update() override;
  void BringToFront() override;
  void SendToBack() override;
  bool PaletteChanged(bool Foreground) override;

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  // The window's original class procedure (CallWindowProc) with a window; the stored text
  // and nothing else without one.
  void DefaultHandler(TMessage& Message) override;
  // Entry from the window procedure: WindowProc with the exception guard. Touches nothing of
  // the object after WindowProc returns (a message may have freed it).
  void MainWndProc(TMessage& Message);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateHandle();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  // Superclasses a standard window class: its procedure becomes the default handler.
  void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
  virtual void DestroyHandle();  // the children's windows first, then DestroyWnd
  virtual void DestroyWnd();     // keeps the window's text, then DestroyWindowHandle
  virtual void DestroyWindowHandle();
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& /*Rect*/) {}
  virtual void PaintWindow(HDC DC);  // the default handler's WM_PAINT on DC
  void PaintControls(HDC DC);        // the windowless children, clipped and offset
  void PaintHandler(TMessage& Message);
  // A top-level form can show without a parent or parent window.
  virtual bool CanShowWithoutParent() const { return false; }
  void UpdateShowing();
  void UpdateBounds();  // the fields from the window's rectangle
  bool IsWindowed() const override { return true; }
  void BeforeDestruction() override;
  void FreeChildren() override;
  void Loaded() override;
  void ParentFontChanged() override;
  void ParentColorChanged() override;
  // Performs CN_KEYDOWN / CN_CHAR pre-processing for dialog keys and characters.
  void DoKeyPreprocess(TMessage& Message);
  // The inherited handling of CM_ENTER and CM_EXIT (focusevents.cpp).
  virtual void DoEnter();  // OnEnter
  virtual void DoExit();   // OnExit
  // The key events (keyevents.cpp).
  virtual void KeyDown(WORD& Key, TShiftState Shift);  // OnKeyDown
  virtual void KeyUp(WORD& Key, TShiftState Shift);    // OnKeyUp
  virtual void KeyPress(char& Key);                    // OnKeyPress
  // WM_(SYS)KEYDOWN, WM_(SYS)KEYUP and WM_CHAR: the form's events first when it previews keys,
  // then the control's. True when the message is not to reach the window: a handler set the
  // key to 0, or the control went away in a handler. A changed key is written back.
  bool DoKeyDown(TMessage& Message);
  bool DoKeyUp(TMessage& Message);
  bool DoKeyPress(TMessage& Message);
  // The setter of a value the window is created with: a change makes the window again.
  template <class T>
  void SetCreationValue(T& Field, T Value) {
    if (Value == Field) return;
    Field = Value;
    RecreateWnd();
  }
  // A colour of the control's own (not its parent's), also on its brush.
  void SetOwnColor(TColor Value);
  // The border of BorderStyle in Params: bsSingle is the sunken edge with Ctl3D, the flat
  // single line without.
  void AddBorderStyle(TCreateParams& Params, TBorderStyle Style) const;
  // CM_CTL3DCHANGED: the children that follow take the new value, and a window's border
  // styles are brought in line with CreateParams.
  void Ctl3DChanged();
  void ParentCtl3DChanged();  // CM_PARENTCTL3DCHANGED

  HWND FHandle = nullptr;
  WNDPROC FDefWndProc = nullptr;
  HWND FParentWindow = nullptr;
  bool FShowing = false;
  bool FTabStop = false;
  TBrush* FBrush = nullptr;
  std::vector<TControl*> FControls;   // windowless first, then windowed, each in z-order
  std::vector<TWinControl*> FTabList;  // windowed children in tab order
  int FAlignLevel = 0;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  int FPendingTabOrder = -1;  // TabOrder set before the control has a parent
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  void SetIme();    // applies ImeName and ImeMode to the focused window
  void ResetIme();  // undoes what SetIme changed, when the focus leaves

private:
  friend LRESULT CALLBACK KivLayerWndProc(HWND, UINT, WPARAM, LPARAM);
  friend class TControl;
  void ReflectToChild(TMessage& Message, HWND Child);
  // Hands a mouse message to the windowless child under the pointer (or holding the mouse);
  // false when it is the window's own.
  bool IsControlMouseMsg(TMessage& Message);
  void WMNCDestroy(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
};

// ---------------------------------------------------------------------------------------------
// A windowless control painted by its parent's WM_PAINT, in z-order, offset and clipped.
class TGraphicControl : public TControl {
  KIV_CLASS(TGraphicControl)
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return FCanvas; }

protected:
  virtual void Paint() {}
  void PaintControl(HDC DC) override;
  TControlCanvas* FCanvas;
};

// A windowed control that paints itself: Paint runs on WM_PAINT with Canvas bound to the
// BeginPaint DC.
class TCustomControl : public TWinControl {
  KIV_CLASS(TCustomControl)
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return FCanvas; }

protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;
  void DestroyWindowHandle() override;
  TControlCanvas* FCanvas;
};

// ---------------------------------------------------------------------------------------------
// Hidden utility windows whose every message goes to Method (which calls DefWindowProc itself
// for the rest). Exceptions from Method go to Application->HandleException. Message-only
// windows where the system has them (no broadcasts, not among the top-level windows).
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// The layer control that owns Handle (set from the window's first message), or null for
// windows of other processes and windows of no control.
TWinControl* FindControl(HWND Handle);
// Whether Key is the accelerator of Caption: the character after a single '&', in either case.
bool IsAccel(WPARAM Key, const String& Caption);

// The form a control sits on (the topmost parent when that is a form), or null.
TCustomForm* GetParentForm(TControl* Control);

// The program's module instance.
HINSTANCE LayerInstance();
