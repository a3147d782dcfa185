#pragma once
// Values as a user writes them on the command line, and results as the
// client prints them:
//
//   true false         boolean
//   12 -3              integer
//   1.5 2e-3           real
//   'ATxF'             four-character code (in single quotes)
//   "text"             text (quotes force text: "12", "devices[1]")
//   FFTAnalyzers[1]    object reference (anything in specifier form)
//   {1, "a", devices[1]}  list
//   anything else      text, as written
//
// Results print the same way, except that text, codes and references at
// the top level print bare, so that a shell can use them as they are.

#include <QVariant>

#include <string>

namespace tsl {

class ScriptLiteral {
public:
    // A value for the bus; false with a message for a malformed list or
    // quoted text.
    static bool parse(const std::string& text, QVariant& value, std::string& error);
    // A received value with every QDBusVariant and QDBusArgument unpacked
    // into QVariantList, QVariantMap, QByteArray, ScriptBusReference and
    // basic values.
    static QVariant plain(const QVariant& received);
    // A plain value in the form parse() reads.
    static std::string print(const QVariant& plain, bool topLevel = true);
};

} // namespace tsl
