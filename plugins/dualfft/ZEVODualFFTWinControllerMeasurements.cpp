// Measurements (a measurement channel against a reference channel), the
// window's destinations, device changes, the sample path with the paced
// drawing, start, stop and capture.

#include "ZEVODualFFTWinController.h"

#include "ZEVODualFFTDefaultKeys.h"

#include "ScriptErrors.h"
#include "UserDefaults.h"
#include "ZEVOControlTablesController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceIOEngine.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVODualFFTMeasurementHold.h"
#include "ZEVODualFFTTables.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>

// ---- the measurement list -------------------------------------------------

ZEVODualFFTDataChannel* ZEVODualFFTWinController::measurement(std::size_t index) const
{
    return dynamic_cast<ZEVODualFFTDataChannel*>(liveDataChannel(index));
}

std::vector<ZEVODualFFTDataChannel*> ZEVODualFFTWinController::liveMeasurements() const
{
    std::vector<ZEVODualFFTDataChannel*> live;
    for (std::size_t i = 0; i < numSelectedLiveSources(); ++i)
        if (ZEVODualFFTDataChannel* m = measurement(i))
            live.push_back(m);
    return live;
}

ZEVODualFFTDataChannel* ZEVODualFFTWinController::addMeasurementAction()
{
    if (numSelectedDataSources() >= kMaxShownMeasurements) {
        lastNotice_ = kTooManyMeasurementsMessage;
        if (noticeLabel_)
            noticeLabel_->setText(QString::fromUtf8(kTooManyMeasurementsMessage));
        return nullptr;
    }
    lastNotice_.clear();
    if (noticeLabel_)
        noticeLabel_->clear();
    const std::uint32_t before = numSelectedLiveSources();
    addAnalyzerChannelAction();
    // A device without channels gives none: nothing else is touched.
    if (numSelectedLiveSources() == before)
        return nullptr;
    return measurement(numSelectedLiveSources() - 1);
}

void ZEVODualFFTWinController::configureNewMeasurement(ZEVODualFFTDataChannel* m, std::uint32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "Measurement %u", number);
    ZEVODeviceChannel* reference = defaultReferenceChannel();
    const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
    m->setName(name);
    m->setReferenceChannel(reference);
    m->setReferenceSelection(selectionOf(reference));
    m->setSourceChannel(m->sourceChannel(), selectionOf(m->sourceChannel()));
    // Both inputs arrive in the device's blocks.
    if (const ZEVODeviceChannel* source = m->sourceChannel())
        m->setRawDataBufferLength(source->deviceIOBufferSize());
    m->setChannelSampleRate(deviceSampleRate());
    tsl::UserDefaults& d = defaults();
    // The mode is the item's position in the autoscale choices; a title
    // that names none leaves it off.
    const std::vector<std::string>& autoScales = ZEVOControlTablesController::autoScaleTitles();
    const auto autoScale =
        std::find(autoScales.begin(), autoScales.end(), d.stringForKey(dualfftdefaults::kAutoScaleType));
    m->setAutoScaleForAllFunctions(
        autoScale == autoScales.end() ? 0u : static_cast<std::uint32_t>(autoScale - autoScales.begin()));
    m->setVerticalScaleSelectionForAllFunctions(
        static_cast<std::uint32_t>(std::max<std::int64_t>(0, d.integerForKey(dualfftdefaults::kVerticalScaleLin))));
    // The always-linear functions keep the steps that show their range.
    m->resetLinearStepsOfFunctions(~ZEVODualFFTOptionRules::functionsTakingTheDefaultLinearStep());
    m->setVerticalScaleLogSelectionForAllFunctions(
        static_cast<std::uint32_t>(std::max<std::int64_t>(0, d.integerForKey(dualfftdefaults::kVerticalScaleLog))));
    m->setVerticalScaledBSelectionForAllFunctions(
        static_cast<std::uint32_t>(std::max<std::int64_t>(0, d.integerForKey(dualfftdefaults::kVerticalScaledB))));
    const bool logarithmic = controls_ && controls_->verticalScaleTypePopup()->currentIndex() == 1;
    m->setVerticalOffsetFromTextForAllFunctions(
        d.doubleForKey(logarithmic ? dualfftdefaults::kMaxValueLog : dualfftdefaults::kMaxValuedB));
    if (controls_)
        controls_->applyOptionsToNewChannel(m);
    m->setFunctionIndex(functionSelection());
    m->setIRWindowingSelection(
        static_cast<std::uint32_t>(std::max(0, IRWindowingPopup_ ? IRWindowingPopup_->currentIndex() : 0)));
}

ZEVODeviceChannel* ZEVODualFFTWinController::defaultReferenceChannel() const
{
    auto* device = const_cast<ZEVODualFFTWinController*>(this)->selectedDevice();
    if (!device)
        return nullptr;
    const auto outputs = device->outputChannels();
    if (!outputs.empty())
        return outputs.front();
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    return all.empty() ? nullptr : all.front();
}

std::uint32_t ZEVODualFFTWinController::selectionOf(const ZEVODeviceChannel* channel) const
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    const auto at = std::find(all.begin(), all.end(), channel);
    return at == all.end() ? 0u : static_cast<std::uint32_t>(at - all.begin());
}

void ZEVODualFFTWinController::removeMeasurement(ZEVODualFFTDataChannel* m)
{
    if (!m)
        return;
    configuredMeasurements_.erase(m->uniqueID());
    // The base leaves the measurement channel unless a reference still
    // reads it; the reference is left here once no one reads it.
    removeAnalyzerChannel(m);
    syncReferenceDestinations();
    updateDataChannels();
}

void ZEVODualFFTWinController::setMeasurementSourceChannel(std::size_t index, std::uint32_t selection)
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    ZEVODualFFTDataChannel* m = measurement(index);
    if (!m || selection >= all.size())
        return;
    moveAnalyzerChannelToSource(static_cast<std::uint32_t>(index), all[selection]);
    {
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setSourceChannel(all[selection], selection);
        applyDBReference(m);
    }
    updateDataChannels();
}

bool ZEVODualFFTWinController::routeSourceByScript(ZEVODeviceChannel* channel, bool attach)
{
    if (!isRoutableByScript(channel))
        return false;
    if (!channel->isInputChannel()) {
        tsl::reportInvalidValue("Invalid value for FromChannel: a measurement reads an input channel; the excitation "
                                "plays on the excitation channel.");
        return false;
    }
    if (!attach) {
        std::vector<ZEVODualFFTDataChannel*> on;
        for (ZEVODualFFTDataChannel* m : liveMeasurements())
            if (m->sourceChannel() == channel)
                on.push_back(m);
        if (on.empty()) {
            tsl::reportInvalidValue("Invalid value for FromChannel: no measurement reads the channel.");
            return false;
        }
        for (ZEVODualFFTDataChannel* m : on)
            removeMeasurement(m);
        return true;
    }
    if (readsSourceChannel(channel))
        return true;
    if (!addMeasurementAction()) {
        tsl::reportInvalidValue(lastNotice_.empty() ? "Invalid value for FromChannel: no measurement can be added."
                                                    : "Invalid value for FromChannel: " + lastNotice_);
        return false;
    }
    setMeasurementSourceChannel(numSelectedLiveSources() - 1, selectionOf(channel));
    return true;
}

void ZEVODualFFTWinController::setMeasurementReferenceChannel(std::size_t index, std::uint32_t selection)
{
    const std::vector<ZEVODeviceChannel*> all = selectedDeviceChannels();
    ZEVODualFFTDataChannel* m = measurement(index);
    if (!m || selection >= all.size())
        return;
    {
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setReferenceChannel(all[selection]);
        m->setReferenceSelection(selection);
        applyDBReference(m);
    }
    syncReferenceDestinations();
    updateDataChannels();
}

void ZEVODualFFTWinController::applyDBReference(ZEVODualFFTDataChannel* m) const
{
    const ZEVODeviceChannel* source = m->sourceChannel();
    const bool pascal = source && source->channelUnitLabel() == "Pa";
    m->setDBReference(pascal && m->refChannelUnitLabel() != "Pa" ? 0.00002f : 1.0f);
}

std::uint32_t ZEVODualFFTWinController::deviceChannelUseCount(const ZEVODeviceChannel* channel) const
{
    return sourceSelection().channelUseCount(channel) + otherDeviceChannelUses(channel);
}

std::uint32_t ZEVODualFFTWinController::otherDeviceChannelUses(const ZEVODeviceChannel* channel) const
{
    std::uint32_t uses = triggers_ ? triggers_->useCount(channel) : 0;
    for (ZEVODualFFTDataChannel* m : liveMeasurements())
        if (channel && m->referenceChannel() == channel)
            ++uses;
    return uses;
}

void ZEVODualFFTWinController::syncReferenceDestinations()
{
    std::set<ZEVODeviceChannel*> inUse;
    for (ZEVODualFFTDataChannel* m : liveMeasurements())
        if (ZEVODeviceChannel* reference = m->referenceChannel())
            inUse.insert(reference);
    for (ZEVODeviceChannel* reference : inUse)
        if (referenceDestinations_.insert(reference).second)
            reference->addDataDestination(this);
    for (auto it = referenceDestinations_.begin(); it != referenceDestinations_.end();) {
        ZEVODeviceChannel* channel = *it;
        if (inUse.count(channel)) {
            ++it;
            continue;
        }
        // A measurement channel stays the base's destination.
        if (sourceSelection().channelUseCount(channel) == 0 && triggers_->useCount(channel) == 0)
            channel->removeDataDestination(this);
        it = referenceDestinations_.erase(it);
    }
}

void ZEVODualFFTWinController::leaveReferenceChannels()
{
    const std::set<ZEVODeviceChannel*> left = std::move(referenceDestinations_);
    referenceDestinations_.clear();
    for (ZEVODeviceChannel* channel : left)
        channel->removeDataDestination(this);
    // A delivery that began before the removal may still be on its way in.
    for (ZEVODeviceChannel* channel : left)
        channel->waitForReaders();
}

// ---- device changes ---------------------------------------------------------

void ZEVODualFFTWinController::rebindReferences(bool all)
{
    const std::vector<ZEVODeviceChannel*> channels = selectedDeviceChannels();
    ZEVODeviceChannel* reference = defaultReferenceChannel();
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        const bool kept = std::find(channels.begin(), channels.end(), m->referenceChannel()) != channels.end();
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setSourceChannel(m->sourceChannel(), selectionOf(m->sourceChannel()));
        if (all || !kept) {
            m->setReferenceChannel(reference);
            m->setReferenceSelection(selectionOf(reference));
        }
    }
    syncReferenceDestinations();
    if (controls_) {
        controls_->updateSpectralLinesComboBox();
        controls_->updateFrequencySpanPopup();
    }
    updateDataChannels();
}

void ZEVODualFFTWinController::selectedDeviceChanged()
{
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    // The old device's channels are left first; the new references follow.
    leaveReferenceChannels();
    rebindLiveChannelsByPosition();
    rebindReferences(true);
    updateOutputChannelPopup();
    if (wasRunning)
        startTool();
}

void ZEVODualFFTWinController::devicePropertiesChanged()
{
    const bool wasRunning = toolIsRunning();
    if (wasRunning)
        stopTool();
    ZEVODataViewWinController::devicePropertiesChanged();
    dropLiveChannelsOffSelectedDevice();
    // A reference the device no longer has becomes its first output.
    rebindReferences(false);
    updateOutputChannelPopup();
    if (wasRunning)
        startTool();
}

void ZEVODualFFTWinController::deviceParametersChanged()
{
    ZEVODataViewWinController::deviceParametersChanged();
    // Labels, units and sensitivities: each side reads its channel again.
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        // One without a source keeps the others and the popups from updating
        // if it ends the walk.
        if (!m->sourceChannel())
            continue;
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->setSourceChannel(m->sourceChannel(), m->sourceSelection());
        m->setReferenceChannel(m->referenceChannel());
    }
    if (controls_)
        updateDataChannels();
    updateOutputChannelPopup();
}

// ---- options the measurements take --------------------------------------------

void ZEVODualFFTWinController::updateDataChannels()
{
    if (!controls_)
        return;
    if (const double rate = deviceSampleRate(); rate != listedRate_) {
        listedRate_ = rate;
        controls_->updateSpectralLinesComboBox();
        controls_->updateFrequencySpanPopup();
    }
    pacer_.resetDrawRate();
    std::uint32_t plotting = 0;
    std::set<std::string> present;
    for (ZEVODualFFTDataChannel* m : liveMeasurements()) {
        if (!configuredMeasurements_.count(m->uniqueID()))
            configureNewMeasurement(m, ++measurementCounter_);
        present.insert(m->uniqueID());
        const ZEVODualFFTMeasurementHold hold(lockDataPath(), *m);
        m->synchronizeWithSourceChannel();
        if (controls_->FFTLength() > 0)
            m->setDataBufferLength(controls_->FFTLength());
        if (controls_->spectralLines() > 0)
            m->setNumberOfVisibleSpectralLines(static_cast<std::uint64_t>(controls_->spectralLines()));
        applyDBReference(m);
        if (!m->freezeDisplay())
            ++plotting;
    }
    configuredMeasurements_.swap(present);
    setChannelsPlotting(plotting);
    notePacing();
    syncReferenceDestinations();
    updatePeakTrackPopups();
    functionPopupAction();
    if (tables_)
        tables_->reload();
    settingsChanged();
}

void ZEVODualFFTWinController::notePacing()
{
    const auto* first = dynamic_cast<const ZEVODualFFTDataChannel*>(dataChannel(0));
    double updateTime = 0.0;
    if (first) {
        const auto hold = first->lockForReading();
        updateTime = first->displayUpdateTime();
        // At least one device block: no analysis comes more often.
        if (first->sourceChannel() && first->channelSampleRate() > 0.0)
            updateTime =
                std::max(updateTime, first->sourceChannel()->deviceIOBufferSize() / first->channelSampleRate());
    }
    paceUpdateTime_.store(updateTime, std::memory_order_relaxed);
    paceHasMeasurement_.store(first != nullptr, std::memory_order_release);
}

// ---- the sample path -----------------------------------------------------------

namespace {
// Set on the thread that feeds the measurements while it holds the data
// path lock, so that a display notice it causes does not try that lock.
thread_local bool tFeedingMeasurements = false;
} // namespace

void ZEVODualFFTWinController::setData(const float* data, ZEVODeviceChannel* channel, int length, int stride)
{
    // A measurement pairs its two inputs sample by sample from their first
    // blocks, so both must start in the same delivery pass (whose blocks
    // cover the same frames) and leave out the same part of it: whether
    // blocks are taken, and from where, is decided once per pass.
    const std::uint64_t pass = ZEVODeviceIOEngine::currentPass();
    if (pass == 0 || pass != gatePass_) {
        gatePass_ = pass;
        gateOpen_ = toolIsRunning() && !autoStopping_.load(std::memory_order_acquire) && excitation_.readyForInput();
        gateSkip_ = gateOpen_ ? excitation_.readyInputSampleIndex() : 0;
    }
    if (!gateOpen_)
        return;
    // The part of the block sent before the pre-sends were through.
    if (const std::int64_t skip = gateSkip_; skip > 0) {
        if (skip >= length)
            return;
        data += skip * stride;
        length -= static_cast<int>(skip);
    }
    triggers_->findTriggerPoints(channel, data, length, stride);
    // One block may be both sides of a measurement, or of several.
    const auto lock = lockDataPath();
    // The pool is woken once the delivery is through, not at the first pair.
    const ZEVOAnalysisPool::WakeBatch wakes(*analysisPool_);
    tFeedingMeasurements = true;
    const std::size_t live = numSelectedLiveSources();
    for (std::size_t i = 0; i < live; ++i) {
        auto* m = static_cast<ZEVODualFFTDataChannel*>(liveDataChannel(i));
        if (!m)
            continue;
        if (m->sourceChannel() == channel)
            m->addData(data, length, stride);
        if (m->referenceChannel() == channel)
            m->addReferenceData(data, length, stride);
    }
    tFeedingMeasurements = false;
}

void ZEVODualFFTWinController::dataDropped(ZEVODeviceChannel* channel, std::uint64_t frames)
{
    const auto lock = lockDataPath();
    const std::size_t live = numSelectedLiveSources();
    for (std::size_t i = 0; i < live; ++i) {
        auto* m = static_cast<ZEVODualFFTDataChannel*>(liveDataChannel(i));
        if (!m)
            continue;
        if (m->sourceChannel() == channel)
            m->inputLost(true, frames);
        if (m->referenceChannel() == channel)
            m->inputLost(false, frames);
    }
}

void ZEVODualFFTWinController::dataIsReadyForDisplay(ZEVODataChannel*)
{
    // Held throughout, so that closing waits for a notice under way and
    // every later one finds the window closing.
    const auto lock = lockDrawing();
    if (closing_.load(std::memory_order_acquire))
        return;
    if (pacer_.dataIsReady(channelsPlotting(), paceHasMeasurement_.load(std::memory_order_acquire), toolIsRunning(),
                           paceUpdateTime_.load(std::memory_order_relaxed))
        != ZEVOFFTDisplayPacer::Cycle::Draw)
        return;
    if (!drawCycle()) {
        // The measurement list was being changed: the main thread draws
        // this cycle once the change is done.
        QPointer<ZEVODualFFTWinController> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->drawCycle() && self->traceView_)
                    self->traceView_->update();
            },
            Qt::QueuedConnection);
        return;
    }
    drawnCycles_.fetch_add(1, std::memory_order_relaxed);
    QPointer<ZEVODualFFTWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->traceView_)
                self->traceView_->update();
        },
        Qt::QueuedConnection);
}

bool ZEVODualFFTWinController::drawCycle()
{
    if (!traceView_)
        return false;
    const auto lock = lockDrawing();
    if (closing_.load(std::memory_order_acquire))
        return false;
    // The main thread changes the measurement list (under the data path
    // lock); any other thread reads it only under that lock, and only
    // tries it: analyses come here holding their channel's lock, which
    // comes after the data path lock.
    std::unique_lock<std::mutex> path;
    if (QThread::currentThread() != thread() && !tFeedingMeasurements) {
        path = tryLockDataPath();
        if (!path.owns_lock())
            return false;
    }
    const auto& channels = dataChannels();
    const auto& sources = selectedDataSources();
    const std::uint32_t shown = numSelectedDataSources();
    const std::uint32_t live =
        std::min<std::uint32_t>(numSelectedLiveSources(), static_cast<std::uint32_t>(channels.size()));
    const ZEVODualFFTDataChannel* traces[kMaxShownMeasurements] = {};
    for (std::uint32_t i = 0; i < shown && i < kMaxShownMeasurements; ++i) {
        traces[i] = i < live     ? dynamic_cast<const ZEVODualFFTDataChannel*>(channels[i].get())
            : i < sources.size() ? dynamic_cast<const ZEVODualFFTDataChannel*>(sources[i])
                                 : nullptr;
        if (!traces[i])
            continue;
        // A measurement busy with its own analysis draws itself when done.
        const auto reading = traces[i]->tryLockForReading();
        const std::int32_t length = reading.ownsLocks() ? traces[i]->displayBufferLength() : 0;
        if (length > 0)
            traceView_->setYData(traces[i]->displayYData(), traces[i]->displayXData(), i,
                                 static_cast<std::uint32_t>(length), 1);
    }
    for (std::uint32_t cursor = 0; cursor < 2; ++cursor) {
        const int k = peakTrack_[cursor].load();
        if (k <= 0 || static_cast<std::uint32_t>(k) > std::min(shown, kMaxShownMeasurements) || !traces[k - 1])
            continue;
        const auto reading = traces[k - 1]->tryLockForReading();
        if (reading.ownsLocks())
            traceView_->setCursorIndex(traces[k - 1]->spectrumMaxValueIndex(), cursor);
    }
    return true;
}

void ZEVODualFFTWinController::updateInstrumentChannel(ZEVODataChannel* channel)
{
    const auto lock = lockDrawing();
    if (!closing_.load(std::memory_order_acquire))
        ZEVODataViewWinController::updateInstrumentChannel(channel);
}

void ZEVODualFFTWinController::incAveragingComplete()
{
    // A complete linear average ends the measurement; another run would
    // average the silence after the excitation into it.
    if (!pacer_.averagingCompleted(channelsPlotting()))
        return;
    autoStopping_.store(true, std::memory_order_release);
    QPointer<ZEVODualFFTWinController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->toolIsRunning())
                self->toggleAnalyzer(self);
        },
        Qt::QueuedConnection);
}

void ZEVODualFFTWinController::startTool()
{
    for (ZEVODualFFTDataChannel* m : liveMeasurements())
        m->resetCurrentBuffer();
    if (controls_)
        averagesTextFieldAction(false);
    pacer_.resetCounts();
    notePacing();
    autoStopping_.store(false, std::memory_order_release);
    startExcitation();
    ZEVODataViewWinController::startTool();
}

void ZEVODualFFTWinController::stopTool()
{
    ZEVODataViewWinController::stopTool();
    stopExcitation();
}

void ZEVODualFFTWinController::captureCurrentData(QObject* sender)
{
    ZEVODataViewWinController::captureCurrentData(sender);
    updatePeakTrackPopups();
    updateSourceCorrectionDataChannels();
}
