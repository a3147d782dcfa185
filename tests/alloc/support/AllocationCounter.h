#pragma once
// Counts the calls of the global operator new (every form) made on the
// calling thread while a scope is alive. The room's executable replaces the
// global allocation functions (AllocationCounter.cpp); allocations of other
// threads are not counted, so helper threads do not disturb a measurement.

namespace alloctest {

class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Calls counted so far in this scope.
    long count() const;

private:
    long start_;
    bool previous_;
};

} // namespace alloctest
