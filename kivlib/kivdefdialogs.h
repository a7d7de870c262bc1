// The dialogs a saver gets when it names none of its own (password check, password change,
// about box), and the calls to the hot-corner services. Every outside library is loaded for
// one call and released before the function returns.
#pragma once

#include "kivtypes.h"

// The screen-saver password check of "PASSWORD.CPL", owned by Wnd. True when the password was
// accepted, and also when the service is missing.
bool DefaultVerifyPasswordDialog(void* Wnd);
// The password-change dialog of "MPR.DLL" for the provider "SCRSAVE", owned by Wnd.
void DefaultChangePasswordDialog(void* Wnd);
// The library's about box, modal, owned by Wnd and centred on it.
void DefaultAboutDialog(void* Wnd);
INT_PTR CALLBACK AboutDialogProc(HWND Dlg, UINT Msg, WPARAM WParam, LPARAM LParam);

// Whether "Sage.DLL" or "KivHots.dll" reports a running hot-corner service (both are asked).
bool CheckForHots();
// Tells both hot-corner services that the screen-saver settings changed.
void NotifyHots();

// The about box's control identifiers.
constexpr int kKivAboutIconId = 3;
constexpr int kKivAboutFirstLineId = 10;
constexpr int kKivAboutLineCount = 9;
