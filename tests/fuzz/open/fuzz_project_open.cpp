// One input: a project file, opened by the application itself with every
// tool plug-in loaded, so the tools' windows, their channels, the devices and
// the generators all decode their own parts of it. A project that opens must
// save and open again. A refusal is a correct answer; a crash, a sanitizer
// report or an abort is a finding. Windows draw on Qt's offscreen platform.
#include "LoopbackOnlyProcess.h"
#include "SilentPresenter.h"

#include "ZEVOApplicationDelegate.h"
#include "ZEVOSystemActivity.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct Harness {
    Harness()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Refusals and device notices are written for a person; here they are noise.
        std::freopen("/dev/null", "w", stdout);
        tsl::test::useLoopbackOnlyProcess();
        static int argc = 1;
        static char name[] = "fuzz_project_open";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        ZEVOLaunchOptions options;
        options.plugInFolders = {TESSALINE_PLUGIN_BUILD_DIR};
        options.presenter = std::make_unique<SilentPresenter>();
        options.activity = std::make_unique<ZEVOSystemActivity>(QDBusConnection(QStringLiteral("no bus")));
        options.installSignalHandlers = false;
        delegate = std::make_unique<ZEVOApplicationDelegate>(std::move(options));
        delegate->applicationWillFinishLaunching();
        if (!folder.isValid())
            std::abort();
        input = (folder.path() + QStringLiteral("/input.teslproj")).toStdString();
        again = (folder.path() + QStringLiteral("/again.teslproj")).toStdString();
    }

    void open(const std::uint8_t* data, std::size_t size)
    {
        {
            std::ofstream file(input, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        // No event runs between the two opens: a window closed by the
        // second must not need one to let go of what the second replaces.
        if (delegate->loadProjectFile(input)) {
            if (!delegate->saveProjectFile(again) || !delegate->loadProjectFile(again))
                std::abort();
        }
        settle();
    }

    // What the event loop does between two requests: timers and queued
    // calls run, closed windows are deleted.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QApplication> app;
    std::unique_ptr<ZEVOApplicationDelegate> delegate;
    QTemporaryDir folder;
    std::string input;
    std::string again;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never torn down: at exit the plug-ins' windows would outlive Qt's own
    // objects, which are gone by then.
    static Harness* const harness = new Harness;
    harness->open(data, size);
    return 0;
}
