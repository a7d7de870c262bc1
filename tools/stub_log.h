// Shared by the stand-in libraries: the answer a test sets and the call log.
//
// Answers come from environment variables, read afresh at every call, so a test can change
// them between calls and child processes inherit them. A number is read with base 0
// (decimal, 0x hex); an unset or empty variable gives the library's default.
//
// Log: one line per event, appended to the file named by KIV_STUB_LOG, or, when that is
// unset, to "<library path>.log" beside the library. Every line starts with the library's
// name, ends in "\n", and is written with a single append so that several processes can
// share one file.
#pragma once
#include <windows.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kivstub {

inline HMODULE& Self() {
  static HMODULE self = nullptr;
  return self;
}

inline void Log(const char* fmt, ...) {
  char path[MAX_PATH + 8];
  DWORD n = GetEnvironmentVariableA("KIV_STUB_LOG", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    n = GetModuleFileNameA(Self(), path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    lstrcatA(path, ".log");
  }
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  int len = vsnprintf(line, sizeof line - 1, fmt, ap);
  va_end(ap);
  if (len < 0) return;
  if (len > static_cast<int>(sizeof line) - 2) len = sizeof line - 2;
  line[len++] = '\n';
  HANDLE f = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(len), &written, nullptr);
  CloseHandle(f);
}

inline long Answer(const char* var, long def) {
  char text[64];
  DWORD n = GetEnvironmentVariableA(var, text, sizeof text);
  if (n == 0 || n >= sizeof text) return def;
  char* end = nullptr;
  long v = strtol(text, &end, 0);
  return end == text ? def : v;
}

inline unsigned long Num(const void* p) { return static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(p)); }

// DllMain body: records the loads and releases, so tests can see that a caller keeps a
// library only for the length of one call.
inline BOOL OnDllMain(HINSTANCE inst, DWORD reason, LPVOID reserved, const char* name) {
  if (reason == DLL_PROCESS_ATTACH) {
    Self() = inst;
    DisableThreadLibraryCalls(inst);
    Log("%s load", name);
  } else if (reason == DLL_PROCESS_DETACH) {
    Log(reserved ? "%s unload at-exit" : "%s unload", name);
  }
  return TRUE;
}

}  // namespace kivstub
