/*
 * Builds the header line and project name that exports start from, and keeps the process-wide
 * pointer to the installed writer. The pointer is not owned here, so a writer must outlive its
 * installation.
 */
#include "ZEVOChannelExportWriter.h"

#include "Version.h"
#include "ZVOMainWindowController.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

std::atomic<ZEVOChannelExportWriter*> gWriter {nullptr};

std::string formatNow(const std::tm& now, const char* format)
{
    std::ostringstream out;
    // Keeps day and month names in English whatever the global locale is.
    out.imbue(std::locale::classic());
    out << std::put_time(&now, format);
    return out.str();
}

} // namespace

ZEVOExportContext ZEVOExportContext::current()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm now {};
    // Date and time are both formatted from this one reading, so they cannot fall on either side
    // of midnight.
    localtime_r(&t, &now);
    ZEVOExportContext context;
    context.headerLine = "Created by " + tsl::applicationName() + ", version " + tsl::applicationVersion() + " (rev. "
        + tsl::applicationBuild() + "), on " + formatNow(now, "%A, %B %d, %Y") + " at " + formatNow(now, "%I:%M:%S %p")
        + ".\n";
    if (ZVOMainWindowController* delegate = ZVOMainWindowController::shared())
        context.projectName = delegate->projectName();
    return context;
}

ZEVOChannelExportWriter* ZEVOChannelExportWriter::shared() { return gWriter.load(std::memory_order_acquire); }

void ZEVOChannelExportWriter::setShared(ZEVOChannelExportWriter* writer)
{
    // Pairs with the acquire load in shared(): whoever sees the pointer also sees the writer's
    // construction.
    gWriter.store(writer, std::memory_order_release);
}
