// What the layer's control sources share: the window-to-control link, the window-DC canvases
// and the guard every window callback runs under.
#pragma once
#include <windows.h>

class TObject;
class TControl;
class TWinControl;
struct TMessage;

// The window procedure of every layer window.
LRESULT CALLBACK KivLayerWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

namespace LayerDetail {
// The extra bytes of every window class the layer registers end with a slot for the control
// of the window (after those the class's own procedure uses, when it superclasses a standard
// control). The class gets it with AddControlSlot; StoreControl sets or clears it.
void AddControlSlot(WNDCLASSA& Class);
void StoreControl(HWND Wnd, TWinControl* Control);
// The control whose window is being created: its first messages arrive before CreateWindowEx
// returns.
extern thread_local TWinControl* gCreationControl;
// Lets go of the window DCs that canvases hold for the window.
void FreeDeviceContextsOf(HWND Wnd);
// True while the layer is taken down at the program's exit (after its entry point has
// returned): the hidden windows and the icons are then left to the system, which frees them
// with the process; destroying them one by one only costs time at the end of every run.
bool LayerExiting();
// Hands the exception being caught to the application (or the installed handler).
void HandleCallbackException(TObject* Sender) noexcept;
// The same for an exception caught in Control's window procedure, save that the error of a
// paint or draw message is shown after the paint, once per window (painterrors.cpp).
void HandleMessageException(TWinControl* Control, const TMessage& Message) noexcept;
// Counts nested window callbacks; the outermost one lets the canvases' window DCs go.
struct TCallbackScope {
  TCallbackScope();
  ~TCallbackScope();
  TCallbackScope(const TCallbackScope&) = delete;
  TCallbackScope& operator=(const TCallbackScope&) = delete;
};
// Whether Wnd is the window that holds the mouse for the drag under way; the message loop
// sends it the key messages (Escape cancels the drag).
bool IsDragCapture(HWND Wnd);
// A control going away leaves the drag: as its source the drag is cancelled unheard, as its
// target it is forgotten.
void DragControlGone(TControl* Control);

// Up-downs with an Associate (updownattach.cpp): the Associate's window made or destroyed
// attaches the up-down to the new window or lets go of the old one. While no up-down has an
// Associate a window's making costs one compare.
extern int gAssociatedUpDownCount;
void AssociateWindowChanged(TWinControl* Control, bool Created);
inline void NotifyAssociateWindow(TWinControl* Control, bool Created) {
  if (gAssociatedUpDownCount != 0) AssociateWindowChanged(Control, Created);
}

// Hints (hints.cpp). The number of controls with ShowHint: while there are none the message
// loop's TrackHint costs one compare.
extern int gShowHintCount;
void HintMessage(const MSG& Msg) noexcept;
inline void TrackHint(const MSG& Msg) {
  if (gShowHintCount != 0) HintMessage(Msg);
}
// A control going away (ShowedHints: it had ShowHint) or hidden takes its hint along.
void HintControlGone(TControl* Control, bool ShowedHints) noexcept;
void HintControlHidden(TControl* Control) noexcept;
// Window's capture went to NewHolder: the control that held the mouse through Window holds
// it no more, and its press makes no click.
void MouseCaptureChanged(TWinControl* Window, HWND NewHolder);
// A control going away lets go of the mouse it holds.
void MouseControlGone(TControl* Control);
}  // namespace LayerDetail
