#pragma once
// The checks every class with a field table passes: each key written reads
// back to the same value, each key read (other than those of older
// archives) is written, each stored value outside a field's range is
// refused with the owner's value kept, and one of another type is a
// damaged archive that changes nothing either. Keys written by hand are
// the owner's own tests' to check; derived fields have no key.

#include "ArchiveError.h"
#include "FieldTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fieldchecks {

template <class Owner> tsl::Data encodedFields(const tsl::FieldTable<Owner>& table, const Owner& owner)
{
    tsl::KeyedArchiver archiver;
    table.encode(archiver, owner);
    return archiver.encodedData();
}

// `filled` holds a value away from the default in every field; `fresh` is
// a new owner that takes them.
template <class Owner>
void expectEveryKeyReadBack(const tsl::FieldTable<Owner>& table, const Owner& filled, Owner& fresh)
{
    const tsl::KeyedUnarchiver unarchiver(encodedFields(table, filled));
    for (const tsl::Field<Owner>& f : table.fields()) {
        if (f.byHand())
            continue;
        if (!f.archived) {
            EXPECT_FALSE(unarchiver.containsKey(f.key)) << f.key << " is derived";
            continue;
        }
        if (!f.written) {
            EXPECT_FALSE(unarchiver.containsKey(f.key)) << f.key << " is read from older archives only";
            continue;
        }
        EXPECT_TRUE(unarchiver.containsKey(f.key) || f.absent(f.get(filled))) << f.key;
    }
    EXPECT_TRUE(table.decode(unarchiver, fresh).empty());
    for (const tsl::Field<Owner>& f : table.fields()) {
        if (f.written && f.archived && !f.byHand()) {
            EXPECT_EQ(f.get(fresh), f.get(filled)) << f.key << " reads back";
        }
    }
}

// Every key a decode reads is one the encode writes, but for those kept
// from older archives, which are named.
template <class Owner>
void expectEveryKeyReadIsWritten(const tsl::FieldTable<Owner>& table, const std::set<std::string>& olderArchivesOnly)
{
    std::set<std::string> unwritten;
    for (const tsl::Field<Owner>& f : table.fields())
        if (!f.written && !f.byHand())
            unwritten.insert(f.key);
    EXPECT_EQ(unwritten, olderArchivesOnly);
}

// The stored values each key must refuse, written out by the test rather
// than taken from the table, so that a wrong range shows.
using OutOfRange = std::vector<std::pair<std::string, tsl::Value>>;

// One stored value decoded onto the owner: refused (out of range), or of
// another type, when the archive is damaged and the decode throws. Either
// way the owner keeps its value.
template <class Owner>
void expectKept(const tsl::FieldTable<Owner>& table, Owner& owner, const tsl::Field<Owner>& f, const tsl::Value& value,
                bool damaged)
{
    const tsl::Value before = f.get(owner);
    tsl::KeyedArchiver archiver;
    archiver.encodeValue(f.key, value);
    const tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    if (damaged) {
        EXPECT_THROW(table.decode(unarchiver, owner), tsl::ArchiveError) << f.key;
    } else {
        EXPECT_EQ(table.decode(unarchiver, owner), std::vector<std::string> {f.key}) << f.key;
    }
    EXPECT_EQ(f.get(owner), before) << f.key << " keeps its value";
}

// The listed values and fractions for integers are refused; values of
// another kind make the archive damaged; none may change the owner. Every
// field with a range must have values listed.
template <class Owner>
void expectRefusedValuesKeepThePrevious(const tsl::FieldTable<Owner>& table, Owner& owner, const OutOfRange& outOfRange)
{
    for (const tsl::Field<Owner>& f : table.fields()) {
        if (f.byHand() || !f.archived)
            continue;
        std::vector<tsl::Value> bad;
        for (const auto& [key, value] : outOfRange)
            if (key == f.key)
                bad.push_back(value);
        if (f.range || f.accepts) {
            EXPECT_FALSE(bad.empty()) << f.key << " has a range the test does not try";
        }
        if (f.type == tsl::FieldType::Int32 || f.type == tsl::FieldType::Int64 || f.type == tsl::FieldType::Number)
            bad.emplace_back(0.5);
        for (const tsl::Value& value : bad)
            expectKept(table, owner, f, value, false);

        std::vector<tsl::Value> otherKind;
        if (f.type == tsl::FieldType::String || f.type == tsl::FieldType::List)
            otherKind.emplace_back(7);
        else
            otherKind.emplace_back(tsl::Data {1, 2});
        if (f.type != tsl::FieldType::String && f.type != tsl::FieldType::Number && f.type != tsl::FieldType::List)
            otherKind.emplace_back("12");
        if (f.type == tsl::FieldType::Int32)
            otherKind.emplace_back(static_cast<long long>(INT32_MAX) + 1);
        for (const tsl::Value& value : otherKind)
            expectKept(table, owner, f, value, true);
    }
    for (const auto& [key, value] : outOfRange)
        EXPECT_NE(table.field(key), nullptr) << key;
}

} // namespace fieldchecks
