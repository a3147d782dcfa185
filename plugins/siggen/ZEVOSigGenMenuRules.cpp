/*
 * Matches a menu title against groups of prefixes in a fixed order and returns at the first hit,
 * keeping nothing between calls.
 */
#include "ZEVOSigGenMenuRules.h"

namespace ZEVOSigGenMenuRules {

namespace {
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
} // namespace

std::optional<Validation> validate(const std::string& title, bool running)
{
    for (const char* off : {"Zoom", "Cursor", "Toggle Info"})
        if (startsWith(title, off))
            return Validation {false, {}, false};
    if (startsWith(title, "Toggle Cont"))
        return Validation {true, {}, false};
    for (const char* off : {"Captur", "Print", "Copy"})
        if (startsWith(title, off))
            return Validation {false, {}, false};
    // The "All" titles are excluded here and fall through to their own branch below, which keeps
    // their wording. The new title follows the running state, not the old title: "Start X" while
    // running becomes "Stop Generator".
    if ((startsWith(title, "Start") && !startsWith(title, "Start All"))
        || (startsWith(title, "Stop") && !startsWith(title, "Stop All")))
        return Validation {true, running ? "Stop Generator" : "Start Generator", false};
    for (const char* mode : {"Select", "Pan", "3D Track"})
        if (startsWith(title, mode))
            return Validation {false, {}, true};
    if (startsWith(title, "Start All") || startsWith(title, "Stop All"))
        return Validation {true, {}, false};
    return std::nullopt;
}

} // namespace ZEVOSigGenMenuRules
