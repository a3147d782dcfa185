#pragma once
// The field declarations of the shared spectrum settings, for the table a
// spectrum window declares over the value it holds: each gives the key,
// type and range, and the script name with its codes and messages, and
// answers the field for the window to add its defaults key and the action
// its change runs. A window calls them in the order of its own archive.
// The cursors' choices are scripted by the names both windows share; the
// peak tracking takes the window's objects (ZEVOFFTScriptProperties).

#include "FieldTable.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOSpectrumSettings.h"

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

template <class Window, class Settings> class ZEVOSpectrumFields {
public:
    using Field = tsl::Field<Window>;

    ZEVOSpectrumFields(tsl::FieldTable<Window>& table, Settings Window::*settings) : t_(table), s_(settings) {}

    Field& state(const char* key, std::int32_t ZEVOSpectrumSettings::*member)
    {
        return t_.member(key, tsl::FieldType::Int32, s_, member).within(0, 1);
    }
    // A popup whose items the window lists itself (peak tracking, harmonics).
    Field& listed(const char* key, std::int32_t ZEVOSpectrumSettings::*member)
    {
        return t_.member(key, tsl::FieldType::Int32, s_, member).within(0, INT32_MAX);
    }

    // The stored count may be any the window lists; scripts set one the
    // popups offer.
    Field& harmonics(const char* key, std::int32_t ZEVOSpectrumSettings::*member, const char* name)
    {
        return listed(key, member)
            .scripted(tsl::FieldScriptKind::Integer, name)
            .invalidMessage("Invalid value for cursor harmonics.")
            .acceptingFromScripts(
                [](const Window&, const tsl::Value& v) { return v.toInt() <= ZEVOSpectrumSettings::kMaxHarmonics; });
    }

    Field& cursor1Enable()
    {
        return state("ZEVOCursor1EnableKey", &ZEVOSpectrumSettings::cursor1Enable)
            .scripted(tsl::FieldScriptKind::Boolean, "enableCursor1");
    }
    Field& cursor2Enable()
    {
        return state("ZEVOCursor2EnableKey", &ZEVOSpectrumSettings::cursor2Enable)
            .scripted(tsl::FieldScriptKind::Boolean, "enableCursor2");
    }
    // Archived only, for a tool whose peak tracking is a mode rather than a
    // channel to follow.
    Field& peakTrack1() { return listed("ZEVOCursor1PeakTrackSelectionKey", &ZEVOSpectrumSettings::peakTrack1); }
    Field& peakTrack2() { return listed("ZEVOCursor2PeakTrackSelectionKey", &ZEVOSpectrumSettings::peakTrack2); }
    // Scripted as the channel whose peak the cursor follows.
    Field& peakTrack1(tsl::FieldObjects<Window> sources)
    {
        return peakTrack1().refersTo("cursor1PeakTrack", std::move(sources));
    }
    Field& peakTrack2(tsl::FieldObjects<Window> sources)
    {
        return peakTrack2().refersTo("cursor2PeakTrack", std::move(sources));
    }
    Field& harmonicCursor1()
    {
        return harmonics("ZEVOHarmonicCursorSelectionKey", &ZEVOSpectrumSettings::harmonicCursor1, "cursor1Harmonics");
    }
    Field& harmonicCursor2()
    {
        return harmonics("ZEVOHarmonicCursor2SelectionKey", &ZEVOSpectrumSettings::harmonicCursor2, "cursor2Harmonics");
    }
    Field& triggerAllChannels()
    {
        return state("ZEVOTriggerAllChannelsKey", &ZEVOSpectrumSettings::triggerAllChannels);
    }

    Field& frequencySpan()
    {
        return t_
            .member("ZEVOFrequencySpanSelectionKey", tsl::FieldType::Int32, s_, &ZEVOSpectrumSettings::frequencySpan)
            .within(0, 3)
            .codes(codes(ZEVOFFTDataChannel::kDecimationCodes), "", "Invalid value for decimation factor.")
            .scripted(tsl::FieldScriptKind::Code, "decimation");
    }
    // A number when the entry reads as one, else the text as typed.
    Field& spectralLines()
    {
        return t_.member("ZEVOSpectralLinesObjectKey", tsl::FieldType::Number, s_, &ZEVOSpectrumSettings::spectralLines)
            .writtenWhenPresent();
    }
    Field& legacySpectralLinesSelection()
    {
        return t_
            .member("ZEVOSpectralLinesSelectionKey", tsl::FieldType::Int32, s_,
                    &ZEVOSpectrumSettings::legacySpectralLinesSelection)
            .within(0, INT32_MAX)
            .readOnlyFromOlderArchives();
    }
    Field& windowing()
    {
        return t_.member("ZEVOWindowingSelectionKey", tsl::FieldType::Int32, s_, &ZEVOSpectrumSettings::windowing)
            .within(0, 6)
            .codes(codes(ZEVOFFTDataChannel::kWindowCodes), "Unknown selection for data window type.",
                   "Invalid value for data window type.")
            .scripted(tsl::FieldScriptKind::Code, "dataWindow");
    }
    Field& averaging()
    {
        return t_.member("ZEVOAveragingSelectionKey", tsl::FieldType::Int32, s_, &ZEVOSpectrumSettings::averaging)
            .within(0, 3)
            .codes(codes(ZEVOFFTDataChannel::kAveragingCodes), "Unknown selection for averaging type.",
                   "Invalid value for averaging type.")
            .scripted(tsl::FieldScriptKind::Code, "averagingType");
    }
    Field& numberOfAverages()
    {
        return t_.member("ZEVONumberOfAveragesKey", tsl::FieldType::Int32, s_, &ZEVOSpectrumSettings::numberOfAverages)
            .within(1, INT32_MAX)
            .byDefault(tsl::Value(1))
            .scripted(tsl::FieldScriptKind::Integer, "numberOfAverages");
    }
    Field& overlap()
    {
        return t_.member("ZEVOFFTOverlapKey", tsl::FieldType::Double, s_, &ZEVOSpectrumSettings::overlap)
            .within(0, 100)
            .accepting([](const tsl::Value& v) { return ZEVOFFTOptionRules::isValidOverlap(v.toDouble()); })
            .byDefault(tsl::Value(0.0))
            .scripted(tsl::FieldScriptKind::Real, "overlapPercentage");
    }
    Field& guardbanding()
    {
        return state("ZEVOGuardbandingKey", &ZEVOSpectrumSettings::guardbanding)
            .scripted(tsl::FieldScriptKind::Boolean, "guardbanding");
    }
    Field& antialiasing()
    {
        return state("ZEVODigitalAntialiasingKey", &ZEVOSpectrumSettings::antialiasing)
            .scripted(tsl::FieldScriptKind::Boolean, "antialiasing");
    }

    template <std::size_t n> static std::vector<std::uint32_t> codes(const std::array<std::uint32_t, n>& list)
    {
        return {list.begin(), list.end()};
    }

private:
    tsl::FieldTable<Window>& t_;
    Settings Window::*s_;
};
