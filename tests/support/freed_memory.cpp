// The test allocator of freed_memory.h. Each block carries a header; a freed block is filled
// with the pattern and joins a quarantine list. Past QuarantineLimit bytes the oldest blocks
// are checked and given back to the C heap.
#include "freed_memory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned LiveMagic = 0x4C1FE000u;
constexpr unsigned FreedMagic = 0xF4EED000u;
constexpr unsigned WrittenMagic = 0xF4EED001u;  // freed, written to, already counted
constexpr size_t QuarantineLimit = 256u << 20;

struct alignas(8) THeader {
  THeader* Next;
  size_t Size;
  unsigned Magic;
  unsigned Pad;
};

struct TQuarantine {
  THeader* First = nullptr;
  THeader* Last = nullptr;
  size_t Bytes = 0;
  int Written = 0;
};

// Zero-initialised before any constructor runs: allocations may come from any static start-up.
TQuarantine gQuarantine;
volatile LONG gLock = 0;
volatile LONG gAgain = 0;

struct TLock {
  TLock() {
    while (InterlockedCompareExchange(&gLock, 1, 0) != 0) Sleep(0);
  }
  ~TLock() { InterlockedExchange(&gLock, 0); }
};

unsigned char* Body(THeader* H) { return reinterpret_cast<unsigned char*>(H + 1); }

bool Intact(THeader* H) {
  const unsigned char* B = Body(H);
  for (size_t I = 0; I < H->Size; ++I)
    if (B[I] != freedmem::FreedByte) return false;
  return true;
}

void Check(THeader* H) {
  if (H->Magic == FreedMagic && !Intact(H)) {
    H->Magic = WrittenMagic;
    ++gQuarantine.Written;
  }
}

void* Allocate(size_t Size) {
  if (Size > SIZE_MAX - sizeof(THeader)) return nullptr;  // the header would wrap the size
  THeader* H = static_cast<THeader*>(std::malloc(sizeof(THeader) + (Size ? Size : 1)));
  if (!H) return nullptr;
  H->Next = nullptr;
  H->Size = Size;
  H->Magic = LiveMagic;
  return Body(H);
}

void* AllocateOrThrow(size_t Size) {
  for (;;) {
    if (void* P = Allocate(Size)) return P;
    std::new_handler Handler = std::get_new_handler();
    if (!Handler) throw std::bad_alloc();
    Handler();
  }
}

void Release(void* P) {
  if (!P) return;
  THeader* H = static_cast<THeader*>(P) - 1;
  if (H->Magic != LiveMagic) {
    // Deleted again (or never ours): left alone rather than corrupt the heap, and counted
    // with the writes.
    if (H->Magic == FreedMagic || H->Magic == WrittenMagic) InterlockedIncrement(&gAgain);
    return;
  }
  H->Magic = FreedMagic;
  std::memset(Body(H), freedmem::FreedByte, H->Size);
  TLock Lock;
  TQuarantine& Q = gQuarantine;
  if (Q.Last)
    Q.Last->Next = H;
  else
    Q.First = H;
  Q.Last = H;
  Q.Bytes += H->Size;
  while (Q.Bytes > QuarantineLimit && Q.First != H) {
    THeader* Old = Q.First;
    Q.First = Old->Next;
    Q.Bytes -= Old->Size;
    Check(Old);
    std::free(Old);
  }
}

}  // namespace

namespace freedmem {

bool IsFreed(const void* P) {
  const unsigned char* C = static_cast<const unsigned char*>(P);
  TLock Lock;
  for (THeader* H = gQuarantine.First; H; H = H->Next)
    if (C >= Body(H) && C < Body(H) + (H->Size ? H->Size : 1)) return true;
  return false;
}

int WritesAfterFree() {
  TLock Lock;
  for (THeader* H = gQuarantine.First; H; H = H->Next) Check(H);
  return gQuarantine.Written + static_cast<int>(gAgain);
}

}  // namespace freedmem

namespace {

// At the end of the program's tests every block still held is checked: a write into a freed
// block anywhere, or a second delete, fails the program.
class TWritesAfterFreeCheck : public testing::Environment {
public:
  void TearDown() override {
    const int Written = freedmem::WritesAfterFree();
    if (Written) ADD_FAILURE() << Written << " freed block(s) written to or deleted again";
  }
};

const testing::Environment* const gCheck =
    testing::AddGlobalTestEnvironment(new TWritesAfterFreeCheck);

}  // namespace

void* operator new(size_t Size) { return AllocateOrThrow(Size); }
void* operator new[](size_t Size) { return AllocateOrThrow(Size); }
void* operator new(size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, size_t) noexcept { Release(P); }
void operator delete[](void* P, size_t) noexcept { Release(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P); }
