// previewhost.exe: stands in for the Display Properties dialog and its monitor picture.
//
//   previewhost.exe --report <file> [--saver <path> | --cmd "<command line>"] [--size WxH]
//                   [--destroy-after MS] [--exit-after MS] [--timeout MS]
//
// Makes a top-level window of class "KivPreviewHost" whose first child (class "KivPreviewArea",
// WxH, default 200x150, at 20,20 in the client area) is the preview area, then starts
// `"<path>" /p <area hwnd in decimal>` (--saver) or the --cmd text with "{hwnd}" replaced by the
// decimal and "{hex}" by the 0x-hex handle. Without either it only hosts (a test can start the
// saver itself with the handle from the report).
//
// Commands, by PostMessage to the top-level window (handle in the report's "host" line, or
// FindWindow("KivPreviewHost", NULL)):
//   WM_APP+1  destroy the preview area (the host keeps running and watching the saver)
//   WM_APP+2  exit at once with exit code wParam, every window left alive
//   WM_APP+3  write the window tree now
//   WM_APP+4 or WM_CLOSE  destroy the top-level window (and so the area) and exit normally
// --destroy-after / --exit-after do the first two by themselves (the destroy to the
// millisecond after the saver is started); --timeout (default 60000 ms, -1 for none) ends the
// host normally so that nothing hangs.
//
// Report: the file is truncated at start; lines (handles and pids in decimal, "\n" ends):
//   host pid=<pid> hwnd=<top> preview=<area> size=<W>x<H>
//   started pid=<saver pid> cmd=<command line>     | start-failed error=<GetLastError> cmd=<...>
//   notify create hwnd=<h> / notify destroy hwnd=<h>  (WM_PARENTNOTIFY seen by the area)
//   tree count=<n>                                   (whenever the tree under the area changes,
//   window depth=<d> hwnd=<h> parent=<p> class=<c> rect=<l>,<t>,<r>,<b> client=<w>x<h> visible=<0|1> pid=<pid>
//                                                    n lines, depth-first, depth 1 = the area's
//                                                    children, rect relative to the parent's client)
//   preview destroyed hwnd=<area>
//   ended pid=<saver pid> code=<exit code>           (the saver process ended)
//   timeout
//   exit without-destroy code=<n>  |  exit code=0   (last line)
#include <windows.h>

#include <cstdio>
#include <string>

#include "host_window.h"

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  kivhost::Options opts;
  std::string error;
  if (!kivhost::ParseArgs(__argc, __argv, opts, error)) {
    fprintf(stderr, "previewhost: %s\n", error.c_str());
    return 2;
  }
  return kivhost::Run(inst, opts);
}
