// The runtime's process-wide globals and procedure slots.
#include "kivtypes.h"

// Defines the run state and the hooks declared in kivtypes.h. Each starts as kmNone or null, so a
// slot must be filled before it is called.
TKivMode gKivMode = kmNone;
HWND gKivHWnd = nullptr;
TForm* gKivConfig = nullptr;
TKivControl* gKivControl = nullptr;
TForm* gKivSaver = nullptr;

TGetSysValueProc GetSysValueProc = nullptr;
TSaveValuesToRegistryProc SaveValuesToRegistryProc = nullptr;
TLoadValuesFromRegistryProc LoadValuesFromRegistryProc = nullptr;
TNotifyEditIsDialogOkayProc NotifyEditIsDialogOkayProc = nullptr;
TWatchForFormRenamesProc WatchForFormRenamesProc = nullptr;
