/*
 * Keeps a set of 32-bit indexes as a sorted vector without duplicates and converts it to and from
 * runs for the archive. Adding, removing and looking up all rest on binary search, so the order
 * must hold after every change. Encoding folds neighbours into location and length pairs; decoding
 * checks each pair before it expands it.
 */
#include "ZEVOIndexSet.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <algorithm>

namespace {

const char* const kRangesKey = "ZEVOIndexSetRangesKey";

const tsl::ArchiveClassRegistration<ZEVOIndexSet> registration("ZEVOIndexSet");

} // namespace

ZEVOIndexSet::ZEVOIndexSet(std::initializer_list<std::uint32_t> indexes)
{
    for (std::uint32_t index : indexes)
        addIndex(index);
}

void ZEVOIndexSet::addIndex(std::uint32_t index)
{
    // lower_bound finds the first index that is not smaller, which is both the place to insert and
    // the only place a duplicate could be.
    const auto it = std::lower_bound(indexes_.begin(), indexes_.end(), index);
    if (it == indexes_.end() || *it != index)
        indexes_.insert(it, index);
}

void ZEVOIndexSet::removeIndex(std::uint32_t index)
{
    const auto it = std::lower_bound(indexes_.begin(), indexes_.end(), index);
    if (it != indexes_.end() && *it == index)
        indexes_.erase(it);
}

bool ZEVOIndexSet::containsIndex(std::uint32_t index) const
{
    return std::binary_search(indexes_.begin(), indexes_.end(), index);
}

std::string ZEVOIndexSet::archiveClassName() const { return "ZEVOIndexSet"; }

void ZEVOIndexSet::encode(tsl::KeyedArchiver& archiver) const
{
    std::vector<std::int64_t> runs;
    for (std::size_t i = 0; i < indexes_.size();) {
        std::size_t j = i + 1;
        while (j < indexes_.size() && indexes_[j] == indexes_[j - 1] + 1)
            ++j;
        // One pair per unbroken run: the indexes 2, 3, 4 and 9 become 2, 3, 9, 1.
        runs.push_back(indexes_[i]);
        runs.push_back(static_cast<std::int64_t>(j - i));
        i = j;
    }
    tsl::Array values(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k)
        values[k] = tsl::Value(static_cast<long long>(runs[k]));
    archiver.encodeValue(kRangesKey, tsl::Value(std::move(values)));
}

void ZEVOIndexSet::decode(tsl::KeyedUnarchiver& unarchiver)
{
    const tsl::Array runs = unarchiver.decodeArray(kRangesKey);
    if (runs.size() % 2 != 0)
        throw tsl::ArchiveError("an index set holds an incomplete run");
    std::vector<std::uint32_t> indexes;
    // Starting one below zero lets the first run begin at 0 while the same comparison refuses
    // negative locations.
    std::int64_t end = -1;
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        if (runs[i].type() != tsl::Value::Type::Integer || runs[i + 1].type() != tsl::Value::Type::Integer)
            throw tsl::ArchiveError("an index set holds a run that is not a number");
        const std::int64_t location = runs[i].toInt();
        const std::int64_t length = runs[i + 1].toInt();
        // The length is compared with what is left of the 32-bit range, so the sum cannot
        // overflow: a run at 4294967295 may only have length 1.
        if (location <= end || length < 1 || location > 0xFFFFFFFFLL || length > 0x100000000LL - location)
            throw tsl::ArchiveError("an index set holds runs out of order or out of range");
        // Checked before the loop, so a huge length is refused without filling memory.
        if (std::int64_t(indexes.size()) + length > std::int64_t(kMaxCount))
            throw tsl::ArchiveError("an index set holds too many indexes");
        for (std::int64_t k = 0; k < length; ++k)
            indexes.push_back(static_cast<std::uint32_t>(location + k));
        end = location + length - 1;
    }
    // The set changes only after every run has passed; an exception leaves the old indexes in
    // place.
    indexes_ = std::move(indexes);
}
