// Types, globals and procedure slots shared by every unit of the KivNest runtime.
#pragma once

// The layer first: windows.h would rename its RegisterClass to RegisterClassA.
#include "rtti.h"
#include "sysutils.h"

#include <windows.h>
#undef RegisterClass

class TComponent;
class TCustomForm;
class TForm;
class TKivControl;
class TKivFormClass;

// The run mode; the command line gives kmNone, kmSFull, kmSPMain, kmCRegular and
// kmPasswordChange, the run flows give their forms the others.
enum TKivMode : unsigned char {
  kmNone,
  kmSaver,
  kmSFull,
  kmSPreview,
  kmSPConfig,
  kmSPMain,
  kmConfig,
  kmCRegular,
  kmCActive,
  kmAbout,
  kmPasswordChange,
  kmPasswordVerify
};

// The level of a trace line; a line is written when its level is at least the threshold and
// the threshold is not tlNone.
enum TKivTraceLevel : unsigned char { tlAll, tlMsg, tlUsr, tlErr, tlNone };
KIV_ENUM_TYPE(TKivTraceLevel, "tlAll, tlMsg, tlUsr, tlErr, tlNone")

// How a run is shown; every level but dlRelease allows the trace window.
enum TKivDebugLevel : unsigned char { dlCompact, dlFull, dlFullTopmost, dlRelease };
KIV_ENUM_TYPE(TKivDebugLevel, "dlCompact, dlFull, dlFullTopmost, dlRelease")

enum TKivControlOption : unsigned char {
  kcoHandleInput,
  kcoHandlePanelsAlso,
  kcoAboutMenuItem,
  kcoCheckActivePassword,
  kcoActiveDragging
};
KIV_ENUM_TYPE(TKivControlOption,
              "kcoHandleInput, kcoHandlePanelsAlso, kcoAboutMenuItem, kcoCheckActivePassword, "
              "kcoActiveDragging")
typedef Set<TKivControlOption> TKivControlOptions;  // one byte

// The shared screen-saver setting asked of GetSysValue.
enum TKivSysValue : unsigned char {
  svPasswordDelay,
  svMouseThreshold,
  svMute,
  svActiveConfig,
  svUsePassword
};

// Which fields of the form-creation suggestion record apply (0 and 10 name no flag).
enum TKivSuggestion : unsigned char {
  fcNone,
  fcBorderStyle,
  fcParentWindow,
  fcLeftTop,
  fcSize,
  fcStyle,
  fcExStyle,
  fcPosition,
  fcMode,
  fcCentred,
  fcLast
};
typedef Set<TKivSuggestion, 15> TKivSuggestions;  // two bytes

// Process-wide state of the run (all zero at load; defined in kivtypes.cpp).
extern TKivMode gKivMode;         // the run mode from the command line
extern HWND gKivHWnd;             // the window that goes with the mode, or null
extern TForm* gKivConfig;         // the configuration dialog or panel while it exists
extern TKivControl* gKivControl;  // the one control of the process
extern TForm* gKivSaver;          // the form that is the running saver

// Procedure slots through which the values and controls units plug into the runtime. All are
// empty at load; the runtime calls them only through its forwarders.
typedef bool (*TGetSysValueProc)(TKivSysValue kind, TComponent* owner, int* value);
typedef void (*TSaveValuesToRegistryProc)(TComponent* owner);
typedef void (*TLoadValuesFromRegistryProc)(TComponent* owner);
typedef bool (*TNotifyEditIsDialogOkayProc)(TCustomForm* form);
typedef void (*TWatchForFormRenamesProc)(TKivFormClass* formClass, bool watch);

extern TGetSysValueProc GetSysValueProc;
extern TSaveValuesToRegistryProc SaveValuesToRegistryProc;
extern TLoadValuesFromRegistryProc LoadValuesFromRegistryProc;
extern TNotifyEditIsDialogOkayProc NotifyEditIsDialogOkayProc;
extern TWatchForFormRenamesProc WatchForFormRenamesProc;
