// Symbolic names of window messages, for the per-message trace lines.
#pragma once

#include "kivtypes.h"

// The name of a window message, component message (CM_) or reflected notification (CN_), or
// "WM_????" for a number the table does not hold.
AnsiString MessageName(unsigned int msg);
