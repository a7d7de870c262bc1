// Hot-corner service stand-in, built twice: as "KivHots.dll" (KIV_HOTS_SAGE undefined) and as
// "Sage.DLL" (KIV_HOTS_SAGE defined).
//
//   BOOL WINAPI System_Agent_Detect(void)
//     answers KIV_STUB_HOTS for KivHots.dll, KIV_STUB_SAGE for Sage.DLL (default 1 for both),
//     logs "<lib> System_Agent_Detect -> <answer>"
//   BOOL WINAPI Screen_Saver_Changed(void)
//     returns 1, logs "<lib> Screen_Saver_Changed"
//
// Also logs "<lib> load" / "<lib> unload" ("unload at-exit" when the process ends with the
// library still loaded). Log channel: stub_log.h.
#include "stub_log.h"

#ifdef KIV_HOTS_SAGE
static const char kName[] = "Sage.DLL";
static const char kAnswerVar[] = "KIV_STUB_SAGE";
#else
static const char kName[] = "KivHots.dll";
static const char kAnswerVar[] = "KIV_STUB_HOTS";
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, LPVOID reserved) {
  return kivstub::OnDllMain(inst, reason, reserved, kName);
}

extern "C" __declspec(dllexport) BOOL WINAPI System_Agent_Detect() {
  BOOL answer = kivstub::Answer(kAnswerVar, 1) != 0;
  kivstub::Log("%s System_Agent_Detect -> %d", kName, answer);
  return answer;
}

extern "C" __declspec(dllexport) BOOL WINAPI Screen_Saver_Changed() {
  kivstub::Log("%s Screen_Saver_Changed", kName);
  return TRUE;
}
