/*
 * Turns the settings of unit editors into plain values that can be archived and applied again. of
 * reads a live editor and its first instance, and restoreInto puts the value back into an editor
 * and all the instances given; encode and decode move it through a keyed archive. The processors
 * state holds several such values together with the slot titles. Encoding writes only the current
 * keys, while decoding also accepts the earlier ones.
 */
#include "ZEVOSigGenUnitState.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LV2Instance.h"
#include "OVRAElement.h"
#include "ZVOAUViewController.h"

#include <QComboBox>

#include <algorithm>
#include <atomic>

namespace {
const char* const kNameKey = "OVRA_Element_Name_Key";
const char* const kUniqueIDKey = "OVRA_Element_Unique_ID_Key";
const char* const kContainerPropertyKey = "OVRA_Element_Container_Property_Key";
const char* const kDrawerVisibleKey = "AUPresetsDrawerVisibleKey";
const char* const kPresetDomainKey = "AUSelectedPresetDomainKey";
const char* const kPresetNameKey = "AUSelectedPresetKey";
const char* const kViewSelectionKey = "AUViewSelectionKey";
const char* const kStateKey = "ZEVOAUStateKey";
const char* const kEditorsKey = "ZEVOAUViewWinControllersKey";
const char* const kTitlesKey = "ZEVOAUSelectionTitlesKey";
// What earlier builds wrote in their place.
const char* const kEarlierViewSelectionKey = "ZEVOAUViewSelectionKey";
const char* const kEarlierPresetNameKey = "ZEVOAUPresetNameKey";
const char* const kEarlierPresetDomainKey = "ZEVOAUPresetDomainKey";
const char* const kEarlierTitlesKey = "ZEVOAUProcessorTitlesKey";
const char* const kEarlierEditorsKey = "ZEVOAUProcessorEditorsKey";

// Each state type is registered under two class names, so archives that carry either name decode
// into the same type.
const tsl::ArchiveClassRegistration<ZEVOSigGenUnitState> unitRegistration(ZEVOSigGenUnitState::kArchiveClassName);
const tsl::ArchiveClassRegistration<ZEVOSigGenUnitState>
    earlierUnitRegistration(ZEVOSigGenUnitState::kEarlierArchiveClassName);
const tsl::ArchiveClassRegistration<ZEVOSigGenProcessorsState>
    processorsRegistration(ZEVOSigGenProcessorsState::kArchiveClassName);
const tsl::ArchiveClassRegistration<ZEVOSigGenProcessorsState>
    earlierProcessorsRegistration(ZEVOSigGenProcessorsState::kEarlierArchiveClassName);

// Numbers the names of decoded units that have none. It is shared by the whole process and atomic,
// so no two decodes get the same number.
std::atomic<long> gRestoredCounter {0};

// The current key wins if both are present. If neither is, the earlier key is returned and the
// decoding call falls back to its default. The choice is made field by field, so one archive may
// mix both kinds.
const char* newerOrEarlier(const tsl::KeyedUnarchiver& unarchiver, const char* key, const char* earlier)
{
    return unarchiver.containsKey(key) ? key : earlier;
}
} // namespace

// Only the first instance's state is saved and stands for all of them; with no instance, or a null
// first one, the state stays empty and restoreInto then leaves the instances alone.
ZEVOSigGenUnitState ZEVOSigGenUnitState::of(const ZVOAUViewController& editor,
                                            const std::vector<tsl::LV2Instance*>& instances)
{
    ZEVOSigGenUnitState saved;
    saved.name = editor.name();
    saved.uniqueID = editor.uniqueID();
    saved.presetsDrawerVisible = editor.auPresetsDrawerIsVisible();
    // A combo box without a selection reports -1, which is saved as 0.
    saved.lastViewSelection = editor.viewMenu() ? std::max(0, editor.viewMenu()->currentIndex()) : 0;
    const std::string preset = editor.preset();
    // Split at the first slash only: "User/Warm/Pad" gives the domain "User" and the name
    // "Warm/Pad". Without a slash both fields keep their defaults.
    const auto slash = preset.find('/');
    if (slash != std::string::npos) {
        saved.presetDomain = preset.substr(0, slash);
        saved.presetName = preset.substr(slash + 1);
    }
    if (!instances.empty() && instances.front())
        saved.state = instances.front()->saveState();
    return saved;
}

void ZEVOSigGenUnitState::restoreInto(ZVOAUViewController& editor,
                                      const std::vector<tsl::LV2Instance*>& instances) const
{
    // The menu may now have fewer entries than when the state was saved. An index outside it is
    // ignored and the current view stays.
    if (QComboBox* views = editor.viewMenu(); views && lastViewSelection >= 0 && lastViewSelection < views->count())
        views->setCurrentIndex(lastViewSelection);
    editor.setAUPresetsDrawerIsVisible(presetsDrawerVisible);
    const std::string preset = presetDomain + "/" + presetName;
    // A preset that is no longer offered is skipped, not forced on the editor.
    const std::vector<std::string> offered = editor.availablePresets();
    if (!presetDomain.empty() && std::find(offered.begin(), offered.end(), preset) != offered.end())
        editor.setPreset(preset);
    // The state is applied after the preset, so where both set the same value the saved one
    // stands.
    if (state.empty())
        return;
    for (tsl::LV2Instance* instance : instances) {
        // Caught for each instance separately, so one that refuses the state does not keep the
        // others from getting it.
        try {
            instance->restoreState(state);
        } catch (const std::exception&) {
            // A state of another version of the unit: its defaults stay.
        }
    }
}

void ZEVOSigGenUnitState::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeString(kNameKey, name);
    archiver.encodeString(kUniqueIDKey, uniqueID);
    archiver.encodeBool(kDrawerVisibleKey, presetsDrawerVisible);
    // Domain and name are written together or not at all, since restoreInto needs a domain to
    // select a preset.
    if (!presetDomain.empty()) {
        archiver.encodeString(kPresetDomainKey, presetDomain);
        archiver.encodeString(kPresetNameKey, presetName);
    }
    archiver.encodeInt32(kViewSelectionKey, lastViewSelection);
    archiver.encodeString(kStateKey, state);
}

void ZEVOSigGenUnitState::decode(tsl::KeyedUnarchiver& unarchiver)
{
    // The counter is raised before use, so the first unnamed unit becomes "Restored 1". A name
    // that is present but empty is kept.
    name = unarchiver.containsKey(kNameKey) ? unarchiver.decodeString(kNameKey)
                                            : "Restored " + std::to_string(++gRestoredCounter);
    uniqueID = unarchiver.containsKey(kUniqueIDKey) ? unarchiver.decodeString(kUniqueIDKey)
                                                    : ZVOAUViewController::calculateNewUniqueID();
    presetsDrawerVisible = unarchiver.decodeBool(kDrawerVisibleKey);
    lastViewSelection = unarchiver.decodeInt32(newerOrEarlier(unarchiver, kViewSelectionKey, kEarlierViewSelectionKey));
    presetName = unarchiver.decodeString(newerOrEarlier(unarchiver, kPresetNameKey, kEarlierPresetNameKey), "Untitled");
    presetDomain = unarchiver.decodeString(newerOrEarlier(unarchiver, kPresetDomainKey, kEarlierPresetDomainKey));
    state = unarchiver.decodeString(kStateKey);
}

void ZEVOSigGenProcessorsState::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeString(kNameKey, name);
    archiver.encodeString(kUniqueIDKey, uniqueID);
    archiver.encodeString(kContainerPropertyKey, "processors");
    // The position in the array is the slot number, and decode relies on that order. The pointers
    // refer to members of this object, so nothing is copied here.
    archiver.encodeObjectArray(kEditorsKey,
                               std::vector<const tsl::Archivable*> {&editors[0], &editors[1], &editors[2]});
    tsl::Array list;
    for (const std::string& title : titles)
        list.emplace_back(title);
    archiver.encodeValue(kTitlesKey, tsl::Value(std::move(list)));
}

void ZEVOSigGenProcessorsState::decode(tsl::KeyedUnarchiver& unarchiver)
{
    name = unarchiver.decodeString(kNameKey, "SigGen Output Processor");
    uniqueID = unarchiver.containsKey(kUniqueIDKey) ? unarchiver.decodeString(kUniqueIDKey)
                                                    : OVRAElement::calculateNewUniqueID();
    const tsl::Array list = unarchiver.decodeArray(newerOrEarlier(unarchiver, kTitlesKey, kEarlierTitlesKey));
    // Each title is set, even when the archive has too few: a list of two fills titles 0 and 1 and
    // makes the rest "None". Surplus entries are ignored.
    for (std::size_t i = 0; i < titles.size(); ++i)
        titles[i] = i < list.size() ? list[i].toString("None") : "None";
    const std::vector<ZEVOSigGenUnitState*> saved =
        unarchiver.decodeObjectArray<ZEVOSigGenUnitState>(newerOrEarlier(unarchiver, kEditorsKey, kEarlierEditorsKey));
    // Unlike the titles, an editor whose entry is missing or null keeps the value it had. The
    // others are copied, so this object does not depend on the decoded objects afterwards.
    for (std::size_t i = 0; i < editors.size() && i < saved.size(); ++i)
        if (saved[i])
            editors[i] = *saved[i];
}
