#pragma once
// How long the sound level meter records: the length in samples of the
// device's nominal rate, and what the audio recording and the measurement
// history have counted towards it. Each keeps a counter of its own, so one
// starting or ending never shortens the other. 64-bit atomics: the worker
// thread counts, the main thread sets the length and starts and ends.

#include <atomic>
#include <cstdint>

class ZEVOSLMRecordingLength {
public:
    // seconds × rate, rounded to the nearest sample (2.3 s at 48 kHz is
    // 110400); 0 for a length or rate that is not finite and positive.
    static std::uint64_t samplesFor(double seconds, double rate);

    std::uint64_t samplesToRecord() const { return samplesToRecord_.load(std::memory_order_acquire); }
    void setSamplesToRecord(std::uint64_t samples) { samplesToRecord_.store(samples, std::memory_order_release); }

    // ---- audio ------------------------------------------------------------
    std::uint64_t audioRecorded() const { return audioRecorded_.load(std::memory_order_acquire); }
    void restartAudio() { audioRecorded_.store(0, std::memory_order_release); }
    // A block of `frames` arrives while recording: how many of its frames
    // the file still takes; `reached` when the file is then complete.
    std::uint64_t takeForAudio(std::uint64_t frames, bool& reached);

    // ---- history ------------------------------------------------------------
    std::uint64_t historyCounted() const { return historyCounted_.load(std::memory_order_acquire); }
    void restartHistory() { historyCounted_.store(0, std::memory_order_release); }
    void countForHistory(std::uint64_t frames) { historyCounted_.fetch_add(frames, std::memory_order_acq_rel); }
    bool historyReached() const { return historyCounted() >= samplesToRecord(); }
    bool audioReached() const { return audioRecorded() >= samplesToRecord(); }

private:
    std::atomic<std::uint64_t> samplesToRecord_ {0};
    std::atomic<std::uint64_t> audioRecorded_ {0};
    std::atomic<std::uint64_t> historyCounted_ {0};
};
