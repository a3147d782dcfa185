// The octave bank's entry into its band meters: the per-sample work of
// addData and the analysis, for up to four flat channels at a time in the
// lanes of ZEVOLevelLanes; the per-block work channel by channel, as
// analyseCurrentBlock does it.

#include "ZEVOLevelChannelClient.h"
#include "ZEVOLevelLanes.h"
#include "ZEVOSLMDataChannel.h"

#include <algorithm>
#include <array>
#include <mutex>

// Splits the channels into groups of at most laneCount and hands each group to measureSideBySide.
// That method locks the channels it can take, runs them together piece by piece, writes the
// results back, unlocks them and then tells their view controllers. Channels it cannot take come
// back as indices relative to the group, and each then goes through addData on its own. With four
// lanes and six channels the groups are 0 to 3 and 4 to 5, so a deferred 1 in the second group
// means channel 5.
void ZEVOSLMDataChannel::addDataSideBySide(ZEVOSLMDataChannel* const* channels, const float* const* blocks,
                                           uint32_t count, uint32_t length)
{
    constexpr uint32_t lanes = ZEVOLevelLanes::laneCount;
    std::array<uint32_t, lanes> deferred {};
    for (uint32_t at = 0; at < count; at += lanes) {
        const uint32_t group = std::min(lanes, count - at);
        const uint32_t left = measureSideBySide(channels + at, blocks + at, group, length, deferred.data());
        for (uint32_t k = 0; k < left; ++k) {
            const uint32_t c = at + deferred[k];
            channels[c]->addData(blocks[c], static_cast<int>(length), 1);
        }
    }
}

uint32_t ZEVOSLMDataChannel::measureSideBySide(ZEVOSLMDataChannel* const* channels, const float* const* blocks,
                                               uint32_t count, uint32_t length, uint32_t* deferred)
{
    constexpr uint32_t lanes = ZEVOLevelLanes::laneCount;
    // An empty block defers nothing, so the caller does not pass it to addData either and no
    // channel changes.
    if (length == 0)
        return 0;
    // The locks stay held through the whole analysis. A channel may appear only once in a group,
    // because a std::mutex cannot be locked twice by one thread.
    std::array<std::unique_lock<std::mutex>, lanes> locks;
    std::array<ZEVOSLMDataChannel*, lanes> members {};
    std::array<ZEVOLevelLanes::Lane, lanes> lane {};
    uint32_t used = 0, left = 0, piece = 0;
    bool impulse = false;
    for (uint32_t c = 0; c < count; ++c) {
        ZEVOSLMDataChannel& channel = *channels[c];
        std::unique_lock<std::mutex> lock(channel.dataBufferLock);
        // A weighting filter, a buffer to grow, or another piece length or
        // kind of averager than the lanes' takes the ordinary entry.
        const uint32_t p = channel.analysisPieceLength();
        const bool i = channel.timeWeighting_.timeWeighting() == Impulse;
        // The first channel accepted sets the piece length and kind for the group; the later ones
        // must match it.
        if (channel.frequencyWeighting_.isWeighting() || channel.inDataBuffer.size() < length
            || (used > 0 && (p != piece || i != impulse))) {
            // Leaving this pass of the loop releases the local lock, so addData does not find the
            // channel still locked from here.
            deferred[left++] = c;
            continue;
        }
        piece = p;
        impulse = i;
        channel.elapsedTime_ += length * channel.channelPeriod_;
        lane[used] = {blocks[c],
                      channel.channelSensitivity_,
                      &channel.timeWeighting_,
                      0.0,
                      channel.peakValueNeg,
                      channel.peakValuePos,
                      false,
                      false};
        members[used] = &channel;
        locks[used++] = std::move(lock);
    }
    if (used == 0)
        return left;

    // A block of 1000 samples with pieces of 256 runs as 0–256, 256–512, 512–768 and 768–1000. The
    // piece length must be above 0 or the loop would not advance.
    for (uint32_t at = 0; at < length; at += piece) {
        ZEVOLevelLanes::run(lane.data(), used, at, at + std::min(piece, length - at), clipThreshold);
        for (uint32_t m = 0; m < used; ++m)
            members[m]->recordSoundLevel();
    }
    std::array<bool, lanes> report {};
    for (uint32_t m = 0; m < used; ++m) {
        ZEVOSLMDataChannel& channel = *members[m];
        // The flags are only raised here, so a block without clipping leaves an earlier mark
        // standing.
        if (lane[m].clipped)
            channel.dataClipped_ = channel.dataClippedSinceReset_ = true;
        channel.peakValueNeg = lane[m].low;
        channel.peakValuePos = lane[m].high;
        channel.availableDataLength = 0;
        channel.computePeakLevel();
        channel.setRMSLevelFromSumOfSquares(lane[m].sumOfSquares, length);
        channel.computeEquivalentSoundLevel(nullptr, length);
        channel.markLxStale();
        channel.dataAvailable_ = true;
        report[m] = channel.countUnreported(length);
    }
    // Unlocking comes before the notices, so updateDisplay can take a channel's lock itself. Lanes
    // not used hold no mutex, and unlocking those would throw.
    for (auto& lock : locks)
        if (lock.owns_lock())
            lock.unlock();
    for (uint32_t m = 0; m < used; ++m)
        if (report[m] && members[m]->viewController_)
            members[m]->viewController_->updateDisplay(members[m]);
    return left;
}
