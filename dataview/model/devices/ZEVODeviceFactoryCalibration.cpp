/*
 * Keeps one process-wide handler pointer in an atomic, so a thread that loads it also sees what
 * was written before installation.
 */
#include "ZEVODeviceFactoryCalibration.h"

#include <atomic>

namespace {
std::atomic<ZEVODeviceFactoryCalibration*> gShared {nullptr};
}

ZEVODeviceFactoryCalibration* ZEVODeviceFactoryCalibration::shared() { return gShared.load(std::memory_order_acquire); }

ZEVODeviceFactoryCalibration* ZEVODeviceFactoryCalibration::setShared(ZEVODeviceFactoryCalibration* handler)
{
    // The exchange hands the old pointer back and deletes nothing, so lifetime stays with the
    // callers.
    return gShared.exchange(handler, std::memory_order_acq_rel);
}
