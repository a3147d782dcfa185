/*
 * Registers the script properties of the two time cursors, each a pair of lambdas that read or
 * move a cursor through the window. A time is turned into a sample index at the selected device's
 * nominal rate, and both time and index writes end in setCursorIndex, which holds the range check
 * against the first channel's buffer. The bar property works through the cursor's pop-up menu
 * instead, so the window reacts by its own pop-up action. The lambdas keep a reference to the
 * window and look up device, view and channels at each call, so none of these need exist at
 * registration.
 */
#include "ZEVOOscilloscopeCursorScripting.h"

#include "ZEVOOscilloscopeWinController.h"

#include "CheckedConversion.h"
#include "ScriptErrors.h"
#include "ScriptProperties.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOOpenGLDataView.h"

#include <QComboBox>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace ZEVOOscilloscopeCursorScripting {

namespace {

using tsl::ScriptParameter;
using tsl::ScriptType;
using tsl::Value;
using Window = ZEVOOscilloscopeWinController;

// 0.0 stands for no selected device; the time getter tests for it before it divides.
double sampleRate(Window& w)
{
    ZEVODeviceChannelSetup* device = w.selectedDevice();
    return device ? device->nominalSampleRate() : 0.0;
}

// Cursors count from 0 here, so 0 is the scripts' cursor1. Without a trace view the index is 0.
std::int64_t cursorIndex(const Window& w, int cursor)
{
    const ZEVOOpenGLDataView* view = w.traceView();
    return view ? view->cursorIndex(static_cast<std::uint32_t>(cursor), 0) : 0;
}

// Bounded by the first channel's sweep; an index below 0 is 0.
void setCursorIndex(Window& w, int cursor, std::int64_t index)
{
    // Raised to 0 before the upper check, so -5 lands on sample 0 without an error. With a buffer
    // of 1000 samples, 999 is the last index accepted and 1000 is refused.
    index = std::max<std::int64_t>(index, 0);
    const ZEVODataChannel* first = w.dataChannelCount() > 0 ? w.dataChannel(0) : nullptr;
    if (!first) {
        tsl::reportInvalidValue(kNoInputChannel);
        return;
    }
    ZEVOOpenGLDataView* view = w.traceView();
    if (!view || index >= first->displayBufferLength()) {
        tsl::reportInvalidValue(kInvalidCursorIndex);
        return;
    }
    // The casts to unsigned lose nothing: the index is at least 0 and below the buffer length by
    // now. A redraw is asked for here only while the tool is stopped.
    view->setCursorIndex(static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(cursor));
    if (!w.toolIsRunning())
        view->update();
}

// The nearest sample, halves away from zero. A time that is no number, or
// that no index can hold, moves nothing; the product is bounded before it
// becomes an integer.
void setCursorTime(Window& w, int cursor, double seconds)
{
    // At a rate of 48000, 0.25 s gives sample 12000. The finite test has to follow the product,
    // since a finite time can still overflow when multiplied.
    const double samples = std::round(sampleRate(w) * seconds);
    if (!std::isfinite(samples)) {
        tsl::reportInvalidValue(kInvalidCursorIndex);
        return;
    }
    // Converting a double outside the integer's range is undefined in C++, hence the clamp first.
    // A time that gives 3e9 samples becomes 2147483647 and is left to the buffer check in
    // setCursorIndex; a negative one ends at index 0.
    setCursorIndex(w, cursor, static_cast<std::int64_t>(std::clamp<double>(samples, INT32_MIN, INT32_MAX)));
}

// An empty vector gives an empty list, which the value getter also returns after it has reported
// an error.
ScriptParameter realList(const std::vector<double>& values)
{
    tsl::Array list;
    for (double v : values)
        list.emplace_back(v);
    return ScriptParameter(Value(std::move(list)));
}

// May be null; the getter and the setter in addBar both test for it.
QComboBox* barPopup(const Window& w, int cursor)
{
    return cursor == 0 ? w.horizontalCursorBarPopup1() : w.horizontalCursorBarPopup2();
}

// Item 0 is none, item k the window's data channel k - 1.
void addBar(tsl::ScriptProperties& p, Window& w, int cursor)
{
    static const char* const kUnknown = "Invalid value for horizontal cursor bar data source.";
    // The two cursors differ in wording: cursor 2 answers a wrong type with the same text as an
    // unknown source. Both messages are string literals, so the pointer the setter copies stays
    // valid.
    const char* const wrongType = cursor == 0 ? "Invalid type for horizontal cursor bar data source." : kUnknown;
    p.addProperty("cursor" + std::to_string(cursor + 1) + "Bar",
                  {ScriptType::Any,
                   [&w, cursor] {
                       const QComboBox* popup = barPopup(w, cursor);
                       // A combo box with no selection answers -1, which the test below treats
                       // like item 0. With item 2 chosen the script gets data channel 1, and the
                       // number 0 when no channel fits.
                       const int item = popup ? popup->currentIndex() : 0;
                       if (item >= 1 && static_cast<unsigned>(item - 1) < w.dataChannelCount())
                           if (ZEVODataChannel* channel = w.dataChannel(static_cast<unsigned>(item - 1)))
                               return ScriptParameter(static_cast<tsl::ScriptableObject*>(channel));
                       return ScriptParameter(Value(0));
                   },
                   [&w, cursor, wrongType](const ScriptParameter& value) {
                       QComboBox* popup = barPopup(w, cursor);
                       const int count = popup ? popup->count() : 0;
                       int item = -1;
                       // The object, list and code forms are ruled out before the plain value is
                       // looked at as a number; a channel given as an object is handled by the
                       // next branch.
                       if (!value.isObject() && !value.isList() && !value.isCode() && value.value().isNumber()) {
                           const std::optional<std::int64_t> number = tsl::integerOf(value.value());
                           if (!number) {
                               tsl::reportInvalidValue(wrongType);
                               return;
                           }
                           // A negative number becomes item 0, no bar. The upper bound keeps the
                           // cast to int in range; an item past the menu's end is dealt with
                           // below.
                           item = static_cast<int>(std::clamp<std::int64_t>(*number, 0, INT32_MAX));
                       } else if (auto* channel = dynamic_cast<ZEVODataChannel*>(value.evaluatedObject())) {
                           if (popup)
                               item = popup->findText(QString::fromStdString(channel->label()), Qt::MatchExactly);
                           if (item < 0) {
                               tsl::reportInvalidValue(kUnknown);
                               return;
                           }
                       } else {
                           tsl::reportInvalidValue(wrongType);
                           return;
                       }
                       if (!popup) {
                           tsl::reportInvalidValue(kUnknown);
                           return;
                       }
                       // A number past the end falls back to the first channel, or to none when
                       // the menu holds no channel. With three items, 7 selects item 1.
                       if (item >= count)
                           item = count >= 2 ? 1 : 0;
                       // Setting the index from code does not emit the combo box's activated
                       // signal, so the window's action is called by hand after the new item is in
                       // place.
                       popup->setCurrentIndex(item);
                       w.horizontalCursorBarPopupAction(popup);
                   }});
}

void addCursor(tsl::ScriptProperties& p, Window& w, int cursor)
{
    // Script names count from 1, the cursor argument from 0: cursor 0 gives cursor1Time,
    // cursor1Index and cursor1Value.
    const std::string prefix = "cursor" + std::to_string(cursor + 1);
    addBar(p, w, cursor);
    p.addReal(
        prefix + "Time",
        [&w, cursor] {
            // Index 24000 at a rate of 48000 reads as 0.5 s. Without a device the answer is 0.0
            // and not a division by zero.
            const double rate = sampleRate(w);
            return rate > 0.0 ? static_cast<double>(cursorIndex(w, cursor)) / rate : 0.0;
        },
        [&w, cursor](double seconds) { setCursorTime(w, cursor, seconds); });
    p.addInteger(
        prefix + "Index", [&w, cursor] { return cursorIndex(w, cursor); },
        [&w, cursor](std::int64_t index) { setCursorIndex(w, cursor, index); });
    p.addProperty(prefix + "Value",
                  {ScriptType::List,
                   [&w, cursor] {
                       std::vector<double> values;
                       if (w.dataChannelCount() == 0) {
                           tsl::reportInvalidValue(kNoInputChannel);
                           return realList(values);
                       }
                       // One index is read once and used for all live channels, so the values
                       // belong to the same sample. They come in the order of liveChannels. The
                       // empty setter below leaves the property without a way to write it.
                       const auto index = static_cast<std::int32_t>(cursorIndex(w, cursor));
                       for (const ZEVODataChannel* channel : w.liveChannels())
                           values.push_back(channel->yDataValueAtIndex(index));
                       return realList(values);
                   },
                   {}});
}

} // namespace

void add(tsl::ScriptProperties& properties, ZEVOOscilloscopeWinController& window)
{
    addCursor(properties, window, 0);
    addCursor(properties, window, 1);
}

} // namespace ZEVOOscilloscopeCursorScripting
