#pragma once
// The serial-number dialog of a measurement microphone: a message, an
// explanation and a text field, answered with "OK" or "Cancel". One
// presenter is in use at a time, so that tests can answer it.
//
// Main thread.

#include <optional>
#include <string>

class ZEVOSerialNumberPrompt {
public:
    virtual ~ZEVOSerialNumberPrompt() = default;

    // The dialog unless another presenter was installed.
    static ZEVOSerialNumberPrompt& shared();
    // Installs a presenter (not owned); nullptr goes back to the dialog.
    // Answers the previous one installed.
    static ZEVOSerialNumberPrompt* setShared(ZEVOSerialNumberPrompt* prompt);

    // The typed text on "OK"; none on "Cancel".
    virtual std::optional<std::string> askForSerialNumber(const std::string& message,
                                                          const std::string& informative) = 0;
};

// The real dialog: a message box with a text field 160 wide.
class ZEVOSerialNumberDialog : public ZEVOSerialNumberPrompt {
public:
    std::optional<std::string> askForSerialNumber(const std::string& message, const std::string& informative) override;
};
