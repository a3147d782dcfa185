#pragma once
// Serves the scripting requests (ScriptRequests.h) on the session bus:
// well-known name "org.tessaline.Tessaline", object "/org/tessaline/Tessaline",
// interface "org.tessaline.Tessaline.Scripting". Every method answers
// (i error, s message, av result): error 0 with zero or one result value,
// or an error number with its text and no result. Requests run on the main
// thread, one at a time.
//
//   Get(s specifier, s property)
//   Set(s specifier, s property, v value)
//   Count(s specifier, s key)
//   List(s specifier, s key)                     result: list of references
//   Make(s specifier, s key, a{sv} properties)   result: a reference
//   Delete(s specifier)
//   Command(s name, av direct, a{sv} arguments)  direct: zero or one value
//   Describe(s specifier)                        result: a record
//
// Values: b boolean, x integer (other integer types are read too), d real,
// s text, u four-character code, ay data, av list, a{sv} record, and (s) an
// object reference holding a specifier in text form (ScriptSpecifierText.h).
// Where an object is expected, text in specifier form is read as one.
//
// Plain C++ interface; QtDBus lives in the implementation. Construct it on
// the main thread once the Qt application object exists.

#include <memory>
#include <string>

namespace tsl {

class ScriptingBusServer {
public:
    static constexpr const char* kServiceName = "org.tessaline.Tessaline";
    static constexpr const char* kObjectPath = "/org/tessaline/Tessaline";
    static constexpr const char* kInterface = "org.tessaline.Tessaline.Scripting";

    // Connects to the session bus and claims the name. Without a session
    // bus, or with the name already taken (another instance runs), the
    // server stays idle and says why in errorString(); the application
    // runs on without scripting.
    explicit ScriptingBusServer(const std::string& serviceName = kServiceName);
    ~ScriptingBusServer();
    ScriptingBusServer(const ScriptingBusServer&) = delete;
    ScriptingBusServer& operator=(const ScriptingBusServer&) = delete;

    bool isServing() const;
    const std::string& errorString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tsl
