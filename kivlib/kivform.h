// The base of every form that shows the saver itself (full screen and previews): the input
// rules that end a full-screen run, the deferred close, the password delay and the watching
// of the form's child windows.
#pragma once

#include "kivbase.h"

// The action an input message leaves for later, carried out from a posted "Kivnest_msg".
enum TKivAction : unsigned char { kaNone, kaClose, kaActiveConfig };

class TKivForm : public TKivBase {
  KIV_CLASS(TKivForm)
public:
  explicit TKivForm(TComponent* AOwner);
  TKivForm(TComponent* AOwner, int Dummy);
  // A full-screen or main-preview form that was made whole ends the application; gKivSaver
  // never outlives it.
  ~TKivForm() override;
  // The form is made whole: its resource, its constructors and its OnCreate have run.
  void AfterConstruction() override;
  // Stops the form's timers before anything of the form is destroyed.
  void BeforeDestruction() override;

  void WndProc(TMessage& Message) override;

  // A watched child's message: true when the child's own procedure is to handle it.
  virtual bool ChildWindowProc(HWND Wnd, TMessage& Message);
  // Posts the pending action unless a call of WndProc is in progress.
  virtual void DoKivAction();
  // The input rules for the form and its watched children: true when the message is to get
  // its normal handling, false when it has been handled (Message.Result set).
  virtual bool CommonWndProc(HWND Wnd, TMessage& Message);
  // Hook for descendants deriving their own pending actions from input; empty here.
  virtual void GenKivAction(TMessage& Message);
  // Opens the active-configuration panel at the screen point, when a panel class is named.
  virtual void ActiveConfig(int X, int Y, bool Centre);
  // Whether closing needs the password: the 9x family, past the delay, password in use.
  virtual bool TestRequirePassword();
  // Runs the verify-password dialog inside the dialog bracket; true when accepted.
  virtual bool VerifyPassword();
  // CloseQuery, then a full-screen form releases itself; other modes free nothing.
  virtual void Close();
  // Whether a watched child's message goes through the input rules; true here.
  virtual bool HandleChildMessageQuery(TWinControl* Control, HWND Wnd, TMessage& Message);
  virtual void KivBeginDialog();
  // Ends the dialog bracket and re-bases the mouse origin on the cursor.
  virtual void KivEndDialog();
  // A close that the run itself asks for (an error box the user has answered): pending and
  // posted as one that an input rule sets.
  void RequestClose();

  bool CloseQuery() override;

  // WM_PARENTNOTIFY of the form or of a watched child: watches created children, restores
  // destroyed ones (kivchildwatch.cpp).
  void ParentNotifyCheck(WPARAM WParam, LPARAM LParam);

  // State, for descendants and tests.
  TKivAction PendingAction() const { return FPendingAction; }
  bool InDialog() const { return FInDialog; }
  POINT StartCursor() const { return FStartCursor; }
  DWORD StartTick() const { return FStartTick; }
  UINT KivMessage() const { return FKivMessage; }

protected:
  void Constructed() override;
  void CreateHandle() override;

  bool FInDialog = false;
  bool FInWndProc = false;
  POINT FStartCursor{0, 0};
  DWORD FStartTick = 0;
  DWORD FIgnoreMouseUntil = 0;
  LONG FMouseMovesToIgnore = 1;
  int FActiveX = 0;
  int FActiveY = 0;
  bool FActiveCentre = false;
  TKivAction FPendingAction = kaNone;
  bool FReleased = false;
  UINT FKivMessage = 0;
  // A release that arrived, carried out when the outermost call of WndProc ends.
  bool FReleaseAtEnd = false;
  // A posted close has not arrived yet: further close requests are the same one.
  bool FClosePosted = false;
  // Dialog brackets open; FInDialog while there is one.
  int FDialogDepth = 0;
  // The creation came through (AfterConstruction ran to its end).
  bool FMade = false;

private:
  class TWndProcScope;
  bool Designing() const;
  bool ActiveConfigAvailable();
};
