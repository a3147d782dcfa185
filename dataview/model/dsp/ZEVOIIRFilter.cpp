/*
 * Filters a block sample by sample with a recursive filter whose state lives in the caller's
 * history array. The public overloads differ only in sample types and share one dispatcher, which
 * sends common orders to a fixed-size kernel and the rest to a general loop. Both kernels do the
 * same arithmetic in the same order, so a new fixed order needs only another case.
 */
#include "ZEVOIIRFilter.h"

#include <cstddef>

namespace {

constexpr double offset = ZEVOIIRFilter::antiDenormalOffset;

// Fixed orders keep the whole state and the taps in registers; the orders
// in use (4, 5, 6, 10) take this path. Unrolled in full: a loop over the
// state would keep it in memory, and the recursion would wait on stores.
template <uint32_t M, typename In, typename Out>
void runFixed(const In* in, uint32_t n, Out* out, const double* tapsB, const double* tapsA, double* history)
{
    // Local copies cannot alias the output array, so the compiler need not reload them after each
    // sample written.
    double z[M], b[M + 1], a[M + 1];
#pragma GCC unroll 16
    for (uint32_t k = 0; k <= M; ++k) {
        b[k] = tapsB[k];
        a[k] = tapsA[k];
    }
#pragma GCC unroll 16
    for (uint32_t k = 0; k < M; ++k)
        z[k] = history[k];
    for (uint32_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(in[i]) + offset;
        const double y = b[0] * x + z[0];
#pragma GCC unroll 16
        // k must rise: each step reads z[k] from the previous sample before the next step
        // overwrites it.
        for (uint32_t k = 1; k < M; ++k)
            z[k - 1] = b[k] * x - a[k] * y + z[k];
        z[M - 1] = b[M] * x - a[M] * y;
        out[i] = static_cast<Out>(y);
    }
#pragma GCC unroll 16
    // Without this write-back the next block would restart from the old state.
    for (uint32_t k = 0; k < M; ++k)
        history[k] = z[k];
}

template <typename In, typename Out>
void runAnyOrder(const In* in, uint32_t n, Out* out, const double* b, const double* a, uint32_t m, double* z)
{
    // Here z is the caller's history itself, updated in place, so no copy back follows. For order
    // 1 with b = {0.5, 0.5} and a[1] = 0, inputs 1, 0 give 0.5, 0.5: the second output comes
    // wholly from z[0].
    for (uint32_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(in[i]) + offset;
        const double y = b[0] * x + z[0];
        for (uint32_t k = 1; k < m; ++k)
            z[k - 1] = b[k] * x - a[k] * y + z[k];
        z[m - 1] = b[m] * x - a[m] * y;
        out[i] = static_cast<Out>(y);
    }
}

template <typename In, typename Out>
void filter(const In* in, uint32_t n, Out* out, const double* b, const double* a, uint32_t m, double* z)
{
    switch (m) {
    // Order 0 needs its own case, since the general loop would read z[0] and index z[m - 1] with
    // no state present.
    case 0:
        for (uint32_t i = 0; i < n; ++i)
            out[i] = static_cast<Out>(b[0] * static_cast<double>(in[i]));
        return;
    case 4: runFixed<4>(in, n, out, b, a, z); return;
    case 5: runFixed<5>(in, n, out, b, a, z); return;
    case 6: runFixed<6>(in, n, out, b, a, z); return;
    case 10: runFixed<10>(in, n, out, b, a, z); return;
    default: runAnyOrder(in, n, out, b, a, m, z);
    }
}

} // namespace

void ZEVOIIRFilter::IIRFilter(const float* input, uint32_t length, float* output, const double* tapsB,
                              const double* tapsA, uint32_t order, double* history)
{
    filter(input, length, output, tapsB, tapsA, order, history);
}

void ZEVOIIRFilter::IIRFilter(const float* input, uint32_t length, double* output, const double* tapsB,
                              const double* tapsA, uint32_t order, double* history)
{
    filter(input, length, output, tapsB, tapsA, order, history);
}

void ZEVOIIRFilter::IIRFilter(const double* input, uint32_t length, double* output, const double* tapsB,
                              const double* tapsA, uint32_t order, double* history)
{
    filter(input, length, output, tapsB, tapsA, order, history);
}
