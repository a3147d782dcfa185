#pragma once
// One tool kind's list of windows inside a project archive (the archive's
// lists hold objects, so a list of lists is a list of these).
//
// Reading keeps going when the windows cannot be made (a kind whose plug-in
// is not installed has classes nobody registered): the list is then empty
// and error() says why, and the project reader decides whether that is a
// damaged file or a missing tool.

#include "Archivable.h"

#include <memory>
#include <string>
#include <vector>

class ZEVOPlugIn;

class ZEVOToolInstanceList : public tsl::Archivable {
public:
    ZEVOToolInstanceList() = default;
    // For writing; throws tsl::ArchiveError for a window that cannot be
    // archived.
    explicit ZEVOToolInstanceList(const std::vector<ZEVOPlugIn*>& modules);

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    std::vector<std::unique_ptr<ZEVOPlugIn>> takeModules() { return std::move(decoded_); }
    // Empty when the windows were read.
    const std::string& error() const { return error_; }

private:
    std::vector<const tsl::Archivable*> modules_;
    std::vector<std::unique_ptr<ZEVOPlugIn>> decoded_;
    std::string error_;
};
