// A small saver program for the run-flow tests: a data module with the control, a saver form,
// a dialog, a form of the wrong base, and forms and dialogs that fail: whose creation raises,
// whose form resource is missing or malformed, that cannot be shown. The environment picks the
// run's settings so that one program serves every case:
//   KB_LEVEL  the debug level (0 dlCompact .. 3 dlRelease)
//   KB_LOG    the trace file (the threshold becomes tlMsg)
//   KB_FULL, KB_PREVIEW, KB_CONFIG, KB_ACTIVE, KB_VERIFY, KB_ABOUT, KB_CHANGE
//             the class named by that form-class property; an empty value names none
// The forms write their creation and end to the trace, so a test can follow the run.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "forms.h"
#include "kivcontrol.h"
#include "kivdebug.h"
#include "kivdialog.h"
#include "kivform.h"
#include "kivmodes.h"

class TKbMain : public TDataModule {
  KIV_CLASS(TKbMain)
public:
  explicit TKbMain(TComponent* AOwner) : TDataModule(AOwner) {}
  TKbMain(TComponent* AOwner, int Dummy) : TDataModule(AOwner, Dummy) {}
  TKivControl* KivControl = nullptr;
};

KIV_BEGIN_CLASS(TKbMain, TDataModule)
  KIV_FIELD(KivControl)
KIV_END_CLASS

class TKbSaverForm : public TKivForm {
  KIV_CLASS(TKbSaverForm)
public:
  explicit TKbSaverForm(TComponent* AOwner) : TKivForm(AOwner) {}
  TKbSaverForm(TComponent* AOwner, int Dummy) : TKivForm(AOwner, Dummy) {}
  ~TKbSaverForm() override { KivDebug(tlMsg, "kb form destroyed"); }

protected:
  void Constructed() override {
    TKivForm::Constructed();
    KivDebug(tlMsg, "kb form created mode=" + KivModeName(Mode()));
  }
};

KIV_BEGIN_CLASS(TKbSaverForm, TKivForm)
KIV_END_CLASS

class TKbThrowForm : public TKivForm {
  KIV_CLASS(TKbThrowForm)
public:
  explicit TKbThrowForm(TComponent* AOwner) : TKivForm(AOwner) {}
  TKbThrowForm(TComponent* AOwner, int Dummy) : TKivForm(AOwner, Dummy) {}

protected:
  void Constructed() override {
    TKivForm::Constructed();
    throw Exception("kb form refused");
  }
};

KIV_BEGIN_CLASS(TKbThrowForm, TKivForm)
KIV_END_CLASS

// A saver form whose showing fails (an OnShow that raises).
class TKbShowThrowForm : public TKivForm {
  KIV_CLASS(TKbShowThrowForm)
public:
  explicit TKbShowThrowForm(TComponent* AOwner) : TKivForm(AOwner) {}
  TKbShowThrowForm(TComponent* AOwner, int Dummy) : TKivForm(AOwner, Dummy) {}
  ~TKbShowThrowForm() override { KivDebug(tlMsg, "kb form destroyed"); }

protected:
  void DoShow() override { throw Exception("kb form cannot be shown"); }
};

KIV_BEGIN_CLASS(TKbShowThrowForm, TKivForm)
KIV_END_CLASS

// A saver form without a form resource, and one whose resource is malformed: their creation
// fails while the resource is read.
class TKbBareForm : public TKivForm {
  KIV_CLASS(TKbBareForm)
public:
  explicit TKbBareForm(TComponent* AOwner) : TKivForm(AOwner) {}
  TKbBareForm(TComponent* AOwner, int Dummy) : TKivForm(AOwner, Dummy) {}
};

KIV_BEGIN_CLASS(TKbBareForm, TKivForm)
KIV_END_CLASS

class TKbBadForm : public TKivForm {
  KIV_CLASS(TKbBadForm)
public:
  explicit TKbBadForm(TComponent* AOwner) : TKivForm(AOwner) {}
  TKbBadForm(TComponent* AOwner, int Dummy) : TKivForm(AOwner, Dummy) {}
};

KIV_BEGIN_CLASS(TKbBadForm, TKivForm)
KIV_END_CLASS

class TKbDialog : public TKivDialog {
  KIV_CLASS(TKbDialog)
public:
  explicit TKbDialog(TComponent* AOwner) : TKivDialog(AOwner) {}
  TKbDialog(TComponent* AOwner, int Dummy) : TKivDialog(AOwner, Dummy) {}
  ~TKbDialog() override { KivDebug(tlMsg, "kb dialog destroyed"); }

protected:
  void Constructed() override {
    TKivDialog::Constructed();
    KivDebug(tlMsg, "kb dialog created mode=" + KivModeName(Mode()));
  }
};

KIV_BEGIN_CLASS(TKbDialog, TKivDialog)
KIV_END_CLASS

// A dialog class that has no form resource: its creation fails with "Resource ... not found".
class TKbBareDialog : public TKivDialog {
  KIV_CLASS(TKbBareDialog)
public:
  explicit TKbBareDialog(TComponent* AOwner) : TKivDialog(AOwner) {}
  TKbBareDialog(TComponent* AOwner, int Dummy) : TKivDialog(AOwner, Dummy) {}
};

KIV_BEGIN_CLASS(TKbBareDialog, TKivDialog)
KIV_END_CLASS

// A dialog whose showing fails (an OnShow that raises), inside its modal run.
class TKbShowThrowDialog : public TKivDialog {
  KIV_CLASS(TKbShowThrowDialog)
public:
  explicit TKbShowThrowDialog(TComponent* AOwner) : TKivDialog(AOwner) {}
  TKbShowThrowDialog(TComponent* AOwner, int Dummy) : TKivDialog(AOwner, Dummy) {}
  ~TKbShowThrowDialog() override { KivDebug(tlMsg, "kb dialog destroyed"); }

protected:
  void DoShow() override { throw Exception("kb dialog cannot be shown"); }
};

KIV_BEGIN_CLASS(TKbShowThrowDialog, TKivDialog)
KIV_END_CLASS

class TKbPlainForm : public TForm {
  KIV_CLASS(TKbPlainForm)
public:
  explicit TKbPlainForm(TComponent* AOwner) : TForm(AOwner) {}
  TKbPlainForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
};

KIV_BEGIN_CLASS(TKbPlainForm, TForm)
KIV_END_CLASS

namespace {

struct TRegisterFormClasses {
  TRegisterFormClasses() {
    RegisterClass(TKivControl::StaticClass());
    RegisterClass(TKbMain::StaticClass());
    RegisterClass(TKbSaverForm::StaticClass());
    RegisterClass(TKbThrowForm::StaticClass());
    RegisterClass(TKbDialog::StaticClass());
    RegisterClass(TKbShowThrowForm::StaticClass());
    RegisterClass(TKbBareDialog::StaticClass());
    RegisterClass(TKbBareForm::StaticClass());
    RegisterClass(TKbBadForm::StaticClass());
    RegisterClass(TKbShowThrowDialog::StaticClass());
    RegisterClass(TKbPlainForm::StaticClass());
  }
} RegisterFormClasses;

// The variable's value; false when it is not set at all.
bool Env(const char* Name, std::string& Value) {
  char Buf[1024];
  SetLastError(0);
  DWORD N = GetEnvironmentVariableA(Name, Buf, sizeof Buf);
  if (N == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
  if (N >= sizeof Buf) return false;
  Value.assign(Buf, N);
  return true;
}

void ApplyEnvironment(TKivControl* C) {
  std::string V;
  if (Env("KB_LOG", V)) {
    C->SetDebugLog(V.c_str());
    C->SetDebugLogLevel(tlMsg);
  }
  if (Env("KB_LEVEL", V)) C->SetDebugLevel(static_cast<TKivDebugLevel>(std::atoi(V.c_str())));
  struct {
    const char* Var;
    TKivFormClass* FormClass;
  } const Names[] = {
      {"KB_FULL", C->FormFullScreen()},   {"KB_PREVIEW", C->FormPreview()},
      {"KB_CONFIG", C->FormConfig()},     {"KB_ACTIVE", C->FormActiveConfig()},
      {"KB_VERIFY", C->FormPwordVerify()}, {"KB_ABOUT", C->FormAbout()},
      {"KB_CHANGE", C->FormPwordChange()},
  };
  for (const auto& N : Names)
    if (Env(N.Var, V)) N.FormClass->SetFormClassName(V.c_str());
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    Application->Initialize();
    TKbMain* Main = nullptr;
    Application->CreateForm(Main);
    if (Main && Main->KivControl) ApplyEnvironment(Main->KivControl);
    Application->Run();
  } catch (Exception& E) {
    Application->ShowException(&E);
  } catch (...) {
    Application->HandleException(Application);
  }
  KivDebug(tlMsg, "kb run ended");
  return 0;
}
