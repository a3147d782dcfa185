/*
 * Builds the tab-indented text that sums up one band: reverberation times, then early decay,
 * clarity and definition, then the cursors that are shown. infoText appends each part to one
 * string and returns early once a part has nothing to read. What a cursor block contains depends
 * on the display function, and indices are clamped to the data before use, so a cursor left beyond
 * the end reads the last value. Values with a prefix pass through one Writer, and levels are
 * printed directly in dB.
 */
#include "ZEVORoomInfoText.h"

#include "ZEVONumberUnitFormatter.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomDisplayRules.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace tsl::room {

namespace {

// Arguments go through C varargs: they must match the pattern, and strings must be passed as
// c_str(). Text beyond 511 bytes is cut off.
std::string format(const char* pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    char text[512];
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// Takes an energy, hence the factor 10: 0.001 gives -30 dB. Zero gives minus infinity.
float level(float x) { return static_cast<float>(10.0 * std::log10(static_cast<double>(x))); }

float sampleAt(const std::vector<float>& data, std::int64_t i)
{
    // The empty test comes first because size() - 1 is unsigned and would wrap.
    return data.empty() ? 0.0f : data[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, data.size() - 1))];
}

// The text may end in an SI prefix, so callers append the unit directly, with no space of their
// own.
class Writer {
public:
    Writer()
    {
        formatter_.setPrecision(3);
        formatter_.setStringBeforeSuffix(" ");
    }
    std::string value(float v) const { return formatter_.formattedStringForValue(v); }

private:
    ZEVONumberUnitFormatter formatter_;
};

void appendReverberation(std::string& out, const ZEVORoomCalculator* r, const Writer& w)
{
    // The times are reported as a chain: without T20 nothing else is looked at, and without T30 a
    // T60 is not mentioned. A missing T60 alone is passed over silently.
    if (!r || !r->T20IsValid()) {
        out += "T20/T30: \tInsufficient Decay\n";
        return;
    }
    const auto time = [&](const char* name, float t, double xi) {
        out += format("%s: \t\t%ss\n", name, w.value(t).c_str());
        out += format("\tNonlinearity: \t%1.1f\xE2\x80\xB0\n", xi);
    };
    time("T20", r->T20(), r->T20Nonlinearity());
    if (!r->T30IsValid()) {
        out += "T30: \t\tInsufficient Decay\n";
        return;
    }
    time("T30", r->T30(), r->T30Nonlinearity());
    if (r->T60IsValid())
        time("T60", r->T60(), r->T60Nonlinearity());
}

void appendRatios(std::string& out, const ZEVORoomCalculator* r, float te, bool clarity)
{
    const char* title = clarity ? "Clarity" : "Definition";
    const char letter = clarity ? 'C' : 'D';
    const char* unit = clarity ? " dB" : "";
    // A null calculator makes all three flags false, so the function returns below before r is
    // used again.
    const bool v50 = r && (clarity ? r->C50IsValid() : r->D50IsValid());
    const bool v80 = r && (clarity ? r->C80IsValid() : r->D80IsValid());
    const bool vte = r && (clarity ? r->CteIsValid() : r->DteIsValid());
    if (!v50 && !v80 && !vte) {
        out += format("%s: \tUnavailable\n", title);
        return;
    }
    out += format("%s:\n", title);
    if (v50)
        out += format("\t%c50: \t%1.1f%s\n", letter, clarity ? r->C50() : r->D50(), unit);
    if (v80)
        out += format("\t%c80: \t%1.1f%s\n", letter, clarity ? r->C80() : r->D80(), unit);
    // The label is the cutoff in whole milliseconds, so 0.035 s gives "C35" or "D35". Rounding
    // keeps a product just below 35 from becoming 34.
    if (vte)
        out += format("\t%c%d: \t%1.1f%s\n", letter, static_cast<int>(std::lround(te * 1000.0)),
                      clarity ? r->Cte() : r->Dte(), unit);
}

} // namespace

std::string infoText(const ZEVORoomAnalyzer& engine, const std::string& band, const InfoCursors& c)
{
    const Writer w;
    const ZEVORoomCalculator* r = engine.roomCalculationForKey(band);
    std::string out;
    appendReverberation(out, r, w);
    if (r && r->EDTIsValid()) {
        out += format("EDT: \t%ss\n", w.value(r->EDT()).c_str());
        out += format("\tNonlinearity: \t%1.1f\xE2\x80\xB0\n", r->EDTNonlinearity());
    }
    appendRatios(out, r, engine.teCutoff(), true);
    appendRatios(out, r, engine.teCutoff(), false);

    // Both times and sample period come from r, so a band without a calculator gets no cursor
    // part; the sections above have already reported it as insufficient or unavailable.
    if (!r || !(c.cursor1Shown || c.cursor2Shown))
        return out;
    const std::string U = engine.roomResponse().unitLabel();
    const double dt = r->samplePeriod();
    if (c.function == kParametersDisplay) {
        const std::vector<float> values = engine.octaveBandDataForParameter(c.parameter);
        if (values.empty())
            return out;
        const std::string V = unitOfFamily(familyOf(c.parameter));
        // Last index of 31 third-octave or 10 octave bands.
        const std::int64_t last = c.thirdOctave ? 30 : 9;
        const std::int64_t b1 = std::clamp<std::int64_t>(c.index1, 0, last);
        const std::int64_t b2 = std::clamp<std::int64_t>(c.index2, 0, last);
        const auto title = [&](std::int64_t b) {
            // Titles run one ahead of the values: band 0 takes bandTitles[1]. A list that is too
            // short gives an empty name.
            const auto i = static_cast<std::size_t>(b + 1);
            return i < c.bandTitles.size() ? c.bandTitles[i] : std::string();
        };
        const auto block = [&](int n, std::int64_t b) {
            out += format("\n\tCursor %d:\n\t\tX: %s\n\t\tY: %s%s%s\n", n, title(b).c_str(),
                          w.value(sampleAt(values, b)).c_str(), "", V.c_str());
        };
        if (c.cursor1Shown)
            block(1, b1);
        if (c.cursor2Shown)
            block(2, b2);
        // There is no time difference here, because the horizontal position is a band.
        if (c.cursor1Shown && c.cursor2Shown)
            out += format("\n\tCursor Delta:\n\t\tdy: %s%s\n",
                          w.value(sampleAt(values, b2) - sampleAt(values, b1)).c_str(), V.c_str());
        return out;
    }
    if (c.function == kIRDisplay) {
        const std::vector<float>* raw = engine.IRDataForKey(band);
        // An unknown band gives a null pointer, which becomes an empty vector and ends the text
        // below.
        const std::vector<float> data =
            c.normalized ? engine.normalizedIRDataForKey(band) : (raw ? *raw : std::vector<float> {});
        if (data.empty())
            return out;
        const std::int64_t last = static_cast<std::int64_t>(data.size()) - 1;
        const std::int64_t i1 = std::clamp<std::int64_t>(c.index1, 0, last);
        const std::int64_t i2 = std::clamp<std::int64_t>(c.index2, 0, last);
        const auto block = [&](int n, std::int64_t i) {
            out += format("\n\tCursor %d:\n\t\tX: %ss\n\t\tY: %s%s%s\n", n, w.value(r->timeValueAtIndex(i)).c_str(),
                          w.value(sampleAt(data, i)).c_str(), "", U.c_str());
        };
        if (c.cursor1Shown)
            block(1, i1);
        if (c.cursor2Shown)
            block(2, i2);
        // Differences are cursor 2 minus cursor 1, so they turn negative when the cursors are
        // swapped. They use the clamped indices and so agree with the blocks above: samples 480
        // and 960 at 48 kHz give 10 ms.
        if (c.cursor1Shown && c.cursor2Shown)
            out += format("\n\tCursor Delta:\n\t\tdt: %ss\n\t\tdy: %s%s\n",
                          w.value(static_cast<float>((i2 - i1) * dt)).c_str(),
                          w.value(sampleAt(data, i2) - sampleAt(data, i1)).c_str(), U.c_str());
        return out;
    }
    // Only the cursors' samples are read: the redraw of a long response
    // must not square and copy all of it.
    const std::vector<float>* ir = engine.IRDataForKey(band);
    // Reached for every other function name, the same fallback to the squared response that
    // cursorKeyForDisplay makes.
    if (!ir || ir->empty())
        return out;
    const auto squaredAt = [&](std::int64_t i) { return engine.squaredIRValueForKey(band, i, c.normalized); };
    const auto decayAt = [&](std::int64_t i) { return engine.decayCurveValueForKey(band, i, c.normalized); };
    const std::int64_t last = static_cast<std::int64_t>(ir->size()) - 1;
    const std::int64_t i1 = std::clamp<std::int64_t>(c.index1, 0, last);
    const std::int64_t i2 = std::clamp<std::int64_t>(c.index2, 0, last);
    const auto block = [&](int n, std::int64_t i) {
        // The response's unit follows "dB" without a space, so a file's "FS" reads as "dBFS".
        out += format("\n\tCursor %d:\n\t\tX: %ss\n\t\tY: %1.1f %s%s\n\t\tDecay: %1.1f dB\n", n,
                      w.value(r->timeValueAtIndex(i)).c_str(), level(squaredAt(i)), "dB", U.c_str(),
                      level(decayAt(i)));
    };
    if (c.cursor1Shown)
        block(1, i1);
    if (c.cursor2Shown)
        block(2, i2);
    // Subtracting levels compares energies as a ratio, so the reference unit drops out: -30 dB
    // after -10 dB is a change of -20.0 dB.
    if (c.cursor1Shown && c.cursor2Shown)
        out += format("\n\tCursor Delta:\n\t\tdt: %ss\n\t\tdy: %1.1f dB\n\t\tDecay: %1.1f dB\n",
                      w.value(static_cast<float>((i2 - i1) * dt)).c_str(),
                      level(squaredAt(i2)) - level(squaredAt(i1)), level(decayAt(i2)) - level(decayAt(i1)));
    return out;
}

} // namespace tsl::room
