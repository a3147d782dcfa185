#pragma once
// A sorted set of unsigned indexes (outline rows, channel positions), as the
// tool windows archive their selections. Archived as ascending runs: an
// array of integers holding location and length pairs.

#include "Archivable.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ZEVOIndexSet : public tsl::Archivable {
public:
    // Larger sets are refused when read: no outline of the system has that
    // many rows, so such a set can only come from a damaged file.
    static constexpr std::size_t kMaxCount = 65536;

    ZEVOIndexSet() = default;
    ZEVOIndexSet(std::initializer_list<std::uint32_t> indexes);

    void addIndex(std::uint32_t index);
    void removeIndex(std::uint32_t index);
    bool containsIndex(std::uint32_t index) const;
    std::size_t count() const { return indexes_.size(); }
    bool empty() const { return indexes_.empty(); }
    // Ascending.
    const std::vector<std::uint32_t>& indexes() const { return indexes_; }
    bool operator==(const ZEVOIndexSet& other) const { return indexes_ == other.indexes_; }

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    // Throws tsl::ArchiveError for runs that are malformed, overlap, leave
    // the 32-bit range or hold more than kMaxCount indexes.
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

private:
    std::vector<std::uint32_t> indexes_;
};
