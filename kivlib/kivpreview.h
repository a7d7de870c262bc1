// Hosting a saver form inside a window that belongs to someone else (the Display Properties'
// monitor picture, the options dialog's preview control), and the default preview window that
// paints the application's icon when there is no preview form.
#pragma once

#include "kivtypes.h"

#include "classes.h"
#include "controls.h"

// An invisible child window inside the host that parents the hosted saver form and ties the
// lifetimes together: when the host lets go of the proxy window, the proxy deletes the form
// and itself. Owned by the control that makes it.
class TPreviewProxy : public TComponent {
  KIV_CLASS(TPreviewProxy)
public:
  // Registers "KivPreviewProxyChild" when the module does not have it yet.
  explicit TPreviewProxy(TComponent* AOwner);
  // Deletes the hosted form and destroys the proxy window.
  ~TPreviewProxy() override;

  // Makes the proxy window inside Host (nothing for a null handle or one that is not a window).
  void CreateProxyWindow(HWND Host);
  // The hosted form; the proxy deletes it when its window goes.
  void SetChild(TWinControl* Child);
  // Every message of the proxy window; ends the preview when the window is destroyed.
  void ProxyWindowMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
  void DestroySelf();

  HWND Window() const { return FWindow; }
  TWinControl* Child() const { return FChild; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // The window is going (by the system): deletes the form, forgets the window, deletes itself.
  void WindowGone();

  bool FHasWindow = false;
  HWND FWindow = nullptr;
  bool FHasChild = false;
  TWinControl* FChild = nullptr;
  bool FDestroying = false;
};

LRESULT CALLBACK PreviewProxyWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Makes the default preview window inside Parent and shows it; with TerminateOnDestroy its
// destruction ends the application. Null when no window was made.
HWND DefaultPreviewWindow(HWND Parent, bool TerminateOnDestroy);

LRESULT CALLBACK DefaultPreviewWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// The window class names.
extern const char kKivPreviewProxyClass[];    // "KivPreviewProxyChild"
extern const char kKivDefaultPreviewClass[];  // "KivDefaultPreviewWindowClass"
