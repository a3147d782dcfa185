#pragma once
// The answer to one scripting request: a result, or an error number with
// its text. An empty result is "no value".

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptType.h"

#include <string>

namespace tsl {

struct ScriptReply {
    int errorNumber = 0;
    std::string errorText;
    ScriptParameter result;
    // How the result is to be read (a code travels as one).
    ScriptType resultType = ScriptType::Any;

    bool ok() const { return errorNumber == 0; }
    static ScriptReply failure(const ScriptError& error) { return {error.number, error.text, {}, ScriptType::Any}; }
    static ScriptReply success(ScriptParameter result = {}, ScriptType type = ScriptType::Any)
    {
        return {0, {}, std::move(result), type};
    }
};

} // namespace tsl
