// kivtickhook.dll: a message hook that the whole-program tests put on the saver's thread. It
// counts the WM_TIMER messages the thread takes from its queue, in the shared memory named
// "KivE2ETickCount" that the test creates.
#include <windows.h>

namespace {
volatile LONG* Counter() {
  static volatile LONG* Count = [] {
    HANDLE Map = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "KivE2ETickCount");
    return Map ? static_cast<volatile LONG*>(MapViewOfFile(Map, FILE_MAP_WRITE, 0, 0, 0))
               : nullptr;
  }();
  return Count;
}
}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK GetMsgHook(int Code, WPARAM WParam,
                                                            LPARAM LParam) {
  if (Code == HC_ACTION && WParam == PM_REMOVE &&
      reinterpret_cast<MSG*>(LParam)->message == WM_TIMER)
    if (volatile LONG* C = Counter()) InterlockedIncrement(C);
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}
