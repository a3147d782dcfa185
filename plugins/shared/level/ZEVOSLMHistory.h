#pragma once
// A level tool's measurement history: a tab-separated UTF-8 text built in
// memory while the tool runs, a header naming the tool, the channel and
// what it measures, then one row per report (the local time with
// milliseconds, then the tool's readings), written to its file in one piece
// when the history ends. The sound level meter's rows are Leq, Lp, Lmax and
// Lpeak; the dosimeter's the elapsed time, dose and TWA.
//
// Threads: rows are appended on the device's worker thread, the history is
// begun and written on the main thread; the text has its own lock, held on
// the main thread only for a copy. A row is formatted on the stack into
// room reserved when the history begins, so a history of the length it
// was begun for appends without allocating.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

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
    // Lines 1 to 12, which every level tool's header begins with: through
    // the sensitivity and the empty line after it.
    static std::string channelHeader(const std::string& createdLine, const Channel& channel);
    // "<label>\t<value>\n".
    static std::string labelLine(const char* label, const std::string& value);
    // "%I:%M:%S.<milliseconds>" of the local time now.
    static std::string timeNow();
    static std::string row(const std::string& time, double leq, double lp, double lmax, double lpeak);

    // The header starts a new text for `path`; rows are then taken, with
    // room made for `expectedRows` of them.
    void begin(const std::string& path, const std::string& headerText, std::uint64_t expectedRows = 0);
    bool isRecording() const { return recording_.load(std::memory_order_acquire); }
    // Worker thread: appends while recording; false otherwise.
    bool appendRow(std::string_view row);
    // The row of the texts then the values ("%1.7g"), tab-separated; a row
    // longer than kLongestRow is cut there, newline kept.
    bool appendRow(std::initializer_list<std::string_view> texts, std::initializer_list<double> values);
    static constexpr std::size_t kLongestRow = 256;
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
