#pragma once
// The declared type of a property, a command's parameter or its result.
// Any takes what it is given; the others convert what they can (see
// ScriptCoercion.h) and refuse the rest.

namespace tsl {

enum class ScriptType {
    Any,
    Boolean,
    Integer,
    Real,
    Text,
    // An enumerated four-character code, as its 32-bit number.
    Code,
    Data,
    List,
    Record,
    // One object, given directly or by specifier.
    Object,
    // A list of objects; a single object is taken as a list of one.
    ObjectList,
};

// "integer", "code", "list of objects", ...
const char* scriptTypeName(ScriptType type);

} // namespace tsl
