// Child-window watching: a saver form subclasses the child windows created inside it, at any
// depth, so that their input reaches the form's input rules.
#include "kivchildwatch.h"

#include "kivcontrol.h"
#include "kivdebug.h"
#include "kivform.h"
#include "kivmodes.h"
#include "kivmsgnames.h"

// These two window properties carry the state of a watched child. ParentNotifyCheck sets them when
// the child is created and takes them off when it is destroyed. In between, ChildWatchWndProc
// reads them for each message to find the form to ask and the procedure to pass on to.
const char kKivChildWatchWndprocProp[] = "KivChildWatchWndproc";
const char kKivChildWatchRootProp[] = "KivChildWatchRoot";

namespace {

WNDPROC SavedProc(HWND Wnd) {
  return reinterpret_cast<WNDPROC>(GetPropA(Wnd, kKivChildWatchWndprocProp));
}

TKivForm* RootForm(HWND Wnd) {
  // The property must have been stored from a TKivForm pointer, as ParentNotifyCheck does, because
  // a cast back from void* adjusts nothing. A window without the property gives null.
  return static_cast<TKivForm*>(GetPropA(Wnd, kKivChildWatchRootProp));
}

WNDPROC CurrentProc(HWND Wnd) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Wnd, GWLP_WNDPROC));
}

LRESULT PassOn(WNDPROC Old, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return Old ? CallWindowProcA(Old, Wnd, Msg, WParam, LParam)
             : DefWindowProcA(Wnd, Msg, WParam, LParam);
}

}  // namespace

void TKivForm::ParentNotifyCheck(WPARAM WParam, LPARAM LParam) {
  const UINT Event = LOWORD(WParam);
  // Mouse presses arrive as WM_PARENTNOTIFY too, with coordinates in LParam, so the event is
  // checked before LParam is taken for a window handle.
  if (Event != WM_CREATE && Event != WM_DESTROY) return;
  if (!gKivControl || !gKivControl->Options().Contains(kcoHandlePanelsAlso)) return;

  HWND Child = reinterpret_cast<HWND>(LParam);
  if (!IsWindow(Child)) return;
  AnsiString D = Event == WM_CREATE ? "+ " : "- ";
  if (TWinControl* Control = FindControl(Child)) {
    D += Control->Name();
  } else {
    char Text[260] = "";
    GetWindowTextA(Child, Text, sizeof Text);
    D += AnsiString("hwnd:") + Text;
  }

  if (!(GetWindowLongA(Child, GWL_STYLE) & WS_CHILD)) {
    KivDebug(tlMsg, D + " not a child");
    return;
  }

  if (Event == WM_CREATE) {
    // A child that is already ours is not subclassed twice: its saved procedure would be
    // ChildWatchWndProc itself.
    if (CurrentProc(Child) != ChildWatchWndProc) {
      // The old procedure is stored before the swap, so that ChildWatchWndProc has somewhere to
      // pass on even the first message it gets.
      SetPropA(Child, kKivChildWatchWndprocProp, reinterpret_cast<HANDLE>(CurrentProc(Child)));
      SetWindowLongPtrA(Child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildWatchWndProc));
    }
    SetPropA(Child, kKivChildWatchRootProp, static_cast<HANDLE>(this));
  } else if (GetPropA(Child, kKivChildWatchRootProp) ||
             GetPropA(Child, kKivChildWatchWndprocProp)) {
    if (CurrentProc(Child) == ChildWatchWndProc) {
      // The old procedure goes back only while ours is still the current one; otherwise a later
      // subclass would be cut out of the chain. In that case the saved procedure stays on the
      // window, since the later subclass may still call ours.
      WNDPROC Old = SavedProc(Child);
      if (Old) SetWindowLongPtrA(Child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Old));
      RemovePropA(Child, kKivChildWatchWndprocProp);
    } else {
      KivDebug(tlMsg, "SaverForm: parent-notiy oops! someone has snitched our wndproc!");
    }
    RemovePropA(Child, kKivChildWatchRootProp);
  }
  KivDebug(tlMsg, "SaverForm: parent-notify " + D);
}

bool TKivForm::ChildWindowProc(HWND Wnd, TMessage& Message) {
  TWinControl* Control = FindControl(Wnd);
  KivDebug(tlAll, FDepth + KivModeName(FMode) + "-" + (Control ? Control->Name() : "child") +
                      " " + MessageName(Message.Msg));
  // True means that the message goes on to the child's own procedure. A refusal by
  // HandleChildMessageQuery therefore skips the form's rules but not the child.
  if (!HandleChildMessageQuery(Control, Wnd, Message)) return true;
  return CommonWndProc(Wnd, Message);
}

LRESULT CALLBACK ChildWatchWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  WNDPROC Old = SavedProc(Wnd);
  try {
    TKivForm* Root = RootForm(Wnd);
    if (Msg == WM_PARENTNOTIFY) {
      // Children of a watched child are watched as well.
      if (Root) Root->ParentNotifyCheck(WParam, LParam);
    } else if (Root && (Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN ||
                        Msg == WM_MBUTTONDOWN || Msg == WM_XBUTTONDOWN ||
                        Msg == WM_MOUSEWHEEL || Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN ||
                        Msg == WM_MOUSEMOVE || Msg == WM_SETCURSOR)) {
      TMessage M = MakeMessage(Msg, WParam, LParam);
      const bool Handled = !Root->ChildWindowProc(Wnd, M);
      const LRESULT Result = Handled ? M.Result : PassOn(Old, Wnd, Msg, WParam, LParam);
      Root->DoKivAction();
      return Result;
    }
  } catch (...) {
    HandleCurrentException();
  }
  return PassOn(Old, Wnd, Msg, WParam, LParam);
}
