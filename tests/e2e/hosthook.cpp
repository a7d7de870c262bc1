// kivhosthook.dll: a hook that the whole-program tests put on the thread of a preview run
// (WH_CALLWNDPROC, before the run starts). It counts the messages sent to the thread's windows
// in the shared memory named "KivE2EHostHook" that the test creates, and when the count
// reaches the target given there, has the preview host destroy its preview area at once: the
// host's window goes at exactly that point of the run's start.
#include <windows.h>

namespace {

struct THookShared {
  LONG Target;  // the message at which the host's area is destroyed; 0: never
  LONG Count;   // messages seen so far
  LONG Fired;   // 1 once the host has been told
};

THookShared* Shared() {
  static THookShared* S = [] {
    HANDLE Map = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "KivE2EHostHook");
    return Map ? static_cast<THookShared*>(MapViewOfFile(Map, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
  }();
  return S;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK CallWndHook(int Code, WPARAM WParam,
                                                             LPARAM LParam) {
  if (Code == HC_ACTION) {
    if (THookShared* S = Shared()) {
      const LONG N = InterlockedIncrement(&S->Count);
      if (N == S->Target && InterlockedExchange(&S->Fired, 1) == 0) {
        // The preview host's command "destroy the preview area", carried out before it answers.
        if (HWND Host = FindWindowA("KivPreviewHost", nullptr)) {
          DWORD_PTR Answer = 0;
          SendMessageTimeoutA(Host, WM_APP + 1, 0, 0, SMTO_NORMAL, 3000, &Answer);
        }
      }
    }
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}
