#include "ZEVOSigGenUnitState.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LV2Instance.h"
#include "ZVOAUViewController.h"

#include <QComboBox>

#include <algorithm>

namespace {
const char* const kViewSelectionKey = "ZEVOAUViewSelectionKey";
const char* const kPresetNameKey = "ZEVOAUPresetNameKey";
const char* const kPresetDomainKey = "ZEVOAUPresetDomainKey";
const char* const kStateKey = "ZEVOAUStateKey";
const char* const kTitlesKey = "ZEVOAUProcessorTitlesKey";
const char* const kEditorsKey = "ZEVOAUProcessorEditorsKey";

const tsl::ArchiveClassRegistration<ZEVOSigGenUnitState> unitRegistration(ZEVOSigGenUnitState::kArchiveClassName);
const tsl::ArchiveClassRegistration<ZEVOSigGenProcessorsState>
    processorsRegistration(ZEVOSigGenProcessorsState::kArchiveClassName);
} // namespace

ZEVOSigGenUnitState ZEVOSigGenUnitState::of(const ZVOAUViewController& editor,
                                            const std::vector<tsl::LV2Instance*>& instances)
{
    ZEVOSigGenUnitState saved;
    saved.lastViewSelection = editor.viewMenu() ? std::max(0, editor.viewMenu()->currentIndex()) : 0;
    const std::string preset = editor.preset();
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
    if (QComboBox* views = editor.viewMenu(); views && lastViewSelection >= 0 && lastViewSelection < views->count())
        views->setCurrentIndex(lastViewSelection);
    const std::string preset = presetDomain + "/" + presetName;
    const std::vector<std::string> offered = editor.availablePresets();
    if (!presetDomain.empty() && std::find(offered.begin(), offered.end(), preset) != offered.end())
        editor.setPreset(preset);
    if (state.empty())
        return;
    for (tsl::LV2Instance* instance : instances) {
        try {
            instance->restoreState(state);
        } catch (const std::exception&) {
            // A state of another version of the unit: its defaults stay.
        }
    }
}

void ZEVOSigGenUnitState::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeInt32(kViewSelectionKey, lastViewSelection);
    archiver.encodeString(kPresetNameKey, presetName);
    archiver.encodeString(kPresetDomainKey, presetDomain);
    archiver.encodeString(kStateKey, state);
}

void ZEVOSigGenUnitState::decode(tsl::KeyedUnarchiver& unarchiver)
{
    lastViewSelection = unarchiver.decodeInt32(kViewSelectionKey);
    presetName = unarchiver.decodeString(kPresetNameKey, "Untitled");
    presetDomain = unarchiver.decodeString(kPresetDomainKey);
    state = unarchiver.decodeString(kStateKey);
}

void ZEVOSigGenProcessorsState::encode(tsl::KeyedArchiver& archiver) const
{
    tsl::Array list;
    for (const std::string& title : titles)
        list.emplace_back(title);
    archiver.encodeValue(kTitlesKey, tsl::Value(std::move(list)));
    archiver.encodeObjectArray(kEditorsKey, std::vector<const tsl::Archivable*> {&editors[0], &editors[1], &editors[2]});
}

void ZEVOSigGenProcessorsState::decode(tsl::KeyedUnarchiver& unarchiver)
{
    const tsl::Array list = unarchiver.decodeArray(kTitlesKey);
    for (std::size_t i = 0; i < titles.size(); ++i)
        titles[i] = i < list.size() ? list[i].toString("None") : "None";
    const std::vector<ZEVOSigGenUnitState*> saved = unarchiver.decodeObjectArray<ZEVOSigGenUnitState>(kEditorsKey);
    for (std::size_t i = 0; i < editors.size() && i < saved.size(); ++i)
        if (saved[i])
            editors[i] = *saved[i];
}
