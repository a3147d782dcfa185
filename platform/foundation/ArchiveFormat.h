#pragma once
// Keys that the model writes beside its own in most archives, and the limits
// that reading and writing share, so that nothing is written that cannot be
// read back.

namespace tsl {

inline constexpr const char* kHostByteOrderKey = "ZEVOHostByteOrderKey";
inline constexpr const char* kVersionKey = "ZEVOTeSlVersionKey";
inline constexpr const char* kRevisionKey = "ZEVOTeSlRevisionKey";

// Nesting of property-list containers in the file (the archive's own frame
// takes four levels), and of objects decoded inside one another.
inline constexpr int kMaxPlistDepth = 64;
inline constexpr int kMaxObjectDepth = 256;
// Nesting of one plain value (an array or dictionary is one level): the
// same wherever the value is stored, so that whatever is read can be
// written again. Values inside an object's record sit three levels below
// the root (root, object table, record).
inline constexpr int kMaxValueDepth = kMaxPlistDepth - 3;

namespace archive_format {
inline constexpr const char* kArchiverKey = "$archiver";
inline constexpr const char* kArchiverName = "TessalineKeyedArchiver";
inline constexpr const char* kVersionKey = "$version";
inline constexpr int kVersion = 1;
inline constexpr const char* kTopKey = "$top";
inline constexpr const char* kObjectsKey = "$objects";
inline constexpr const char* kClassKey = "$class";
inline constexpr const char* kNullObject = "$null";
} // namespace archive_format

} // namespace tsl
