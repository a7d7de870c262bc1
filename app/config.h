// The options dialog: hot corners and the options for dismissing the screen saver on the
// "General" page, a live preview and the three animation settings on the "Options" page. Its
// resource binds every control to a setting of MainForm; the dialog has no code of its own.
#pragma once

#include "comctrls.h"
#include "kivdialog.h"
#include "kivlib_controls.h"
#include "kivmonitor.h"
#include "stdctrls.h"

class TConfigForm : public TKivDialog {
  KIV_CLASS(TConfigForm)
public:
  explicit TConfigForm(TComponent* AOwner) : TKivDialog(AOwner) {}
  TConfigForm(TComponent* AOwner, int Dummy) : TKivDialog(AOwner, Dummy) {}
  ~TConfigForm() override = default;

  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;
  TPageControl* PageControl = nullptr;
  TTabSheet* tsGeneral = nullptr;
  TLabel* tHotsInfo = nullptr;
  TKivCheckBox* cbDisableActiveConfig = nullptr;
  TKivMonitor* monCorners = nullptr;
  TKivCorners* corCorners = nullptr;
  TGroupBox* tDismissOptions = nullptr;
  TLabel* tMouseSensitivity = nullptr;
  TLabel* tPasswordDelay1 = nullptr;
  TKivEdit* ePasswordDelay = nullptr;
  TKivUpDown* udPasswordDelay = nullptr;
  TKivComboBox* cbPasswordDelay = nullptr;
  TLabel* tPasswordDelay2 = nullptr;
  TKivComboBox* cbMouseSensitivity = nullptr;
  TKivCheckBox* KivCheckBox1 = nullptr;
  TTabSheet* tsOptions = nullptr;
  TKivMonitor* KivMonitor = nullptr;
  TKivPreview* KivPreview = nullptr;
  TKivTrackBar* tbNumber = nullptr;
  TLabel* tNumber = nullptr;
  TKivTrackBar* tbLength = nullptr;
  TLabel* tLength = nullptr;
  TKivTrackBar* tbColor = nullptr;
  TLabel* tColor = nullptr;
  TKivTextHotServicesController* conHotsInfo = nullptr;
  TKivEditIntegerMagnitudeController* conPasswordDelayMagnitude = nullptr;
  TKivListBoxTwoUnitsController* conPasswordDelayUnits = nullptr;
  TKivTextIntegerRangeController* conNumber = nullptr;
  TKivTextIntegerRangeController* conLength = nullptr;
  TKivTextIntegerRangeController* conColor = nullptr;
};
