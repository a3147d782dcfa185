// The window's archive: the base's keys, then the window's in a fixed order,
// then the source by identity. The field table also makes the scripting
// properties of the check boxes.

#include "ZEVORoomAnalyzerWinController.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "OVRAElement.h"
#include "ZEVOCapturedDataOutlineViewDataSource.h"
#include "ZEVOIndexSet.h"
#include "ZEVORoomAnalyzer.h"

#include <QDir>

#include <cstdlib>

using tsl::FieldScriptKind;
using tsl::FieldType;

namespace {

using Window = ZEVORoomAnalyzerWinController;
using S = ZEVORoomAnalyzerSettings;

// The environment's HOME wins; an unset or empty HOME falls back to Qt's home folder, so both path
// helpers below work from the same answer.
std::string home()
{
    const char* h = std::getenv("HOME");
    return h && *h ? std::string(h) : QDir::homePath().toStdString();
}

// Shortens a path inside the home folder so that an archive opened under another home still points
// to the matching file. With home "/home/u", "/home/u/ir.wav" becomes "~/ir.wav" and the folder
// itself becomes "~".
std::string abbreviatedHome(const std::string& path)
{
    const std::string h = home();
    // The added slash keeps the match on a whole folder name: with home "/home/u", the path
    // "/home/u2/ir.wav" must stay as it is. The slash is not cut off, because substr starts at
    // h.size().
    if (!h.empty() && (path == h || path.rfind(h + "/", 0) == 0))
        return "~" + path.substr(h.size());
    return path;
}

// The inverse of abbreviatedHome(). A tilde followed by anything but a slash, as in "~x/ir.wav",
// is an ordinary name here and comes back unchanged, as does an empty path.
std::string expandedHome(const std::string& path)
{
    if (path == "~" || path.rfind("~/", 0) == 0)
        return home() + path.substr(1);
    return path;
}

// The rows of an outline whose item the window uses, counted as the outline
// shows them with every window expanded.
ZEVOIndexSet rowsInUse(const Window& w, const ZEVOCapturedDataOutlineViewDataSource* source)
{
    ZEVOIndexSet rows;
    if (!source)
        return rows;
    // Windows and their stores share one running count. With two stores in the first window, that
    // window is row 0, its stores are rows 1 and 2, and the second window is row 3.
    std::uint32_t row = 0;
    for (std::size_t t = 0; t < source->count(); ++t) {
        ZEVOPlugIn* tool = source->objectAtIndex(t);
        // Steps past the window's own row before its stores are counted. A null entry still takes
        // this one row, so the rows after it keep their places.
        ++row;
        for (unsigned s = 0; tool && s < tool->numberOfCapturedDataStores(); ++s, ++row)
            if (w.isDataSourceInUse(tool->capturedDataStoreAtIndex(s)) == 1)
                rows.addIndex(row);
    }
    return rows;
}

} // namespace

// The header names this struct a friend, which lets the helpers' lambdas reach the window's
// private sources and settings; free functions in the unnamed namespace could not.
struct ZEVORoomAnalyzerFields {
    static void rows(tsl::FieldTable<Window>& t, const char* key, bool dfft)
    {
        // The encoder picks its key from dfft and not from the key argument, so a caller has to
        // pass the pair that belongs together.
        t.byHand(
            key,
            [dfft](tsl::KeyedArchiver& a, const Window& w) {
                const ZEVOIndexSet rows = rowsInUse(w, (dfft ? w.dfftDataSource_ : w.oscopeDataSource_).get());
                a.encodeObject(dfft ? "ZVORADFFTSourceSelectionKey" : "ZVORAOscopeSourceSelectionKey", &rows);
            },
            // The archived rows are not applied: the source is found by
            // identity (kSourceIdentityKey), which outlives a reordered
            // project.
            [](const tsl::KeyedUnarchiver&, Window&) {});
    }

    // Archives one dictionary of the settings, chosen by member pointer. The lambdas keep the bare
    // key pointer for as long as the table lives, so key must be a string literal or something
    // that lasts as long.
    static void dictionary(tsl::FieldTable<Window>& t, const char* key, tsl::Dictionary S::*member)
    {
        t.byHand(
            key, [key, member](tsl::KeyedArchiver& a, const Window& w) { a.encodeValue(key, w.settings_.*member); },
            // An archive without the table keeps a new window's.
            [key, member](const tsl::KeyedUnarchiver& u, Window& w) {
                if (u.containsKey(key))
                    w.settings_.*member = u.decodeDictionary(key);
            });
    }
};

// Built once, on the first call, and shared by all windows of this class. That works because the
// rows hold member pointers and lambdas that receive the window as an argument; none may capture a
// particular window.
const tsl::FieldTable<Window>& Window::settingsTable()
{
    static const tsl::FieldTable<Window> table = [] {
        tsl::FieldTable<Window> t;
        // The first half of the way to a setting: together with &S::autoscale it leads to
        // w.settings_.autoscale.
        constexpr S Window::*value = &Window::settings_;
        // 0 stands for the dual FFT item and 1 for the oscilloscope item, as the identity row
        // further down reads them; 2 has neither.
        t.member("ZVORADataSourceKey", FieldType::Int64, value, &S::sourceSelection).within(0, 2);
        t.member("ZVORAAudioChannelKey", FieldType::Int64, value, &S::audioFileChannel).within(0, 1 << 16);
        t.byHand(
            "ZVORAAudioFilePathKey",
            [](tsl::KeyedArchiver& a, const Window& w) {
                // Without a file no key is written at all, rather than an empty string.
                if (!w.settings_.audioFilePath.empty())
                    a.encodeString("ZVORAAudioFilePathKey", abbreviatedHome(w.settings_.audioFilePath));
            },
            [](const tsl::KeyedUnarchiver& u, Window& w) {
                w.settings_.audioFilePath = expandedHome(u.decodeString("ZVORAAudioFilePathKey"));
            });
        ZEVORoomAnalyzerFields::rows(t, "ZVORADFFTSourceSelectionKey", true);
        ZEVORoomAnalyzerFields::rows(t, "ZVORAOscopeSourceSelectionKey", false);
        // This value and the early time below live in the engine, not in settings_, so they need a
        // getter and a setter. The engine must exist before the table is encoded or decoded. The
        // setters go straight to the engine and bypass the window's own setFilterBandwidth() and
        // setEarlyTime().
        t.add(
             "ZVORAFilterBandwidthKey", FieldType::Int64,
             [](const Window& w) { return tsl::Value(static_cast<long long>(w.roomAnalyzer_->filterBandwidth())); },
             [](Window& w, const tsl::Value& v) { w.roomAnalyzer_->setFilterBandwidth(v.toInt()); })
            .within(0, 1);
        // The engine holds a float and the archive a double: 0.08 is written as about
        // 0.0799999982, and narrowing it on reading gives the same float again.
        t.add(
             "ZVORAEarlyTimeCutoffKey", FieldType::Double,
             [](const Window& w) { return tsl::Value(static_cast<double>(w.roomAnalyzer_->teCutoff())); },
             [](Window& w, const tsl::Value& v) { w.roomAnalyzer_->setTeCutoff(static_cast<float>(v.toDouble())); })
            .within(0.0, 10.0);
        t.member("ZVORADisplaySelectionKey", FieldType::String, value, &S::displayFunction);
        t.member("ZVORAParameterKey", FieldType::String, value, &S::parameter);
        // Makes the field of a check box and returns it, so that the caller can chain scripted().
        // The action is a plain function pointer, copied into the change handler; a lambda passed
        // here therefore cannot capture anything and works on the window it is given.
        const auto box = [&t](const char* key, bool S::*member, void (*action)(Window&)) -> tsl::Field<Window>& {
            return t.member(key, FieldType::Bool, value, member).onChange([action](Window& w) {
                // While loading_ is set, a changed value neither runs its action nor marks the
                // project as changed.
                if (w.loading_)
                    return;
                action(w);
                w.markProjectChanged();
            });
        };
        const auto redraw = [](Window& w) {
            w.updateVerticalScaleControls();
            w.updateDisplay(&w);
        };
        box("ZVORANormalizeIRKey", &S::normalize, redraw).scripted(FieldScriptKind::Boolean, "normalizeIR");
        t.member("ZVORAFrequencyBandKey", FieldType::String, value, &S::frequencyBand);
        t.member("ZVORADisplayRegressionLineKey", FieldType::String, value, &S::regressionLine);
        box("ZVORAAutoscaleEnableKey", &S::autoscale, redraw).scripted(FieldScriptKind::Boolean, "autoscale");
        // Shared by the six cursor boxes below. The handler is not told which box changed, so
        // cursorFlagsChanged() has to work from the settings as they stand.
        const auto cursors = [](Window& w) { w.cursorFlagsChanged(); };
        box("ZVORACursorDrawKey", &S::cursor1, cursors).scripted(FieldScriptKind::Boolean, "enableCursor1");
        box("ZVORACursorPeakTrackKey", &S::cursor1PeakTrack, cursors)
            .scripted(FieldScriptKind::Boolean, "enableCursor1PeakTrack");
        box("ZVORACursorHorzBarEnabledKey", &S::cursor1Bar, cursors)
            .scripted(FieldScriptKind::Boolean, "enableCursor1Bar");
        box("ZVORACursor2DrawKey", &S::cursor2, cursors).scripted(FieldScriptKind::Boolean, "enableCursor2");
        box("ZVORACursor2PeakTrackKey", &S::cursor2PeakTrack, cursors)
            .scripted(FieldScriptKind::Boolean, "enableCursor2PeakTrack");
        box("ZVORACursor2HorzBarEnabledKey", &S::cursor2Bar, cursors)
            .scripted(FieldScriptKind::Boolean, "enableCursor2Bar");
        // The keys of cursor 1 carry no number while those of cursor 2 do. The spelling is part of
        // the archive format, and a renamed key would no longer find the value in saved projects.
        box("ZVORACursorSelectionEdgeKey", &S::leftEdgeFollowsCursor1, [](Window& w) {
            w.leftEdgeFollowsCursor();
        }).scripted(FieldScriptKind::Boolean, "cursorSetsLeftEdge");
        box("ZVORACursor2SelectionEdgeKey", &S::rightEdgeFollowsCursor2, [](Window& w) {
            w.rightEdgeFollowsCursor();
        }).scripted(FieldScriptKind::Boolean, "cursorSetsRightEdge");
        box("ZVORACursorSetDecayLimitsKey", &S::selectionSetsDecayLimits, [](Window& w) {
            w.applyDecayLimits();
        }).scripted(FieldScriptKind::Boolean, "selectionSetsDecayLimits");
        t.member("ZVORASelectionLeftEdgeKey", FieldType::Double, value, &S::selectionLeftEdge);
        t.member("ZVORASelectionRightEdgeKey", FieldType::Double, value, &S::selectionRightEdge);
        ZEVORoomAnalyzerFields::dictionary(t, "ZVORAVertScaleSelectionsKey", &S::vertScaleSelections);
        ZEVORoomAnalyzerFields::dictionary(t, "ZVORAVertScaleMaxValuesKey", &S::maxValues);
        ZEVORoomAnalyzerFields::dictionary(t, "ZVORACursorPositionKey", &S::cursorPositions);
        ZEVORoomAnalyzerFields::dictionary(t, "ZVORACursor2PositionKey", &S::cursor2Positions);
        // What a missing key means for these four flags is settled in decode(), which clears them.
        t.member("ZEVODataDrawerVisibleKey", FieldType::Bool, value, &S::dataDrawer);
        t.member("ZEVOInfoDrawerVisibleKey", FieldType::Bool, value, &S::infoDrawer);
        t.member("ZEVOControlsDrawerVisibleKey", FieldType::Bool, value, &S::controlsDrawer);
        t.member("ZEVOToolbarVisibleKey", FieldType::Bool, value, &S::toolbar);
        t.byHand(
            kSourceIdentityKey,
            [](tsl::KeyedArchiver& a, const Window& w) {
                // Any selection other than 0 or 1 gives no item. The source chosen next is then
                // the oscilloscope's, but the null item ends the encoder before it is used.
                const OVRAElement* item = w.settings_.sourceSelection == 0 ? w.dfftItem_
                    : w.settings_.sourceSelection == 1                     ? w.oscopeItem_
                                                                           : nullptr;
                const auto* source =
                    w.settings_.sourceSelection == 0 ? w.dfftDataSource_.get() : w.oscopeDataSource_.get();
                if (!item || !source)
                    return;
                // The item is looked up through the windows because the identity needs the name of
                // the window that owns it. It is matched by pointer, and the first match is
                // written as a pair of window name and channel identifier. An item that no listed
                // window holds leaves the key out.
                for (std::size_t t = 0; t < source->count(); ++t) {
                    ZEVOPlugIn* tool = source->objectAtIndex(t);
                    for (unsigned s = 0; tool && s < tool->numberOfCapturedDataStores(); ++s)
                        if (tool->capturedDataStoreAtIndex(s) == item) {
                            a.encodeValue(
                                kSourceIdentityKey,
                                tsl::Value(tsl::Array {tsl::Value(tool->moduleName()), tsl::Value(item->uniqueID())}));
                            return;
                        }
                }
            },
            [](const tsl::KeyedUnarchiver& u, Window& w) {
                const tsl::Array identity = u.decodeArray(kSourceIdentityKey);
                // Anything but exactly two strings is ignored and leaves the restored names
                // untouched. A valid pair is just remembered here; no item is looked up while
                // decoding.
                if (identity.size() == 2 && identity[0].string() && identity[1].string()) {
                    w.restoredSourceWindow_ = *identity[0].string();
                    w.restoredSourceID_ = *identity[1].string();
                }
            });
        return t;
    }();
    return table;
}

// The base's keys go first, then the table's rows; decode() reads in the same order.
void Window::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVOPlugInBase::encode(archiver);
    settingsTable().encode(archiver, *this);
}

void Window::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVOPlugInBase::decode(unarchiver);
    // Set after the base has decoded, so this kind's name stands whatever the base read.
    setPlugInPreferredName(kKindName);
    settingsTable().decode(unarchiver, *this);
    // A project written before the panels were archived opens with them
    // closed, as it was saved.
    for (auto [key, flag] : {std::pair {"ZEVODataDrawerVisibleKey", &S::dataDrawer},
                             std::pair {"ZEVOInfoDrawerVisibleKey", &S::infoDrawer},
                             std::pair {"ZEVOControlsDrawerVisibleKey", &S::controlsDrawer},
                             std::pair {"ZEVOToolbarVisibleKey", &S::toolbar}})
        if (!unarchiver.containsKey(key))
            settings_.*flag = false;
    // The settings and the panel flags have their final values before the window is built, and the
    // archived frame is applied last, when there is a window to take it.
    buildWindow();
    applyArchivedFrame();
}
