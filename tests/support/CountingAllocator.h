#pragma once
// Global operator new is replaced in executables that compile
// CountingAllocator.cpp: while countAllocations is set, every allocation of
// any thread adds one to allocationCount.

#include <atomic>

namespace tessaline_test {
extern std::atomic<bool> countAllocations;
extern std::atomic<long> allocationCount;
} // namespace tessaline_test
