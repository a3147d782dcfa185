#pragma once
// What a project keeps of an LV2 unit's editor (the generator unit's, or an
// effect slot's): its script identity, its view choice, whether its presets
// drawer is open, its preset as domain and label, and the unit's own
// settings as LV2 state text; and, for the effect chain, its identity and
// the three slot titles with one such record each. Reading a title or
// preset that is no longer installed falls back to "None". Records of
// earlier builds (their own class names and keys) are read too.

#include "Archivable.h"

#include <array>
#include <string>
#include <vector>

namespace tsl {
class LV2Instance;
}
class ZVOAUViewController;

class ZEVOSigGenUnitState : public tsl::Archivable {
public:
    static constexpr const char* kArchiveClassName = "ZVOAUViewController";
    static constexpr const char* kEarlierArchiveClassName = "ZEVOSigGenUnitState";

    ZEVOSigGenUnitState() = default;
    explicit ZEVOSigGenUnitState(tsl::DecodeTag) {}
    // The editor's choices and the first instance's state.
    static ZEVOSigGenUnitState of(const ZVOAUViewController& editor, const std::vector<tsl::LV2Instance*>& instances);
    // Applies the preset when the editor offers it, then the state to every
    // instance; a state the unit refuses is skipped. Main thread, with the
    // instances not playing.
    void restoreInto(ZVOAUViewController& editor, const std::vector<tsl::LV2Instance*>& instances) const;

    std::string name;
    std::string uniqueID;
    bool presetsDrawerVisible = false;
    int lastViewSelection = 0;
    std::string presetName = "Untitled";
    std::string presetDomain;
    std::string state;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
};

class ZEVOSigGenProcessorsState : public tsl::Archivable {
public:
    static constexpr const char* kArchiveClassName = "ZVOAUProcessingViewController";
    static constexpr const char* kEarlierArchiveClassName = "ZEVOSigGenProcessorsState";

    ZEVOSigGenProcessorsState() = default;
    explicit ZEVOSigGenProcessorsState(tsl::DecodeTag) {}

    std::string name;
    std::string uniqueID;
    std::array<std::string, 3> titles {"None", "None", "None"};
    std::array<ZEVOSigGenUnitState, 3> editors;

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
};
