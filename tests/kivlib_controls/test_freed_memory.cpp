// The test allocator itself: sizes it cannot hold are refused, not wrapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "freed_memory.h"

namespace {

TEST(FreedMemory, ASizeNearTheLimitIsRefusedNotWrapped) {
  for (size_t Below : {size_t(0), size_t(1), size_t(8), size_t(15), size_t(16)}) {
    SCOPED_TRACE(Below);
    volatile size_t Size = SIZE_MAX - Below;
    EXPECT_THROW(::operator delete(::operator new(Size)), std::bad_alloc);
    EXPECT_THROW(::operator delete[](::operator new[](Size)), std::bad_alloc);
    EXPECT_EQ(::operator new(Size, std::nothrow), nullptr);
  }
}

}  // namespace
