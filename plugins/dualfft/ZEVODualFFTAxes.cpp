/*
 * Turns the rows shown in the plot into an axis range, a title and a decision whether axis values
 * may be drawn. Both axis functions take the first drawn row as the reference and compare the
 * other drawn rows with it, because one set of values can only label traces that share a scale.
 * The function number then selects the title, the unit text and whether a linear vertical range is
 * centred on zero. No state is kept between calls apart from the phase step table, which is built
 * once.
 */
#include "ZEVODualFFTAxes.h"

#include "ZEVODualFFTDataChannel.h"

#include <cmath>

namespace ZEVODualFFTAxes {

namespace {

// Functions whose linear axis runs from -5 to +5 steps; the others run from 0 to 10 steps.
bool isBipolar(std::uint32_t f) { return ZEVODualFFTDataChannel::isPhaseFunction(f) || f == 5 || (f >= 10 && f <= 14); }

// A selection past the end takes the last step, and an empty table gives 0.
double stepAt(const std::vector<double>& steps, std::uint64_t q)
{
    return q < steps.size() ? steps[q] : (steps.empty() ? 0.0 : steps.back());
}

// The unit text of a magnitude: the dB rule names SPL for pascal
// measurements; otherwise the ohm sign for volts over amperes.
std::string unitText(const Row& r, bool dBRule)
{
    if (dBRule && r.unit == "Pa") {
        // Pascal over pascal counts as SPL unless the dB reference is exactly 1.0. The leading
        // space belongs to the result, and verticalOffsetText() tests for it.
        if (r.referenceUnit == "Pa")
            return r.dBReference == 1.0 ? " Pa/Pa" : " SPL/Pa";
        return " SPL/" + r.referenceUnit;
    }
    if (r.unit == "V" && r.referenceUnit == "A")
        return "\u2126";
    return r.unit + "/" + r.referenceUnit;
}

// Only the magnitude and squared functions pass the dB flag on to the unit text. A number without
// a case gives an empty title, which leaves the present one standing.
std::string titleFor(std::uint32_t f, const std::string& prefix, const Row& r, bool dB)
{
    switch (f) {
    case 0:
    case 2: return "Magnitude (" + prefix + unitText(r, dB) + ")";
    case 1:
    case 3:
    case 8: return "Phase (" + prefix + "degrees)";
    case 4: return "Coherence";
    case 5: return "Group Delay (" + prefix + "s)";
    case 6: return "SNR (dB)";
    case 7: return "Magnitude (" + prefix + r.unit + "*" + r.referenceUnit + ")";
    case 10:
    case 12: return "Impulse Response (" + prefix + unitText(r, false) + ")";
    case 11:
    case 13: return "Squared IR (" + prefix + unitText(r, dB) + ")";
    case 14: return "Correlation";
    default: return {};
    }
}

} // namespace

std::optional<std::string> verticalOffsetText(int scaleType, std::uint32_t f, const std::string& v, const Row& r)
{
    // The functions whose unit is a ratio of the two channels' units; the impulse responses 10 and
    // 12 are not among them and get no offset unit.
    const bool magnitude = f == 0 || f == 2 || f == 11 || f == 13;
    if (scaleType == 1) {
        if (magnitude)
            return v + r.unit + "/" + r.referenceUnit;
        if (ZEVODualFFTDataChannel::isPhaseFunction(f))
            return v + "deg";
        if (f == 5)
            return v + "s";
        if (f == 6)
            return v;
        if (f == 7)
            return v + r.unit + "*" + r.referenceUnit;
        return std::nullopt;
    }
    if (scaleType == 2) {
        if (magnitude) {
            const std::string unit = unitText(r, true);
            // The pascal forms bring their space; the others take one.
            return v + "dB" + (unit.front() == ' ' ? unit : " " + unit);
        }
        if (f == 6)
            return v + "dB";
        if (f == 7)
            return v + "dB " + r.unit + "*" + r.referenceUnit;
        return std::nullopt;
    }
    return std::string();
}

const std::vector<double>& phaseSteps()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<double> steps(ZEVODualFFTDataChannel::verticalPhaseScaleFactors.begin(),
                                           ZEVODualFFTDataChannel::verticalPhaseScaleFactors.end());
    return steps;
}

ZEVOAxisUpdate verticalAxis(int scaleType, std::uint32_t function, const std::vector<Row>& rows)
{
    ZEVOAxisUpdate update;
    const Row* reference = nullptr;
    // Hidden rows count neither as reference nor in the comparisons below. If no row is drawn,
    // step 0 and offset 0 still give a range, but no values are drawn.
    for (const Row& r : rows)
        if (r.drawn) {
            reference = &r;
            break;
        }
    const std::uint64_t q = reference ? reference->scaleSelection : 0;
    const double o = reference ? reference->offset : 0.0;
    bool sameStep = true, sameOffset = true, sameUnits = true;
    for (const Row& r : rows) {
        if (!r.drawn)
            continue;
        sameStep = sameStep && r.scaleSelection == q;
        sameOffset = sameOffset && r.offset == o;
        // The reference is not null here, since reaching this line takes a drawn row and the first
        // of those became the reference.
        sameUnits = sameUnits && r.unit == reference->unit && r.referenceUnit == reference->referenceUnit;
    }
    // The linear range does not depend on the offset, so differing offsets matter only on the
    // logarithmic and dB scales.
    update.drawValues = !rows.empty() && reference && sameStep && (scaleType == 0 || sameOffset);
    if (rows.empty() || !sameUnits)
        return update;

    std::string prefix;
    update.setRange = true;
    if (scaleType == 2) {
        // Ten divisions down from the offset: with a step of 10 dB and an offset of 20, the axis
        // runs from 20 to -80.
        const double d = ZEVOFFTVerticalStep(2, q);
        update.top = static_cast<float>(o);
        update.bottom = static_cast<float>(o - 10.0 * d);
        prefix = "dB";
    } else if (scaleType == 1) {
        const double d = ZEVOFFTVerticalStep(1, q);
        update.top = static_cast<float>(o);
        // The step counts decades per division, so a step of 0.5 spans five decades: an offset of
        // 1 gives a bottom of 0.00001. An offset of 0 would collapse the range to 0 at both ends.
        update.bottom = static_cast<float>(o * std::pow(10.0, -10.0 * d));
        update.setPlotRange = true;
    } else {
        double v = ZEVOFFTVerticalStep(0, q);
        if (ZEVODualFFTDataChannel::isPhaseFunction(function)) {
            v = stepAt(phaseSteps(), q);
            // Selections 8 to 15 are labelled in thousands of degrees. A step of 2000 becomes 2,
            // the axis runs from -10 to 10 and the title carries "x1e3".
            if (q >= 8 && q <= 15) {
                v /= 1000.0;
                prefix = "x1e3 ";
            }
        }
        update.top = static_cast<float>(isBipolar(function) ? 5.0 * v : 10.0 * v);
        update.bottom = static_cast<float>(isBipolar(function) ? -5.0 * v : 0.0);
    }
    update.title = titleFor(function, prefix, reference ? *reference : Row {}, scaleType == 2);
    return update;
}

HorizontalUpdate horizontalAxis(std::uint32_t function, bool logarithmic, double span, bool hasLive,
                                const std::vector<HorizontalRow>& rows, const HorizontalObject& object)
{
    // These values stand when no row is drawn; both comparisons then stay true.
    float r = 1.0f, X = 20000.0f;
    bool found = false, sameResolution = true, sameLast = true;
    for (const HorizontalRow& row : rows) {
        if (!row.drawn)
            continue;
        if (!found) {
            r = row.frequencyResolution;
            X = row.lastX;
            found = true;
        }
        sameResolution = sameResolution && row.frequencyResolution == r;
        sameLast = sameLast && row.lastX == X;
    }
    HorizontalUpdate update;
    if (function >= 10 && function <= 14) {
        // Time values need equal resolutions as well as equal end points, while the frequency
        // functions below need only equal end points.
        update.drawValues = sameResolution && sameLast;
        update.minimum = function == 14 ? object.firstTime : 0.0f;
        update.maximum = object.lastTime;
        update.title = function == 14 ? "Time Lag (s)" : "Time (s)";
        return update;
    }
    update.drawValues = sameLast;
    // A logarithmic axis cannot start at 0, so it starts at the first line above it.
    update.minimum = logarithmic ? object.frequencyResolution : 0.0f;
    // A live measurement fixes the top at the chosen span. With captures alone it is resolution
    // times length, for example 2.5 Hz * 400 = 1000 Hz, or 20000 Hz when their ends differ.
    update.maximum = hasLive ? static_cast<float>(span)
        : sameLast           ? r * static_cast<float>(object.displayLength)
                             : 20000.0f;
    update.title = "Frequency (Hz)";
    update.setPlotRange = true;
    return update;
}

} // namespace ZEVODualFFTAxes
