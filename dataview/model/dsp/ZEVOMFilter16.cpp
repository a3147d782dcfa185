#include "ZEVOMFilter16.h"

#include "ZEVOVectorClones.h"

#include <cstddef>
#include <cstring>

namespace {

// The first half of the taps; the second half mirrors it. Designed by
// tests/model/design_MFilter16.py (a minimax linear programme).
constexpr std::array<double, kMFilter16Length / 2> kHalf = {
    -5.596e-05,
    -1.226e-05,
    -1.2329288167482901e-05,
    -1.1421966401936216e-05,
    -9.4309580930870287e-06,
    -6.2932258456956112e-06,
    -1.999610241999684e-06,
    3.3969496746593423e-06,
    9.7756078076277184e-06,
    1.694486827528194e-05,
    2.4643474776707997e-05,
    3.254534487533623e-05,
    4.0268329292830499e-05,
    4.7387030831056443e-05,
    5.3449670019989411e-05,
    5.7998311818794353e-05,
    6.0591728454355881e-05,
    6.0829839241667111e-05,
    5.8378935698156485e-05,
    5.2996625031640335e-05,
    4.4554712059684477e-05,
    3.3058646329551559e-05,
    1.8662551261531962e-05,
    1.6786527747402197e-06,
    -1.7420278566915872e-05,
    -3.8006355673997539e-05,
    -5.9309898191025439e-05,
    -8.0440917420603904e-05,
    -0.00010041905229077532,
    -0.00011821084919040752,
    -0.00013277285388162388,
    -0.00014309968743558677,
    -0.00014827544143061272,
    -0.00014752540822211594,
    -0.00014026579854466259,
    -0.00012614971318083222,
    -0.0001051064272933213,
    -7.7370839108633908e-05,
    -4.3501692854390494e-05,
    -4.3869543709381237e-06,
    3.8766327850046219e-05,
    8.4457711782261327e-05,
    0.0001309338931039858,
    0.00017624530955843155,
    0.00021831663324052114,
    0.00025502798511029538,
    0.00028430642757274437,
    0.00030422265703737605,
    0.00031308816737157731,
    0.00030955169606401652,
    0.00029268691855456657,
    0.00026206842403514398,
    0.00021783298360394609,
    0.00016071789317977959,
    9.2079090912127229e-05,
    1.3879916754886807e-05,
    -7.134512719481897e-05,
    -0.00016055635138819094,
    -0.00025030124819756642,
    -0.00033683261285171389,
    -0.00041624798869774711,
    -0.0004846467344275474,
    -0.00053829844855627273,
    -0.00057381661543346655,
    -0.00058832975606745144,
    -0.0005796428070307595,
    -0.00054638090071937675,
    -0.00048810763358655729,
    -0.00040541144414710039,
    -0.00029995390176900104,
    -0.0001744750414574382,
    -3.2752910147883777e-05,
    0.00012048424191375256,
    0.00027969247496107015,
    0.00043869063690513084,
    0.00059087812409206277,
    0.00072948503495880363,
    0.00084784623001466603,
    0.00093968902983635643,
    0.00099942303271070712,
    0.0010224201293508406,
    0.0010052719192962785,
    0.00094601200233410988,
    0.00084429195871568881,
    0.00070150035695850385,
    0.00052081599239532715,
    0.00030718961139340284,
    6.7250189356710401e-05,
    -0.00019086515127109978,
    -0.00045775452283417103,
    -0.00072306243112928777,
    -0.00097584980185845104,
    -0.0012050105731405277,
    -0.0013997205591116954,
    -0.0015499015057917759,
    -0.0016466819024102237,
    -0.0016828354914234936,
    -0.0016531773413540187,
    -0.0015548990808336811,
    -0.0013878259387939569,
    -0.0011545798598707009,
    -0.00086063761468691371,
    -0.00051427462852019856,
    -0.00012639095412583039,
    0.00028978028897169651,
    0.00071907655599794346,
    0.0011449115304615132,
    0.0015498671457985548,
    0.0019163536001820685,
    0.0022273126490654589,
    0.0024669398329991571,
    0.0026213956251369686,
    0.0026794768891596531,
    0.0026332197367289235,
    0.0024784043226974738,
    0.0022149374948459409,
    0.0018470902339333128,
    0.0013835729075179033,
    0.00083743713577982425,
    0.00022579795783710948,
    -0.00043062121658697119,
    -0.0011081122418295077,
    -0.0017807593961515569,
    -0.00242134636510281,
    -0.0030023642878717807,
    -0.0034970869636404269,
    -0.0038806735920036803,
    -0.0041312574389255376,
    -0.0042309775313258092,
    -0.0041669096511249819,
    -0.0039318553366269474,
    -0.0035249512342146357,
    -0.0029520655736634659,
    -0.0022259555166095702,
    -0.0013661673455367142,
    -0.00039867000738471052,
    0.00064477782050724962,
    0.0017275165732338357,
    0.0028091098814459975,
    0.0038466738802652289,
    0.0047963724611391296,
    0.0056150307152144051,
    0.0062618130106692413,
    0.0066999074983296819,
    0.0068981553330729447,
    0.006832562878822869,
    0.0064876370157757393,
    0.0058574871444939565,
    0.0049466436800639458,
    0.0037705509459684408,
    0.002355702879070342,
    0.00073940107079395662,
    -0.0010308730092376214,
    -0.0028984655319218354,
    -0.0047989190789036297,
    -0.0066616697021539134,
    -0.0084120291683268834,
    -0.0099733916298954083,
    -0.011269607576083354,
    -0.012227435586086683,
    -0.012779017748694109,
    -0.012864265365615257,
    -0.012433106394370279,
    -0.011447490774400116,
    -0.0098830907166884332,
    -0.0077306372715496311,
    -0.0049968270705106742,
    -0.0017047658010170762,
    0.0021060753396157897,
    0.0063804083141849339,
    0.011048173681740011,
    0.016026056770254812,
    0.02121944021667941,
    0.026524741500233838,
    0.031832066439613942,
    0.037028100716681528,
    0.041999155274304492,
    0.046634273025548803,
    0.05082829976335871,
    0.054484824715490439,
    0.057518900218019448,
    0.059859454314775358,
    0.061451318953659545,
    0.062256810000000003,
};

constexpr std::array<double, kMFilter16Length> mirrored()
{
    std::array<double, kMFilter16Length> taps {};
    for (std::size_t i = 0; i < kHalf.size(); ++i) {
        taps[i] = kHalf[i];
        taps[kMFilter16Length - 1 - i] = kHalf[i];
    }
    return taps;
}

} // namespace

const std::array<double, kMFilter16Length> MFilter16 = mirrored();

namespace {

constexpr int kPhases = 16;
constexpr int kTapsPerPhase = kMFilter16Length / kPhases;
static_assert(kTapsPerPhase * kPhases == kMFilter16Length);

// Branches side by side in explicit vectors rather than left to the
// vectoriser: at -O3 GCC otherwise vectorises across the outputs of a block
// and transposes the accumulators at every tap, spilling them to the stack.
// Four lanes where a register holds them (AVX2), else two.
using Quad = double __attribute__((vector_size(4 * sizeof(double))));
using Pair = double __attribute__((vector_size(2 * sizeof(double))));

// By reference: a vector return value would change the ABI between targets.
template <class Lanes> [[gnu::always_inline]] inline void load(Lanes& v, const double* p)
{
    std::memcpy(&v, p, sizeof v);
}

// The 16 branch sums of Outputs consecutive outputs from x on. Branch p sums
// the taps p, p + 16, p + 32, ... in order, and the sums are added pairwise:
// p gets p + 8, then p + 4, p + 2 and p + 1, whatever the lane width. Outputs
// is chosen so that the accumulators stay in registers; the outputs'
// additions do not wait for each other.
template <class Lanes, int Outputs>
[[gnu::always_inline]] inline void decimateBlock(const double* h, const double* x, double* y)
{
    constexpr int lanes = sizeof(Lanes) / sizeof(double);
    constexpr int groups = kPhases / lanes;
    Lanes branch[Outputs][groups] = {};
    for (int j = 0; j < kTapsPerPhase; ++j) {
        const double* hj = h + kPhases * j;
#pragma GCC unroll 8
        for (int g = 0; g < groups; ++g) {
            Lanes taps;
            load(taps, hj + lanes * g);
#pragma GCC unroll 4
            for (int o = 0; o < Outputs; ++o) {
                Lanes samples;
                load(samples, x + kPhases * (o + j) + lanes * g);
                branch[o][g] += taps * samples;
            }
        }
    }
#pragma GCC unroll 4
    for (int o = 0; o < Outputs; ++o) {
        Lanes* b = branch[o];
#pragma GCC unroll 4
        for (int width = groups / 2; width > 0; width /= 2)
#pragma GCC unroll 4
            for (int g = 0; g < width; ++g)
                b[g] += b[g + width];
        double sum[lanes];
        std::memcpy(sum, b, sizeof sum);
#pragma GCC unroll 2
        for (int width = lanes / 2; width > 0; width /= 2)
#pragma GCC unroll 2
            for (int l = 0; l < width; ++l)
                sum[l] += sum[l + width];
        y[o] = sum[0];
    }
}

template <class Lanes, int Outputs>
[[gnu::always_inline]] inline void decimateAll(const double* x, int outputs, double* y)
{
    const double* h = MFilter16.data();
    int k = 0;
    for (; k + Outputs <= outputs; k += Outputs)
        decimateBlock<Lanes, Outputs>(h, x + std::size_t(kPhases) * std::size_t(k), y + k);
    for (; k < outputs; ++k)
        decimateBlock<Lanes, 1>(h, x + std::size_t(kPhases) * std::size_t(k), y + k);
}

// Two outputs of four-lane branches keep 8 of AVX2's 16 registers; SSE2's 16
// hold the 8 two-lane branches of one output. The lanes are the same
// branches, so every version gives the same bits.
#if TESSALINE_HAS_AVX2_CLONES
__attribute__((target("avx2"))) void decimate(const double* x, int outputs, double* y)
{
    decimateAll<Quad, 2>(x, outputs, y);
}
__attribute__((target("default")))
#endif
void decimate(const double* x, int outputs, double* y)
{
    decimateAll<Pair, 1>(x, outputs, y);
}

} // namespace

void MFilter16Decimate(const double* x, int outputs, double* y) { decimate(x, outputs, y); }
