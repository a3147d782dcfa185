// Feeds 32-bit float samples from a file to a spectrogram channel in random
// block lengths and prints its history, for spectrogram_channel_oracle.py to
// compare with scipy.
//
//   spectrogram_channel_oracle SAMPLES RATE N OVERLAP WINDOW COLUMNS SENSITIVITY
//
// Prints "spectra <held> rows <rows>", then every held column oldest first,
// one "%.9g" line per spectral line.

#include "ZEVOSpectrogramDataChannel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s SAMPLES RATE N OVERLAP WINDOW COLUMNS SENSITIVITY\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<float> x;
    float v;
    while (file.read(reinterpret_cast<char*>(&v), sizeof v))
        x.push_back(v);
    if (x.empty()) {
        std::fprintf(stderr, "no samples in %s\n", argv[1]);
        return 2;
    }

    ZEVOSpectrogramDataChannel channel;
    const double rate = std::atof(argv[2]);
    channel.setChannelSampleRate(rate);
    channel.setFftLength(std::atoll(argv[3]));
    const bool ok = channel.setOverlapPercentage(static_cast<float>(std::atof(argv[4])))
        && channel.setWindowingSelection(static_cast<std::uint32_t>(std::atoi(argv[5])))
        && channel.setAveragingSelection(0);
    if (!ok) {
        std::fprintf(stderr, "a setting was refused\n");
        return 2;
    }
    channel.setChannelSensitivity(std::atof(argv[7]));
    const int columns = std::atoi(argv[6]);
    channel.setTimeScale((columns - 1) * channel.displayUpdateTime());
    if (channel.numberOfColumns() != columns) {
        std::fprintf(stderr, "%d columns, not %d\n", channel.numberOfColumns(), columns);
        return 2;
    }

    std::mt19937 generator(7);
    std::uniform_int_distribution<int> length(1, 3000);
    for (std::size_t at = 0; at < x.size();) {
        const int n = static_cast<int>(std::min<std::size_t>(length(generator), x.size() - at));
        channel.addData(x.data() + at, n, 1);
        at += n;
    }

    std::printf("spectra %d rows %d\n", channel.numberOfSpectra(), channel.numberOfRows());
    for (int t = 0; t < channel.numberOfSpectra(); ++t) {
        const float* column = channel.spectrumPointerForOffset(t);
        for (int k = 0; k < channel.numberOfRows(); ++k)
            std::printf("%.9g\n", column[k]);
    }
    return 0;
}
