/*
 * Keeps one process-wide panels pointer in an atomic, stored by install and loaded by installed.
 */
#include "ZEVOAudioFilePanels.h"

#include <atomic>

namespace {

std::atomic<ZEVOAudioFilePanels*> gPanels {nullptr};

} // namespace

void ZEVOAudioFilePanels::install(ZEVOAudioFilePanels* panels) { gPanels.store(panels); }

ZEVOAudioFilePanels* ZEVOAudioFilePanels::installed() { return gPanels.load(); }
