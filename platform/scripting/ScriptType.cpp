/*
 * Maps each declared type to a readable name, given as a string literal that lives as long as the
 * program and that callers must not free.
 */
#include "ScriptType.h"

namespace tsl {

const char* scriptTypeName(ScriptType type)
{
    switch (type) {
    case ScriptType::Any: return "any";
    case ScriptType::Boolean: return "boolean";
    case ScriptType::Integer: return "integer";
    case ScriptType::Real: return "real";
    case ScriptType::Text: return "text";
    case ScriptType::Code: return "code";
    case ScriptType::Data: return "data";
    case ScriptType::List: return "list";
    case ScriptType::Record: return "record";
    case ScriptType::Object: return "object";
    case ScriptType::ObjectList: return "list of objects";
    }
    // Reached only by a number that matches no enumerator.
    return "any";
}

} // namespace tsl
