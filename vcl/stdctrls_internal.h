// What the standard-control sources share.
#pragma once
#include "stdctrls.h"

namespace LayerDetail {
// Answers a reflected WM_CTLCOLOR* (or, with Base 0, one sent to the control itself) with the
// control's font colour on its brush; any other message is left, and false returned.
bool AnswerCtlColor(TWinControl* Control, TMessage& Message, UINT Base = CN_BASE);
// The message numbers of list boxes and of combo boxes.
extern const TCustomListControl::TListMessages ListBoxMessages;
extern const TCustomListControl::TListMessages ComboBoxMessages;
}  // namespace LayerDetail
