#pragma once
// The name of a tool window made without one (by a script, or before its
// project names it): "<kind> ASc<n>", n counting from 1 for each kind over
// the life of the process.

#include <atomic>
#include <string>

class ZEVOScriptWindowNamer {
public:
    explicit ZEVOScriptWindowNamer(const char* kind) : kind_(kind) {}

    std::string next() { return kind_ + " ASc" + std::to_string(counter_.fetch_add(1)); }
    // The number the next name takes.
    long peek() const { return counter_.load(); }

private:
    std::string kind_;
    std::atomic<long> counter_ {1};
};
