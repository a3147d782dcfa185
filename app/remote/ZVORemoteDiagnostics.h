#pragma once
// The remote control's diagnostic lines go to standard output, at once.

#include <cstdio>
#include <string>

inline void ZVORemoteSay(const char* format, const std::string& text)
{
    std::printf(format, text.c_str());
    std::fflush(stdout);
}
