/*
 * Counts allocations by two routes that feed gCount. A static object walks the executable's import
 * table at start-up, saves the addresses of the runtime's allocators and puts counting wrappers in
 * their slots; the replaced operator new counts on its own and calls the saved malloc directly.
 * Freeing does not lower the count, so a stretch of code is measured by the difference of two
 * AllocationCount readings.
 */
#include "alloc_count.h"

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The benchmarks run on one thread; a plain counter is enough and costs nothing to read.
long long gCount = 0;

using TMalloc = void*(__cdecl*)(std::size_t);
using TCalloc = void*(__cdecl*)(std::size_t, std::size_t);
using TRealloc = void*(__cdecl*)(void*, std::size_t);
using TStrdup = char*(__cdecl*)(const char*);
// These are constant-initialised, so no later initialiser resets the addresses that Redirect
// saves.
TMalloc gMalloc = nullptr;
TCalloc gCalloc = nullptr;
TRealloc gRealloc = nullptr;
TStrdup gStrdup = nullptr;

void* __cdecl CountMalloc(std::size_t Size) {
  ++gCount;
  return gMalloc(Size);
}
void* __cdecl CountCalloc(std::size_t Count, std::size_t Size) {
  ++gCount;
  return gCalloc(Count, Size);
}
void* __cdecl CountRealloc(void* Block, std::size_t Size) {
  // Each call counts once, whether or not the block moves.
  ++gCount;
  return gRealloc(Block, Size);
}
char* __cdecl CountStrdup(const char* Text) {
  ++gCount;
  return gStrdup(Text);
}

// Points the executable's imports of the C allocators at the counters.
void Redirect() {
  BYTE* Base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* Dos = reinterpret_cast<IMAGE_DOS_HEADER*>(Base);
  auto* Nt = reinterpret_cast<IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& Dir = Nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!Dir.VirtualAddress) return;
  for (auto* Import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(Base + Dir.VirtualAddress);
       Import->Name; ++Import) {
    if (_stricmp(reinterpret_cast<const char*>(Base + Import->Name), "msvcrt.dll") != 0) continue;
    // The two tables run in parallel: the first keeps the imported names, the second holds the
    // addresses that the loader filled in and that calls go through.
    auto* Names = reinterpret_cast<IMAGE_THUNK_DATA*>(Base + Import->OriginalFirstThunk);
    auto* Slots = reinterpret_cast<IMAGE_THUNK_DATA*>(Base + Import->FirstThunk);
    for (; Names->u1.AddressOfData; ++Names, ++Slots) {
      if (IMAGE_SNAP_BY_ORDINAL(Names->u1.Ordinal)) continue;
      const char* Name = reinterpret_cast<const char*>(
          reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(Base + Names->u1.AddressOfData)->Name);
      void* Counter = nullptr;
      // The original is saved before the slot is replaced, or the wrapper would have nothing to
      // call.
      void* Original = reinterpret_cast<void*>(Slots->u1.Function);
      if (!std::strcmp(Name, "malloc")) {
        gMalloc = reinterpret_cast<TMalloc>(Original);
        Counter = reinterpret_cast<void*>(&CountMalloc);
      } else if (!std::strcmp(Name, "calloc")) {
        gCalloc = reinterpret_cast<TCalloc>(Original);
        Counter = reinterpret_cast<void*>(&CountCalloc);
      } else if (!std::strcmp(Name, "realloc")) {
        gRealloc = reinterpret_cast<TRealloc>(Original);
        Counter = reinterpret_cast<void*>(&CountRealloc);
      } else if (!std::strcmp(Name, "_strdup") || !std::strcmp(Name, "strdup")) {
        gStrdup = reinterpret_cast<TStrdup>(Original);
        Counter = reinterpret_cast<void*>(&CountStrdup);
      }
      if (!Counter) continue;
      DWORD Old;
      // The slot may lie in a read-only page. The second call restores the old protection and
      // passes Old again because the last argument may not be null.
      VirtualProtect(&Slots->u1.Function, sizeof Slots->u1.Function, PAGE_READWRITE, &Old);
      Slots->u1.Function = reinterpret_cast<ULONG_PTR>(Counter);
      VirtualProtect(&Slots->u1.Function, sizeof Slots->u1.Function, Old, &Old);
    }
  }
}

// Early among the static initialisers; operator new counts from the very first call anyway.
struct TRedirect {
  TRedirect() { Redirect(); }
};
// 101 is the earliest priority open to user code.
TRedirect gRedirect __attribute__((init_priority(101)));

void* CountedNew(std::size_t Size) {
  ++gCount;
  // operator new must return a non-null pointer even for size 0, where malloc may give null.
  if (Size == 0) Size = 1;
  for (;;) {
    // Straight to the runtime, past the counter: this allocation is counted once, here.
    if (void* p = gMalloc ? gMalloc(Size) : std::malloc(Size)) return p;
    // A handler may free some memory or throw, so the loop tries again once it returns.
    std::new_handler Handler = std::get_new_handler();
    if (!Handler) throw std::bad_alloc();
    Handler();
  }
}

}  // namespace

long long bench::AllocationCount() { return gCount; }

void* operator new(std::size_t Size) { return CountedNew(Size); }
void* operator new[](std::size_t Size) { return CountedNew(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(Size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(Size);
  } catch (...) {
    return nullptr;
  }
}
// Blocks from CountedNew come from the runtime's malloc, so free is their match.
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete[](void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete[](void* Block, std::size_t) noexcept { std::free(Block); }
