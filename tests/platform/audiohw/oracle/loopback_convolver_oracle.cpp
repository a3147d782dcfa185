// Runs 32-bit float samples from a file through the loopback's convolver in
// seeded random block lengths and writes what comes out, for
// loopback_convolver_oracle.py to compare with a direct convolution.
//
//   loopback_convolver_oracle TAPS INPUT OUTPUT SEED JUMP
//
// Channel 1 of two is fed; channel 0 gets other samples meanwhile, so a
// channel that leaks into another shows. With JUMP > 0 the stream time skips
// ahead by 1000 samples before input sample JUMP, which starts the response
// again from silence.

#include "LoopbackConvolver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

namespace {

std::vector<float> readFloats(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<float> v;
    float x;
    while (file.read(reinterpret_cast<char*>(&x), sizeof x))
        v.push_back(x);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s TAPS INPUT OUTPUT SEED JUMP\n", argv[0]);
        return 2;
    }
    const std::vector<float> taps = readFloats(argv[1]);
    const std::vector<float> x = readFloats(argv[2]);
    if (taps.empty() || x.empty()) {
        std::fprintf(stderr, "no taps or no samples\n");
        return 2;
    }
    const std::size_t jump = std::size_t(std::atoll(argv[5]));
    tsl::LoopbackConvolver convolver(taps, 2);
    std::mt19937 random(std::uint32_t(std::atoi(argv[4])));
    std::uniform_int_distribution<std::size_t> blockLength(1, 3000);
    std::vector<float> y(x.size());
    std::uint64_t time = 0;
    for (std::size_t i = 0; i < x.size();) {
        const std::size_t end = std::min(x.size(), i + blockLength(random));
        for (std::size_t j = i; j < end; ++j) {
            if (jump > 0 && j == jump)
                time += 1000;
            y[j] = convolver.next(1, time, x[j]);
            convolver.next(0, time, x[x.size() - 1 - j]);
            ++time;
        }
        i = end;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(y.data()), std::streamsize(y.size() * sizeof(float)));
    return out ? 0 : 1;
}
