// A test allocator: the test executable that links freed_memory.cpp has its global operator
// new and delete replaced. A freed block is filled with FreedByte and kept, not handed out
// again (the last 256 MB freed), so a read through a dangling pointer sees the pattern and a
// write into it is found by WritesAfterFree. At the end of the program's tests every block
// still held is checked, and a write into a freed block (or a second delete) fails the program.
// A size that cannot be had, header included, raises std::bad_alloc.
#pragma once

namespace freedmem {

constexpr unsigned char FreedByte = 0xDD;

// True when P points into a block that has been freed.
bool IsFreed(const void* P);

// The number of freed blocks written to since they were freed, found so far (each block
// counted once), and of deletes of a block already freed. Checks every block still held.
int WritesAfterFree();

}  // namespace freedmem
