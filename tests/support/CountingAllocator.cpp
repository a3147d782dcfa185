/*
 * Replaces global operator new and delete with malloc and free, counting allocations while the
 * flag is set.
 */
#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

// Our operator new is malloc, so free is its match; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace tessaline_test {
std::atomic<bool> countAllocations {false};
std::atomic<long> allocationCount {0};
} // namespace tessaline_test

void* operator new(std::size_t n)
{
    if (tessaline_test::countAllocations.load(std::memory_order_relaxed))
        tessaline_test::allocationCount.fetch_add(1, std::memory_order_relaxed);
    // Asks for at least one byte, as malloc(0) may return null without having failed.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array counts once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
