#pragma once
// A number typed into a field or cell that our number-unit formatter reads
// ("2m", "2 m", "0.25", "-3k"): nothing when the text does not start with a
// number or the value is not finite, so that a typing slip never reads as 0.

#include <optional>
#include <string>

std::optional<double> readFormattedNumber(const std::string& text);
