#include "terminate.h"

#include <windows.h>

#include <cstdlib>
#include <exception>

void TerminateMessage(char* Buffer, size_t Size) {
  if (!Buffer || Size == 0) return;
  const char* What = nullptr;
  if (std::exception_ptr P = std::current_exception()) {
    try {
      std::rethrow_exception(P);
    } catch (const std::exception& E) {
      What = E.what();
    } catch (...) {
      What = "Unknown exception";
    }
  }
  const char* Parts[] = {"The program has ended because of an error it could not handle",
                         What ? ":\n\n" : ".", What ? What : ""};
  size_t N = 0;
  for (const char* Part : Parts)
    for (const char* C = Part; *C && N + 1 < Size; ++C) Buffer[N++] = *C;
  Buffer[N] = '\0';
}

// Replaces the runtime's default terminate handler (the one std::terminate calls unless the
// program sets another).
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  static bool Terminating = false;
  if (!Terminating) {
    Terminating = true;
    char Text[512];
    TerminateMessage(Text, sizeof Text);
    OutputDebugStringA(Text);
    char Path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    const char* Name = Path;
    for (const char* C = Path; *C; ++C)
      if (*C == '\\' || *C == '/') Name = C + 1;
    MessageBoxA(nullptr, Text, *Name ? Name : "Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  }
  std::abort();
}
}  // namespace __gnu_cxx
