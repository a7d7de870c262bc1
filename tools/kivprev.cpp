// kivprev.exe: stands in for the KivPrev preview program.
//
//   kivprev.exe [--report <file>] [--size WxH] [--timeout MS] [--cmd "<command line>"] ...
//
// The saver looks for a top-level window of class "Kivprev" and, when there is none, starts
// the command line "Kivprev" (no arguments), so the report file may also come from the
// environment: --report, else KIV_KIVPREV_REPORT, else "kivprev.log" beside this program.
// Likewise the safety time-out: --timeout, else KIV_KIVPREV_TIMEOUT, else 60000 ms.
//
// The window of class "Kivprev" (title "KivPrev") has exactly one child, the preview area the
// saver previews into (GetWindow(GW_CHILD)). Everything else, the commands (PostMessage
// WM_APP+1..+4 / WM_CLOSE to the "Kivprev" window) and the report format, is as described in
// previewhost.cpp.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host_window.h"

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  kivhost::Options opts;
  opts.topClass = "Kivprev";
  opts.title = "KivPrev";
  char text[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("KIV_KIVPREV_REPORT", text, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    opts.report = text;
  } else {
    n = GetModuleFileNameA(nullptr, text, MAX_PATH);
    std::string path(text, n < MAX_PATH ? n : 0);
    size_t slash = path.find_last_of("\\/");
    opts.report = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "kivprev.log";
  }
  n = GetEnvironmentVariableA("KIV_KIVPREV_TIMEOUT", text, MAX_PATH);
  if (n > 0 && n < MAX_PATH) opts.timeoutMs = atoi(text);
  std::string error;
  if (!kivhost::ParseArgs(__argc, __argv, opts, error)) {
    fprintf(stderr, "kivprev: %s\n", error.c_str());
    return 2;
  }
  return kivhost::Run(inst, opts);
}
