/*
 * Passes whole periods from publishing threads to one player through an atomic pointer. publish()
 * swaps in a new record and retires the old one, which is freed once the player's hazard mark is
 * elsewhere. Playback sets that mark, notices new periods and rewinds by comparing counters, and
 * writes the read position back when it ends.
 */
#include "ZEVOGeneratorSequence.h"

ZEVOGeneratorSequence::ZEVOGeneratorSequence() = default;

ZEVOGeneratorSequence::~ZEVOGeneratorSequence()
{
    // The owner has stopped playing before it destroys the sequence.
    delete current_.load();
}

void ZEVOGeneratorSequence::publish(std::vector<double> samples)
{
    auto record = std::make_unique<Record>();
    record->samples = std::move(samples);
    // Publishers take turns, so generations rise in the order of the swaps. They start at 1 while
    // the player starts at 0, so the first record counts as new.
    std::lock_guard lock(publishMutex_);
    record->generation = nextGeneration_++;
    Record* old = current_.exchange(record.release(), std::memory_order_seq_cst);
    if (old)
        retired_.emplace_back(old);
    reclaimLocked();
}

void ZEVOGeneratorSequence::rewind()
{
    rewindRequest_.fetch_add(1, std::memory_order_release);
    std::lock_guard lock(publishMutex_);
    reclaimLocked();
}

int ZEVOGeneratorSequence::length() const
{
    // Records are freed only under this mutex, so the current one cannot vanish while it is read.
    std::lock_guard lock(publishMutex_);
    const Record* record = current_.load(std::memory_order_acquire);
    return record ? static_cast<int>(record->samples.size()) : 0;
}

std::vector<double> ZEVOGeneratorSequence::samples() const
{
    std::lock_guard lock(publishMutex_);
    const Record* record = current_.load(std::memory_order_acquire);
    return record ? record->samples : std::vector<double> {};
}

void ZEVOGeneratorSequence::reclaimLocked()
{
    // After the swap, a player that has not yet marked a retired record
    // re-reads the current pointer and so never starts on it.
    const Record* inUse = hazard_.load(std::memory_order_seq_cst);
    std::erase_if(retired_, [inUse](const std::unique_ptr<Record>& r) { return r.get() != inUse; });
}

ZEVOGeneratorSequence::Playback::Playback(ZEVOGeneratorSequence& sequence) noexcept : sequence_(sequence)
{
    Record* record = sequence.current_.load(std::memory_order_seq_cst);
    // A swap may fall between loading the pointer and marking it. Only a second load with the same
    // result shows that the mark was set while the record was still current.
    for (;;) {
        sequence.hazard_.store(record, std::memory_order_seq_cst);
        Record* again = sequence.current_.load(std::memory_order_seq_cst);
        if (again == record)
            break;
        record = again;
    }
    if (!record)
        return;
    position_ = sequence.position_;
    if (record->generation != sequence.playedGeneration_) {
        sequence.playedGeneration_ = record->generation;
        position_ = 0;
    }
    const std::uint64_t rewind = sequence.rewindRequest_.load(std::memory_order_acquire);
    if (rewind != sequence.playedRewind_) {
        sequence.playedRewind_ = rewind;
        position_ = 0;
    }
    samples_ = record->samples.data();
    length_ = static_cast<std::uint32_t>(record->samples.size());
    if (position_ >= length_)
        position_ = 0;
}

ZEVOGeneratorSequence::Playback::~Playback()
{
    sequence_.position_ = position_;
    sequence_.hazard_.store(nullptr, std::memory_order_release);
}
