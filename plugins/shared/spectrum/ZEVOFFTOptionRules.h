#pragma once
// The value rules behind the FFT option controls that the FFT analyzer, the
// dual-channel FFT analyzer and the spectrogram share: which line counts a
// device's sample rate offers, the span items, which rates have weighting
// filters, and which typed values are taken. Plain C++, no widgets, so the
// rules are tested without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZEVOFFTOptionRules {
public:
    // Half the nominal rate decides, compared exactly: decimal rates (48 kHz
    // and its relatives), CD rates, and 32 kHz rates each get lists of round
    // line spacings; any other rate gets power-of-two counts.
    enum class SampleRateFamily { Rate48k, Rate44k1, Rate32k, None };
    static SampleRateFamily sampleRateFamily(double sampleRate);

    // The spectral-lines items for a rate, in list order; with guard-banding
    // the shown counts (the expression ÷ 1.28, rounded).
    static std::vector<std::uint32_t> spectralLinesList(double sampleRate, bool guardband);

    // The spectral-lines combo box as the rules see it: its list, the
    // selected item (-1 none) and the text it shows.
    struct SpectralLinesBox {
        std::vector<std::uint32_t> items;
        int selectedIndex = -1;
        std::string text;
    };
    // The box after its list is replaced: a value picked from the old list
    // becomes the item at the same position of the new one (a device change
    // keeps the place in the list); a typed value stays as typed, with the
    // item equal to it selected when there is one.
    static SpectralLinesBox relistSpectralLines(const SpectralLinesBox& box, std::vector<std::uint32_t> items);
    // The leading whole number of a text; 0 when it starts with none.
    static std::int64_t integerValue(const std::string& text);

    // The line count of a selection index of projects that stored an index
    // instead of the count; nothing beyond the table.
    static std::optional<std::uint32_t> legacySpectralLines(std::int64_t selection, bool guardband);

    // The four span item titles ("%6.1f Hz"): half the rate, then halved
    // three times. With guard-banding the first item is the bandwidth of the
    // shown lines (lines × rate ÷ FFT length).
    static std::vector<std::string> frequencySpanTitles(double sampleRate, bool guardband, double lines,
                                                        std::uint32_t fftLength);

    // The position (1 … 6) of the rate among 44.1, 48, 88.2, 96, 176.4 and
    // 192 kHz, within 0.1 %; 0 when the rate has no weighting filter.
    static std::uint32_t weightingSampleRateSelection(double sampleRate);

    // The overlap that whole samples of an FFT of that length give for the
    // asked percentage (truncated to a sample); p itself without a length.
    static double snappedOverlap(double percent, std::uint32_t fftLength);

    // What the fields and the box take; anything else keeps the previous
    // value (an overlap of 100 % would give no hop between spectra, no
    // average has no weights, no line gives no FFT).
    static bool isValidOverlap(double percent);
    static bool isValidNumberOfAverages(std::int64_t averages);
    static bool isValidSpectralLines(std::int64_t lines);

    // The item titles of the option pop-ups, in index order; the
    // preferences pane stores some choices by these titles.
    enum class Menu { Weighting, Window, Averaging, VerticalScaleType, LevelType, HorizontalScaleType };
    static const std::vector<std::string>& menuTitles(Menu menu);

    // The vertical scale menu's item titles for a scale type (0 linear,
    // 1 logarithmic, 2 dB); empty for any other type.
    static std::vector<std::string> verticalScaleMenuTitles(std::uint32_t scaleType);
};
