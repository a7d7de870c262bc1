// The runtime's debug trace: lines to the debugger output or a log file, and a trace window.
#pragma once

#include "kivtypes.h"

// Installs the trace settings of the control: the threshold, whether the trace window may be
// created, the log target ("OutputDebugString" or a file name, cut to 259 characters) and the
// run mode. Only the first call of a process outside a main preview re-arms the preparation
// (the emptying of the log file and the creation of the window at the next line).
void KivDebugSettings(TKivTraceLevel level, bool window, const AnsiString& log, TKivMode mode);

// Writes one line when its level passes the threshold. A file line is cut to 298 characters,
// a trace-window line to 297; the debugger output takes the text unchanged.
void KivDebug(TKivTraceLevel level, const AnsiString& text);

// The one way the runtime ends the application: shows the trace window modally first when it
// has been shown during the run (once only), then asks the application to terminate.
void KivDebugTerminate();
