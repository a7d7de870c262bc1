// The run flows of the control: full screen, preview, configuration, password check, about
// box and password change. Each finds its form class (or falls back to a library default),
// fills the suggestion record the new form applies, creates and runs the form, and ends the
// program where the run is over.
#include "kivcontrol.h"

#include "kivdebug.h"
#include "kivdefdialogs.h"
#include "kivdialog.h"
#include "kivform.h"
#include "kivpreview.h"

namespace {

const char kKivSysDefs[] = "Did you include KivSysDefs in the main project? ";

// The centre of the parent's window rectangle, each half taken separately; 0, 0 without one.
POINT ParentCentre(HWND Parent) {
  POINT P{0, 0};
  RECT R{};
  if (Parent && GetWindowRect(Parent, &R)) {
    P.x = (R.left + R.right) / 2;
    P.y = R.bottom / 2 + R.top / 2;
  }
  return P;
}

// The not-found trace of a flow, then the end of the program.
void NotFound(const char* What, const char* Property, TKivFormClass* FormClass) {
  KivDebug(tlErr, AnsiString("No ") + What + " found. " + kKivSysDefs + Property + "='" +
                      FormClass->GetFormClassName() + "'");
  KivDebugTerminate();
}

void WrongBase(const char* Text) {
  KivDebug(tlErr, Text);
  KivDebugTerminate();
}

// Whether the class is Base or derives from it.
bool Descends(TClass Class, TClass Base) { return Class && Class->InheritsFrom(Base); }

// The application's message loop of a running saver: the test comes before the first message.
void RunUntilTerminated() {
  while (Application && !Application->Terminated()) Application->HandleMessage();
}

// The error of a flow whose form or dialog failed, shown as the application shows any error
// (called inside the handler that caught it), then the end of the run where the flow's run is
// over. The flow shows it itself, at once: a message box opened after the request to end
// closes at once, and one opened outside the dialog bracket of a running saver is a loss of
// activation that closes the saver under it.
void FormFailed(bool EndRun) {
  if (Application) Application->HandleException(Application);
  if (EndRun) KivDebugTerminate();
}

// Learns through the free notification when the proxy or the form of a run goes: either can
// be freed under the flow while it waits in a message (an error box, a message sent to the
// host), when the host of a preview destroys its window and the proxy deletes what it holds.
class TRunWatch : public TComponent {
public:
  explicit TRunWatch(TComponent* AOwner) : TComponent(AOwner) {}
  TPreviewProxy* Proxy() const { return FProxy; }
  TForm* Form() const { return FForm; }
  void SetProxy(TPreviewProxy* Proxy) {
    FProxy = Proxy;
    if (Proxy) Proxy->FreeNotification(this);
  }
  void SetForm(TForm* Form) {
    FForm = Form;
    if (Form) Form->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FProxy) FProxy = nullptr;
    if (AComponent == FForm) FForm = nullptr;
  }

private:
  TPreviewProxy* FProxy = nullptr;
  TForm* FForm = nullptr;
};

// A run watch for as long as the flow lasts, however it ends.
class TRunWatchScope {
public:
  TRunWatchScope() : FWatch(Create<TRunWatch>(nullptr)) {}
  ~TRunWatchScope() { TObject::Free(FWatch); }
  TRunWatch* operator->() const { return FWatch; }
  TRunWatchScope(const TRunWatchScope&) = delete;
  TRunWatchScope& operator=(const TRunWatchScope&) = delete;

private:
  TRunWatch* FWatch;
};

// A full-screen or main-preview form that cannot be shown would stay, hidden, until something
// else ends it: the error, then the form goes (a hosted one takes its proxy with it) and the
// run ends. The form is freed only when it is still there: the host of a preview may go while
// the error is up, and its proxy then frees the form.
void SaverFormNotShown(const TRunWatchScope& Watch) {
  FormFailed(false);
  TObject::Free(Watch->Form());
  KivDebugTerminate();
}

// Whether the host of a preview has gone during its start: the host is no longer a window, or
// its destruction has already reached the proxy, which has deleted itself.
bool HostGone(HWND Host, const TRunWatchScope& Watch) {
  return !IsWindow(Host) || !Watch->Proxy();
}

// A preview whose host is gone ends without a word, at whatever point of its start the host
// went (the user moved on through the list of savers, or closed the settings): what was made
// goes, and a main preview ends the run.
HWND EndWithoutHost(const TRunWatchScope& Watch, bool Main) {
  KivDebug(tlErr, "No preview host window");
  TObject::Free(Watch->Form());  // the proxy, once it holds the form, goes with it
  TObject::Free(Watch->Proxy());
  if (Main) KivDebugTerminate();
  return nullptr;
}

// Errors of the application's code while a full-screen run is up (a handler, a paint) are
// shown inside the saver's dialog bracket: a box opened outside it takes the activation, and
// the run ends under it before the message can be read. Once the user has answered the box,
// the run ends; a box over a dialog of the saver (the password check, the active panel)
// returns to that dialog.
class TFullRunErrors {
public:
  TFullRunErrors() : FSaved(Application->OnException) {
    Application->OnException = TExceptionEvent::Bind<&TFullRunErrors::Show>(this);
  }
  ~TFullRunErrors() { Application->OnException = FSaved; }
  TFullRunErrors(const TFullRunErrors&) = delete;
  TFullRunErrors& operator=(const TFullRunErrors&) = delete;

private:
  void Show(TObject* Sender, Exception* E) {
    TKivForm* Form = dynamic_cast<TKivForm*>(gKivSaver);
    const bool Outer = Form && !Form->InDialog();
    if (Form) Form->KivBeginDialog();
    try {
      if (FSaved)
        FSaved(Sender, E);
      else
        Application->ShowException(E);
    } catch (...) {
      if (Form && gKivSaver == Form) Form->KivEndDialog();
      throw;
    }
    if (!Form || gKivSaver != Form) return;  // the form went while the box was up
    Form->KivEndDialog();
    if (Outer) Form->RequestClose();
  }
  TExceptionEvent FSaved;
};

// The suggestion record live for as long as the scope lasts, however it ends.
class TSuggestionsLive {
public:
  explicit TSuggestionsLive(bool& Valid) : FValid(Valid) { FValid = true; }
  ~TSuggestionsLive() { FValid = false; }
  TSuggestionsLive(const TSuggestionsLive&) = delete;
  TSuggestionsLive& operator=(const TSuggestionsLive&) = delete;

private:
  bool& FValid;
};

// The system's "saver running" state, set for as long as a release run lasts, however the run
// ends: an exception leaving it set would keep the system's keys away from everything else.
class TSaverRunningScope {
public:
  explicit TSaverRunningScope(bool Set) : FSet(Set) {
    if (FSet) Put(TRUE);
  }
  ~TSaverRunningScope() {
    if (FSet) Put(FALSE);
  }
  TSaverRunningScope(const TSaverRunningScope&) = delete;
  TSaverRunningScope& operator=(const TSaverRunningScope&) = delete;

private:
  static void Put(BOOL Running) {
    BOOL Old = FALSE;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, Running, &Old, 0);
  }
  const bool FSet;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

void TKivControl::PerformFull() {
  KivDebug(tlMsg, "Perfom full");
  TClass Class = FFormFullScreen->GetMetaClass();
  if (!Class) {
    KivDebug(tlErr, "No full form found. FormFullScreen='" + FFormFullScreen->GetFormClassName() +
                        "'");
    KivDebugTerminate();
    return;
  }
  if (!Descends(Class, TKivForm::StaticClass())) {
    WrongBase("Saver class doesn't descend from TKivForm");
    return;
  }

  const bool Topmost = FDebugLevel == dlFullTopmost || FDebugLevel == dlRelease;
  if (Topmost && Application)
    SetWindowPos(Application->Handle(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);

  const int Cx = GetSystemMetrics(SM_CXSCREEN);
  const int Cy = GetSystemMetrics(SM_CYSCREEN);
  TKivFormCreateSuggestions& S = FSuggestions;
  S.ValidFields.Clear();
  S.Mode = kmSFull;
  S.ParentWindow = nullptr;
  if (FDebugLevel == dlCompact) {
    S.BorderStyle = bsSingle;
    S.Left = Cx / 10;
    S.Top = Cy / 10;
    S.Width = Cx / 4;
    S.Height = Cy / 4;
    S.Position = poDefaultPosOnly;
  } else {
    S.BorderStyle = bsNone;
    S.Left = 0;
    S.Top = 0;
    S.Width = Cx;
    S.Height = Cy;
    S.Position = poDesigned;
  }
  S.ValidFields = TKivSuggestions{fcParentWindow, fcMode,  fcBorderStyle,
                                  fcLeftTop,      fcSize,  fcPosition};
  if (Topmost) {
    S.ExStyleAnd = 0xFFFFFFFF;
    S.ExStyleOr = WS_EX_TOPMOST;
    S.ValidFields.Include(fcExStyle);
  }

  TForm* Form = nullptr;
  try {
    const TSuggestionsLive Live(FSuggestionsValid);
    Application->CreateForm(Class, Form);
  } catch (...) {
    FormFailed(true);
    return;
  }
  if (!Form) {
    NotFound("saver form", "FormFullScreen", FFormFullScreen);
    return;
  }

  gKivSaver = Form;
  const TSaverRunningScope Running(FDebugLevel == dlRelease);
  const TRunWatchScope Watch;
  Watch->SetForm(Form);
  try {
    Form->Show();
  } catch (...) {
    SaverFormNotShown(Watch);
    return;
  }
  const TFullRunErrors Errors;
  RunUntilTerminated();
  // The form is not freed here: it has released itself, and its destructor ended the run.
}

HWND TKivControl::PerformPreview(HWND Parent, bool Main) {
  KivDebug(tlMsg, Main ? "Perform main preview" : "Preform config preview");
  TClass Class = FFormPreview->GetMetaClass();
  if (!Class) {
    HWND Wnd = DefaultPreviewWindow(Parent, Main);
    if (!Wnd) {
      KivDebug(tlErr, "Default preview not working");
      KivDebugTerminate();
      return nullptr;
    }
    if (!Main) return Wnd;
    RunUntilTerminated();
    return nullptr;
  }
  if (!Descends(Class, TKivForm::StaticClass())) {
    WrongBase("Saver class doesn't descend from TKivForm");
    return nullptr;
  }

  // The host may go at any point of the start; the proxy then deletes itself (and the form,
  // once it holds it). The flow learns of it from the watch and from the host's handle.
  const TRunWatchScope Watch;
  TPreviewProxy* Proxy = Create<TPreviewProxy>(this);
  Watch->SetProxy(Proxy);
  Proxy->CreateProxyWindow(Parent);
  // Without a proxy window a form made now would be a top-level window that nothing ends.
  if (!Proxy->Window() || HostGone(Parent, Watch)) return EndWithoutHost(Watch, Main);

  RECT Client{};
  GetClientRect(Parent, &Client);
  TKivFormCreateSuggestions& S = FSuggestions;
  S.ValidFields.Clear();
  S.Mode = Main ? kmSPMain : kmSPConfig;
  S.BorderStyle = bsNone;
  S.ParentWindow = Proxy->Window();
  S.Left = 0;
  S.Top = 0;
  S.Width = Client.right - Client.left;
  S.Height = Client.bottom - Client.top;
  S.Position = poDesigned;
  S.ValidFields =
      TKivSuggestions{fcBorderStyle, fcParentWindow, fcLeftTop, fcSize, fcPosition, fcMode};

  // The preview of a dialog leaves its errors to the dialog's flow, which shows them. A host
  // gone is no error: the window of a form made on it cannot be made.
  TForm* Form = nullptr;
  try {
    const TSuggestionsLive Live(FSuggestionsValid);
    Application->CreateForm(Class, Form);
  } catch (...) {
    if (HostGone(Parent, Watch)) return EndWithoutHost(Watch, Main);
    TObject::Free(Watch->Proxy());
    if (!Main) throw;
    FormFailed(true);
    return nullptr;
  }
  Watch->SetForm(Form);
  if (HostGone(Parent, Watch)) return EndWithoutHost(Watch, Main);
  if (!Form) {
    Proxy->Free();
    NotFound("preview form", "FormPreview", FFormPreview);
    return nullptr;
  }

  Proxy->SetChild(Form);
  if ((gKivMode == kmSPMain && Main) || (gKivMode != kmSFull && !gKivSaver)) gKivSaver = Form;
  try {
    Form->Show();
  } catch (...) {
    if (HostGone(Parent, Watch)) return EndWithoutHost(Watch, Main);
    if (!Main) {
      TObject::Free(Watch->Form());
      throw;
    }
    SaverFormNotShown(Watch);
    return nullptr;
  }
  if (HostGone(Parent, Watch)) return EndWithoutHost(Watch, Main);
  if (!Main) return Form->Handle();
  RunUntilTerminated();
  return nullptr;
}

void TKivControl::PerformConfig(HWND Parent, bool Active, int X, int Y, bool Centre) {
  KivDebug(tlMsg, Active ? "Perform Config (active)" : "Perform Config (regular)");
  // Without a window named on the command line the dialog is owned by the foreground window,
  // which on the NT family is the desktop when nothing else is in front. On the 9x family
  // there may be none, or it may be one of this program's own windows; the dialog takes the
  // desktop then too, so that it is centred on the screen and never owned by the program's
  // hidden application window.
  DWORD Pid = 0;
  if (!Active &&
      (!Parent || (GetWindowThreadProcessId(Parent, &Pid) && Pid == GetCurrentProcessId())))
    Parent = GetDesktopWindow();
  TKivFormClass* FormClass = Active ? FFormActiveConfig : FFormConfig;
  TClass Class = FormClass->GetMetaClass();
  if (!Class) {
    MessageBoxA(Parent && IsWindow(Parent) ? Parent : nullptr,
                "This screen saver has no settings to configure", "Screen saver", MB_OK);
    if (!Active) KivDebugTerminate();
    return;
  }
  if (!Descends(Class, TKivDialog::StaticClass())) {
    WrongBase("Config class doesn't descend from TKivDialog");
    return;
  }

  TKivFormCreateSuggestions& S = FSuggestions;
  S.ValidFields.Clear();
  S.ParentWindow = Parent;
  S.Position = poDesigned;
  if (Active) {
    S.Mode = kmCActive;
    S.Left = X;
    S.Top = Y;
    S.StyleAnd = 0xFFFFFFFF;
    S.StyleOr = WS_POPUP;
    S.ValidFields = TKivSuggestions{fcPosition, fcParentWindow, fcMode, fcLeftTop, fcStyle};
    if (Centre) S.ValidFields.Include(fcCentred);
  } else {
    const POINT C = ParentCentre(Parent);
    S.Mode = kmCRegular;
    S.Left = C.x;
    S.Top = C.y;
    S.Position = Parent ? poDesigned : poDefaultPosOnly;
    S.StyleAnd = 0x3FFFFFFF;
    S.StyleOr = 0;
    S.ValidFields = TKivSuggestions{fcPosition, fcMode, fcStyle};
    if (Parent) {
      S.ValidFields.Include(fcParentWindow);
      S.ValidFields.Include(fcLeftTop);
      S.ValidFields.Include(fcCentred);
    }
  }

  // The record stays live through the modal run: the dialog's window is made during it.
  gKivConfig = nullptr;
  FSuggestionsValid = true;
  // The active panel's error returns to the running saver; the regular run ends with it.
  try {
    Application->CreateForm(Class, gKivConfig);
  } catch (...) {
    FSuggestionsValid = false;
    FreeAndNil(gKivConfig);
    FormFailed(!Active);
    return;
  }
  if (!gKivConfig) {
    FSuggestionsValid = false;
    if (Active)
      NotFound("active config form", "FormActiveConfig", FormClass);
    else
      NotFound("config form", "FormConfig", FormClass);
    return;
  }
  // A dialog that a handler of its own released during the run is gone: it is not freed again.
  TKivDialog* Dialog = static_cast<TKivDialog*>(gKivConfig);
  TComponentWatch Watch(Dialog);
  try {
    Dialog->ShowModalEx();
  } catch (...) {
    FSuggestionsValid = false;
    gKivConfig = nullptr;
    if (Watch.Alive()) Dialog->Free();
    FormFailed(!Active);
    return;
  }
  FSuggestionsValid = false;
  gKivConfig = nullptr;
  if (Watch.Alive()) Dialog->Free();
  if (!Active) KivDebugTerminate();
}

namespace {

// The record of the verify-password, about and change-password dialogs.
void FillOwnedDialog(TKivFormCreateSuggestions& S, HWND Parent, TKivMode Mode, POINT At,
                     DWORD StyleAnd, DWORD StyleOr) {
  S.ValidFields.Clear();
  S.Mode = Mode;
  S.ParentWindow = Parent;
  S.Left = At.x;
  S.Top = At.y;
  S.Position = Parent ? poDesigned : poDefaultPosOnly;
  S.StyleAnd = StyleAnd;
  S.StyleOr = StyleOr;
  S.ValidFields = TKivSuggestions{fcPosition, fcParentWindow, fcMode, fcStyle};
  if (Parent) {
    S.ValidFields.Include(fcLeftTop);
    S.ValidFields.Include(fcCentred);
  }
}

}  // namespace

// How the dialog of an owned-dialog flow went.
struct TOwnedDialogRun {
  bool Made = false;    // a dialog was made (else the not-found end has been asked for)
  bool Failed = false;  // its creation or its modal run raised; the error has been shown
  TModalResult Result = mrNone;
};

// Creates the dialog of an owned-dialog flow and runs it modally. An exception from either is
// shown here, while the caller (the saver's dialog bracket) still holds; EndRun then ends the
// run as well.
static TOwnedDialogRun RunOwnedDialog(TClass Class, bool& Valid, const char* What,
                                      const char* Property, TKivFormClass* FormClass,
                                      bool EndRun) {
  TOwnedDialogRun Run;
  TForm* Form = nullptr;
  try {
    {
      const TSuggestionsLive Live(Valid);
      Application->CreateForm(Class, Form);
    }
    Run.Made = Form != nullptr;
    if (!Form) {
      NotFound(What, Property, FormClass);
      return Run;
    }
  } catch (...) {
    FreeAndNil(Form);
    Run.Failed = true;
    FormFailed(EndRun);
    return Run;
  }
  // A dialog that a handler of its own released during the run is gone: it is not freed again
  // (and, ending as a cancel, it accepted nothing).
  TKivDialog* Dialog = static_cast<TKivDialog*>(Form);
  TComponentWatch Watch(Dialog);
  try {
    Run.Result = Dialog->ShowModalEx();
  } catch (...) {
    if (Watch.Alive()) Dialog->Free();
    Run.Failed = true;
    FormFailed(EndRun);
    return Run;
  }
  if (Watch.Alive()) Dialog->Free();
  return Run;
}

bool TKivControl::PerformVerifyPassword(HWND Parent) {
  KivDebug(tlMsg, "Perform Verify Password");
  TClass Class = FFormPwordVerify->GetMetaClass();
  if (!Class) return DefaultVerifyPasswordDialog(Parent);
  if (!Descends(Class, TKivDialog::StaticClass())) {
    WrongBase("VerifyPassword class doesn't descend from TKivDialog");
    return true;
  }
  FillOwnedDialog(FSuggestions, Parent, kmPasswordVerify, ParentCentre(Parent), 0xBFFFFFFF,
                  WS_POPUP);
  // A dialog that failed accepted nothing: the saver runs on.
  const TOwnedDialogRun Run = RunOwnedDialog(Class, FSuggestionsValid, "such verify-password",
                                             "FormPwordVerify", FFormPwordVerify, false);
  if (Run.Failed) return false;
  return !Run.Made || Run.Result == mrOk;
}

void TKivControl::PerformAboutDialog(HWND Parent) {
  KivDebug(tlMsg, "Perform About Dialog");
  TClass Class = FFormAbout->GetMetaClass();
  if (!Class) {
    DefaultAboutDialog(Parent);
    return;
  }
  if (!Descends(Class, TKivDialog::StaticClass())) {
    WrongBase("About class doesn't descend from TKivDialog");
    return;
  }
  FillOwnedDialog(FSuggestions, Parent, kmAbout, ParentCentre(Parent), 0xBFFFFFFF, WS_POPUP);
  RunOwnedDialog(Class, FSuggestionsValid, "such about-dialog", "FormAbout", FFormAbout, false);
}

void TKivControl::PerformChangePassword(HWND Parent) {
  KivDebug(tlMsg, "Perform change password");
  TClass Class = FFormPwordChange->GetMetaClass();
  if (!Class) {
    try {
      DefaultChangePasswordDialog(Parent);
    } catch (...) {
      FormFailed(false);
    }
    KivDebugTerminate();
    return;
  }
  if (!Descends(Class, TKivDialog::StaticClass())) {
    WrongBase("Change-password class doesn't descend from TKivDialog");
    return;
  }
  POINT At{0, 0};
  RECT R{};
  if (Parent && GetWindowRect(Parent, &R)) {
    At.x = (R.left + R.right) / 2;
    At.y = R.bottom / 3 + (2 * R.top) / 3;
  }
  FillOwnedDialog(FSuggestions, Parent, kmPasswordChange, At, 0x3FFFFFFF, 0);
  // The run ends whatever became of its dialog; a dialog that failed has ended it already.
  const TOwnedDialogRun Run = RunOwnedDialog(Class, FSuggestionsValid, "change-password form",
                                             "FormPwordChange", FFormPwordChange, true);
  if (Run.Made && !Run.Failed) KivDebugTerminate();
}
