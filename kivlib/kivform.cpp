// The saver form: input rules, pending actions, deferred release and the password check.
#include "kivform.h"

#include "kivcontrol.h"
#include "kivdebug.h"
#include "kivmodes.h"
#include "kivmsgnames.h"

#include "extctrls.h"

#include <cstdlib>

KIV_BEGIN_CLASS(TKivForm, TKivBase)
KIV_END_CLASS

namespace {

bool IsCompactRun() { return gKivControl && gKivControl->DebugLevel() == dlCompact; }

bool NtFamily() {
  OSVERSIONINFOA Info{};
  Info.dwOSVersionInfoSize = sizeof Info;
  if (!GetVersionExA(&Info)) return false;
  return Info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

POINT CursorPos() {
  POINT P{0, 0};
  GetCursorPos(&P);
  return P;
}

// The dialog bracket around a dialog the form opens: it is ended on every way out, so that an
// exception from the dialog (a panel class without its form resource, a handler's Abort) does
// not leave the input rules resting for the rest of the run.
class TDialogBracket {
public:
  explicit TDialogBracket(TKivForm* Form) : FForm(Form) { FForm->KivBeginDialog(); }
  ~TDialogBracket() {
    if (!FOpen) return;
    try {
      FForm->KivEndDialog();
    } catch (...) {
      // Already unwinding: the first exception is the one reported.
    }
  }
  void End() {
    FOpen = false;
    FForm->KivEndDialog();
  }
  TDialogBracket(const TDialogBracket&) = delete;
  TDialogBracket& operator=(const TDialogBracket&) = delete;

private:
  TKivForm* FForm;
  bool FOpen = true;
};

// Takes the keyboard and mouse messages waiting in the thread's queue.
void DropQueuedInput() {
  MSG M;
  while (PeekMessageA(&M, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (PeekMessageA(&M, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
}

// Timers owned by the form, at any depth of ownership, stopped and without their handler.
void SilenceTimers(TComponent* Owner) {
  for (int I = 0; I < Owner->ComponentCount(); ++I) {
    TComponent* C = Owner->Components(I);
    if (TTimer* T = dynamic_cast<TTimer*>(C)) {
      T->SetEnabled(false);
      T->SetOnTimer(TNotifyEvent());
    }
    SilenceTimers(C);
  }
}

}  // namespace

// FInWndProc for the length of one call of WndProc, restored on every way out. When an
// exception leaves the outermost call, what that call would have done at its end is done
// here: the pending action is posted and a release kept for the end is posted again, so
// that input still ends the run.
class TKivForm::TWndProcScope {
public:
  explicit TWndProcScope(TKivForm* Form) : FForm(Form), FOuter(Form->FInWndProc) {
    FForm->FInWndProc = true;
  }
  ~TWndProcScope() {
    if (FDone) return;
    Leave();
    if (FOuter) return;
    try {
      if (!FForm->FReleased) FForm->DoKivAction();
      if (FForm->FReleaseAtEnd && FForm->HandleAllocated()) {
        FForm->FReleaseAtEnd = false;
        PostMessageA(FForm->FHandle, CM_RELEASE, 0, 0);
      }
    } catch (...) {
      // Already unwinding: the first exception is the one reported.
    }
  }
  // Whether another call of WndProc is running around this one.
  bool Nested() const { return FOuter; }
  // The value of FInWndProc from before the call, back.
  void Leave() { FForm->FInWndProc = FOuter; }
  // The call has come to its end the normal way: nothing more to do on leaving.
  void Done() { FDone = true; }
  TWndProcScope(const TWndProcScope&) = delete;
  TWndProcScope& operator=(const TWndProcScope&) = delete;

private:
  TKivForm* FForm;
  const bool FOuter;  // FInWndProc before the call: a call of WndProc runs around this one
  bool FDone = false;
};

TKivForm::TKivForm(TComponent* AOwner) : TKivBase(AOwner) {}

TKivForm::TKivForm(TComponent* AOwner, int Dummy) : TKivBase(AOwner, Dummy) {}

void TKivForm::BeforeDestruction() {
  // No event of the form runs once its destruction has begun: the destructor may still run
  // a message loop (the trace window's modal end), and a timer ticking there would reach a
  // form whose derived part is gone.
  SilenceTimers(this);
  TKivBase::BeforeDestruction();
}

// A form whose creation failed never started a run: the flow that made it shows the error and
// ends the run itself. Asked for here, the end would come before the error box, which then
// closes at once.
TKivForm::~TKivForm() {
  if (FMade && (FMode == kmSFull || FMode == kmSPMain)) KivDebugTerminate();
  if (gKivSaver == static_cast<TForm*>(this)) gKivSaver = nullptr;
}

void TKivForm::AfterConstruction() {
  TKivBase::AfterConstruction();
  FMade = true;
}

void TKivForm::Constructed() {
  TKivBase::Constructed();
  FInDialog = false;
  FInWndProc = false;
  FReleased = false;
  FReleaseAtEnd = false;
  FClosePosted = false;
  FDialogDepth = 0;
  FPendingAction = kaNone;
  FMouseMovesToIgnore = 1;
  FKivMessage = RegisterWindowMessageA("Kivnest_msg");
}

void TKivForm::CreateHandle() { TKivBase::CreateHandle(); }

bool TKivForm::Designing() const { return ComponentState().Contains(csDesigning); }

bool TKivForm::ActiveConfigAvailable() {
  return gKivControl && gKivControl->FormActiveConfig()->GetMetaClass() &&
         gKivControl->GetActiveConfig();
}

void TKivForm::WndProc(TMessage& Message) {
  const UINT Msg = Message.Msg;
  KivDebug(tlAll, FDepth + KivModeName(FMode) + " " + MessageName(Msg));

  bool DoDefault = true;
  TWndProcScope Scope(this);

  const bool Full = FMode == kmSFull;
  if (Msg == WM_CREATE) {
    FStartCursor = CursorPos();
    FStartTick = GetTickCount();
    FIgnoreMouseUntil = FStartTick;
    FClosePosted = false;  // nothing is posted to a window just made
  } else if ((Msg == WM_ACTIVATE || Msg == WM_ACTIVATEAPP || Msg == WM_NCACTIVATE) &&
             LOWORD(Message.WParam) == 0 && Full && !FInDialog && !IsCompactRun()) {
    FPendingAction = kaClose;
    KivDebug(tlMsg, "Full activation message: closing...");
    if (Msg == WM_NCACTIVATE) {
      Message.Result = 0;
      DoDefault = false;
    }
  } else if (Msg == WM_CLOSE && Full && !Designing()) {
    DoDefault = false;
    Message.Result = 0;
    KivDebug(tlMsg, "WM_CLOSE: but we're ignoring it, since it wasn't legit");
  } else if (Msg == WM_SYSCOMMAND && Full && !Designing()) {
    if (Message.WParam == SC_SCREENSAVE) {
      DoDefault = false;
      Message.Result = 0;
      KivDebug(tlMsg, "SC_SCREENSAVE: gobbling up!");
    } else if (Message.WParam == SC_CLOSE) {
      FPendingAction = kaClose;
      DoDefault = false;
      Message.Result = 0;
      KivDebug(tlMsg, "SC_CLOSE: kaClosing it");
    }
  } else if (Msg == WM_PARENTNOTIFY) {
    ParentNotifyCheck(Message.WParam, Message.LParam);
  } else if (Msg == CM_RELEASE) {
    DoDefault = false;
    KivDebug(tlMsg, "CM_RELEASE: will do it in a sec.");
    FReleased = true;
    // Carried out when the outermost call ends: freed inside a call still running, the form
    // would be used after its end. Kept until then, so that a call that ends by an exception
    // posts it again rather than leaving a released form that no input ends.
    FReleaseAtEnd = true;
  } else if (FKivMessage != 0 && Msg == FKivMessage) {
    switch (Message.WParam & 0xFF) {
      case kaClose:
        KivDebug(tlMsg, "got the kaClose at last...");
        FClosePosted = false;
        Close();
        // A close asked for while the password prompt was open is the same request: the user
        // has answered it.
        if (FPendingAction == kaClose) FPendingAction = kaNone;
        break;
      case kaActiveConfig: {
        KivDebug(tlMsg, "got the kaActiveConfig at last...");
        bool Allowed = true;
        if (gKivControl && gKivControl->Options().Contains(kcoCheckActivePassword))
          Allowed = TestRequirePassword() ? VerifyPassword() : true;
        if (Allowed) ActiveConfig(FActiveX, FActiveY, FActiveCentre);
        break;
      }
      default:
        break;
    }
  } else if (Msg == WM_DISPLAYCHANGE) {
    // After a change of display mode, movement for the next 3 s and 4 moves more do not count.
    FIgnoreMouseUntil = GetTickCount() + 3000;
    FMouseMovesToIgnore = 4;
  }

  if (!CommonWndProc(HandleAllocated() ? FHandle : nullptr, Message)) DoDefault = false;

  if (DoDefault) TKivBase::WndProc(Message);

  Scope.Leave();

  switch (Msg) {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_SETCURSOR:
      GenKivAction(Message);
      break;
    default:
      break;
  }
  if (!FReleased) DoKivAction();
  Scope.Done();

  if (Scope.Nested()) return;
  if (Msg == CM_RELEASE || FReleaseAtEnd) {
    KivDebug(tlMsg, "Just now doing the CM_RELEASE");
    FReleaseAtEnd = false;
    TMessage Release = MakeMessage(CM_RELEASE);
    TKivBase::WndProc(Release);  // frees the form
  }
}

bool TKivForm::CommonWndProc(HWND /*Wnd*/, TMessage& Message) {
  const bool Watching = FMode == kmSFull && !FInDialog && !Designing() && gKivControl &&
                        gKivControl->Options().Contains(kcoHandleInput);
  switch (Message.Msg) {
    // The side buttons and the wheel end the run like the other buttons.
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
      if (!Watching) break;
      FPendingAction = kaClose;
      KivDebug(tlMsg, "Full mouse down: closing...");
      break;

    case WM_RBUTTONDOWN:
      if (!Watching) break;
      if (ActiveConfigAvailable()) {
        FPendingAction = kaActiveConfig;
        FActiveCentre = true;
        POINT P;
        if (Cursor() == crDefault) {
          P.x = GetSystemMetrics(SM_CXSCREEN) / 2;
          P.y = GetSystemMetrics(SM_CYSCREEN) / 2;
          if (!IsCompactRun()) SetCursorPos(P.x, P.y);
        } else {
          P.x = LOWORD(Message.LParam);
          P.y = HIWORD(Message.LParam);
        }
        FActiveX = P.x;
        FActiveY = P.y;
        KivDebug(tlMsg, "Full right mouse: active config...");
      } else {
        FPendingAction = kaClose;
        KivDebug(tlMsg, "Full right mouse: closing...");
      }
      break;

    case WM_MOUSEMOVE: {
      if (!Watching || !(GetTickCount() > FIgnoreMouseUntil)) break;
      if (FMouseMovesToIgnore > 0) {
        --FMouseMovesToIgnore;
        KivDebug(tlMsg,
                 "Mouse movement, but we guzzled it because of that recent mode-change. " +
                     IntToStr(FMouseMovesToIgnore) + " left.");
        break;
      }
      const POINT P = CursorPos();
      const long long Dx = std::llabs(static_cast<long long>(P.x) - FStartCursor.x);
      const long long Dy = std::llabs(static_cast<long long>(P.y) - FStartCursor.y);
      const long long T = gKivControl->GetMouseThreshold();
      if (Dx * Dx + Dy * Dy > T * T) {
        FPendingAction = kaClose;
        KivDebug(tlMsg, "Full mouse move: closing...");
      } else {
        KivDebug(tlMsg, "Mouse movement, but it wasn't enough to be a problem.");
      }
      break;
    }

    // The system keys (Alt, F10, Alt with another key) end the run like every other key.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!Watching) break;
      if ((Message.WParam == VK_CONTROL || Message.WParam == VK_SHIFT ||
           Message.WParam == VK_SCROLL) &&
          ActiveConfigAvailable()) {
        FPendingAction = kaActiveConfig;
        FActiveCentre = true;
        const TPoint P = ClientToScreen(TPoint(Width(), Height()));
        FActiveX = P.X;
        FActiveY = P.Y;
        KivDebug(tlMsg, "Full control key down: active config...");
      } else {
        FPendingAction = kaClose;
        KivDebug(tlMsg, "Full key down: closing...");
      }
      break;

    case WM_SETCURSOR:
      if (FMode == kmSFull && Cursor() == crDefault && !FInDialog &&
          LOWORD(Message.LParam) == HTCLIENT) {
        ::SetCursor(nullptr);
        Message.Result = 1;
        return false;
      }
      break;

    default:
      break;
  }
  return true;
}

void TKivForm::GenKivAction(TMessage& /*Message*/) {}

void TKivForm::DoKivAction() {
  if (FPendingAction == kaClose && !FInWndProc) {
    // One close on its way is enough: the three messages of one loss of activation, or input
    // that comes before the posted close arrives, ask for the same close.
    if (!FClosePosted) {
      KivDebug(tlMsg, "kaClose... posting message");
      if (HandleAllocated()) FClosePosted = PostMessageA(FHandle, FKivMessage, kaClose, 0) != 0;
    }
    FPendingAction = kaNone;
  }
  if (FPendingAction == kaActiveConfig && !FInWndProc) {
    KivDebug(tlMsg, "kaActiveConfig... posting message");
    if (HandleAllocated()) PostMessageA(FHandle, FKivMessage, kaActiveConfig, 0);
    FPendingAction = kaNone;
  }
}

void TKivForm::ActiveConfig(int X, int Y, bool Centre) {
  if (!gKivControl || !gKivControl->FormActiveConfig()->GetMetaClass()) return;
  TDialogBracket Bracket(this);
  gKivControl->ExecuteActiveConfig(this, X, Y, Centre);
  Bracket.End();
}

bool TKivForm::TestRequirePassword() {
  if (Designing()) return false;
  if (NtFamily()) return false;
  if (!gKivControl) return false;
  KivDebug(tlMsg, "NeedPassword? Checking the timer");
  const DWORD Elapsed = GetTickCount() - FStartTick;  // unsigned: a wrap is harmless
  if (static_cast<long long>(Elapsed) < 1000LL * gKivControl->GetPasswordDelay()) {
    KivDebug(tlMsg, "Nope, we're within the delay.");
    return false;
  }
  KivDebug(tlMsg, "NeedPassword?: checking the registry");
  if (gKivControl->GetUsePassword()) {
    KivDebug(tlMsg, "NeedPassword: yes registry says we do.");
    return true;
  }
  KivDebug(tlMsg, "NeedPassword: no, registry says we don't");
  return false;
}

bool TKivForm::VerifyPassword() {
  TDialogBracket Bracket(this);
  const bool Ok = gKivControl ? gKivControl->ExecuteVerifyPassword(this) : true;
  // The input queued while the prompt was open (the rest of a key chord such as Alt+X)
  // belongs to the request it answered. Only after a prompt: the look-up is not free, and a
  // run that simply ends needs none.
  DropQueuedInput();
  Bracket.End();
  return Ok;
}

bool TKivForm::CloseQuery() {
  if (!TKivBase::CloseQuery()) return false;
  KivDebug(tlMsg, "CloseQuery");
  if (FMode != kmSFull) {
    KivDebug(tlMsg, "Close-query was not full-screen: so, it's fine.");
    return true;
  }
  if (!TestRequirePassword()) {
    KivDebug(tlMsg, "Close-query doesn't require password: so, it's fine.");
    return true;
  }
  if (VerifyPassword()) {
    KivDebug(tlMsg, "Close-query checked password and it was okay.");
    return true;
  }
  KivDebug(tlMsg, "Close-query checked passwords and it wasn't okay. So, cancel.");
  return false;
}

void TKivForm::Close() {
  if (CloseQuery() && FMode == kmSFull) Release();
}

bool TKivForm::HandleChildMessageQuery(TWinControl* /*Control*/, HWND /*Wnd*/,
                                       TMessage& /*Message*/) {
  return true;
}

// The brackets nest (a password check inside the active panel): the input rules rest until
// the outermost one ends.
void TKivForm::KivBeginDialog() {
  ++FDialogDepth;
  FInDialog = true;
}

void TKivForm::KivEndDialog() {
  FStartCursor = CursorPos();
  if (FDialogDepth > 0) --FDialogDepth;
  FInDialog = FDialogDepth > 0;
}

void TKivForm::RequestClose() {
  FPendingAction = kaClose;
  DoKivAction();
}
