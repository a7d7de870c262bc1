// The preview host window shared by previewhost.exe and kivprev.exe: a top-level window with
// one child, the preview area (like the monitor picture of the Display Properties), which
// watches and reports the windows that another process creates inside it.
#pragma once
#include <windows.h>
#include <string>

namespace kivhost {

// Commands, posted (or sent) to the top-level window.
enum : UINT {
  kCmdDestroyPreview = WM_APP + 1,  // DestroyWindow(preview area); the host keeps running
  kCmdExitNoDestroy = WM_APP + 2,   // ExitProcess(wParam) with every window still alive
  kCmdReport = WM_APP + 3,          // write the window tree now, even when unchanged
  kCmdQuit = WM_APP + 4,            // destroy the top-level window and exit normally (= WM_CLOSE)
};

struct Options {
  const char* topClass = "KivPreviewHost";
  const char* title = "Preview host";
  std::string report;      // report file, truncated at start
  std::string command;     // saver command line; "{hwnd}" -> decimal, "{hex}" -> 0x hex handle
  int width = 200, height = 150;
  int destroyAfterMs = -1;  // kCmdDestroyPreview by itself after this long
  int exitAfterMs = -1;     // kCmdExitNoDestroy (code 0) by itself after this long
  int timeoutMs = 60000;    // safety: quit normally after this long
};

// Reads "--report F", "--saver P", "--cmd T", "--size WxH", "--destroy-after MS",
// "--exit-after MS", "--timeout MS". Returns false with a message on an unknown argument.
bool ParseArgs(int argc, char** argv, Options& opts, std::string& error);

// Creates the windows, starts the command, runs the message loop; returns the exit code.
int Run(HINSTANCE inst, const Options& opts);

}  // namespace kivhost
