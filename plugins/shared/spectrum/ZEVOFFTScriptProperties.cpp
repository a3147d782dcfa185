/*
 * Registers the script properties of an FFT window: its FFT length, resolutions, measurements and
 * two cursors. Each property is a pair of closures that ask the host for its controls, view and
 * channels at every access, so nothing is cached and a missing widget or channel is handled at
 * that moment. Cursor properties convert between spectral lines and view indices, and the bar
 * properties convert between popup items and channels. The closures hold the host by reference, so
 * the host must outlive the registered properties.
 */
#include "ZEVOFFTScriptProperties.h"

#include "CheckedConversion.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
#include "ZEVOFFTDataChannel.h"
#include "ZEVOFFTMeasurements.h"
#include "ZEVOFFTScriptingHost.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOOpenGLDataView.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace ZEVOFFTScriptProperties {

namespace {

using tsl::ScriptParameter;
using tsl::ScriptType;
using tsl::Value;
using Host = ZEVOFFTScriptingHost;

ScriptParameter realList(const std::vector<double>& values)
{
    tsl::Array list;
    for (double v : values)
        list.emplace_back(v);
    return ScriptParameter(Value(std::move(list)));
}

// The logarithmic frequency axis leaves out the 0 Hz line: view index i
// shows line i + 1.
int lineOffset(const Host& host)
{
    // Without controls the axis counts as linear.
    const ZEVOFFTToolControls* controls = host.scriptOptionControls();
    return controls && controls->horizontalScaleTypePopup()->currentIndex() >= 1 ? 1 : 0;
}

std::int64_t cursorLine(const Host& host, int cursor)
{
    const ZEVOOpenGLDataView* view = host.scriptTraceView();
    return (view ? view->cursorIndex(static_cast<std::uint32_t>(cursor), 0) : 0) + lineOffset(host);
}

std::int32_t harmonics(const Host& host, int cursor)
{
    const QComboBox* popup = host.harmonicCursorPopup(cursor);
    // The popup's index is itself the harmonic count; an empty popup reports -1, which is raised
    // to 0.
    return popup ? std::max(0, popup->currentIndex()) : 0;
}

double frequencyResolution(const Host& host)
{
    // The first channel's resolution stands for the whole window, so cursor frequencies are
    // converted with it whatever the other channels use.
    const ZEVOFFTDataChannel* first = host.scriptDataChannel(0);
    return first ? first->frequencyResolution() : 0.0;
}

void setCursorLine(Host& host, int cursor, std::int64_t line)
{
    // Lines below the first are the first; clamped before the offset, so
    // that the lowest 64-bit line does not overflow.
    const std::int64_t index = std::max<std::int64_t>(std::max<std::int64_t>(line, 0) - lineOffset(host), 0);
    const ZEVOFFTToolControls* controls = host.scriptOptionControls();
    ZEVOOpenGLDataView* view = host.scriptTraceView();
    // The limit is inclusive: an FFT length of 1024 takes view indices 0 to 512. A higher one is
    // reported and leaves the cursor where it was.
    if (!controls || !view || index > controls->FFTLength() / 2) {
        tsl::reportInvalidValue(kInvalidCursorIndex);
        return;
    }
    view->setCursorIndex(static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(cursor));
    // A stopped tool needs this explicit repaint to show the moved cursor; a running one is left
    // to its own redraws.
    if (!host.scriptToolIsRunning())
        view->update();
}

// One value per live channel at cursor 1, with its harmonic count.
void addMeasurement(tsl::ScriptProperties& p, Host& host, const char* name,
                    std::function<double(const ZEVOFFTDataChannel&, std::uint32_t, std::int32_t)> measure)
{
    p.addProperty(name,
                  {ScriptType::List,
                   [&host, measure] {
                       std::vector<double> values;
                       // The clamp comes before the unsigned cast below, where a negative line
                       // would turn into a very large one.
                       const std::int64_t line = std::max<std::int64_t>(0, cursorLine(host, 0));
                       for (const ZEVOFFTDataChannel* channel : host.scriptLiveChannels())
                           values.push_back(measure(*channel, static_cast<std::uint32_t>(line), harmonics(host, 0)));
                       return realList(values);
                   },
                   {}});
}

// A horizontal bar's source: the item its popup shows.
void addBarProperty(tsl::ScriptProperties& p, Host& host, int cursor)
{
    const std::string name = "cursor" + std::to_string(cursor + 1) + "Bar";
    tsl::FieldObjects<Host> form;
    // The getter goes from the shown item to a channel, while match below goes from an object back
    // to an item. Both have to keep to the same item order.
    form.object = [cursor](const Host& h) {
        const QComboBox* popup = h.horizontalCursorBarPopup(cursor);
        return sourceAt(h, popup, popup ? popup->currentIndex() : 0);
    };
    form.match = [cursor](const Host& h, tsl::ScriptableObject& object) {
        return sourceNamed(h.horizontalCursorBarPopup(cursor), object);
    };
    form.places = [cursor](const Host& h) { return sourcePlaces(h.horizontalCursorBarPopup(cursor)); };
    form.clampsPlaces = true;
    form.otherKindMessage = cursor == 0 ? "Invalid type for horizontal cursor bar data source."
                                        : "Invalid value for horizontal cursor bar data source.";
    form.unlistedMessage = "Invalid value for horizontal cursor bar data source.";
    p.addProperty(name,
                  {ScriptType::Any, [&host, form] { return tsl::objectParameter(form, host); },
                   [&host, cursor, form](const ScriptParameter& value) {
                       const std::optional<Value> item = tsl::objectValue(form, host, value);
                       // With no item resolved, the popup and the bar stay as they are.
                       if (!item)
                           return;
                       QComboBox* popup = host.horizontalCursorBarPopup(cursor);
                       ZEVOFFTToolControls::selectIndex(popup, static_cast<int>(item->toInt()));
                       // Runs after the selection, so that the action finds the new item in the
                       // popup.
                       host.horizontalCursorBarPopupAction(popup);
                   }});
}

// The closures keep the noInput pointer and not a copy of its text, so it must point to a string
// that lasts as long as the properties, such as a literal.
void addCursor(tsl::ScriptProperties& p, Host& host, int cursor, const char* noInput, bool valuesNeedChannel)
{
    const std::string n = std::to_string(cursor + 1);
    const std::string prefix = "cursor" + n;

    addBarProperty(p, host, cursor);

    p.addReal(
        prefix + "Frequency",
        [&host, cursor, noInput] {
            const double resolution = frequencyResolution(host);
            // Reporting does not leave the getter by itself; a resolution of 0 then makes the
            // returned frequency 0.
            if (resolution <= 0.0)
                tsl::reportInvalidValue(noInput);
            return static_cast<double>(cursorLine(host, cursor)) * resolution;
        },
        [&host, cursor, noInput](double hertz) {
            const double resolution = frequencyResolution(host);
            if (resolution <= 0.0) {
                tsl::reportInvalidValue(noInput);
                return;
            }
            const double line = std::round(hertz / resolution);
            // Tested before the cast below, because converting a NaN or an out-of-range double to
            // an integer is undefined behaviour.
            if (!std::isfinite(line) || std::fabs(line) > INT32_MAX) {
                tsl::reportInvalidValue(kInvalidCursorIndex);
                return;
            }
            setCursorLine(host, cursor, static_cast<std::int64_t>(line));
        });

    p.addInteger(
        prefix + "Index", [&host, cursor] { return cursorLine(host, cursor); },
        [&host, cursor](std::int64_t line) { setCursorLine(host, cursor, line); });

    p.addProperty(prefix + "Value",
                  {ScriptType::List,
                   [&host, cursor, noInput, valuesNeedChannel] {
                       std::vector<double> values;
                       if (!host.scriptDataChannel(0)) {
                           // The flag decides whether a window without a first channel reports an
                           // error or quietly gives an empty list; the list is returned either
                           // way.
                           if (valuesNeedChannel)
                               tsl::reportInvalidValue(noInput);
                           return realList(values);
                       }
                       const auto line = static_cast<std::int32_t>(cursorLine(host, cursor));
                       for (const ZEVOFFTDataChannel* channel : host.scriptLiveChannels())
                           values.push_back(channel->yDataValueAtIndex(line));
                       return realList(values);
                   },
                   {}});
}

// The channel's fixed lengths and those of the window's line list for its
// device, which a new window starts from: every length the window can run
// at is one a script can set again.
std::vector<std::uint32_t> settableFFTLengths(const ZEVOFFTScriptingHost& host)
{
    std::vector<std::uint32_t> lengths = ZEVOFFTDataChannel::availableFFTLengths();
    if (const ZEVOFFTToolControls* controls = host.scriptOptionControls()) {
        const std::vector<std::uint32_t> listed = controls->listedFFTLengths();
        lengths.insert(lengths.end(), listed.begin(), listed.end());
    }
    // Sorting has to come first, since std::unique removes equal neighbours and the same length
    // can occur in both sources.
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    return lengths;
}

} // namespace

tsl::ScriptableObject* sourceAt(const ZEVOFFTScriptingHost& host, const QComboBox* popup, std::int64_t item)
{
    // Item 0 stands for no channel and -1 for no selection, so both give null. Item 1 is data
    // channel 0.
    if (!popup || item < 1)
        return nullptr;
    return host.scriptDataChannel(static_cast<std::size_t>(item - 1));
}

std::optional<std::int64_t> sourcePlaces(const QComboBox* popup)
{
    return popup ? std::optional<std::int64_t>(popup->count()) : std::nullopt;
}

// Pop-ups title a channel by its name, or by its input's label.
tsl::FieldObjectMatch sourceNamed(const QComboBox* popup, tsl::ScriptableObject& object)
{
    // The pointer form of the cast gives null for an object of another class, where a reference
    // cast would throw.
    const auto* channel = dynamic_cast<const ZEVOFFTDataChannel*>(&object);
    if (!channel)
        return tsl::FieldObjectMatch::otherKind();
    for (const std::string& title : {channel->name(), channel->label()}) {
        // The name is tried before the label. If two channels share a title, findText returns the
        // first item, so both objects resolve to that one.
        const int item = popup ? popup->findText(QString::fromStdString(title), Qt::MatchExactly) : -1;
        if (item >= 0)
            return tsl::FieldObjectMatch::named(Value(item));
    }
    return tsl::FieldObjectMatch::unlisted();
}

void add(tsl::ScriptProperties& p, ZEVOFFTScriptingHost& host)
{
    p.addProperty("availableFFTLengths",
                  {ScriptType::List,
                   [&host] {
                       tsl::Array lengths;
                       for (std::uint32_t length : settableFFTLengths(host))
                           lengths.emplace_back(static_cast<long long>(length));
                       return ScriptParameter(Value(std::move(lengths)));
                   },
                   {}});

    p.addInteger(
        "fftLength",
        [&host] {
            const ZEVOFFTToolControls* controls = host.scriptOptionControls();
            return controls ? static_cast<std::int64_t>(controls->FFTLength()) : 0;
        },
        [&host](std::int64_t length) {
            ZEVOFFTToolControls* controls = host.scriptOptionControls();
            // Setting the current length again returns early, so the line count is not rewritten
            // and its action does not run.
            if (!controls || length == controls->FFTLength())
                return;
            const std::vector<std::uint32_t> available = settableFFTLengths(host);
            // Negative or oversized numbers are caught here too, as they equal no listed length;
            // the cast to unsigned below relies on that.
            if (std::find(available.begin(), available.end(), length) == available.end()) {
                tsl::reportInvalidValue("Invalid value for FFT length.");
                return;
            }
            const std::uint64_t lines = ZEVOFFTDataChannel::SpectralLinesForFFTLength(
                static_cast<std::uint64_t>(length), controls->guardbanding());
            // The new length goes in as a line count in the combo box, followed by the box's own
            // action, so a script takes the same path as an entry in the window.
            controls->setSpectralLinesText(std::to_string(lines));
            controls->spectralLinesComboBoxAction();
        });

    p.addReal("frequencyResolutionAS", [&host] {
        const ZEVOFFTDataChannel* first = host.scriptDataChannel(0);
        if (!first)
            tsl::reportInvalidValue(kNoInputChannel);
        // The report does not end the getter, so the null pointer still has to be handled and 0 is
        // returned.
        return first ? static_cast<double>(first->frequencyResolution()) : 0.0;
    });
    p.addReal("timeResolution", [&host] {
        const ZEVOFFTDataChannel* first = host.scriptDataChannel(0);
        if (!first)
            tsl::reportInvalidValue(kNoInputChannel);
        return first ? first->displayUpdateTime() : 0.0;
    });

    addMeasurement(p, host, "SNR", ZEVOFFTMeasurements::SNRdB);
    addMeasurement(p, host, "THD", ZEVOFFTMeasurements::THDdB);
    // THD+N takes no harmonic count, so the wrapper drops that argument to fit the common
    // signature.
    addMeasurement(p, host, "THDN", [](const ZEVOFFTDataChannel& channel, std::uint32_t line, std::int32_t) {
        return ZEVOFFTMeasurements::THDNdB(channel, line);
    });

    addCursors(p, host, kNoInputChannel, true);
}

void addCursors(tsl::ScriptProperties& p, ZEVOFFTScriptingHost& host, const char* noInputChannel,
                bool valuesNeedChannel)
{
    // Cursors are numbered from 0 here and from 1 in the property names, so this call registers
    // cursor1Frequency and its siblings.
    addCursor(p, host, 0, noInputChannel, valuesNeedChannel);
    addCursor(p, host, 1, noInputChannel, valuesNeedChannel);
}

} // namespace ZEVOFFTScriptProperties
