// The index set's archive: runs written and read back, and damaged runs
// refused with an error instead of a set.

#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "Value.h"
#include "ZEVOIndexSet.h"

#include <gtest/gtest.h>

namespace {

// An object written under the index set's class name with the runs given.
struct HandWrittenSet : tsl::Archivable {
    explicit HandWrittenSet(tsl::Value runs) : runs(std::move(runs)) {}
    std::string archiveClassName() const override { return "ZEVOIndexSet"; }
    void encode(tsl::KeyedArchiver& archiver) const override { archiver.encodeValue("ZEVOIndexSetRangesKey", runs); }
    void decode(tsl::KeyedUnarchiver&) override {}
    tsl::Value runs;
};

ZEVOIndexSet roundTrip(const tsl::Archivable& set)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("set", &set);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    const ZEVOIndexSet* read = unarchiver.decodeObject<ZEVOIndexSet>("set");
    return read ? *read : ZEVOIndexSet();
}

tsl::Value ints(std::initializer_list<long long> values)
{
    tsl::Array array;
    for (long long v : values)
        array.emplace_back(v);
    return tsl::Value(array);
}

} // namespace

TEST(IndexSet, KeepsIndexesSortedOnceAndSurvivesTheArchive)
{
    ZEVOIndexSet set {9, 0, 3, 4, 5, 3, 4294967295u};
    EXPECT_EQ(set.indexes(), (std::vector<std::uint32_t> {0, 3, 4, 5, 9, 4294967295u}));
    set.removeIndex(4);
    set.removeIndex(7);
    EXPECT_FALSE(set.containsIndex(4));
    EXPECT_TRUE(set.containsIndex(5));
    EXPECT_EQ(roundTrip(set), set);
    EXPECT_EQ(roundTrip(ZEVOIndexSet()), ZEVOIndexSet());
    // Adjacent runs from another writer read as one set.
    EXPECT_EQ(roundTrip(HandWrittenSet(ints({2, 2, 4, 1}))), (ZEVOIndexSet {2, 3, 4}));
}

TEST(IndexSet, DamagedRunsAreRefused)
{
    const tsl::Value cases[] = {
        ints({1}), // half a run
        ints({5, 2, 3, 1}), // out of order
        ints({1, 3, 2, 1}), // overlapping
        ints({1, 0}), // empty run
        ints({-1, 1}), // negative
        ints({4294967295LL, 2}), // past the 32-bit range
        ints({0, 100000}), // more than any outline has rows
        tsl::Value(tsl::Array {tsl::Value("a"), tsl::Value(1)}),
    };
    for (const tsl::Value& runs : cases) {
        HandWrittenSet set(runs);
        EXPECT_THROW(roundTrip(set), tsl::ArchiveError);
    }
}
