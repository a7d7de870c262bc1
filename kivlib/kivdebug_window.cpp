// The trace window and the application object as the trace and the command line use them.
// The window needs the component layer's forms; until they are linked in, no trace window is
// made and the application is asked to end by the quit message its loop ends on.
#include "kivdebug_window.h"

#include <windows.h>

bool KivTraceWindowCreate() { return false; }

void KivTraceWindowAppend(const char*) {}

void KivTraceWindowShow() {}

void KivTraceWindowShowModal() {}

void KivApplicationTerminate() { PostQuitMessage(0); }

int KivApplicationMessageBox(const char* text, const char* caption, unsigned int flags) {
  return MessageBoxA(GetActiveWindow(), text, caption, flags);
}
