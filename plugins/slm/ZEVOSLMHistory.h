#pragma once
// The sound level meter's measurement history: a tab-separated UTF-8 text
// built in memory while the meter runs, a header naming the tool, the
// channel and its weightings, then one row per report (the local time with
// milliseconds, Leq, Lp, Lmax, Lpeak), written to its file in one piece when
// the history ends.
//
// Threads: rows are appended on the device's worker thread, the history is
// begun and written on the main thread; the text has its own lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class ZEVOSLMHistory {
public:
    // What the header says of the channel.
    struct Channel {
        std::string toolName = "Sound Level Meter";
        std::string moduleName;
        std::string deviceName;
        std::string deviceUID;
        std::string label;
        double sampleRate = 0.0;
        double samplePeriod = 0.0;
        std::string unitLabel;
        std::uint32_t deviceUnits = 0;
        double transducerSensitivity = 1.0;
        std::string deviceUnitLabel;
        std::uint32_t frequencyWeighting = 0;
        std::uint32_t timeWeighting = 0;
    };

    // Lines 1 to 16: the export header line, tool, name, device, channel,
    // rate, period, units, sensitivity, weightings and the column heads.
    static std::string header(const std::string& createdLine, const Channel& channel);
    // "%I:%M:%S.<milliseconds>" of the local time now.
    static std::string timeNow();
    static std::string row(const std::string& time, double leq, double lp, double lmax, double lpeak);

    // The header starts a new text for `path`; rows are then taken.
    void begin(const std::string& path, const std::string& headerText);
    bool isRecording() const { return recording_.load(std::memory_order_acquire); }
    // Worker thread: appends while recording; false otherwise.
    bool appendRow(const std::string& row);
    // Stops taking rows; answers whether it was recording.
    bool stop();
    // Writes the text to the path through a temporary file renamed over it;
    // the error text when it could not be written.
    std::optional<std::string> write() const;

    std::string text() const;
    std::string path() const;
    std::uint64_t rows() const;

private:
    mutable std::mutex lock_;
    std::string text_;
    std::string path_;
    std::uint64_t rows_ = 0;
    std::atomic<bool> recording_ {false};
};
