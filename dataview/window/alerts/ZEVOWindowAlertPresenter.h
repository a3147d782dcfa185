#pragma once
// Every alert of the tool windows goes through one presenter, so that tests
// can answer them. An alert waits for the answer; a sheet belongs to one
// window (window-modal) and answers later through its callback. The real
// dialogs never open for a script command: they become its error. Main thread.
//
// Button indexes: 0 is the default button, then the alternate, then the
// other; an alert or sheet dismissed without a button answers the last one.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

struct ZEVOWindowAlert {
    enum class Style { Informational, Warning, Critical };

    Style style = Style::Warning;
    std::string title;
    std::string message;
    // At least one.
    std::vector<std::string> buttons;
    // The window a sheet is attached to; an alert is centred on it.
    QWidget* window = nullptr;
};

class ZEVOWindowAlertPresenter {
public:
    virtual ~ZEVOWindowAlertPresenter() = default;

    // The presenter in use: message boxes unless another was installed.
    static ZEVOWindowAlertPresenter& shared();
    // Installs a presenter (not owned) until it is replaced; nullptr goes
    // back to message boxes. Answers the previous one installed.
    static ZEVOWindowAlertPresenter* setShared(ZEVOWindowAlertPresenter* presenter);

    virtual int runAlert(const ZEVOWindowAlert& alert) = 0;
    // Shows the sheet and returns at once; done runs on the main thread
    // with the button index, unless the window is gone by then.
    virtual void beginSheet(const ZEVOWindowAlert& sheet, std::function<void(int)> done) = 0;
};

// The real dialogs.
class ZEVOMessageBoxAlertPresenter : public ZEVOWindowAlertPresenter {
public:
    int runAlert(const ZEVOWindowAlert& alert) override;
    void beginSheet(const ZEVOWindowAlert& sheet, std::function<void(int)> done) override;
};
