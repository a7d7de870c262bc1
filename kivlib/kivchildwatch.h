// Watching of a saver form's child windows: their input reaches the form's input rules.
#pragma once

#include <windows.h>

// The window properties set on every watched child.
extern const char kKivChildWatchWndprocProp[];  // "KivChildWatchWndproc": the saved procedure
extern const char kKivChildWatchRootProp[];     // "KivChildWatchRoot": the watching TKivForm

// The window procedure installed on watched children.
LRESULT CALLBACK ChildWatchWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
