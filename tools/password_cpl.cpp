// "PASSWORD.CPL" stand-in: the screen-saver password check.
//
//   BOOL WINAPI VerifyScreenSavePwd(HWND owner)
//     answers KIV_STUB_VERIFY (default 1), logs "PASSWORD.CPL VerifyScreenSavePwd hwnd=<owner> -> <answer>"
//
// Also logs "PASSWORD.CPL load" / "PASSWORD.CPL unload" ("unload at-exit" when the process ends
// with the library still loaded). Handles are written in decimal. Log channel: stub_log.h.
#include "stub_log.h"

static const char kName[] = "PASSWORD.CPL";

extern "C" BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, LPVOID reserved) {
  return kivstub::OnDllMain(inst, reason, reserved, kName);
}

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
  BOOL answer = kivstub::Answer("KIV_STUB_VERIFY", 1) != 0;
  kivstub::Log("%s VerifyScreenSavePwd hwnd=%lu -> %d", kName, kivstub::Num(owner), answer);
  return answer;
}
