// A test allocator: the test executable that links freed_memory.cpp has its global operator
// new and delete replaced. A freed block is filled with FreedByte and kept (never handed out
// again), so a read through a dangling pointer sees the pattern and a write into it is found
// by WritesAfterFree, a second delete by FreedAgain.
#pragma once

namespace freedmem {

constexpr unsigned char FreedByte = 0xDD;

// True when P points into a block that has been freed.
bool IsFreed(const void* P);

// The number of freed blocks written to since they were freed, found so far (each block
// counted once). Checks every block still held.
int WritesAfterFree();

// The number of deletes of a block already freed.
int FreedAgain();

}  // namespace freedmem
