/*
 * Defines the global MainForm, null at start, and lists the class's ten component pointers for the
 * macros.
 */
#include "main.h"

TMainForm* MainForm = nullptr;

KIV_BEGIN_CLASS(TMainForm, TDataModule)
  KIV_FIELD(KivControl)
  KIV_FIELD(Corners)
  KIV_FIELD(PasswordDelay)
  KIV_FIELD(Mute)
  KIV_FIELD(DisableActiveConfig)
  KIV_FIELD(MouseThreshold)
  KIV_FIELD(Length)
  KIV_FIELD(Number)
  KIV_FIELD(Colour)
  KIV_FIELD(Erase)
KIV_END_CLASS
