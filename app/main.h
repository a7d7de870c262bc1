// The settings module: the control component that starts the run, and every setting.
#pragma once

#include "forms.h"
#include "kivcontrol.h"
#include "kivlib_values.h"

class TMainForm : public TDataModule {
  KIV_CLASS(TMainForm)
public:
  explicit TMainForm(TComponent* AOwner) : TDataModule(AOwner) {}
  TMainForm(TComponent* AOwner, int Dummy) : TDataModule(AOwner, Dummy) {}

  TKivControl* KivControl = nullptr;
  TKivVSysCorners* Corners = nullptr;
  TKivVSysPasswordDelay* PasswordDelay = nullptr;
  TKivVSysMute* Mute = nullptr;
  TKivVSysDisableActiveConfig* DisableActiveConfig = nullptr;
  TKivVSysMouseThreshold* MouseThreshold = nullptr;
  TKivVInteger* Length = nullptr;
  TKivVInteger* Number = nullptr;
  TKivVInteger* Colour = nullptr;
  TKivVBoolean* Erase = nullptr;
};

// The one instance, created by the entry point from the resource MainForm.
extern TMainForm* MainForm;
