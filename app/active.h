// The active-configuration panel: a small borderless panel over the running saver with the
// three animation settings, which the animation follows at once. Its resource binds the track
// bars to the settings of MainForm; the panel has no code of its own.
#pragma once

#include "kivdialog.h"
#include "kivlib_controls.h"
#include "stdctrls.h"

class TActiveForm : public TKivDialog {
  KIV_CLASS(TActiveForm)
public:
  explicit TActiveForm(TComponent* AOwner) : TKivDialog(AOwner) {}
  TActiveForm(TComponent* AOwner, int Dummy) : TKivDialog(AOwner, Dummy) {}
  ~TActiveForm() override = default;

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;
  TKivTrackBar* KivTrackBar1 = nullptr;
  TKivTrackBar* KivTrackBar2 = nullptr;
  TKivTrackBar* KivTrackBar3 = nullptr;
};
