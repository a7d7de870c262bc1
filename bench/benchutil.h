// Small helpers shared by the benchmark programs: a microsecond clock, medians, the message
// pump, the peak working set and a full-screen window to paint on.
#pragma once

#include <windows.h>

#include <vector>

namespace bench {

// Microseconds from an arbitrary origin (QueryPerformanceCounter).
double NowUs();
// The median; sorts the samples.
double Median(std::vector<double>& Samples);
// Dispatches every queued message of the thread.
void Pump();
// Peak working set of the process, in KiB; 0 when it cannot be read.
unsigned PeakWorkingSetKb(HANDLE Process = GetCurrentProcess());
// A visible black popup window covering the primary screen, owned by the calling thread.
HWND CreateScreenWindow(const char* Title);

}  // namespace bench
