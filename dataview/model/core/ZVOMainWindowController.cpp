/*
 * Keeps the delegate pointer, unowned, in an atomic whose release and acquire ordering shows
 * readers a fully built object.
 */
#include "ZVOMainWindowController.h"

#include <atomic>

namespace {
std::atomic<ZVOMainWindowController*> gShared {nullptr};
}

ZVOMainWindowController* ZVOMainWindowController::shared() { return gShared.load(std::memory_order_acquire); }

ZVOMainWindowController* ZVOMainWindowController::setShared(ZVOMainWindowController* controller)
{
    return gShared.exchange(controller, std::memory_order_acq_rel);
}
