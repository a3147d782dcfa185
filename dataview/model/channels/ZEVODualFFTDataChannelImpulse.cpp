// Impulse responses of H1 and H2, the impulse-response window and its
// windowed transfer function, and the normalised cross-correlation.

#include "ZEVODualFFTDataChannel.h"

#include "ScriptCommand.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Turns the averaged spectra into time-domain results and, through a window over the impulse
// response, back into a transfer function. computeIR inverse-transforms H1 or H2 into the caller's
// buffer; computeWindowedFRF starts from that, weights the stretch between the two edge indices
// and transforms it forward again. The edge setters and configureIRFFT size that transform and its
// weights, so this has to happen before a windowed result is asked for. Locks are taken in the
// order data buffer, function, IR transform; nested calls take the first two again, so those must
// be recursive.
struct IRWindowEntry {
    const char* name;
    std::uint32_t code;
};

// A window's position here is its IRWindowingSelection_ value, so the order has to match the
// switch in setupIRWindowingCoefficients and the numbers in setIRWindowName.
constexpr IRWindowEntry kIRWindows[] = {
    {"Uniform (Rect)", tsl::fourCharCode("UnWn")},        {"Bartlett (Half)", tsl::fourCharCode("BtWn")},
    {"Blackman (Half)", tsl::fourCharCode("BkWn")},       {"Flat Top (Half)", tsl::fourCharCode("FtWn")},
    {"Hamming (Half)", tsl::fourCharCode("HmWn")},        {"Hann (Half)", tsl::fourCharCode("HnWn")},
    {"Rife-Vincent 2 (Half)", tsl::fourCharCode("RVWn")},
};
constexpr std::uint32_t kIRWindowCount = 7;

std::string lower(std::string s)
{
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool beginsWith(const std::string& s, const char* word) { return s.rfind(word, 0) == 0; }

} // namespace

// B receives N samples; frequencyDataBuffer_ and FFTRealBuffer_ are overwritten on the way. Only
// bins 0 to N/2 are filled, since a real inverse transform implies the mirrored half.
void ZEVODualFFTDataChannel::computeIR(float* B, bool h2)
{
    const std::uint32_t N = dataBufferLength_;
    if (N == 0)
        return;
    Complex* F = frequencyDataBuffer_.data();
    if (!h2) {
        // transferFunction_ holds the conjugate of Gxy/Gxx, so conjugating it again gives the
        // response whose impulse runs forward in time.
        for (std::uint32_t k = 0; k <= N / 2; ++k)
            F[k] = std::conj(transferFunction_[k]);
    } else {
        for (std::uint32_t k = 0; k <= N / 2; ++k) {
            const float Gr = GxyResultBuffer_[k], Gyxi = GyxResultBufferImag_[k], Gyy = GyyResultBuffer_[k];
            // The floor keeps a bin without cross spectrum at zero instead of dividing 0 by 0.
            // With Gyy 4, Gr 0 and Gyxi -2, S is 4 and F[k] becomes 0 + 2i.
            const float S = std::max(Gr * Gr + Gyxi * Gyxi, 1e-30f);
            F[k] = Complex(Gr * Gyy / S, -(Gyy * Gyxi) / S);
        }
    }
    double* r = FFTRealBuffer_.data();
    kissifft_.ZEVOKissIFFTreal(F, r);
    const float scale = 1.0f / float(N);
    for (std::uint32_t i = 0; i < N; ++i)
        B[i] = static_cast<float>(r[i] * scale);
}

// B must hold N samples, not just the M/2 + 1 bins of the result: it first takes the whole impulse
// response and is weighted in place. The spectrum itself lands in windowedTransferFunction_.
void ZEVODualFFTDataChannel::computeWindowedFRF(float* B, bool h2)
{
    computeIR(B, h2);
    std::lock_guard irLock(IRFFTLock_);
    const std::int32_t N = static_cast<std::int32_t>(dataBufferLength_);
    const std::int32_t left = windowLeftEdgeIndex_;
    const std::int32_t M = IRFFTLength_;
    if (N == 0 || M <= 0 || left < 0 || left >= N)
        return;
    if (IRWindowingSelection_ != 0) {
        // M may be rounded up past the end of the response: with N 1024, left 1019 and M 6, only 5
        // samples remain to be weighted.
        const std::int32_t count = std::min(M, N - left);
        for (std::int32_t i = 0; i < count; ++i)
            B[left + i] *= IRWindowCoefficients_[i];
    }
    double* r = FFTRealBuffer_.data();
    // Clearing M samples zero-pads whatever the window does not cover and removes what computeIR
    // left in this shared buffer.
    std::fill(r, r + M, 0.0);
    const std::int32_t L = std::min(windowedIRLength_, N - left);
    for (std::int32_t i = 0; i < L; ++i)
        r[i] = B[left + i];
    IRFFT_.ZEVOKissFFTreal(r, windowedTransferFunction_.data());
}

void ZEVODualFFTDataChannel::computeCrossCorrelation(float* B)
{
    const std::uint32_t N = dataBufferLength_;
    if (N < 2)
        return;
    Complex* F = frequencyDataBuffer_.data();
    F[0] = 0.0;
    // The energies of the windowed inputs over the same lines, each its own
    // correlation at lag 0: normalised by them, the correlation of windowed
    // blocks never exceeds 1 (the blocks' σ would not hold the window's
    // weight).
    double energyX = 0.0, energyY = 0.0;
    for (std::uint32_t k = 1; k < N / 2; ++k) {
        F[k] = Complex(GxyResultBuffer_[k], GxyResultBufferImag_[k]);
        energyX += GxxResultBuffer_[k];
        energyY += GyyResultBuffer_[k];
    }
    // Nyquist carries no lag information worth keeping; zero, like DC.
    F[N / 2] = 0.0;
    double* r = FFTRealBuffer_.data();
    kissifft_.ZEVOKissIFFTreal(F, r);
    // The inverse transform counts each line and its mirror: twice the sums.
    const double energies = 2.0 * std::sqrt(energyX * energyY);
    // A silent input has no energy; the result is then all zeros.
    const double s = energies > 0.0 ? 1.0 / energies : 0.0;
    // Swaps the halves so that lag 0 sits at N/2. For N 8, r[0] goes to B[4] and r[7], which is
    // lag -1, to B[3].
    for (std::uint32_t i = 0; i < N / 2; ++i) {
        B[N / 2 + i] = static_cast<float>(r[i] * s);
        B[i] = static_cast<float>(r[N / 2 + i] * s);
    }
}

// ---- the impulse-response window ----------------------------------------------

void ZEVODualFFTDataChannel::setWindowLeftEdgeIndex(std::int32_t v)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    if (v == windowLeftEdgeIndex_)
        return;
    const std::int32_t last = std::max<std::int32_t>(static_cast<std::int32_t>(dataBufferLength_) - 1, 0);
    v = std::min({std::max(v, 0), windowRightEdgeIndex_, last});
    // The full response is in use when the window spans 0 to last. A left edge of 0 with a right
    // edge short of last leaves the flag as it was.
    if (v != 0 || windowRightEdgeIndex_ == last)
        useFullIR_ = v == 0 && windowRightEdgeIndex_ == last;
    windowLeftEdgeIndex_ = v;
    if (useFullIR_)
        updateDisplayXBuffer();
    else
        configureIRFFT();
}

void ZEVODualFFTDataChannel::setWindowRightEdgeIndex(std::int32_t v)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    if (v == windowRightEdgeIndex_)
        return;
    const std::int32_t last = std::max<std::int32_t>(static_cast<std::int32_t>(dataBufferLength_) - 1, 0);
    // Zero or less asks for the end of the response.
    if (v <= 0)
        v = last;
    // std::clamp needs ordered bounds, so the left edge must not lie beyond last.
    v = std::clamp(v, windowLeftEdgeIndex_, last);
    if (v != last || windowLeftEdgeIndex_ == 0)
        useFullIR_ = v == last && windowLeftEdgeIndex_ == 0;
    windowRightEdgeIndex_ = v;
    if (useFullIR_)
        updateDisplayXBuffer();
    else
        configureIRFFT();
}

bool ZEVODualFFTDataChannel::configureIRFFT()
{
    std::lock_guard buffer(dataBufferLock_);
    {
        std::lock_guard function(functionLock_);
        std::lock_guard irLock(IRFFTLock_);
        windowedIRLength_ = windowRightEdgeIndex_ - windowLeftEdgeIndex_ + 1;
        // The real transform needs an even length: a window of 5 samples gives 6.
        IRFFTLength_ = windowedIRLength_ + (windowedIRLength_ & 1);
        // Lengths the setup refuses are passed over in steps of two, which keeps the length even.
        // The buffers and weights below depend on the final value, so they come after.
        while (!IRFFT_.ZEVOKissFFTSetup(IRFFTLength_, false, true))
            IRFFTLength_ += 2;
        if (windowedTransferFunction_.size() < static_cast<std::size_t>(IRFFTLength_ / 2 + 1))
            windowedTransferFunction_.resize(IRFFTLength_ / 2 + 1);
        if (FFTRealBuffer_.size() < static_cast<std::size_t>(IRFFTLength_))
            FFTRealBuffer_.resize(IRFFTLength_);
        setupIRWindowingCoefficients();
    }
    // These are the functions fillBuffer takes from the windowed transform.
    const std::uint32_t f = functionIndex_;
    if (f <= H2Phase || f == GroupDelay)
        updateDisplayXBuffer();
    return true;
}

// Each tapered window is the falling half of one 2M long: n runs from M to 2M - 1, so the largest
// weight falls on the first sample.
void ZEVODualFFTDataChannel::setupIRWindowingCoefficients()
{
    const std::int32_t M = IRFFTLength_;
    if (M <= 0)
        return;
    if (IRWindowCoefficients_.size() < static_cast<std::size_t>(M))
        IRWindowCoefficients_.resize(M);
    float* w = IRWindowCoefficients_.data();
    const double twoM = 2.0 * M;
    const float f = (2.0f * M - 1.0f) / 2.0f;
    float sum = 0.0f;
    for (std::int32_t i = 0; i < M; ++i) {
        const std::uint32_t n = static_cast<std::uint32_t>(M + i);
        const double c1 = std::cos(6.28318530717959 * n / twoM);
        const double c2 = std::cos(12.56637061435918 * n / twoM);
        double v = 1.0;
        switch (IRWindowingSelection_) {
        case 1: v = (f - std::fabs(n - f)) / f; break;
        case 2: v = 0.42 - 0.5 * c1 + 0.08 * c2; break;
        case 3:
            v = 1.0 - 1.93 * c1 + 1.29 * c2 - 0.388 * std::cos(18.84955592153877 * n / twoM)
                + 0.0322 * std::cos(25.13274122871836 * n / twoM);
            break;
        case 4: v = 0.54 - 0.46 * c1; break;
        case 5: v = 0.5 - 0.5 * c1; break;
        case 6: v = (3.0 - 4.0 * c1 + c2) * 0.125; break;
        default: break;
        }
        w[i] = static_cast<float>(v);
        sum += w[i];
    }
    // Scales the weights to a mean of 1. For Hann with M 4 they are 1, 0.854, 0.5 and 0.146, their
    // sum is 2.5, and k is 1.6.
    if (sum != 0.0f) {
        const float k = float(M) / sum;
        for (std::int32_t i = 0; i < M; ++i)
            w[i] *= k;
    }
}

void ZEVODualFFTDataChannel::setIRWindowingSelection(std::uint32_t selection)
{
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    // Keeps computeWindowedFRF from reading the weights while they are being rebuilt.
    std::lock_guard irLock(IRFFTLock_);
    IRWindowingSelection_ = selection;
    setupIRWindowingCoefficients();
}

const char* ZEVODualFFTDataChannel::IRWindowName() const
{
    // An out-of-range selection is named as uniform, whereas IRWindow returns nothing for it.
    return IRWindowingSelection_ < kIRWindowCount ? kIRWindows[IRWindowingSelection_].name : kIRWindows[0].name;
}

bool ZEVODualFFTDataChannel::setIRWindowName(const std::string& name)
{
    const std::string s = lower(name);
    std::int32_t selection = -1;
    // Case is ignored and, except for Blackman and Hamming, a matching beginning is enough:
    // "Hanning" selects 5.
    if (beginsWith(s, "uniform") || beginsWith(s, "rect"))
        selection = 0;
    else if (beginsWith(s, "bartlett"))
        selection = 1;
    else if (s == "blackman")
        selection = 2;
    else if (beginsWith(s, "flat"))
        selection = 3;
    else if (s == "hamming")
        selection = 4;
    else if (beginsWith(s, "hann"))
        selection = 5;
    else if (beginsWith(s, "rife"))
        selection = 6;
    if (selection < 0)
        return false;
    setIRWindowingSelection(static_cast<std::uint32_t>(selection));
    return true;
}

std::optional<std::uint32_t> ZEVODualFFTDataChannel::IRWindow() const
{
    if (IRWindowingSelection_ >= kIRWindowCount)
        return std::nullopt;
    return kIRWindows[IRWindowingSelection_].code;
}

void ZEVODualFFTDataChannel::setIRWindow(std::uint32_t code)
{
    for (std::uint32_t i = 0; i < kIRWindowCount; ++i) {
        if (kIRWindows[i].code == code) {
            if (i != IRWindowingSelection_)
                setIRWindowingSelection(i);
            return;
        }
    }
    // An unknown code leaves the selection alone and is reported only if a script command is
    // running.
    if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
        command->setScriptError(-1708, "Invalid value for IR window type.");
}
