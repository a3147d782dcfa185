#pragma once
// The model's spelling of a four-character code literal.

#include "FourCharCodeLiteral.h"

constexpr std::uint32_t ZEVOFourCharCode(const char (&c)[5]) { return tsl::fourCharCode(c); }
