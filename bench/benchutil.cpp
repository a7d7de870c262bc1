/*
 * Gives the benchmarks timing, statistics and a window to paint on. CreateScreenWindow calls Pump
 * so that the window's first messages are handled before it is returned; the other helpers stand
 * alone.
 */
#include "benchutil.h"

#include <psapi.h>

#include <algorithm>

namespace bench {

double NowUs() {
  // The frequency is fixed while the system runs, so it is read once.
  static LARGE_INTEGER Frequency = [] {
    LARGE_INTEGER F;
    QueryPerformanceFrequency(&F);
    return F;
  }();
  LARGE_INTEGER Now;
  QueryPerformanceCounter(&Now);
  // Converting to double first keeps the product from overflowing; 25 counts at 10 MHz give 2.5.
  return double(Now.QuadPart) * 1e6 / double(Frequency.QuadPart);
}

double Median(std::vector<double>& Samples) {
  if (Samples.empty()) return 0;
  std::sort(Samples.begin(), Samples.end());
  const size_t n = Samples.size();
  // Samples 1, 2, 4 and 9 give 3, the mean of the middle two.
  return n % 2 ? Samples[n / 2] : (Samples[n / 2 - 1] + Samples[n / 2]) / 2;
}

void Pump() {
  MSG Msg;
  while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
}

unsigned PeakWorkingSetKb(HANDLE Process) {
  PROCESS_MEMORY_COUNTERS Counters{};
  Counters.cb = sizeof Counters;
  if (!GetProcessMemoryInfo(Process, &Counters, sizeof Counters)) return 0;
  return unsigned(Counters.PeakWorkingSetSize / 1024);
}

HWND CreateScreenWindow(const char* Title) {
  static const char* const Class = "BenchScreenWindow";
  static bool Registered = false;
  // A second registration of the same class name would fail.
  if (!Registered) {
    WNDCLASSA Wc{};
    Wc.lpfnWndProc = DefWindowProcA;
    Wc.hInstance = GetModuleHandleA(nullptr);
    Wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    Wc.lpszClassName = Class;
    RegisterClassA(&Wc);
    Registered = true;
  }
  HWND Window = CreateWindowExA(0, Class, Title, WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(Window);
  Pump();
  return Window;
}

}  // namespace bench
