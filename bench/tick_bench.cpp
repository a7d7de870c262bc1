// The tick of the animation form against the floor for the same drawing, in one process and
// on one window, alternating blocks of ticks so that both see the same conditions.
//
//   tick_bench.exe /s <number> <length> <colours>
//
// (/s is for the saver library's control component, which reads the command line.)
// Prints one line:
//   tick <number> <length> <colours> <ticks> <floor us> <form us|-> <ratio|-> <allocs/tick|->
//        <floor allocs/tick> <first tick us|-> <peak working set KiB>
// Times are medians of single ticks. The form's allocations are counted over every tick after
// the first (which builds the swarm); the floor's count checks the hook and the floor itself.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "alloc_count.h"
#include "benchutil.h"
#include "floor.h"
#include "saver_ticker.h"

using namespace bench;

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "/s") != 0) {
    std::fprintf(stderr, "usage: tick_bench /s <number> <length> <colours>\n");
    return 2;
  }
  const int Number = std::atoi(argv[2]), Length = std::atoi(argv[3]),
            Colours = std::atoi(argv[4]);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);

  std::unique_ptr<TTicker> Form(CreateSaverTicker(Number, Length, Colours));
  HWND Own = nullptr;
  HWND Window = Form ? Form->Window() : (Own = CreateScreenWindow("tick floor"));
  RECT Client;
  GetClientRect(Window, &Client);
  Pump();

  TFloorPainter Floor(Window, Colours, Number, Length, Client.right, Client.bottom);

  double FirstUs = 0;
  if (Form) {
    const double T0 = NowUs();
    Form->Tick();
    FirstUs = NowUs() - T0;
  }
  Pump();

  // Warm-up, and a first estimate of the cost to size the run: about 1.5 s of each.
  double Slowest = 1;
  for (int i = 0; i < 10; ++i) {
    double T0 = NowUs();
    Floor.Tick();
    Slowest = std::max(Slowest, NowUs() - T0);
    if (Form) {
      T0 = NowUs();
      Form->Tick();
      Slowest = std::max(Slowest, NowUs() - T0);
    }
    Pump();
  }
  const int Block = 25;
  const int Ticks = std::clamp(int(1.5e6 / Slowest) / Block * Block, 4 * Block, 4000);

  std::vector<double> FloorUs, FormUs;
  FloorUs.reserve(Ticks);
  FormUs.reserve(Ticks);
  long long FormAllocs = 0, FloorAllocs = 0;
  for (int Done = 0; Done < Ticks; Done += Block) {
    if (Form) {
      for (int i = 0; i < Block; ++i) {
        const long long A0 = AllocationCount();
        const double T0 = NowUs();
        Form->Tick();
        const double T1 = NowUs();
        FormAllocs += AllocationCount() - A0;
        FormUs.push_back(T1 - T0);
      }
      Pump();
    }
    for (int i = 0; i < Block; ++i) {
      const long long A0 = AllocationCount();
      const double T0 = NowUs();
      Floor.Tick();
      const double T1 = NowUs();
      FloorAllocs += AllocationCount() - A0;
      FloorUs.push_back(T1 - T0);
    }
    Pump();
  }

  const double FloorMedian = Median(FloorUs);
  std::printf("tick %d %d %d %d %.1f", Number, Length, Colours, Ticks, FloorMedian);
  if (Form) {
    const double FormMedian = Median(FormUs);
    std::printf(" %.1f %.3f %.3f", FormMedian, FormMedian / FloorMedian,
                double(FormAllocs) / Ticks);
  } else {
    std::printf(" - - -");
  }
  std::printf(" %.3f", double(FloorAllocs) / Ticks);
  if (Form)
    std::printf(" %.0f", FirstUs);
  else
    std::printf(" -");
  std::printf(" %u\n", PeakWorkingSetKb());
  std::fflush(stdout);

  Form.reset();
  if (Own) DestroyWindow(Own);
  return 0;
}
