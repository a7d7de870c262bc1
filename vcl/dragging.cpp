// Dragging controls. BeginDrag hands the mouse to a hidden window of the drag (SetCapture);
// each move there finds the control under the pointer and asks it through CM_DRAG whether it
// takes the drop, and shows the source's DragCursor over a control that does, crNoDrop over
// any other. The button going up drops; Escape (which the message loop sends to the capture
// window as CN_KEYDOWN) and a lost capture cancel. OnEndDrag tells the source where it went:
// always, unless the source is freed (a drop that raises ends with no target, and its error
// goes on). A drag cancelled, or whose control is freed, in OnStartDrag ends there.
#include <cstdlib>
#include <exception>

#include "controls_internal.h"
#include "forms.h"

// One drag from BeginDrag to its end, reached through gDrag. BeginDrag allocates it and Done
// deletes it, so a method that has called out to a control must compare gDrag with this before it
// touches a field again.
class TDragSession {
public:
  TControl* Control = nullptr;
  // OnStartDrag may supply this object. OwnObject is set when BeginDrag had to make one itself,
  // and Done then frees it.
  TDragObject* Object = nullptr;
  bool OwnObject = false;
  HWND Window = nullptr;
  bool Active = false;      // past the threshold: targets are being asked
  bool Cancelling = false;  // ending; the capture's loss must not end it twice
  bool SourceGone = false;  // the dragged control was freed: nobody hears the end
  TPoint StartPos;
  int Threshold = 0;
  HCURSOR SavedCursor = nullptr;

  void WndProc(TMessage& Message);
  void DragTo(const TPoint& Pos);
  void Done(bool Drop);
  bool DoDragOver(TDragMessage Msg);
  // Handlers receive the dragged control when the object is a TDragControlObject, otherwise the
  // drag object itself. After the control is freed the answer is null.
  TObject* Source() const {
    if (SourceGone) return nullptr;
    if (TDragControlObject* C = dynamic_cast<TDragControlObject*>(Object)) return C->Control();
    return Object;
  }
  static void SetTarget(TDragObject* O, TControl* T) { O->FDragTarget = T; }
  static void SetPos(TDragObject* O, const TPoint& P) { O->FDragPos = P; }
};

namespace {
TDragSession* gDrag = nullptr;
}  // namespace

bool LayerDetail::IsDragCapture(HWND Wnd) { return gDrag && Wnd && gDrag->Window == Wnd; }

void LayerDetail::DragControlGone(TControl* Control) {
  if (!gDrag) return;
  if (gDrag->Control == Control) {
    // SourceGone is set before CancelDrag, so that Done passes no freed control as the source and
    // skips Finished.
    gDrag->Control = nullptr;
    gDrag->SourceGone = true;
    CancelDrag();
  } else if (gDrag->Object && gDrag->Object->DragTarget() == Control) {
    TDragSession::SetTarget(gDrag->Object, nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
TCursor TDragObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted ? crDrag : crNoDrop;
}

void TDragObject::Finished(TObject*, int, int, bool) {}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted ? FControl->DragCursor() : crNoDrop;
}

void TDragControlObject::Finished(TObject* Target, int X, int Y, bool) {
  if (FControl) FControl->DoEndDrag(Target, X, Y);
}

// ---------------------------------------------------------------------------------------------
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  // The window hit may not belong to a control of the layer, so the search climbs the parents to
  // the nearest one that does. None found means no target.
  HWND Wnd = WindowFromPoint(POINT{Pos.X, Pos.Y});
  TWinControl* Win = nullptr;
  while (Wnd && !(Win = FindControl(Wnd))) Wnd = GetParent(Wnd);
  if (!Win) return nullptr;
  TControl* C = Win->ControlAtPos(Win->ScreenToClient(Pos), AllowDisabled);
  // A control without a window of its own wins over its container; a windowed result is dropped in
  // favour of the window that was hit.
  return C && !dynamic_cast<TWinControl*>(C) ? C : Win;
}

void CancelDrag() {
  if (gDrag) gDrag->Done(false);
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (dynamic_cast<TCustomForm*>(this)) throw EInvalidOperation("Cannot drag a form");
  if (gDrag) return;
  TDragSession* S = new TDragSession;
  S->Control = this;
  gDrag = S;
  try {
    DoStartDrag(S->Object);
  } catch (...) {
    gDrag = nullptr;
    delete S;
    throw;
  }
  if (S->Cancelling) {
    // Ended in OnStartDrag (cancelled, or this control freed): nothing of it is touched.
    const bool Heard = !S->SourceGone;
    TDragObject* O = S->Object;
    gDrag = nullptr;
    delete S;
    if (!Heard) return;
    POINT P;
    GetCursorPos(&P);
    if (O)
      O->Finished(nullptr, P.x, P.y, false);
    else
      DoEndDrag(nullptr, P.x, P.y);
    return;
  }
  if (!S->Object) {
    S->Object = new TDragControlObject(this);
    S->OwnObject = true;
  }
  POINT P;
  GetCursorPos(&P);
  S->StartPos = TPoint(P);
  TDragSession::SetPos(S->Object, S->StartPos);
  TDragSession::SetTarget(S->Object, nullptr);
  S->Threshold = Threshold >= 0 ? Threshold : GetSystemMetrics(SM_CXDRAG);
  S->SavedCursor = GetCursor();
  S->Window = AllocateHWnd(TWndMethod::Bind<&TDragSession::WndProc>(S));
  SetCapture(S->Window);
  if (Immediate) {
    S->Active = true;
    S->DragTo(S->StartPos);
  }
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) gDrag->Done(Drop);
}

bool TControl::Dragging() const { return gDrag && gDrag->Control == this; }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

bool TControl::DragOver(TObject* Source, int X, int Y, TDragState State) {
  bool Accept = false;
  if (OnDragOver) {
    // A control without a handler refuses the drop; with one, it accepts unless the handler clears
    // Accept.
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
  return Accept;
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::CMDrag(TMessage& Message) {
  // The record lives on the sender's stack and is valid during this call only.
  TDragRec* R = reinterpret_cast<TDragRec*>(Message.LParam);
  if (!R) return;
  const TPoint P = ScreenToClient(R->Pos);
  switch (static_cast<TDragMessage>(Message.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      // The message value is the index, so the order here must match the values of the three
      // enumerators, starting at 0.
      static const TDragState States[] = {dsDragEnter, dsDragLeave, dsDragMove};
      Message.Result = DragOver(R->Source, P.X, P.Y, States[Message.WParam]) ? 1 : 0;
      break;
    }
    case dmDragDrop:
      DragDrop(R->Source, P.X, P.Y);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
void TDragSession::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      // The coordinates are signed: under capture the pointer can be left of or above the window,
      // and 0xFFFF has to become -1, not 65535.
      POINT P{static_cast<short>(Message.LParamLo), static_cast<short>(Message.LParamHi)};
      ClientToScreen(Window, &P);
      DragTo(TPoint(P));
      return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      Done(true);
      return;
    case WM_CAPTURECHANGED:
      Done(false);
      return;
    case CN_KEYDOWN:
      if (Message.WParam == VK_ESCAPE) {
        Message.Result = 1;  // the key goes no further
        Done(false);
      }
      return;
    default:
      Message.Result = DefWindowProcA(Window, Message.Msg, Message.WParam, Message.LParam);
  }
}

bool TDragSession::DoDragOver(TDragMessage Msg) {
  TControl* Target = Object->DragTarget();
  if (!Target) return false;
  TDragRec R{Object->DragPos(), Source(), Object, Target};
  return Target->Perform(CM_DRAG, Msg, reinterpret_cast<LPARAM>(&R)) != 0;
}

void TDragSession::DragTo(const TPoint& Pos) {
  if (!Active) {
    // Reaching the threshold on one axis is enough. With 4, a move of (3, 3) does nothing and (4,
    // 0) starts the drag; with 0 the first move starts it.
    if (std::abs(Pos.X - StartPos.X) < Threshold && std::abs(Pos.Y - StartPos.Y) < Threshold)
      return;
    Active = true;
  }
  TControl* Target = FindDragTarget(Pos, false);
  if (Target != Object->DragTarget()) {
    // The old target hears the leave while the object still holds it and the old position; then
    // the new one is entered. Either call can run a handler that ends the drag, hence the test
    // after each.
    DoDragOver(dmDragLeave);
    if (gDrag != this || Cancelling) return;
    SetTarget(Object, Target);
    SetPos(Object, Pos);
    DoDragOver(dmDragEnter);
    if (gDrag != this || Cancelling) return;
  }
  SetPos(Object, Pos);
  const bool Accepted = DoDragOver(dmDragMove);
  if (gDrag != this || Cancelling) return;
  ::SetCursor(CursorHandle(Object->GetDragCursor(Accepted, Pos.X, Pos.Y)));
}

void TDragSession::Done(bool Drop) {
  if (gDrag != this || Cancelling) return;
  Cancelling = true;
  if (!Window) return;  // OnStartDrag runs: BeginDrag ends the drag when it returns
  if (GetCapture() == Window) ReleaseCapture();
  TControl* Target = Object->DragTarget();
  const TPoint TargetPos =
      Target ? Target->ScreenToClient(Object->DragPos()) : Object->DragPos();
  // The target's last word (the leave) decides whether it takes the drop.
  bool Accepted = false;
  std::exception_ptr Failure;
  try {
    Accepted = DoDragOver(dmDragLeave) && Drop;
    Target = Object->DragTarget();  // a target freed meanwhile has left the drag
    if (Target) {
      TDragRec R{Object->DragPos(), Source(), Object, Target};
      Target->Perform(CM_DRAG, Accepted ? dmDragDrop : dmDragCancel,
                      reinterpret_cast<LPARAM>(&R));
    }
  } catch (...) {
    Failure = std::current_exception();
  }
  Target = Object->DragTarget();  // a target freed by its drop handler is gone
  gDrag = nullptr;
  ::SetCursor(SavedCursor);
  DeallocateHWnd(Window);
  TDragObject* O = Object;
  const bool Own = OwnObject;
  const bool Heard = !SourceGone;
  delete this;
  struct TFree {
    TDragObject* O;
    bool Own;
    ~TFree() {
      if (Own) TObject::Free(O);
    }
  } Free{O, Own};
  if (!Failure) {
    if (Heard) O->Finished(Accepted ? Target : nullptr, TargetPos.X, TargetPos.Y, Accepted);
    return;
  }
  // A failed drop still ends the drag for the source, with no target; then its error goes on
  // (and one of OnEndDrag goes to the application, not to lose it).
  if (Heard) {
    try {
      O->Finished(nullptr, TargetPos.X, TargetPos.Y, false);
    } catch (...) {
      LayerDetail::HandleCallbackException(nullptr);
    }
  }
  std::rethrow_exception(Failure);
}
