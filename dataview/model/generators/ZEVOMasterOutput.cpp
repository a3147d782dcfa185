/*
 * Starts the generator at full gain: initData() applies the base defaults first, then raises their
 * amplitude of 0.1 to 1.0.
 */
#include "ZEVOMasterOutput.h"

#include "ArchiveClassRegistry.h"

namespace {
const tsl::ArchiveClassRegistration<ZEVOMasterOutput> registration("ZEVOMasterOutput");
}

ZEVOMasterOutput::ZEVOMasterOutput() { ZEVOMasterOutput::initData(); }

void ZEVOMasterOutput::initData()
{
    ZEVOGenerator::initData();
    setSignalAmplitude(1.0);
}

std::string ZEVOMasterOutput::archiveClassName() const { return "ZEVOMasterOutput"; }
