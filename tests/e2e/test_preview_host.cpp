// A preview whose host goes while it starts, as a user meets it who moves quickly through the
// list of savers in Display Properties, or closes the settings as the preview starts. The
// preview host's area is destroyed at moments swept across the start of /p: by time, and at
// each message that the run's windows are sent (a hook on the run's thread, where timing alone
// hits a moment too rarely). Every run ends with no window and no process left.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "e2e_support.h"

namespace {

using namespace e2e;

// What the hook of kivhosthook.dll shares with the test (see hosthook.cpp).
struct THookShared {
  LONG Target;
  LONG Count;
  LONG Fired;
};

std::string Field(const std::string& Line, const std::string& Key) {
  size_t At = Line.find(" " + Key + "=");
  if (At == std::string::npos) return "";
  At += Key.size() + 2;
  return Line.substr(At, Line.find(' ', At) - At);
}

// The value of a field of the first report line that starts with Prefix, waited for.
std::string ReportField(const std::string& Report, const std::string& Prefix,
                        const std::string& Key, DWORD Ms) {
  std::string Value;
  WaitFor([&] {
    for (const std::string& L : Lines(Report))
      if (L.rfind(Prefix, 0) == 0) Value = Field(" " + L, Key);
    return !Value.empty();
  }, Ms);
  return Value;
}

class HostGoneDuringTheStart : public ::testing::Test {
protected:
  void SetUp() override { Report = TempName("hostgone") + ".txt"; }
  void TearDown() override {
    DeleteFileA(Report.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kAppDefaults);
  }
  // Follows the saver after its host's area went: it must end within a few seconds and never
  // show a window of its own (an error box is one). Empty when all went well.
  std::string Follow(TProcess& Saver) {
    if (!Saver.Handle()) return "";  // ended before it could be followed
    std::string Shown;
    const bool Ended = WaitFor([&] {
      for (HWND W : VisibleWindowsOf(Saver.Pid()))
        if (Shown.empty()) Shown = ClassOf(W) + " '" + TextOf(W) + "'" + Describe(Saver.Pid());
      return Saver.Ended(0);
    }, 5000);
    if (!Shown.empty()) return "a window was shown: " + Shown;
    if (!Ended) return "the process is left" + Describe(Saver.Pid());
    return "";
  }
  std::string Report;
};

// The area destroyed a given number of milliseconds after the host starts the saver, swept
// across the start, on the 9x family and on NT.
TEST_F(HostGoneDuringTheStart, AtMomentsSweptByTime) {
  int Runs = 0;
  for (const char* Version : {"win98", "nt40"}) {
    ASSERT_TRUE(WriteText(kAppDefaults, "Version", Version));
    for (int Ms = 0; Ms <= 240; Ms += 12) {
      SCOPED_TRACE(std::string(Version) + " " + std::to_string(Ms) + " ms");
      TProcess Host, Saver;
      DeleteFileA(Report.c_str());  // no line of the run before is taken for this one's
      ASSERT_TRUE(Host.Start("\"" + ToolPath("previewhost.exe") + "\" --report \"" + Report +
                             "\" --saver \"" + SaverPath() + "\" --destroy-after " +
                             std::to_string(Ms) + " --timeout 20000"));
      const std::string Pid = ReportField(Report, "started pid=", "pid", 10000);
      ASSERT_FALSE(Pid.empty()) << "the host did not start the saver";
      Saver.Adopt(std::stoul(Pid));
      ASSERT_FALSE(ReportField(Report, "preview destroyed", "hwnd", 5000).empty());
      EXPECT_EQ(Follow(Saver), "");
      ++Runs;
    }
  }
  EXPECT_EQ(Runs, 42);
}

// The area destroyed at the n-th message sent to the run's windows, for every n of the start:
// the hook goes on the run's thread before the thread runs.
TEST_F(HostGoneDuringTheStart, AtEachMessageOfTheStart) {
  HANDLE Map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                  "KivE2EHostHook");
  ASSERT_NE(Map, nullptr);
  auto* Shared = static_cast<THookShared*>(MapViewOfFile(Map, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(Shared, nullptr);
  HMODULE Dll = LoadLibraryA((ExeDir() + "\\kivhosthook.dll").c_str());
  ASSERT_NE(Dll, nullptr);
  auto Proc =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(Dll, "CallWndHook")));
  ASSERT_NE(Proc, nullptr);

  // The preview inside the area, as the host reports it: the proxy and the form of the run.
  auto PreviewUp = [&](DWORD Pid, DWORD Ms) {
    return WaitFor([&] {
      int N = 0;
      for (const std::string& L : Lines(Report))
        if (L.rfind("tree count=", 0) == 0)
          N = 0;
        else if (L.rfind("window ", 0) == 0 && Field(L, "pid") == std::to_string(Pid))
          ++N;
      return N >= 2;
    }, Ms);
  };
  // One run of the preview with the area destroyed at message Target (0: by the test, once
  // the preview runs). Up is the count of messages when the preview was seen running, Later
  // the count a second after; Fired whether the hook reached the target. A target the run
  // never reaches (the messages after the start vary) is a host that goes later: the test
  // destroys the area then.
  struct TRun {
    LONG Up = 0, Later = 0;
    bool Fired = false;
  };
  auto Run = [&](LONG Target, TRun& R) -> std::string {
    Shared->Target = Target;
    Shared->Count = 0;
    Shared->Fired = 0;
    TProcess Host;
    DeleteFileA(Report.c_str());
    if (!Host.Start("\"" + ToolPath("previewhost.exe") + "\" --report \"" + Report +
                    "\" --timeout 20000"))
      return "no host";
    const std::string Area = ReportField(Report, "host pid=", "preview", 10000);
    if (Area.empty()) return "the host did not come up";
    std::string Cmd = SaverCommand("/p " + Area);
    STARTUPINFOA Si{};
    Si.cb = sizeof Si;
    PROCESS_INFORMATION Pi{};
    if (!CreateProcessA(nullptr, &Cmd[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &Si, &Pi))
      return "the saver did not start";
    HHOOK Hook = SetWindowsHookExA(WH_CALLWNDPROC, Proc, Dll, Pi.dwThreadId);
    ResumeThread(Pi.hThread);
    CloseHandle(Pi.hThread);
    CloseHandle(Pi.hProcess);
    TProcess Saver;
    Saver.Adopt(Pi.dwProcessId);
    std::string Fault;
    if (!Hook) {
      Fault = "no hook";
    } else if (Target == 0) {
      // The preview runs inside the area. Then the host lets it go.
      const bool Up = PreviewUp(Pi.dwProcessId, 10000);
      R.Up = Shared->Count;
      Sleep(1000);
      R.Later = Shared->Count;
      if (!Up) Fault = "the preview did not come up";
      PostMessageA(FindWindowA("KivPreviewHost", nullptr), WM_APP + 1, 0, 0);
    } else {
      R.Fired = WaitFor([&] { return Shared->Fired != 0; }, 3000);
      if (!R.Fired) PostMessageA(FindWindowA("KivPreviewHost", nullptr), WM_APP + 1, 0, 0);
    }
    if (Fault.empty()) Fault = Follow(Saver);
    if (Hook) UnhookWindowsHookEx(Hook);
    return Fault;
  };

  TRun Calibration;
  ASSERT_EQ(Run(0, Calibration), "");
  ASSERT_GT(Calibration.Up, 5) << "the hook saw no start";
  std::cout << Calibration.Up << " messages until the preview ran, " << Calibration.Later
            << " a second later" << std::endl;
  for (LONG N = 1; N <= Calibration.Later && N <= 120; ++N) {
    TRun R;
    EXPECT_EQ(Run(N, R), "") << "the host gone at message " << N;
    if (N <= Calibration.Up) {
      EXPECT_TRUE(R.Fired) << "the start never reached message " << N;
    }
  }
  UnmapViewOfFile(Shared);
  CloseHandle(Map);
}

}  // namespace
