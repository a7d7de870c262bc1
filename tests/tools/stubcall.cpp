// `stubcall.exe <out file> <library> <export> [arg...]`: loads <library> by name (so the copy
// beside this program is searched first), calls <export> with the arguments, each a number
// (base 0) or "s:<text>" for a pointer to the text, and writes "result=<n> popped=<bytes>" to
// <out file>, or "no-library" / "no-export". Lets a test see which library a process really
// gets for a name under the load order it was started with.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "call_measure.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  FILE* out = fopen(argv[1], "wb");
  if (!out) return 2;
  HMODULE m = LoadLibraryA(argv[2]);
  if (!m) {
    fprintf(out, "no-library\n");
    fclose(out);
    return 1;
  }
  void* fn = reinterpret_cast<void*>(GetProcAddress(m, argv[3]));
  if (!fn) {
    fprintf(out, "no-export\n");
    fclose(out);
    return 1;
  }
  unsigned args[16] = {};
  int n = 0;
  for (int i = 4; i < argc && n < 16; ++i, ++n)
    args[n] = strncmp(argv[i], "s:", 2) == 0 ? static_cast<unsigned>(reinterpret_cast<UINT_PTR>(argv[i] + 2))
                                             : static_cast<unsigned>(strtoul(argv[i], nullptr, 0));
  int popped = -1;
  unsigned result = kiv_call_measure(fn, n, args, &popped);
  FreeLibrary(m);
  fprintf(out, "result=%u popped=%d\n", result, popped);
  fclose(out);
  return 0;
}
