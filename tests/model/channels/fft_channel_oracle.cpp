// Feeds 32-bit float samples from a file to an FFT channel in random block
// lengths and prints the averaged spectrum, for fft_channel_oracle.py to
// compare with its own computation.
//
//   fft_channel_oracle SAMPLES RATE N OVERLAP WINDOW AVERAGES SPAN ANTIALIAS
//                      WEIGHTING GUARDBAND SEED
//
// Prints "blocks <analysed> <average count>", then one line per shown
// spectral line (bins 0 … visible lines): the averaged amplitude, "%.9g".

#include "ZEVOFFTDataChannel.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 12) {
        std::fprintf(stderr,
                     "usage: %s SAMPLES RATE N OVERLAP WINDOW AVERAGES SPAN ANTIALIAS WEIGHTING GUARDBAND SEED\n",
                     argv[0]);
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

    ZEVOFFTDataChannel channel;
    channel.setChannelSampleRate(std::atof(argv[2]));
    channel.setFftLength(std::atoll(argv[3]));
    const bool ok = channel.setOverlapPercentage(static_cast<float>(std::atof(argv[4])))
        && channel.setWindowingSelection(static_cast<std::uint32_t>(std::atoi(argv[5])))
        && channel.setAveragingSelection(ZEVOSpectrumAverager::Linear)
        && channel.setFrequencySpanSelection(static_cast<std::uint32_t>(std::atoi(argv[7])))
        && channel.setFrequencyWeightingSelection(static_cast<std::uint32_t>(std::atoi(argv[9])));
    if (!ok) {
        std::fprintf(stderr, "a setting was refused\n");
        return 2;
    }
    channel.setNumberOfAverages(static_cast<std::uint32_t>(std::atoi(argv[6])));
    channel.setAntialiasing(std::atoi(argv[8]) != 0);
    channel.setGuardbanding(std::atoi(argv[10]) != 0);

    std::mt19937 generator(static_cast<unsigned>(std::atoi(argv[11])));
    std::uniform_int_distribution<int> length(1, 3000);
    for (std::size_t at = 0; at < x.size();) {
        const int n = static_cast<int>(std::min<std::size_t>(length(generator), x.size() - at));
        channel.addData(x.data() + at, n, 1);
        at += n;
    }

    std::printf("blocks %llu %u\n", static_cast<unsigned long long>(channel.analysedBlockCount()),
                channel.currentAverageCount());
    const float* R = channel.functionResultBuffer();
    for (std::uint64_t i = 0; i <= channel.numberOfVisibleSpectralLines(); ++i)
        std::printf("%.9g\n", R[i]);
    return 0;
}
