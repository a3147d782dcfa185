#pragma once
// Which menu items the signal generator window offers, by the start of
// their titles (first match wins): it has no plot, cursors, read-out or
// capture, and its start and stop items name the generator.

#include <optional>
#include <string>

namespace ZEVOSigGenMenuRules {

struct Validation {
    bool enabled = true;
    // The item's new title; empty keeps it.
    std::string title;
    // The item loses its check mark.
    bool uncheck = false;
};

// None for a title the window leaves to the base's rules, which enable it.
std::optional<Validation> validate(const std::string& title, bool running);

} // namespace ZEVOSigGenMenuRules
