// "PASSWORD.CPL" stand-in: the screen-saver password check.
//
//   BOOL WINAPI VerifyScreenSavePwd(HWND owner)
//     answers KIV_STUB_VERIFY (default 1), logs "PASSWORD.CPL VerifyScreenSavePwd hwnd=<owner> -> <answer>"
//     It answers as a user would, once the keys and buttons that brought the prompt up are let
//     go (waited for, at most 3 s): the rest of a key chord (the X of Alt+X) reaches the caller
//     while it is asking, however the input of the chord is spread out in time.
//
// Also logs "PASSWORD.CPL load" / "PASSWORD.CPL unload" ("unload at-exit" when the process ends
// with the library still loaded). Handles are written in decimal. Log channel: stub_log.h.
#include "stub_log.h"

static const char kName[] = "PASSWORD.CPL";

extern "C" BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, LPVOID reserved) {
  return kivstub::OnDllMain(inst, reason, reserved, kName);
}

// Whether a key or mouse button is down. The system's state changes when the input is sent,
// before the program has taken it from its queue.
static bool AnyKeyDown() {
  for (int vk = 1; vk < 256; ++vk)
    if (GetAsyncKeyState(vk) & 0x8000) return true;
  return false;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
  for (DWORD start = GetTickCount(); AnyKeyDown() && GetTickCount() - start < 3000;) Sleep(10);
  BOOL answer = kivstub::Answer("KIV_STUB_VERIFY", 1) != 0;
  kivstub::Log("%s VerifyScreenSavePwd hwnd=%lu -> %d", kName, kivstub::Num(owner), answer);
  return answer;
}
