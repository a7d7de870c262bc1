// The control component, its form classes by name, the forwarders over the procedure slots
// and the application window's task-bar style.
#include "kivcontrol.h"

#include "kivdebug.h"
#include "kivmodes.h"

// ---------------------------------------------------------------------------------------------
// Forwarders.

bool NotifyEditIsDialogOkay(TCustomForm* Form) {
  // With no procedure installed the answer is yes, so an empty slot never holds a dialog open. The
  // other forwarders simply do nothing when their slot is empty.
  return NotifyEditIsDialogOkayProc ? NotifyEditIsDialogOkayProc(Form) : true;
}

void SaveValuesToRegistry(TComponent* Owner) {
  if (SaveValuesToRegistryProc) SaveValuesToRegistryProc(Owner);
}

void LoadValuesFromRegistry(TComponent* Owner) {
  if (LoadValuesFromRegistryProc) LoadValuesFromRegistryProc(Owner);
}

void WatchForFormRenames(TKivFormClass* FormClass, bool Watch) {
  if (WatchForFormRenamesProc) WatchForFormRenamesProc(FormClass, Watch);
}

void StopAppWindowFromAppearingOnTaskbar() {
  if (!Application) return;
  HWND Wnd = Application->Handle();
  if (!Wnd) return;
  // This replaces the whole extended style instead of adding a bit, so a WS_EX_APPWINDOW that
  // would force a task-bar button goes as well.
  SetWindowLongA(Wnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  ShowWindow(Wnd, SW_HIDE);
}

// ---------------------------------------------------------------------------------------------
// TKivFormClass

KIV_BEGIN_CLASS(TKivFormClass, TPersistent)
  KIV_PROP(FormClassName, GetFormClassName, SetFormClassName)
KIV_END_CLASS

TKivFormClass::TKivFormClass(TComponent* /*AOwner*/) { WatchForFormRenames(this, true); }

TKivFormClass::~TKivFormClass() { WatchForFormRenames(this, false); }

void TKivFormClass::SetFormClassName(const AnsiString& Name) {
  // An unchanged name is not registered again. A changed one registers the same object a second
  // time without an unwatch in between, so the installed procedure has to accept repeats.
  if (Name == FFormClassName) return;
  FFormClassName = Name;
  WatchForFormRenames(this, true);
}

void TKivFormClass::Assign(TPersistent* Source) {
  // A null source or one of another class fails the cast and is left to the inherited Assign.
  if (TKivFormClass* Other = dynamic_cast<TKivFormClass*>(Source)) {
    SetFormClassName(Other->GetFormClassName());
    return;
  }
  TPersistent::Assign(Source);
}

TClass TKivFormClass::GetMetaClass() const {
  // The class is looked up by name on each call, so a renamed form class is found as soon as the
  // name here is changed. An empty name means that no form is chosen.
  if (FFormClassName.empty()) return nullptr;
  return GetClass(FFormClassName);
}

// ---------------------------------------------------------------------------------------------
// TKivControl

KIV_BEGIN_CLASS(TKivControl, TComponent)
  KIV_PROP(FormConfig, FormConfig, SetFormConfig)
  KIV_PROP(FormFullScreen, FormFullScreen, SetFormFullScreen)
  KIV_PROP(FormPreview, FormPreview, SetFormPreview)
  KIV_PROP(FormActiveConfig, FormActiveConfig, SetFormActiveConfig)
  KIV_PROP(FormPwordChange, FormPwordChange, SetFormPwordChange)
  KIV_PROP(FormPwordVerify, FormPwordVerify, SetFormPwordVerify)
  KIV_PROP(FormAbout, FormAbout, SetFormAbout)
  KIV_PROP(DebugLevel, DebugLevel, SetDebugLevel)
  KIV_PROP(DebugLogLevel, DebugLogLevel, SetDebugLogLevel)
  KIV_PROP(DebugLog, DebugLog, SetDebugLog)
  KIV_PROP(Options, Options, SetOptions)
KIV_END_CLASS

KIV_BEGIN_CLASS(TKivViewerController, TComponent)
KIV_END_CLASS

KIV_BEGIN_CLASS(TKivVariable, TComponent)
KIV_END_CLASS

TKivControl::TKivControl(TComponent* AOwner) : TComponent(AOwner) {
  FOptions.Clear();
  FSuggestions.ValidFields.Clear();
  // The debug fields are assigned directly, not through their setters, so the trace is not
  // configured here. That happens when a setter is called, for instance while the resource is
  // read, and by then the command line below has supplied gKivMode.
  FDebugLevel = dlFull;
  FDebugLog = "OutputDebugString";
  FDebugLogLevel = tlErr;
  FOptions = TKivControlOptions{kcoHandleInput, kcoHandlePanelsAlso, kcoCheckActivePassword,
                                kcoAboutMenuItem, kcoActiveDragging};
  FSuggestionsValid = false;

  // TKivFormClass ignores the owner it is given, so these objects belong to the control alone and
  // the destructor must free them.
  FFormFullScreen = new TKivFormClass(this);
  FFormPreview = new TKivFormClass(this);
  FFormConfig = new TKivFormClass(this);
  FFormActiveConfig = new TKivFormClass(this);
  FFormPwordChange = new TKivFormClass(this);
  FFormPwordVerify = new TKivFormClass(this);
  FFormAbout = new TKivFormClass(this);

  FHandle = AllocateHWnd(TWndMethod::Bind<&TKivControl::ControlWindowProc>(this));

  if (Designing()) return;

  if (gKivControl) {
    KivDebug(tlErr, "You can only have one KivControl object!");
    KivDebugTerminate();
  }
  // Set before any form is created below, because a TKivBase form ends the program if it is
  // constructed while gKivControl is null.
  gKivControl = this;

  if (Application) {
    Application->SetShowMainForm(false);
    StopAppWindowFromAppearingOnTaskbar();
    if (!Application->MainForm()) {
      TForm* Main = nullptr;
      Application->CreateForm(TForm::StaticClass(), Main);
      if (Main) Main->SetVisible(false);
    }
  }

  // The mode and window handle have to be known before Execute, which chooses the run from them,
  // and before ApplyDebugSettings, which passes the mode on.
  ParseCommandLine(&gKivMode, &gKivHWnd);
  if (gKivMode == kmNone) KivDebugTerminate();

  // The run is posted, not called, because the owner may still be loading. It starts once messages
  // are dispatched, after this constructor has returned and the owner's other components and
  // properties can be in place.
  if (FHandle) PostMessageA(FHandle, KIV_MSG_EXECUTE, 0, 0);
}

TKivControl::~TKivControl() {
  // The window goes first, so that a KIV_MSG_EXECUTE still in the queue cannot reach a control
  // that is partly torn down.
  if (FHandle) {
    DeallocateHWnd(FHandle);
    FHandle = nullptr;
  }
  // The table holds the addresses of the fields, so FreeAndNil clears the fields themselves and
  // not copies of them.
  TKivFormClass** Owned[] = {&FFormFullScreen,   &FFormPreview,     &FFormConfig,
                             &FFormActiveConfig, &FFormPwordChange, &FFormPwordVerify,
                             &FFormAbout};
  for (TKivFormClass** P : Owned) FreeAndNil(*P);
}

bool TKivControl::Designing() const {
  return Owner() && Owner()->ComponentState().Contains(csDesigning);
}

void TKivControl::ApplyDebugSettings() {
  if (Designing()) return;
  // Each setter passes the complete set again, so the order in which the properties are read does
  // not matter: the last call has all the values. Of the debug levels, only dlRelease turns the
  // second argument off.
  KivDebugSettings(FDebugLogLevel, FDebugLevel != dlRelease, FDebugLog, gKivMode);
}

void TKivControl::SetDebugLevel(TKivDebugLevel Value) {
  FDebugLevel = Value;
  ApplyDebugSettings();
}

void TKivControl::SetDebugLogLevel(TKivTraceLevel Value) {
  FDebugLogLevel = Value;
  ApplyDebugSettings();
}

void TKivControl::SetDebugLog(const AnsiString& Value) {
  FDebugLog = Value;
  ApplyDebugSettings();
}

void TKivControl::ControlWindowProc(TMessage& Message) {
  if (Message.Msg == KIV_MSG_EXECUTE) {
    Execute();
    return;
  }
  Message.Result = DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TKivControl::Execute() {
  KivDebug(tlMsg, AnsiString("====== NEW RUN EXECUTING ===== ") + GetCommandLineA() +
                      " time=" + IntToStr(GetTickCount()));
  // Comes before the switch so that each kind of run finds the registry side set up.
  InitialiseRegistry();
  switch (gKivMode) {
    case kmSFull:
      PerformFull();
      break;
    case kmSPMain:
      // True marks the preview as the program's own run; CreatePreview passes false for one made
      // inside a run that is already going.
      PerformPreview(gKivHWnd, true);
      break;
    case kmCRegular:
      PerformConfig(gKivHWnd, false, 0, 0, false);
      break;
    case kmPasswordChange:
      PerformChangePassword(gKivHWnd);
      break;
    default:
      KivDebug(tlErr, "Command line gave odd result");
      KivDebugTerminate();
      break;
  }
}

TKivFormCreateSuggestions* TKivControl::GetFormCreateSuggestions() {
  // The caller gets the live record, not a copy, and only while it is marked valid. On null,
  // TKivBase::CreateParams falls back on the style masks the form kept from its construction.
  return FSuggestionsValid ? &FSuggestions : nullptr;
}

void TKivControl::ExecuteActiveConfig(TForm* Form, int X, int Y, bool Centre) {
  // Reading Handle may create the form's window if it has none yet. A null form gives a dialog
  // without a parent, as in the password and about calls below.
  PerformConfig(Form ? Form->Handle() : nullptr, true, X, Y, Centre);
}

HWND TKivControl::CreatePreview(HWND Parent) { return PerformPreview(Parent, false); }

bool TKivControl::ExecuteVerifyPassword(TForm* Form) {
  return PerformVerifyPassword(Form ? Form->Handle() : nullptr);
}

void TKivControl::ExecuteAboutDialog(TForm* Form) {
  PerformAboutDialog(Form ? Form->Handle() : nullptr);
}

// The leading colons are needed: without them the name would find this method, which takes no
// argument, instead of the forwarder.
void TKivControl::SaveValuesToRegistry() { ::SaveValuesToRegistry(Owner()); }

void TKivControl::ReloadValuesFromRegistry() { ::LoadValuesFromRegistry(Owner()); }

int TKivControl::GetPasswordDelay() { return GetSysValue(svPasswordDelay, Owner()); }

int TKivControl::GetMouseThreshold() { return GetSysValue(svMouseThreshold, Owner()); }

// Zero and negative values both count as off, so 1 gives true while 0 and -1 give false. The other
// yes-or-no getters follow the same rule.
bool TKivControl::GetMute() { return GetSysValue(svMute, Owner()) > 0; }

bool TKivControl::GetActiveConfig() { return GetSysValue(svActiveConfig, Owner()) > 0; }

bool TKivControl::GetUsePassword() { return GetSysValue(svUsePassword, nullptr) > 0; }
