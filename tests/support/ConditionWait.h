#pragma once
// Waiting for a condition that real time brings about: polls until it holds
// or a deadline generous enough for a loaded CI machine passes. Tests assert
// the condition, never how long it took.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline constexpr std::chrono::seconds kGenerousDeadline {120};

// Answers pred() as it stands when the wait ends.
inline bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = kGenerousDeadline)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return pred();
}

} // namespace testsupport
