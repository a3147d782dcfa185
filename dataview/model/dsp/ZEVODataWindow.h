#pragma once
// The data windows applied to every FFT block before its transform, each
// scaled to a mean of 1 so that a sine at a bin centre keeps its amplitude in
// the spectrum. The cosine windows are periodic (their cosines run over N);
// Bartlett is the symmetric triangle (f − |n − f|)/f with f = (N − 1)/2.
//
// Life cycle: choose the window and the block length (either rebuilds the
// table; a new length allocates), then windowTheBuffer() each block, which
// never allocates. Not thread-safe: the owner serialises rebuilds and use.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ZEVODataWindow {
public:
    enum : uint32_t {
        Uniform = 0,
        Bartlett = 1,
        Blackman = 2,
        FlatTop = 3,
        Hamming = 4,
        Hann = 5,
        RifeVincent2 = 6,
        numberOfWindows = 7
    };

    ZEVODataWindow();

    // Selections 0 … 6; other values are refused (false, nothing changes).
    bool setWindowingSelection(uint32_t selection);
    uint32_t windowingSelection() const { return selection; }

    // The block length N; may allocate. 0 leaves an empty table.
    void setLength(uint32_t length);
    uint32_t length() const { return static_cast<uint32_t>(windowCoefficients_.size()); }

    // Refills the table for the current window and length.
    void establishWindowingCoefficients();

    // Multiplies the length() samples of block in place by the window; the
    // uniform window leaves them untouched.
    void windowTheBuffer(float* block) const;
    // The same products written to out, leaving block as it was: count
    // samples, those past length() copied unwindowed.
    void windowInto(const float* block, double* out, size_t count) const;

    const float* windowCoefficients() const { return windowCoefficients_.data(); }

    const char* dataWindowName() const { return dataWindowName(selection); }
    // Chooses a window by name, ignoring case: "Uniform…" or "Rect…",
    // "Bartlett…", "Blackman", "Flat…", "Hamming", "Hann…", "Rife…". Any other
    // name changes nothing and answers false.
    bool setDataWindowName(std::string_view name);

    // Lines on either side of a tone's strongest line that its main lobe
    // reaches (0 for the uniform window and a selection outside 0 … 6): the
    // power of a tone is that of these 2·n + 1 lines.
    static uint32_t mainLobeSideLines(uint32_t selection);
    uint32_t mainLobeSideLines() const { return mainLobeSideLines(selection); }

    // "Uniform (Rect)" for a selection outside 0 … 6.
    static const char* dataWindowName(uint32_t selection);
    static bool windowSelectionForName(std::string_view name, uint32_t& selection);

    // The mean-normalised window in double precision. The float table of
    // establishWindowingCoefficients() is these values rounded once. A window
    // whose raw sum is not positive (Bartlett of 2, Hann of 1)
    // cannot be scaled to mean 1 and becomes uniform.
    static void coefficients(uint32_t selection, uint32_t length, double* out);

private:
    uint32_t selection = Uniform;
    std::vector<float> windowCoefficients_;
};
