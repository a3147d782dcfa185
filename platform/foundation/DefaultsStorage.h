#pragma once
// Where user defaults live between runs. UserDefaults keeps the values in
// memory and hands the whole set to its storage when it synchronises, so a
// test can put an in-memory store or a file of its own in place of the
// user's settings file.

#include "Value.h"

#include <string>

namespace tsl {

class DefaultsStorage {
public:
    virtual ~DefaultsStorage() = default;

    // Reads every stored value into `values`. Answers false, with `error`
    // set, when the store exists but cannot be read; `values` then holds
    // whatever could be read (possibly nothing).
    virtual bool load(tsl::Dictionary& values, std::string& error) = 0;

    // Replaces the stored values by `values`. Answers false, with `error`
    // set, when they could not be written.
    virtual bool save(const tsl::Dictionary& values, std::string& error) = 0;
};

// Keeps the values in memory; what a test inspects after a save.
class MemoryDefaultsStorage : public DefaultsStorage {
public:
    MemoryDefaultsStorage() = default;
    explicit MemoryDefaultsStorage(tsl::Dictionary initial) : stored_(std::move(initial)) {}

    bool load(tsl::Dictionary& values, std::string& error) override;
    bool save(const tsl::Dictionary& values, std::string& error) override;

    const tsl::Dictionary& stored() const { return stored_; }
    int saveCount() const { return saveCount_; }

private:
    tsl::Dictionary stored_;
    int saveCount_ = 0;
};

} // namespace tsl
