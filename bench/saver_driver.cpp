// Runs full-screen savers as a user would meet them and times them from outside.
//
//   saver_driver.exe startup <repeats> <floor saver> <saver>
//     After one unrecorded run of each, alternates runs of the two with "/s" at the saver's
//     stored settings. Each run: start-up
//     from CreateProcess to the first painted tick, seen on the screen (below); then, after
//     the saver has run for 300 ms, end of run: from a mouse move beyond the threshold
//     (SendInput) to the exit of the process. Prints per saver
//       startup <name> <median ms> <min ms>   and   end <name> <median ms> <max ms>
//   saver_driver.exe steady <ready file> <seconds> <saver> [<number> <length> <colour> [args]]
//     With settings, stores them as for memory ("args": also on the saver's command line,
//     after /s). Starts the saver, and 1 s after its first painted tick creates the ready file
//     and lets the saver run on undisturbed for the seconds given and 6 s more, then ends it
//     as a user would. The measurement is made from outside the emulation meanwhile
//     (scripts/bench.sh). Prints "steady-run <name> ok".
//   saver_driver.exe memory <saver> [<number> <length> <colour>]
//     With settings, stores them first as the saver's registry values (DWORDs under
//     HKCU\Software\KivNest\<title>, the title being the file name without its extension).
//     Runs the saver for 2 s after its first painted tick and prints
//       memory <name> <number|-> <length|-> <colour|-> <peak working set KiB>
//
// The first painted tick is seen by polling the 10 by 10 pixels around the screen's centre,
// where every pelm starts and the floor saver paints its square, for a colour that is neither
// black, white nor grey (the bare X root shows a black and white pattern; the savers' colours
// are pastels). The cursor is parked at (100, 100) before each start, away from the centre.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "benchutil.h"

using namespace bench;

namespace {

constexpr int kSpot = 10;

struct TScreenProbe {
  HDC Screen = GetDC(nullptr);
  HDC Memory = CreateCompatibleDC(Screen);
  void* Bits = nullptr;
  HBITMAP Bitmap = nullptr;
  int X = GetSystemMetrics(SM_CXSCREEN) / 2 - kSpot / 2;
  int Y = GetSystemMetrics(SM_CYSCREEN) / 2 - kSpot / 2;

  TScreenProbe() {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = kSpot;
    Info.bmiHeader.biHeight = -kSpot;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    Bitmap = CreateDIBSection(Memory, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    SelectObject(Memory, Bitmap);
  }
  ~TScreenProbe() {
    DeleteDC(Memory);
    DeleteObject(Bitmap);
    ReleaseDC(nullptr, Screen);
  }
  // Whether the spot shows a coloured pixel.
  bool Coloured() {
    BitBlt(Memory, 0, 0, kSpot, kSpot, Screen, X, Y, SRCCOPY);
    GdiFlush();
    const unsigned* Pixel = static_cast<const unsigned*>(Bits);
    for (int i = 0; i < kSpot * kSpot; ++i) {
      const int B = Pixel[i] & 0xFF, G = Pixel[i] >> 8 & 0xFF, R = Pixel[i] >> 16 & 0xFF;
      if (std::max({R, G, B}) - std::min({R, G, B}) >= 64) return true;
    }
    return false;
  }
};

std::string Title(const std::string& Path) {
  std::string Name = Path.substr(Path.find_last_of("\\/") + 1);
  return Name.substr(0, Name.find('.'));
}

void StoreSettings(const std::string& Path, int Number, int Length, int Colour) {
  HKEY Key;
  const std::string Sub = "Software\\KivNest\\" + Title(Path);
  if (RegCreateKeyExA(HKEY_CURRENT_USER, Sub.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &Key,
                      nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr, "saver_driver: cannot create HKCU\\%s\n", Sub.c_str());
    std::exit(1);
  }
  const std::pair<const char*, int> Values[] = {{"Number", Number}, {"Length", Length},
                                                {"Colour", Colour}};
  for (const auto& V : Values) {
    const DWORD Data = DWORD(V.second);
    RegSetValueExA(Key, V.first, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Data), sizeof Data);
  }
  RegCloseKey(Key);
}

void MoveMouse(int X, int Y) {
  INPUT In{};
  In.type = INPUT_MOUSE;
  In.mi.dx = LONG((X * 65535.0) / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
  In.mi.dy = LONG((Y * 65535.0) / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
  In.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &In, sizeof In);
}

struct TRun {
  double StartupMs = -1;
  double EndMs = -1;
  unsigned PeakKb = 0;
};

// One run of the saver with /s (and Extra on its command line): start-up, RunMs of animation
// (or what Running does while the saver runs), then the end of the run.
TRun RunSaver(const std::string& Path, int RunMs, const std::string& Extra = "",
              const std::function<void()>& Running = nullptr) {
  TRun Run;
  TScreenProbe Probe;
  SetCursorPos(100, 100);
  for (int i = 0; i < 2000 && Probe.Coloured(); ++i) Sleep(1);  // the last run's leftovers
  if (Probe.Coloured()) {
    std::fprintf(stderr, "saver_driver: the screen's centre is coloured before the start\n");
    return Run;
  }

  std::string Command = "\"" + Path + "\" /s" + Extra;
  STARTUPINFOA Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  const double T0 = NowUs();
  if (!CreateProcessA(nullptr, &Command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                      &Process)) {
    std::fprintf(stderr, "saver_driver: cannot start %s (%lu)\n", Path.c_str(), GetLastError());
    return Run;
  }
  const double Deadline = T0 + 20e6;
  while (!Probe.Coloured() && NowUs() < Deadline &&
         WaitForSingleObject(Process.hProcess, 1) == WAIT_TIMEOUT) {
  }
  const double T1 = NowUs();
  if (Probe.Coloured()) Run.StartupMs = (T1 - T0) / 1000;
  else std::fprintf(stderr, "saver_driver: %s painted nothing at the centre\n", Path.c_str());

  if (Running && Run.StartupMs >= 0) Running();
  if (WaitForSingleObject(Process.hProcess, RunMs) == WAIT_TIMEOUT) {
    Run.PeakKb = PeakWorkingSetKb(Process.hProcess);
    // A move below the threshold first: the saver's first move may be swallowed.
    MoveMouse(101, 100);
    Sleep(100);
    const double T2 = NowUs();
    MoveMouse(400, 400);
    if (WaitForSingleObject(Process.hProcess, 10000) == WAIT_OBJECT_0)
      Run.EndMs = (NowUs() - T2) / 1000;
    else
      std::fprintf(stderr, "saver_driver: %s did not end on the mouse move\n", Path.c_str());
  }
  if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(Process.hProcess, 1);
    WaitForSingleObject(Process.hProcess, 5000);
  }
  CloseHandle(Process.hThread);
  CloseHandle(Process.hProcess);
  return Run;
}

double MedianOf(std::vector<double> V) { return Median(V); }

}  // namespace

int main(int argc, char** argv) {
  const std::string Mode = argc > 1 ? argv[1] : "";
  if (Mode == "startup" && argc == 5) {
    const int Repeats = std::atoi(argv[2]);
    const std::string Paths[2] = {argv[3], argv[4]};
    std::vector<double> Startup[2], End[2];
    // One unrecorded run of each first: the first start in a prefix loads what later ones find.
    for (int s = 0; s < 2; ++s) RunSaver(Paths[s], 300);
    for (int r = 0; r < Repeats; ++r)
      for (int s = 0; s < 2; ++s) {
        const TRun Run = RunSaver(Paths[s], 300);
        if (Run.StartupMs >= 0) Startup[s].push_back(Run.StartupMs);
        if (Run.EndMs >= 0) End[s].push_back(Run.EndMs);
      }
    for (int s = 0; s < 2; ++s) {
      if (Startup[s].empty() || End[s].empty()) return 1;
      std::printf("startup %s %.1f %.1f\n", Title(Paths[s]).c_str(), MedianOf(Startup[s]),
                  *std::min_element(Startup[s].begin(), Startup[s].end()));
      std::printf("end %s %.1f %.1f\n", Title(Paths[s]).c_str(), MedianOf(End[s]),
                  *std::max_element(End[s].begin(), End[s].end()));
    }
    return 0;
  }
  if (Mode == "memory" && (argc == 3 || argc == 6)) {
    const std::string Path = argv[2];
    if (argc == 6) StoreSettings(Path, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    const TRun Run = RunSaver(Path, 2000);
    if (Run.PeakKb == 0) return 1;
    if (argc == 6)
      std::printf("memory %s %s %s %s %u\n", Title(Path).c_str(), argv[3], argv[4], argv[5],
                  Run.PeakKb);
    else
      std::printf("memory %s - - - %u\n", Title(Path).c_str(), Run.PeakKb);
    return 0;
  }
  if (Mode == "steady" && (argc == 5 || argc == 8 || argc == 9)) {
    const std::string Ready = argv[2], Path = argv[4];
    const int Seconds = std::atoi(argv[3]);
    std::string Extra;
    if (argc >= 8) {
      StoreSettings(Path, std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
      if (argc == 9 && std::string(argv[8]) == "args")
        Extra = std::string(" ") + argv[5] + " " + argv[6] + " " + argv[7];
    }
    bool Signalled = false;
    const TRun Run = RunSaver(Path, 100, Extra, [&] {
      Sleep(1000);  // past the first ticks
      HANDLE F = CreateFileA(Ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (F == INVALID_HANDLE_VALUE) return;
      CloseHandle(F);
      Signalled = true;
      Sleep(DWORD(Seconds) * 1000 + 6000);  // the measurement, from outside, and a margin
    });
    if (!Signalled || Run.EndMs < 0) return 1;
    std::printf("steady-run %s ok\n", Title(Path).c_str());
    return 0;
  }
  std::fprintf(stderr,
               "usage: saver_driver startup <repeats> <floor saver> <saver>\n"
               "       saver_driver memory <saver> [<number> <length> <colour>]\n"
               "       saver_driver steady <ready file> <seconds> <saver>\n"
               "                           [<number> <length> <colour> [args]]\n");
  return 2;
}
