// The project unit of Pelms.scr: the form classes by name, and the entry point.
#include <windows.h>

#include "active.h"
#include "config.h"
#include "forms.h"
#include "main.h"
#include "saver.h"

namespace {

// Before the entry point, so that the control finds the forms it names.
struct TRegisterFormClasses {
  TRegisterFormClasses() {
    RegisterClass(TMainForm::StaticClass());
    RegisterClass(TConfigForm::StaticClass());
    RegisterClass(TSaverForm::StaticClass());
    RegisterClass(TActiveForm::StaticClass());
  }
} RegisterFormClasses;

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    Application->Initialize();
    Application->CreateForm(MainForm);
    Application->Run();
  } catch (Exception& E) {
    Application->ShowException(&E);
  } catch (...) {
    Application->HandleException(Application);
  }
  return 0;
}
