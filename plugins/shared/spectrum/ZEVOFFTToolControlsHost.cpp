/*
 * Default reactions of a tool window to a new span or guard-banding setting, for windows that do
 * not override these hooks.
 */
#include "ZEVOFFTToolControlsHost.h"

#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTToolControls.h"

void ZEVOFFTToolControlsHost::optionsSpanChanged(ZEVOFFTToolControls& controls)
{
    controls.horizontalScaleTypePopupAction();
    controls.verticalScaleTypePopupAction();
    controls.levelTypePopupAction();
}

void ZEVOFFTToolControlsHost::optionsGuardbandingApplied(ZEVOFFTDataChannel& channel, bool)
{
    channel.updateDisplayXBuffer();
}
