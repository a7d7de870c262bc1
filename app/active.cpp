/*
 * Lists the eight component pointers of TActiveForm for the class macros, with TKivDialog as base.
 */
#include "active.h"

KIV_BEGIN_CLASS(TActiveForm, TKivDialog)
  KIV_FIELD(Label1)
  KIV_FIELD(Label2)
  KIV_FIELD(Label3)
  KIV_FIELD(btnOk)
  KIV_FIELD(btnCancel)
  KIV_FIELD(KivTrackBar1)
  KIV_FIELD(KivTrackBar2)
  KIV_FIELD(KivTrackBar3)
KIV_END_CLASS
