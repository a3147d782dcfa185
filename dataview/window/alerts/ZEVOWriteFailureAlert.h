#pragma once
// A file that could not be written, told without holding anyone up: an
// informational alert that opens and returns at once (a sheet on the
// window when there is one). While a script command is carried out no
// alert opens, since nobody is there to answer: the reason goes to the
// log and the command answers false as it would anyway. Channel exports
// report their failures the same way once it is installed. Main thread.

#include "ZEVOChannelExport.h"

#include <string>

class QWidget;

class ZEVOWriteFailureAlert final : public ZEVOChannelExport::FailurePresenter {
public:
    // title: what could not be written; message: why.
    static void show(QWidget* window, const std::string& title, const std::string& message);

    // Makes channel exports report through show(); uninstall() sends them
    // to the console again.
    static void install();
    static void uninstall();

    void showExportFailure(const std::string& title, const std::string& message,
                           const std::string& buttonTitle) override;
};
