// Transforms of one length and direction on KISS FFT. No include guard: the
// FFT's translation unit includes this once per instruction set, inside the
// namespace that holds that set's copy of the library, so these loops are
// built for the same set. Needs KissEngine and Complex declared before.

// The library as it is.
class DirectEngine final : public KissEngine {
public:
    DirectEngine(int n, bool inverse) : fft(static_cast<std::size_t>(n), inverse) {}
    void transform(const Complex* in, Complex* out) override { fft.transform(in, out); }

private:
    kissfft<double> fft;
};

// A length of 2·4^k, which the library would finish with a radix-2 stage of
// single-point calls, as one radix-2 step over two transforms of half the
// length, all radix 4, on the even and the odd samples. About a quarter
// faster at every such length. Out-of-place, like the library.
class HalvedEngine final : public KissEngine {
public:
    HalvedEngine(int n, bool inverse)
        : half(static_cast<std::size_t>(n / 2), inverse),
          even(n / 2),
          odd(n / 2),
          twiddles(n / 2)
    {
        const double sign = inverse ? 1.0 : -1.0;
        for (int k = 0; k < n / 2; ++k)
            twiddles[k] = std::polar(1.0, sign * 2.0 * M_PI * k / n);
    }
    void transform(const Complex* in, Complex* out) override
    {
        half.transform(in, even.data(), 0, 1, 2);
        half.transform(in + 1, odd.data(), 0, 1, 2);
        const std::size_t h = even.size();
        for (std::size_t k = 0; k < h; ++k) {
            const Complex t = twiddles[k] * odd[k];
            out[k] = even[k] + t;
            out[k + h] = even[k] - t;
        }
    }

private:
    kissfft<double> half;
    std::vector<Complex> even, odd, twiddles;
};

std::unique_ptr<KissEngine> makeEngine(int n, bool inverse)
{
    if (isTwiceAPowerOfFour(n))
        return std::make_unique<HalvedEngine>(n, inverse);
    return std::make_unique<DirectEngine>(n, inverse);
}

// The real forward transform's last step: the M-point transform z of the
// samples taken as pairs split into bins 1 … M-1 in place (bins 0 and M are
// the caller's). `twiddles[k]` is e^{-jπk/M} for k = 0 … M/2.
void splitRealBins(Complex* z, const Complex* twiddles, int m)
{
    for (int k = 1; 2 * k < m; ++k) {
        const Complex a = z[k];
        const Complex b = z[m - k];
        const Complex sum(0.5 * (a.real() + b.real()), 0.5 * (a.imag() - b.imag()));
        const Complex diff(0.5 * (a.imag() + b.imag()), 0.5 * (b.real() - a.real()));
        const Complex t = twiddles[k] * diff;
        z[k] = sum + t;
        z[m - k] = std::conj(sum - t);
    }
    if (m % 2 == 0)
        z[m / 2] = std::conj(z[m / 2]);
}
