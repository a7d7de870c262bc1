#include "forms.h"

#include <algorithm>

#include "controls_internal.h"
#include "stream.h"

// Both are null before TLayerStartup has run and again after it has ended, so code that can run at
// those times tests them first.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// Climbs to the outermost parent, so a form placed in another form yields the outer one. The
// result is null when the topmost control is not a form.
TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

namespace {

// The thread's visible, enabled top-level windows, disabled for a modal run.
struct TTaskWindows {
  std::vector<HWND> Windows;
};

// Records just the windows it disables itself. One that an outer modal run has already disabled is
// not in the list, so it stays disabled when the inner run ends.
BOOL CALLBACK DisableTaskWindow(HWND Wnd, LPARAM Data) {
  TTaskWindows* List = reinterpret_cast<TTaskWindows*>(Data);
  if (IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) {
    List->Windows.push_back(Wnd);
    EnableWindow(Wnd, FALSE);
  }
  return TRUE;
}

TTaskWindows DisableTaskWindows() {
  TTaskWindows List;
  EnumThreadWindows(GetCurrentThreadId(), DisableTaskWindow, reinterpret_cast<LPARAM>(&List));
  return List;
}

// The message loops fetch with GetMessage, which handles a message sent from another thread
// without returning. A run's end decided there (a modal result, a form freed) wakes the loop
// with an empty thread message so that it is seen at once, as after the wait of an idle loop.
void WakeLoopAfterSentMessage() {
  if (InSendMessage()) PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
}

// The modal runs under way, each with whether its form was freed inside it (a form released
// from its own handlers is freed by a message of its run): the run then ends touching nothing
// of the form.
struct TModalRun {
  TCustomForm* Form;
  bool Freed = false;
  explicit TModalRun(TCustomForm* AForm) : Form(AForm) { Runs().push_back(this); }
  ~TModalRun() { Runs().erase(std::find(Runs().begin(), Runs().end(), this)); }
  TModalRun(const TModalRun&) = delete;
  TModalRun& operator=(const TModalRun&) = delete;
  static std::vector<TModalRun*>& Runs() {
    static std::vector<TModalRun*>* L = new std::vector<TModalRun*>();
    return *L;
  }
  static void FormFreed(TCustomForm* Form) {
    for (TModalRun* R : Runs())
      if (R->Form == Form) {
        R->Freed = true;
        WakeLoopAfterSentMessage();
      }
  }
};

// Windows may have been destroyed during the modal run, so each handle is checked before use.
void EnableTaskWindows(const TTaskWindows& List) {
  for (HWND Wnd : List.Windows)
    if (IsWindow(Wnd)) EnableWindow(Wnd, TRUE);
}

// Errors caught outside a window procedure (menu commands, the library's callbacks) are shown
// as the application shows any other: an abort is silent.
void ApplicationExceptionProc(Exception& E) {
  if (!Application || dynamic_cast<EAbort*>(&E)) return;
  if (Application->OnException)
    Application->OnException(nullptr, &E);
  else
    Application->ShowException(&E);
}

// A form or data module reads its own resource; only the plain classes (RootAncestor, Plain)
// may go without one.
void ReadOwnResource(TComponent* Instance, const TMetaClass* RootAncestor,
                     const TMetaClass* Plain) {
  // Without a resource a derived class is an error, since its controls and properties would be
  // missing.
  if (InitInheritedComponent(Instance, RootAncestor)) return;
  const TMetaClass* C = Instance->ClassType();
  if (C != RootAncestor && C != Plain)
    throw EResNotFound(Format("Resource %s not found", UpperCase(Instance->ClassName()).c_str()));
}

// The OnDestroy of a form or data module; what it throws goes to the application.
void CallOnDestroy(const TNotifyEvent& Handler, TObject* Sender) {
  // The exception stops here so that the destruction in progress can go on.
  if (!Handler) return;
  try {
    Handler(Sender);
  } catch (...) {
    if (Application) Application->HandleException(Sender);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomForm
KIV_BEGIN_CLASS(TCustomForm, TWinControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TForm, TCustomForm)
  KIV_PROP(ActiveControl, ActiveControl, SetActiveControl)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(BorderIcons, BorderIcons, SetBorderIcons)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(ClientHeight, ClientHeight, SetClientHeight)
  KIV_PROP(ClientWidth, ClientWidth, SetClientWidth)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(FormStyle, FormStyle, SetFormStyle)
  KIV_PROP(KeyPreview, KeyPreview, SetKeyPreview)
  KIV_PROP(OldCreateOrder, OldCreateOrder, SetOldCreateOrder)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(PixelsPerInch, PixelsPerInch, SetPixelsPerInch)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(Position, Position, SetPosition)
  KIV_PROP(Scaled, Scaled, SetScaled)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TextHeight, TextHeight, SetTextHeight)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(WindowState, WindowState, SetWindowState)
  KIV_PROP(OnActivate, OnActivate, OnActivate)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnClose, OnClose, OnClose)
  KIV_PROP(OnCloseQuery, OnCloseQuery, OnCloseQuery)
  KIV_PROP(OnCreate, OnCreate, OnCreate)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDeactivate, OnDeactivate, OnDeactivate)
  KIV_PROP(OnDestroy, OnDestroy, OnDestroy)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnHide, OnHide, OnHide)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnPaint, OnPaint, OnPaint)
  KIV_PROP(OnResize, OnResize, OnResize)
  KIV_PROP(OnShow, OnShow, OnShow)
KIV_END_CLASS

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) { Init(); }

// The int merely selects this overload. FCreatingNew makes ReadResourceStep skip the resource, so
// a derived class can be built without one.
TCustomForm::TCustomForm(TComponent* AOwner, int) : TWinControl(AOwner) {
  FCreatingNew = true;
  Init();
}

void TCustomForm::Init() {
  FControlStyle =
      TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FControlState.Include(csCustomPaint);
  FVisible = false;
  FParentFont = false;
  FParentColor = false;
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  FWidth = 320;
  FHeight = 240;
  FPixelsPerInch = ScreenPixelsPerInch();
  FCanvas = new TControlCanvas(this);
  FIcon = new TIcon();
  if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // The form leaves the screen's list and the application's main form pointer first, so neither
  // leads to a half-destroyed form.
  if (Screen) Screen->RemoveForm(this);
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
  FreeAndNil(FCanvas);
  FreeAndNil(FIcon);
}

void TCustomForm::ReadResourceStep() {
  TWinControl::ReadResourceStep();
  if (FCreatingNew) return;
  ReadOwnResource(this, TForm::StaticClass(), TCustomForm::StaticClass());
}

void TCustomForm::Constructed() {
  TWinControl::Constructed();
  if (FOldCreateOrder && OnCreate) OnCreate(this);
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  if (!FOldCreateOrder && OnCreate) OnCreate(this);
}

void TCustomForm::BeforeDestruction() {
  TModalRun::FormFreed(this);
  Destroying();
  CallOnDestroy(OnDestroy, this);
  TWinControl::BeforeDestruction();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // These styles are fixed when a window is created, so a change needs a new window. While
  // loading, the value is just stored for CreateParams to read.
  if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

// Stored only: CreateParams and CMShowingChanged read it, so a form already on screen does not
// move.
void TCustomForm::SetPosition(TPosition Value) { FPosition = Value; }

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  // Being topmost is a matter of window order and can change on the living window. The flags keep
  // its place, size and activation as they are.
  if (FHandle && FFormStyle == fsStayOnTop)
    SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  else if (FHandle)
    SetWindowPos(FHandle, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

void TCustomForm::SetVisible(bool Value) { TWinControl::SetVisible(Value); }

// Without a window the client size follows from the style the border style gives, so that
// ClientWidth/ClientHeight in a resource set the right outer size.
TRect TCustomForm::GetClientRect() {
  if (FHandle || FParent) return TWinControl::GetClientRect();
  TCreateParams Params;
  CreateParams(Params);
  DWORD Ex = Params.ExStyle;
  // The system adds this edge itself to windows with a dialog or sizing frame, so it has to be
  // counted for the frame to come out right.
  if (Params.Style & (WS_DLGFRAME | WS_THICKFRAME)) Ex |= WS_EX_WINDOWEDGE;
  RECT R{0, 0, 0, 0};
  AdjustWindowRectEx(&R, Params.Style, FALSE, Ex);
  // The rectangle started empty, so its size is now that of the frame alone. If the frame takes 6
  // by 25 pixels, a form of 320 by 240 has a client area of 314 by 215.
  int W = FWidth - (R.right - R.left), H = FHeight - (R.bottom - R.top);
  return TRect(0, 0, std::max(0, W), std::max(0, H));
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A form with neither a parent control nor a parent window is owned by the application's window
  // and loses the child styles set by the base class.
  bool TopLevel = !FParent && !FParentWindow;
  if (TopLevel) {
    Params.WndParent = Application ? Application->Handle() : nullptr;
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  }
  Params.WindowClass.style = CS_DBLCLKS;
  // The system picks the place for these two positions. The size is left to it further down, for
  // sizeable borders alone.
  if (TopLevel && (FPosition == poDefault || FPosition == poDefaultPosOnly)) {
    Params.X = static_cast<int>(CW_USEDEFAULT);
    Params.Y = static_cast<int>(CW_USEDEFAULT);
  }
  TBorderIcons Icons = FBorderIcons;
  TFormBorderStyle Style = FBorderStyle;
  // An MDI child needs a frame and caption, so the two styles without a normal one are replaced
  // here; FBorderStyle itself keeps its value.
  if (FFormStyle == fsMDIChild && (Style == bsNone || Style == bsDialog)) Style = bsSizeable;
  switch (Style) {
    case bsNone:
      if (TopLevel) Params.Style |= WS_POPUP;
      Icons = TBorderIcons();
      break;
    case bsSingle:
    case bsToolWindow:
      Params.Style |= WS_CAPTION | WS_BORDER;
      break;
    case bsSizeable:
    case bsSizeToolWin:
      Params.Style |= WS_CAPTION | WS_THICKFRAME;
      if (TopLevel && (FPosition == poDefault || FPosition == poDefaultSizeOnly)) {
        Params.Width = static_cast<int>(CW_USEDEFAULT);
        Params.Height = static_cast<int>(CW_USEDEFAULT);
      }
      break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      // This assignment, like the one for tool windows below, replaces all extended styles
      // gathered so far. Styles that must survive, such as WS_EX_TOPMOST, are therefore added
      // after both.
      Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      // An intersection: a dialog keeps the system menu and help icons if they were set, but not
      // minimize or maximize.
      Icons = Icons * TBorderIcons{biSystemMenu, biHelp};
      Params.WindowClass.style = CS_DBLCLKS | CS_SAVEBITS | CS_BYTEALIGNWINDOW;
      break;
  }
  if (Style == bsToolWindow || Style == bsSizeToolWin) {
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Icons = Icons * TBorderIcons{biSystemMenu};
  }
  if (FFormStyle == fsStayOnTop && TopLevel) Params.ExStyle |= WS_EX_TOPMOST;
  // The minimize and maximize boxes need the system menu, so without biSystemMenu they are left
  // out too.
  if (Icons.Contains(biSystemMenu)) {
    Params.Style |= WS_SYSMENU;
    if (Icons.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (Icons.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
  }
  // The system does not show the help button together with a minimize or maximize box. A dialog
  // has lost those icons above, so it passes in any case.
  if (Icons.Contains(biHelp) && (Style == bsDialog || !(Icons.Contains(biMinimize) ||
                                                        Icons.Contains(biMaximize))))
    Params.ExStyle |= WS_EX_CONTEXTHELP;
}

void TCustomForm::CreateWnd() { TWinControl::CreateWnd(); }

void TCustomForm::DestroyWindowHandle() {
  // The canvas lets go of its device context while the window it belongs to still exists.
  if (FCanvas) FCanvas->FreeHandle();
  TWinControl::DestroyWindowHandle();
}

void TCustomForm::PaintWindow(HDC DC) {
  // Ties the canvas to the DC of this paint for the length of the scope, so that OnPaint draws
  // into it.
  TControlCanvas::TBinding Bound(FCanvas, DC);
  Paint();
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

int TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FModal || FFormStyle == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  if (HWND Capture = GetCapture()) SendMessageA(Capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  FModal = true;
  HWND ActiveWindow = GetActiveWindow();
  TTaskWindows Disabled = DisableTaskWindows();
  TModalRun Run(this);
  // The end in the platform's order: the other windows enabled, then the form hidden, then
  // the window active before activated. A form hidden while its owner is still disabled
  // hands the activation to whatever window comes next, another program's as well.
  auto EnableOthers = [&] {
    EnableTaskWindows(Disabled);
    ModalEnding();
  };
  auto Reactivate = [&] {
    if (ActiveWindow && IsWindow(ActiveWindow)) SetActiveWindow(ActiveWindow);
    if (!Run.Freed) FModal = false;
  };
  // A form freed in its run: the other windows back, nothing of the form touched.
  auto EndFreed = [&] {
    EnableTaskWindows(Disabled);
    Reactivate();
    return mrCancel;
  };
  int Result = mrNone;
  try {
    Show();
    if (FHandle && GetActiveWindow() == FHandle) SetWindowFocus();
    FModalResult = mrNone;
    do {
      Application->HandleMessage();
      if (Run.Freed) return EndFreed();
      if (Application->Terminated())
        FModalResult = mrCancel;
      else if (FModalResult != mrNone)
        CloseModal();
    } while (FModalResult == mrNone);
    Result = FModalResult;
  } catch (...) {
    if (Run.Freed) {
      EndFreed();
      throw;
    }
    EnableOthers();
    try {
      Hide();
    } catch (...) {
    }
    Reactivate();
    throw;
  }
  EnableOthers();
  try {
    Hide();
  } catch (...) {
    Reactivate();
    throw;
  }
  Reactivate();
  return Result;
}

void TCustomForm::CloseModal() {
  try {
    // If CloseQuery refuses, Action stays caNone and the result is cleared, which keeps the form
    // open. Otherwise OnClose starts with caHide and may still choose caNone to the same effect.
    TCloseAction Action = caNone;
    if (CloseQuery()) {
      Action = caHide;
      DoClose(Action);
    }
    if (Action == caNone) FModalResult = mrNone;
    // caFree cannot free a form inside its own modal run; the run ends and the caller frees.
  } catch (...) {
    FModalResult = mrNone;
    Application->HandleException(this);
  }
}

void TCustomForm::SetModalResult(TModalResult Value) {
  FModalResult = Value;
  if (FModal && Value != mrNone) WakeLoopAfterSentMessage();
}

void TCustomForm::Close() {
  if (FModal) {
    SetModalResult(mrCancel);
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = caHide;
  DoClose(Action);
  if (Action == caNone) return;
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else if (Action == caHide)
    Hide();
  else if (Action == caMinimize) {
    if (FHandle) ShowWindow(FHandle, SW_MINIMIZE);
  } else
    Release();
}

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  if (OnCloseQuery) OnCloseQuery(this, CanClose);
  return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

// Posted, not carried out, so that a handler of the form that is still running can return before
// the form is freed.
void TCustomForm::Release() { PostMessageA(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::SetActiveControl(TWinControl* Control) {
  // The form itself and controls of other forms are ignored without an error. Null is allowed and
  // means no active control.
  if (Control && (Control == this || GetParentForm(Control) != this)) return;
  if (FActiveControl == Control) return;
  FActiveControl = Control;
  if (!ComponentState().Contains(csLoading) && FActive) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (!Control || GetParentForm(Control) != this) return;
  // The form is never stored as its own active control; focusing it clears the field instead.
  FActiveControl = Control == this ? nullptr : Control;
  if (Control->HandleAllocated() && FHandle && IsWindowVisible(FHandle))
    ::SetFocus(Control->Handle());
}

void TCustomForm::SetWindowFocus() {
  // The active control comes first if it can take the focus, then the first tab stop, and at last
  // the form's own window.
  TWinControl* C = FActiveControl && FActiveControl->CanFocus() ? FActiveControl : nullptr;
  if (!C) C = FindNextControl(nullptr, true, true, false);
  if (C && C->HandleAllocated()) {
    FActiveControl = C;
    ::SetFocus(C->Handle());
  } else if (FHandle && GetFocus() != FHandle) {
    ::SetFocus(FHandle);
  }
}

// Tells controls about a focus change. If panel A holds edit a and panel B holds edit b, going
// from a to b sends CM_EXIT to a and A, then CM_ENTER to B and b. Returns false when Control is
// not on this form or a handler moved the focus meanwhile.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (!Control || ComponentState().Contains(csDestroying)) return false;
  if (Control != this && !ContainsControl(Control)) return false;
  // Each call that gets this far raises the counter. A different value after a notification means
  // a nested call has taken over, and this one must stop.
  int Count = ++FFocusCount;
  if (Control != this) FActiveControl = Control;
  if (!FFocusedControl) FFocusedControl = this;
  if (FFocusedControl == Control) return true;
  // Leave the old control and every container that does not hold the new one.
  while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
    TWinControl* Old = FFocusedControl;
    // Moved up before CM_EXIT is sent, so a nested call from the handler starts from the right
    // place and does not send the same exit twice.
    FFocusedControl = Old->Parent();
    Old->Perform(CM_EXIT);
    if (FFocusCount != Count) return false;  // the exit moved the focus (or took it back)
  }
  if (!FFocusedControl) FFocusedControl = this;
  // Enter each container on the way down, then the control.
  while (FFocusedControl != Control) {
    // Finds the ancestor of Control, or Control itself, that sits directly in FFocusedControl. If
    // a handler has changed the parents and the path no longer leads there, the walk ends.
    TWinControl* Next = Control;
    while (Next->Parent() && Next->Parent() != FFocusedControl) Next = Next->Parent();
    if (Next->Parent() != FFocusedControl) break;
    FFocusedControl = Next;
    Next->Perform(CM_ENTER);
    if (FFocusCount != Count) return false;
  }
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
  return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (!Control) return;
  // A control being removed takes no CM_EXIT; the record simply passes to its parent. This also
  // covers a container that holds the focused control.
  if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl))
    FFocusedControl = Control->Parent() ? Control->Parent() : this;
  if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
}

bool TCustomForm::PaletteChanged(bool Foreground) {
  if (!FHandle) return false;
  return TWinControl::PaletteChanged(Foreground);
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (!FHandle) return;
  LONG Style = GetWindowLongA(FHandle, GWL_STYLE);
  // WS_POPUP with WS_CHILD makes an owned top-level window, shown and activated as one.
  bool Child = (Style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
  if (FShowing) {
    // OnShow runs before the form is placed and shown, so a size or window state set there is
    // taken into account below.
    DoShow();
    if (!Child && (FPosition == poScreenCenter || FPosition == poDesktopCenter ||
                   FPosition == poMainFormCenter || FPosition == poOwnerFormCenter)) {
      // On a screen of 1024 by 768 a form of 320 by 240 goes to (352, 264). One larger than the
      // screen starts at 0, which keeps its caption within reach.
      int X = (GetSystemMetrics(SM_CXSCREEN) - FWidth) / 2;
      int Y = (GetSystemMetrics(SM_CYSCREEN) - FHeight) / 2;
      SetWindowPos(FHandle, nullptr, std::max(0, X), std::max(0, Y), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int Cmd = SW_SHOWNORMAL;
    // A real child window is shown without being activated, and its window state is not applied.
    if (Child)
      Cmd = SW_SHOWNA;
    else if (FWindowState == wsMaximized)
      Cmd = SW_SHOWMAXIMIZED;
    else if (FWindowState == wsMinimized)
      Cmd = SW_SHOWMINIMIZED;
    ShowWindow(FHandle, Cmd);
    // ShowWindow never activates a window with WS_CHILD; an owned one is activated as a
    // top-level window would be, so that it has the keyboard.
    if (!Child && (Style & WS_CHILD) && Cmd != SW_SHOWMINIMIZED) SetActiveWindow(FHandle);
    if (!Child && FFormStyle == fsStayOnTop)
      SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    ShowWindow(FHandle, SW_HIDE);
    DoHide();
  }
}

namespace {

// The sibling of Current that the arrow keys move to. They stop only where the keyboard can be
// used: a container that is no tab stop (a group box, a panel, a picture holding controls)
// shows no focus and acts on no key, so it is passed over.
TWinControl* NextArrowStop(TWinControl* Current, bool Forward) {
  TWinControl* Parent = Current->Parent();
  TWinControl* First = nullptr;
  for (TWinControl* C = Current;;) {
    C = Parent->FindNextControl(C, Forward, false, true);
    if (!C || C == Current || C == First) return nullptr;
    if (!First) First = C;
    if (C->TabStop() || !C->ControlStyle().Contains(csAcceptsControls)) return C;
  }
}

}  // namespace

// Tab moves between tab stops and arrows between siblings, but only when there is a control
// to move to: on a form without focusable controls the key is not swallowed and reaches the
// form's own window procedure. Enter and Escape go to the buttons (Broadcast).
void TCustomForm::CMDialogKey(TMessage& Message) {
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          TWinControl* Next = FindNextControl(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true, false);
          if (Next) {
            Next->SetFocus();
            Message.Result = 1;
            return;
          }
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent()) {
          bool Forward = Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN;
          TWinControl* Next = NextArrowStop(FActiveControl, Forward);
          if (Next && Next != FActiveControl) {
            Next->SetFocus();
            Message.Result = 1;
            return;
          }
        }
        break;
      default:
        break;
    }
  }
  Broadcast(Message);
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_RELEASE:
      Free();  // nothing of the form may be touched after this
      return;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(Message);
      return;
    case CM_DIALOGKEY:
      CMDialogKey(Message);
      return;
    case CM_DIALOGCHAR:
      CMDialogChar(Message);
      return;
    case WM_SIZE:
      WMSize(Message);
      return;
    case WM_CLOSE:
      Close();
      Message.Result = 0;
      return;
    case WM_ACTIVATE: {
      bool Activated = LOWORD(Message.WParam) != WA_INACTIVE;
      // The default handling focuses the form's own window, which would take the focus from
      // the active control for a moment (an exit and an entry); the active control gets it
      // straight away instead.
      if (!Activated) DefaultHandler(Message);
      FActive = Activated;
      if (Activated) {
        SetWindowFocus();
        Activate();
      } else {
        Deactivate();
      }
      return;
    }
    case WM_QUERYNEWPALETTE:
      Message.Result = PaletteChanged(true) ? 1 : 0;
      return;
    case WM_PALETTECHANGED:
      if (reinterpret_cast<HWND>(Message.WParam) != FHandle) PaletteChanged(false);
      DefaultHandler(Message);
      return;
    default:
      TWinControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------------------------
// TDataModule
KIV_BEGIN_CLASS(TDataModule, TComponent)
  KIV_PROP(OldCreateOrder, OldCreateOrder, SetOldCreateOrder)
  KIV_PROP(Left, DesignLeft, SetDesignLeft)
  KIV_PROP(Top, DesignTop, SetDesignTop)
  KIV_PROP(Width, DesignWidth, SetDesignWidth)
  KIV_PROP(Height, DesignHeight, SetDesignHeight)
  KIV_PROP(OnCreate, OnCreate, OnCreate)
  KIV_PROP(OnDestroy, OnDestroy, OnDestroy)
KIV_END_CLASS

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {
  if (Screen) Screen->AddDataModule(this);
}

TDataModule::TDataModule(TComponent* AOwner, int) : TComponent(AOwner) {
  // As with forms, this overload makes a module that does not look for a resource.
  FCreatingNew = true;
  if (Screen) Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
  if (Screen) Screen->RemoveDataModule(this);
}

void TDataModule::ReadResourceStep() {
  TComponent::ReadResourceStep();
  if (FCreatingNew) return;
  // Only TDataModule itself may go without a resource; a class derived from it must have one.
  ReadOwnResource(this, TDataModule::StaticClass(), TDataModule::StaticClass());
}

void TDataModule::Constructed() {
  TComponent::Constructed();
  if (FOldCreateOrder && OnCreate) OnCreate(this);
}

void TDataModule::AfterConstruction() {
  TComponent::AfterConstruction();
  if (!FOldCreateOrder && OnCreate) OnCreate(this);
}

void TDataModule::BeforeDestruction() {
  // The same order as for a form: mark, let OnDestroy run while the owned components still exist,
  // then go on.
  Destroying();
  CallOnDestroy(OnDestroy, this);
  TComponent::BeforeDestruction();
}

// ---------------------------------------------------------------------------------------------
// TApplication
KIV_BEGIN_CLASS(TApplication, TComponent)
KIV_END_CLASS

namespace {
const char* const AppClassName = "KivLayerApplication";

LRESULT CALLBACK AppWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Application is assigned only after its constructor returns, so messages sent during the
  // creation of the window take the default path.
  if (Application && Application->Handle() == Wnd) {
    try {
      if (Msg == WM_CLOSE) {
        // Closing the hidden window means closing the main form, which may refuse. The message
        // ends here, since the default handling would destroy the window.
        if (Application->MainForm()) Application->MainForm()->Close();
        return 0;
      }
    } catch (...) {
      Application->HandleException(Application);
      return 0;
    }
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}
}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // The title comes from the program's file name: the folder is cut off, then everything from the
  // first dot, and all but the first letter become lower case. C:\Tools\MYAPP.EXE gives Myapp.
  FTitle = ExeName();
  size_t Slash = FTitle.find_last_of('\\');
  if (Slash != String::npos) FTitle.erase(0, Slash + 1);
  size_t Dot = FTitle.find('.');
  if (Dot != String::npos) FTitle.resize(Dot);
  if (FTitle.size() > 1) FTitle = FTitle.substr(0, 1) + AnsiLowerCase(FTitle.substr(1));

  FIcon = new TIcon();
  // Without an icon in the program the system's is used, as a copy, because the shared one must
  // not be destroyed.
  if (!FIcon->LoadFromResourceName(LayerInstance(), "MAINICON"))
    FIcon->SetHandle(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)));

  // The small icon goes with the class: left to the system, it is made from the resource again
  // while the class is registered (under Wine some milliseconds of every start).
  FSmallIcon = static_cast<HICON>(LoadImageA(LayerInstance(), "MAINICON", IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEXA WC{};
  WC.cbSize = sizeof WC;
  WC.lpfnWndProc = AppWindowProc;
  WC.hInstance = LayerInstance();
  WC.hIcon = FIcon->Handle();
  WC.hIconSm = FSmallIcon;
  WC.lpszClassName = AppClassName;
  RegisterClassExA(&WC);
  // Has no size and is not shown. It serves as the owner of the top-level forms and stays off the
  // taskbar.
  FHandle = CreateWindowExA(WS_EX_TOOLWINDOW, AppClassName, FTitle.c_str(),
                            WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 0, 0, nullptr, nullptr,
                            LayerInstance(), nullptr);
}

TApplication::~TApplication() {
  DestroyComponents();
  // At the exit the hidden window and the icons go with the process (no message reaches the
  // window any more: AppWindowProc answers only while Application names this object).
  const bool Exiting = LayerDetail::LayerExiting();
  if (FHandle && !Exiting) DestroyWindow(FHandle);
  FHandle = nullptr;
  if (Exiting && FIcon) FIcon->ReleaseHandle();
  FreeAndNil(FIcon);
  if (FSmallIcon && !Exiting) DestroyIcon(FSmallIcon);
  FSmallIcon = nullptr;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

void TApplication::Initialize() {}

void TApplication::CreateForm(TComponentClass InstanceClass, TComponent*& Reference) {
  // Stays null until the instance is complete, so it is also null while OnCreate runs and after a
  // constructor that throws.
  Reference = nullptr;
  if (!InstanceClass) throw EInvalidOperation("No class to create a form from");
  // Owned by the application, which frees it at exit if nobody has done so before. A data module
  // can come first without becoming the main form.
  TComponent* Instance = InstanceClass->Create(this);
  Reference = Instance;
  // The main form's window is made when something first needs it (showing it, its Handle):
  // a saver's main form is never shown.
  if (!FMainForm)
    if (TForm* F = dynamic_cast<TForm*>(Instance)) FMainForm = F;
}

void TApplication::Run() {
  // A program that created no form has nothing to wait for and ends at once.
  if (!FMainForm) return;
  if (FShowMainForm) FMainForm->SetVisible(true);
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
}

bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  DispatchOne(Msg);
  return true;
}

// Per-message work of every loop goes here: the message has been taken off the queue.
void TApplication::DispatchOne(MSG& Msg) {
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return;
  }
  LayerDetail::TrackHint(Msg);
  try {
    if (!IsKeyMsg(Msg)) {
      TranslateMessage(&Msg);
      DispatchMessageA(&Msg);
    }
  } catch (...) {
    HandleException(this);
  }
}

// Work to do whenever the queue runs dry: OnIdle. Anything added to Idle must show here,
// or the loop blocks in GetMessage without running it.
bool TApplication::HasIdleWork() const { return static_cast<bool>(OnIdle); }

void TApplication::Idle() {
  bool Done = true;
  if (OnIdle) {
    try {
      OnIdle(this, Done);
    } catch (...) {
      HandleException(this);
    }
  }
  // Once the application is terminating the loops only need to see it; never block then.
  if (Done && !FTerminated) WaitMessage();
}

void TApplication::HandleMessage() {
  MSG Msg;
  // With no idle work the wait and the fetch are one call: GetMessage, which also retrieves
  // WM_QUIT (0). Once terminating, the loops only look (a nested loop must not block).
  if (!FTerminated && !HasIdleWork()) {
    const BOOL Got = GetMessageA(&Msg, nullptr, 0, 0);
    if (Got == 0)
      FTerminated = true;
    else if (Got > 0)
      DispatchOne(Msg);
    return;
  }
  if (!ProcessMessage(Msg)) Idle();
}

void TApplication::ProcessMessages() {
  MSG Msg;
  // Empties the queue without waiting. WM_QUIT does not break the loop but leaves FTerminated set
  // for the outer loops.
  while (ProcessMessage(Msg)) {
  }
}

// Returns at once. FTerminated is not set until a loop takes WM_QUIT from the queue, which comes
// after the messages already posted.
void TApplication::Terminate() { PostQuitMessage(0); }

// The key message goes first to the nearest layer control as CN_*, which may swallow it; while
// a control or a drag holds the mouse, to the window that holds it (Escape ends a drag).
bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND Wnd = GetCapture();
  // A capture window that is neither a control nor the drag's has no use for CN_ messages, so the
  // key then goes to the focused window's nearest control.
  if (!Wnd || !(FindControl(Wnd) || LayerDetail::IsDragCapture(Wnd))) {
    Wnd = Msg.hwnd;
    while (Wnd && !FindControl(Wnd)) Wnd = GetParent(Wnd);
  }
  if (!Wnd) return false;
  return SendMessageA(Wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

String TApplication::Title() const { return FTitle; }

void TApplication::SetTitle(const String& Value) {
  FTitle = Value;
  FTitleSet = true;
  if (FHandle) SetWindowTextA(FHandle, Value.c_str());
}

String TApplication::ExeName() const {
  char Buf[MAX_PATH + 1] = {0};
  DWORD N = GetModuleFileNameA(nullptr, Buf, MAX_PATH);
  return String(Buf, N);
}

void TApplication::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

int TApplication::MessageBox(const char* Text, const char* Caption, UINT Flags) {
  // The active window becomes the owner, so that the box lies above it; without one the
  // application's window is used.
  HWND Owner = GetActiveWindow();
  if (!Owner) Owner = FHandle;
  // MessageBoxA disables only its owner, so the thread's other windows are disabled here. The box
  // is created later and stays enabled.
  TTaskWindows Disabled = DisableTaskWindows();
  int Result = MessageBoxA(Owner, Text ? Text : "", Caption ? Caption : FTitle.c_str(), Flags);
  EnableTaskWindows(Disabled);
  // Activated again only after it has been enabled, and only if it still exists.
  if (Owner && Owner != FHandle && IsWindow(Owner)) SetActiveWindow(Owner);
  return Result;
}

void TApplication::ShowException(Exception* E) {
  if (!E) return;
  MessageBox(E->Message.c_str(), FTitle.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(TObject* Sender) {
  // Works only inside a catch block. Elsewhere there is no current exception and the call does
  // nothing.
  std::exception_ptr P = std::current_exception();
  if (!P) return;
  try {
    try {
      // Thrown again to sort it by type. EAbort ends silently and must be caught before Exception,
      // from which it derives.
      std::rethrow_exception(P);
    } catch (EAbort&) {
    } catch (Exception& E) {
      if (OnException)
        OnException(Sender, &E);
      else
        ShowException(&E);
    } catch (std::exception& E) {
      // Other exceptions are wrapped so that handlers see a single type. The wrapper is a local,
      // so a handler must not keep the pointer.
      Exception Wrapped(E.what());
      if (OnException)
        OnException(Sender, &Wrapped);
      else
        ShowException(&Wrapped);
    } catch (...) {
      Exception Wrapped("Unknown exception");
      if (OnException)
        OnException(Sender, &Wrapped);
      else
        ShowException(&Wrapped);
    }
  } catch (...) {
    // A failing handler must not take the program down from inside a callback.
  }
}

// ---------------------------------------------------------------------------------------------
// TScreen
KIV_BEGIN_CLASS(TScreen, TComponent)
KIV_END_CLASS

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() {}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }
int TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  if (Value == crDefault) {
    // Let the window under the mouse set its own cursor again.
    POINT P;
    if (!GetCursorPos(&P)) return;
    HWND Wnd = WindowFromPoint(P);
    // Windows of other threads are left alone: sending to one would wait for a thread that may be
    // busy.
    if (Wnd && GetWindowThreadProcessId(Wnd, nullptr) == GetCurrentThreadId()) {
      // Repeats what the system does on a mouse move: ask which part of the window is hit, then
      // have the window set the cursor for it.
      LRESULT Hit = SendMessageA(Wnd, WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y));
      SendMessageA(Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd),
                   MAKELPARAM(static_cast<WORD>(Hit), WM_MOUSEMOVE));
    }
  } else {
    ::SetCursor(CursorHandle(Value));
  }
}

TCustomForm* TScreen::Forms(int Index) const {
  // Valid indexes run from 0 to FormCount() - 1; the list is in order of creation.
  if (Index < 0 || Index >= FormCount()) TList::Error(Index);
  return FForms[static_cast<size_t>(Index)];
}

TDataModule* TScreen::DataModules(int Index) const {
  if (Index < 0 || Index >= DataModuleCount()) TList::Error(Index);
  return FDataModules[static_cast<size_t>(Index)];
}

TCustomForm* TScreen::ActiveForm() const {
  HWND Active = GetActiveWindow();
  // HandleAllocated is tested first because asking for Handle would create a window for a form
  // that has none yet.
  for (TCustomForm* F : FForms)
    if (F->HandleAllocated() && F->Handle() == Active) return F;
  return nullptr;
}

void TScreen::AddForm(TCustomForm* F) { FForms.push_back(F); }
void TScreen::RemoveForm(TCustomForm* F) {
  // Does nothing when the form is not in the list.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), F), FForms.end());
}
void TScreen::AddDataModule(TDataModule* D) { FDataModules.push_back(D); }
void TScreen::RemoveDataModule(TDataModule* D) {
  FDataModules.erase(std::remove(FDataModules.begin(), FDataModules.end(), D), FDataModules.end());
}

// Lets references in resources reach components outside their own form. Case is ignored, and a
// form wins over a data module of the same name.
TComponent* FindGlobalFormOrModule(const String& Name) {
  if (!Screen || Name.empty()) return nullptr;
  for (int I = 0; I < Screen->FormCount(); ++I)
    if (SameText(Screen->Forms(I)->Name(), Name)) return Screen->Forms(I);
  for (int I = 0; I < Screen->DataModuleCount(); ++I)
    if (SameText(Screen->DataModules(I)->Name(), Name)) return Screen->DataModules(I);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start-up and exit: the screen and the application (with its window) exist before any unit's
// code runs in WinMain; at exit the application frees what it owns.
namespace {
bool gLayerExiting = false;
}  // namespace

bool LayerDetail::LayerExiting() { return gLayerExiting; }

namespace {
struct TLayerStartup {
  TLayerStartup() {
    Screen = Create<TScreen>(nullptr);
    Application = Create<TApplication>(nullptr);
    SetExceptionHandler(&ApplicationExceptionProc);
    RegisterFindGlobalComponentProc(&FindGlobalFormOrModule);
  }
  ~TLayerStartup() {
    gLayerExiting = true;
    UnregisterFindGlobalComponentProc(&FindGlobalFormOrModule);
    if (GetExceptionHandler() == &ApplicationExceptionProc) SetExceptionHandler(nullptr);
    TApplication* A = Application;
    TObject::Free(A);
    Application = nullptr;
    TScreen* S = Screen;
    Screen = nullptr;
    TObject::Free(S);
  }
} LayerStartup;
}  // namespace
