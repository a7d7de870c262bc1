// The trace's use of the application object and of the trace window (kivdebug_window.cpp).
// Internal to the runtime.
#pragma once

// Creates the hidden trace window and its memo; false when it cannot be made.
bool KivTraceWindowCreate();
// Appends one line (text with its CR LF) at the memo's caret.
void KivTraceWindowAppend(const char* line);
// Makes the trace window visible and brings it to the front.
void KivTraceWindowShow();
// Hides the trace window, then shows it modally until the user closes it.
void KivTraceWindowShowModal();
// Asks the application to terminate (the request is seen by the next loop that retrieves it).
void KivApplicationTerminate();
// A message box through the application object.
int KivApplicationMessageBox(const char* text, const char* caption, unsigned int flags);
