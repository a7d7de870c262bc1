// The trace keeps one process-wide state; there is no trace object.
#include "kivdebug.h"

#include "kivdebug_window.h"

#include <cstdio>
#include <cstring>

namespace {

const char kDebuggerTarget[] = "OutputDebugString";
const size_t kTargetSize = 260;  // 259 characters and the terminator
const size_t kLineSize = 300;    // a line with its line end and the terminator

char gTarget[kTargetSize] = "OutputDebugString";
TKivTraceLevel gThreshold = tlErr;
bool gWindowWanted = true;
bool gPrepared = false;
bool gArmed = false;
bool gMemoExists = false;
bool gWindowShown = false;
bool gTerminating = false;

// Copies at most size-1 characters of text (up to its first zero) and terminates the copy.
size_t CopyCut(char* dest, size_t size, const char* text) {
  size_t n = strnlen(text, size - 1);
  memcpy(dest, text, n);
  dest[n] = '\0';
  return n;
}

bool TargetIsDebugger() { return strcmp(gTarget, kDebuggerTarget) == 0; }

void Prepare() {
  if (!TargetIsDebugger()) {
    // Empty the log file once per run; a file that cannot be opened is left alone.
    if (FILE* f = fopen(gTarget, "w")) fclose(f);
  }
  gPrepared = true;
  if (!gMemoExists && gWindowWanted) {
    gMemoExists = KivTraceWindowCreate();
    gWindowShown = false;
  }
}

}  // namespace

void KivDebugSettings(TKivTraceLevel level, bool window, const AnsiString& log, TKivMode mode) {
  CopyCut(gTarget, kTargetSize, log.c_str());
  gThreshold = level;
  gWindowWanted = window;
  if (mode != kmSPMain && !gArmed) {
    gPrepared = false;
    gArmed = true;
  }
}

void KivDebug(TKivTraceLevel level, const AnsiString& text) {
  if (gThreshold == tlNone || level < gThreshold) return;
  if (!gPrepared) Prepare();

  if (TargetIsDebugger()) {
    OutputDebugStringA(text.c_str());
  } else {
    char line[kLineSize];
    size_t n = CopyCut(line, kLineSize - 1, text.c_str());
    line[n] = '\n';  // text mode writes it as CR LF
    line[n + 1] = '\0';
    if (FILE* f = fopen(gTarget, "a")) {
      fputs(line, f);
      fclose(f);
    }
  }

  if (gMemoExists) {
    char line[kLineSize];
    size_t n = CopyCut(line, kLineSize - 2, text.c_str());
    line[n] = '\r';
    line[n + 1] = '\n';
    line[n + 2] = '\0';
    KivTraceWindowAppend(line);
    if ((level == tlUsr || level == tlErr) && !gWindowShown) {
      KivTraceWindowShow();
      gWindowShown = true;
    }
  }
}

void KivDebugTerminate() {
  if (gTerminating) return;
  if (gWindowShown) {
    gTerminating = true;
    KivTraceWindowShowModal();
  }
  KivApplicationTerminate();
}
