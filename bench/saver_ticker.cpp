// The animation form in the benchmark's own process. The settings module is made without its
// resource, holding the control component (which the library's forms require; the program is
// started with /s for it, and the run it posts is taken off the queue, so no flow starts and
// the benchmark takes the run's place) and the four settings the form reads; the trace is off.
// The settings' values are set directly, which lets settings beyond the saver's own ranges
// (10000 pelms) reach the form, whose rebuild clamps them as it would any stored value. The
// form is read from its own resource, sized to the screen without a border, and shown; its
// timer is stopped so that only the benchmark drives the ticks.
#include "saver_ticker.h"

#include "kivcontrol.h"
#include "kivdebug.h"
#include "main.h"
#include "saver.h"

namespace bench {

namespace {

TKivVInteger* Setting(const char* Name, int Value) {
  TKivVInteger* V = Create<TKivVInteger>(MainForm);
  V->SetName(Name);
  V->GetValue();  // loaded (from nowhere) first, so that the value set stays
  V->SetValue(Value);
  return V;
}

class TSaverTicker : public TTicker {
public:
  TSaverTicker(int Number, int Length, int Colours) {
    KivDebugSettings(tlNone, false, "OutputDebugString", kmSFull);
    MainForm = CreateNew<TMainForm>(Application);
    MainForm->SetName("MainForm");
    MainForm->KivControl = Create<TKivControl>(MainForm);
    MSG Execute;
    PeekMessageA(&Execute, MainForm->KivControl->Handle(), KIV_MSG_EXECUTE, KIV_MSG_EXECUTE,
                 PM_REMOVE);
    MainForm->Number = Setting("Number", Number);
    MainForm->Length = Setting("Length", Length);
    MainForm->Colour = Setting("Colour", Colours);
    MainForm->Erase = Create<TKivVBoolean>(MainForm);
    MainForm->Erase->SetName("Erase");
    Application->CreateForm(FForm);
    FForm->Timer1->SetEnabled(false);
    FForm->SetBorderStyle(bsNone);
    FForm->SetBounds(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    FForm->Show();
    Application->ProcessMessages();
  }
  ~TSaverTicker() override { TObject::Free(FForm); }

  void Tick() override { FForm->Timer1Timer(FForm->Timer1); }
  HWND Window() override { return FForm->Handle(); }

private:
  TSaverForm* FForm = nullptr;
};

}  // namespace

TTicker* CreateSaverTicker(int Number, int Length, int Colours) {
  return new TSaverTicker(Number, Length, Colours);
}

}  // namespace bench
