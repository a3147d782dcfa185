#pragma once
// A list of texts as a script property's value.

#include "ScriptCommand.h"

#include <string>
#include <vector>

inline tsl::ScriptParameter ZEVOScriptTextList(const std::vector<std::string>& list)
{
    tsl::Array values;
    for (const std::string& text : list)
        values.emplace_back(text);
    return tsl::ScriptParameter(tsl::Value(std::move(values)));
}
