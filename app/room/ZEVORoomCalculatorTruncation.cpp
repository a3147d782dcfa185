// Where the decay sinks into the noise: an iterative noise-floor method.
// Block energies locate the loudest tenth of the response and the quietest
// tenth after it (the first noise estimate); a line fitted to the decay then
// sets a block length of about 1 dB of decay, and five rounds refine the
// noise level and the line between 30 and 10 dB above it. The truncation
// point is where the last line meets the last noise level.

#include "ZEVORoomCalculator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double level(double energy) { return 10.0 * std::log10(energy); }

// A block index from a double that may be out of range or not a number.
bool toIndex(double value, std::int64_t& out)
{
    if (!(std::fabs(value) < 9.0e18))
        return false;
    out = std::int64_t(value);
    return true;
}

double meanSquare(const float* x, std::int64_t first, std::int64_t count, double gain)
{
    double sum = 0.0;
    for (std::int64_t i = first; i < first + count; ++i)
        sum += double(x[i]) * double(x[i]) * gain;
    return sum / double(count);
}

double meanOf(const std::vector<double>& v, std::int64_t first, std::int64_t end)
{
    double sum = 0.0;
    for (std::int64_t k = first; k < end; ++k)
        sum += v[std::size_t(k)];
    return sum / double(end - first);
}

// The last block, searching from the end, whose level is above the bound;
// fallback when none is.
std::int64_t lastAbove(const std::vector<double>& blocks, std::int64_t count, double bound, std::int64_t fallback)
{
    for (std::int64_t k = count - 1; k >= 0; --k)
        if (level(blocks[std::size_t(k)]) > bound)
            return k;
    return fallback;
}

} // namespace

void ZEVORoomCalculator::computeDecayIntegralRightIndex()
{
    const std::int64_t n = std::int64_t(numberOfIRSamples_);
    const double period = samplePeriod_;
    const float* x = IRData_.data();
    const std::int64_t blockLength = std::int64_t(std::llround(0.05 / period));
    const std::int64_t blockCount = blockLength > 0 ? (n + blockLength - 1) / blockLength : 0;
    const double peak = std::max(std::fabs(double(IRMinValue_)), std::fabs(double(IRMaxValue_)));
    if (blockCount <= 2 || !(peak > 0.0)) {
        DecayIntegralRightIndex_ = n - 1;
        return;
    }
    const double gain = (1.0 / peak) * (1.0 / peak);

    std::vector<double> blocks(static_cast<std::size_t>(blockCount));
    for (std::int64_t k = 0; k < blockCount; ++k) {
        const std::int64_t first = k * blockLength;
        blocks[std::size_t(k)] = meanSquare(x, first, std::min(blockLength, n - first), gain);
    }

    double tenths[10];
    for (int j = 0; j < 10; ++j) {
        const std::int64_t a = std::int64_t(std::floor(double(j) * double(blockCount) * 0.1));
        const std::int64_t b = std::min(blockCount, std::int64_t(std::floor(double(j + 1) * double(blockCount) * 0.1)));
        tenths[j] = b > a ? meanOf(blocks, a, b) : 0.0;
    }
    const int loudest = int(std::max_element(tenths, tenths + 10) - tenths);
    // Sound to the very end: no noise to be seen, so nothing is cut.
    if (loudest == 9) {
        DecayIntegralRightIndex_ = n - 1;
        noiseFloor_ = 0.0;
        return;
    }
    const int quietest = int(std::min_element(tenths + loudest + 1, tenths + 10) - (tenths + loudest + 1));
    const double noise0 = tenths[loudest + 1 + quietest];
    // The noise floor is the energy of one sample period, in the units of
    // the backward integral, on every way out.
    noiseFloor_ = noise0 / gain * period;
    const std::int64_t tEnd =
        std::min(std::int64_t(std::floor(double(n) * double(loudest + quietest + 2) * 0.1)), n - 1);
    DecayIntegralRightIndex_ = tEnd;

    // First line, over the 50 ms blocks from the peak to 10 dB above the noise.
    const std::int64_t blocksToEnd = std::min((tEnd + blockLength - 1) / blockLength, blockCount);
    const std::int64_t peakBlock = std::int64_t(IRMaxValueIndex_) / blockLength;
    std::int64_t endBlock = std::min(peakBlock + 2, blocksToEnd - 1);
    if (blocksToEnd > 0)
        endBlock = lastAbove(blocks, blocksToEnd, level(noise0) + 10.0, endBlock);
    endBlock = std::min(std::max(endBlock, peakBlock + 2), blocksToEnd - 1);
    double intercept = 0.0, nonlinearity = 0.0;
    double slope = endBlock > peakBlock ? slopeForLinearLSFitDouble(blocks.data() + peakBlock, endBlock - peakBlock + 1,
                                                                    0.05, &intercept, &nonlinearity)
                                        : NAN;
    // A line that does not fall cannot meet the noise.
    if (!(slope < 0.0))
        return;
    double lineLevel = level(blocks[std::size_t(peakBlock)]) - double(peakBlock) * 0.05 * slope;

    // Blocks of about 1 dB of decay, at most 100 ms.
    const double per10dB = std::ceil((-10.0 / slope) / period);
    std::int64_t newLength = 0;
    if (!toIndex(std::min(std::ceil(per10dB / 10.0), double(std::llround(0.1 / period))), newLength) || newLength < 1)
        return;
    const std::int64_t count2 = (tEnd + newLength - 1) / newLength;
    if (count2 < 1)
        return;
    blocks.assign(std::size_t(count2), 0.0);
    for (std::int64_t k = 0; k < count2; ++k) {
        const std::int64_t first = k * newLength;
        const std::int64_t length = k < count2 - 1 ? newLength : tEnd + 1 - first;
        blocks[std::size_t(k)] = meanSquare(x, first, length, gain);
    }
    const double blockDuration = period * double(newLength);

    double noise = noise0;
    double noiseLevel = level(noise);
    std::int64_t startBlock = 0;
    endBlock = 0;
    for (int round = 0; round < 5; ++round) {
        // Where the line falls 10 dB below the noise; at least the last
        // tenth of the blocks is averaged.
        const double crossing = std::ceil(((level(noise) - 10.0) - lineLevel) / slope / blockDuration);
        if (std::isnan(crossing))
            return;
        const auto from = std::int64_t(std::min(std::max(crossing, 0.0), std::floor(0.9 * double(count2))));
        noise = meanOf(blocks, from, count2);
        noiseLevel = level(noise);

        const std::int64_t peakBlock2 = std::int64_t(IRMaxValueIndex_) / newLength;
        endBlock = lastAbove(blocks, count2, noiseLevel + 10.0, std::min(peakBlock2 + 2, count2 - 1));
        startBlock = lastAbove(blocks, count2, noiseLevel + 30.0, peakBlock2);
        if (startBlock >= count2 || endBlock <= startBlock)
            return;
        slope = slopeForLinearLSFitDouble(blocks.data() + startBlock, endBlock - startBlock + 1, blockDuration,
                                          &intercept, &nonlinearity);
        if (std::isnan(slope))
            return;
        lineLevel = level(blocks[std::size_t(startBlock)]) - double(startBlock) * slope * blockDuration;
    }
    if (startBlock > count2 - 3 || endBlock < startBlock + 2)
        return;
    std::int64_t meeting = 0;
    if (!toIndex(std::trunc((noiseLevel - lineLevel) / slope / blockDuration), meeting))
        return;
    // Kept in range before the product; a negative point (the whole
    // response is integrated then) stays negative.
    meeting = std::clamp<std::int64_t>(meeting, -1, tEnd / newLength + 1);
    DecayIntegralRightIndex_ = std::min(meeting * newLength, tEnd);
}
