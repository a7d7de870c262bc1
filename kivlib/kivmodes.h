// Run modes from the command line, the owner of a window, the preview program, and the
// screen-saver settings that Windows shares among savers.
#pragma once

#include "kivtypes.h"

#include <cstddef>

// The upper-case executable base name of the development environment: its foreground window
// is never taken as the owner of the configuration and password-change dialogs.
extern AnsiString gKivDevEnvModuleName;

// Reads the process command line (GetCommandLine) into the mode and its window handle.
void ParseCommandLine(TKivMode* mode, HWND* hwnd);
// The same over a given command line, program name first; null reads as an empty line.
void ParseCommandLineText(const char* commandLine, TKivMode* mode, HWND* hwnd);

// "kmNone" ... "kmPasswordVerify", or "km_????" for any other value.
AnsiString KivModeName(TKivMode mode);

// The first child of the preview program's window, starting the program when none runs; null
// after telling the user why not.
HWND CheckForKivprev();

// The upper-case executable base name, without extension, of the process owning the window;
// empty when it cannot be found.
AnsiString ModuleNameFromHWnd(HWND hwnd);
AnsiString ModuleNameFromProcessId(unsigned int pid);
AnsiString ModuleNameFromProcessIdToolhelp(unsigned int pid);
AnsiString ModuleNameFromProcessIdPerfData(unsigned int pid);
// The walk of a performance data block (PERF_DATA_BLOCK) for the process whose "ID Process"
// counter (counterIndex) is pid: its instance name, upper case, without extension. Every read
// stays inside the size bytes of the block.
AnsiString ModuleNameFromPerfDataBlock(const void* data, size_t size, unsigned int pid,
                                       int counterIndex);
// The index of an object or counter name in the NT performance registry, or -1.
int PerfCounterIndex(const AnsiString& name);
// The same over the "Counters" list itself (pairs of zero-terminated index and name texts).
int PerfCounterIndexInList(const char* list, size_t size, const AnsiString& name);

// One shared screen-saver setting: from the GetSysValueProc slot when it answers, otherwise
// from the registry with fixed defaults; a missing or oversized value caches its default for
// the rest of the process. A kind outside the five gives -1.
int GetSysValue(TKivSysValue kind, TComponent* owner);

// Writes the missing shared screen-saver values with their defaults.
void InitialiseRegistry();
