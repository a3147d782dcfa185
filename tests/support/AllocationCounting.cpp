/*
 * Replaces global operator new and delete with malloc and free and counts on the way. The new
 * forms go through allocate or allocateAligned, which both call noteAllocation before they take
 * memory; it updates the per-thread, process-wide and watched-thread counts independently of each
 * other. Nothing on that path may use operator new itself, or it would call itself without end.
 */
#include "AllocationCounting.h"

#include <cstdlib>
#include <new>

// Our operator new is malloc, so free is its match; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace tsl::test {

std::atomic<bool> countAllocations {false};
std::atomic<long> allocationCount {0};
// The default id matches no running thread, so nothing is counted here until a test stores one.
std::atomic<std::thread::id> watchedThread {};
std::atomic<long> allocationsOnWatchedThread {0};

namespace {

thread_local bool tCounting = false;
thread_local long tCount = 0;

void noteAllocation()
{
    if (tCounting)
        ++tCount;
    if (countAllocations.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (watchedThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        allocationsOnWatchedThread.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// Keeps the count and the flag as they were, so scopes can nest: allocations in an inner scope
// count for the outer one too.
AllocationScope::AllocationScope() : start_(tCount), previous_(tCounting) { tCounting = true; }

// Restores the earlier flag instead of clearing it, so an outer scope goes on counting.
AllocationScope::~AllocationScope() { tCounting = previous_; }

long AllocationScope::count() const { return tCount - start_; }

} // namespace tsl::test

namespace {

void* allocate(std::size_t size)
{
    tsl::test::noteAllocation();
    // malloc(0) may return null, which would be taken for a failure.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    tsl::test::noteAllocation();
    const std::size_t a = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment: 40 bytes at 32 become 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would end the program.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
