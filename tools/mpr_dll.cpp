// "MPR.DLL" stand-in: the password-change entry of the network provider router.
//
//   DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, DWORD reserved2)
//     answers KIV_STUB_CHANGE (default 0), logs
//     "MPR.DLL PwdChangePasswordA provider=<text or (null)> hwnd=<owner> arg3=<n> arg4=<n> -> <answer>"
//
// Also logs "MPR.DLL load" / "MPR.DLL unload" ("unload at-exit" when the process ends with the
// library still loaded). Handles and numbers are written in decimal. Log channel: stub_log.h.
#include "stub_log.h"

static const char kName[] = "MPR.DLL";

extern "C" BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, LPVOID reserved) {
  return kivstub::OnDllMain(inst, reason, reserved, kName);
}

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD arg3,
                                                                 DWORD arg4) {
  DWORD answer = static_cast<DWORD>(kivstub::Answer("KIV_STUB_CHANGE", 0));
  kivstub::Log("%s PwdChangePasswordA provider=%s hwnd=%lu arg3=%lu arg4=%lu -> %lu", kName,
               provider ? provider : "(null)", kivstub::Num(owner), static_cast<unsigned long>(arg3),
               static_cast<unsigned long>(arg4), static_cast<unsigned long>(answer));
  return answer;
}
