/*
 * Gathers a measurement log in memory and saves it on request. begin() installs the header and
 * path and opens the log, the appendRow() pair adds lines until stop() closes it, and write()
 * copies the text and puts it on disk. The static functions only compose text and touch no object
 * state. Text, path and row count are used under the mutex, while the recording flag is atomic so
 * that it can be read or cleared without waiting. stop() neither saves nor discards, so write()
 * has to come before the next begin(), which replaces the text.
 */
#include "ZEVOSLMHistory.h"

#include "ZEVONumberUnitFormatter.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// An unknown selection gives an empty name instead of failing, so the header can still be
// composed.
std::string frequencyWeightingName(std::uint32_t selection)
{
    switch (selection) {
    case 0: return "Flat";
    case 1: return "A";
    case 2: return "C";
    default: return "";
    }
}

std::string timeWeightingName(std::uint32_t weighting)
{
    switch (weighting) {
    case 0: return "Fast";
    case 1: return "Slow";
    case 2: return "Impulse";
    default: return "";
    }
}

} // namespace

std::string ZEVOSLMHistory::labelLine(const char* label, const std::string& value)
{
    return std::string(label) + "\t" + value + "\n";
}

std::string ZEVOSLMHistory::channelHeader(const std::string& createdLine, const Channel& c)
{
    ZEVONumberUnitFormatter formatter;
    formatter.setPrecision(8);
    formatter.setStringBeforeSuffix(" ");
    // The unit is appended straight to this result, so the formatter's text has to end where a
    // unit can follow.
    const auto formatted = [&formatter](double value) { return formatter.formattedStringForValue(float(value)); };
    std::string text = createdLine;
    if (text.empty() || text.back() != '\n')
        text += "\n";
    text += labelLine("Module Type:", c.toolName);
    text += labelLine("Module Name:", c.moduleName) + "\n";
    text += labelLine("Device:", c.deviceName);
    text += labelLine("Device Unique ID:", c.deviceUID);
    text += labelLine("Channel Label:", c.label);
    text += labelLine("Sample Rate:", formatted(c.sampleRate) + "Hz");
    text += labelLine("Sample Period:", formatted(c.samplePeriod) + "s");
    text += labelLine("Units:", c.unitLabel);
    // Device units 0 and 1 relate the sensitivity to full scale, the others to the device's own
    // unit: with unit label Pa and device label V the line ends in Pa/FS or in V/Pa.
    if (c.deviceUnits != 0 && c.deviceUnits != 1)
        text += labelLine("Sensitivity:", formatted(c.transducerSensitivity) + c.deviceUnitLabel + "/" + c.unitLabel);
    else
        text += labelLine("Sensitivity:", formatted(c.transducerSensitivity) + c.unitLabel + "/FS");
    text += "\n";
    return text;
}

std::string ZEVOSLMHistory::header(const std::string& createdLine, const Channel& c)
{
    std::string text = channelHeader(createdLine, c);
    // A weighting without a name still ends its line.
    text += labelLine("Frequency Weighting:", frequencyWeightingName(c.frequencyWeighting));
    text += labelLine("Time Weighting:", timeWeightingName(c.timeWeighting));
    text += "\n";
    // The order of these heads has to match the values in row().
    text += "Time\tLeq\tLp\tLpMax\tLpPeak\n";
    return text;
}

std::string ZEVOSLMHistory::timeNow()
{
    using namespace std::chrono;
    // Seconds and milliseconds come from one reading of the clock; two readings could straddle a
    // second and give a time almost a second off.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    // The reentrant form fills a local struct, so threads asking for the time together don't share
    // a result.
    localtime_r(&seconds, &local);
    char clock[32];
    std::strftime(clock, sizeof clock, "%I:%M:%S", &local);
    char text[48];
    // Padding to three digits keeps 7 ms as .007 rather than .7.
    std::snprintf(text, sizeof text, "%s.%03lld", clock, static_cast<long long>(millis));
    return text;
}

std::string ZEVOSLMHistory::row(const std::string& time, double leq, double lp, double lmax, double lpeak)
{
    char text[160];
    // Seven significant digits: 94.0123456 is written as 94.01235.
    std::snprintf(text, sizeof text, "%s\t%1.7g\t%1.7g\t%1.7g\t%1.7g\n", time.c_str(), leq, lp, lmax, lpeak);
    return text;
}

void ZEVOSLMHistory::begin(const std::string& path, const std::string& headerText, std::uint64_t expectedRows)
{
    // Room for the rows, within reason: a history of days grows as it goes.
    constexpr std::uint64_t kRowRoom = 72;
    // 64 MiB, room for about 932000 rows at 72 bytes each.
    constexpr std::uint64_t kMostReserved = std::uint64_t(64) << 20;
    std::string text;
    text.reserve(std::size_t(std::min(kMostReserved, headerText.size() + expectedRows * kRowRoom)));
    // Assigned into the string that already holds the reserved room, then moved below, so the room
    // reaches text_. Doing this before the lock keeps the allocation from holding up a row being
    // appended.
    text = headerText;
    std::lock_guard lock(lock_);
    path_ = path;
    text_ = std::move(text);
    rows_ = 0;
    // Set last and under the lock, so a row is accepted only once the new header and path are in
    // place.
    recording_.store(true, std::memory_order_release);
}

bool ZEVOSLMHistory::appendRow(std::initializer_list<std::string_view> texts, std::initializer_list<double> values)
{
    char line[kLongestRow];
    std::size_t used = 0;
    const auto put = [&](std::string_view part) {
        // One byte is held back for the newline: with 250 bytes used, a part of 10 gets 5. Once
        // the line is full, further parts add nothing.
        const std::size_t n = std::min(part.size(), sizeof line - 1 - used);
        std::memcpy(line + used, part.data(), n);
        used += n;
    };
    bool first = true;
    for (const std::string_view text : texts) {
        if (!first)
            put("\t");
        put(text);
        first = false;
    }
    for (const double value : values) {
        char number[32];
        const int n = std::snprintf(number, sizeof number, first ? "%1.7g" : "\t%1.7g", value);
        // snprintf answers a negative number on error and the untruncated length on overflow; the
        // clamp turns both into a length that lies inside the buffer.
        put(std::string_view(number, std::size_t(std::clamp(n, 0, int(sizeof number) - 1))));
        first = false;
    }
    line[used++] = '\n';
    return appendRow(std::string_view(line, used));
}

bool ZEVOSLMHistory::appendRow(std::string_view row)
{
    std::lock_guard lock(lock_);
    // Checked under the lock, so a row can't slip into the text while begin() is exchanging it.
    if (!recording_.load(std::memory_order_acquire))
        return false;
    text_ += row;
    ++rows_;
    return true;
}

// The exchange answers true to one caller only, so when two threads end the same history just one
// of them sees that it ended it. It takes no lock; a row already past its check may still be
// added.
bool ZEVOSLMHistory::stop() { return recording_.exchange(false, std::memory_order_acq_rel); }

std::optional<std::string> ZEVOSLMHistory::write() const
{
    std::string text;
    std::string path;
    {
        // The lock covers the copies only, so slow disk work never blocks the thread that appends.
        std::lock_guard lock(lock_);
        text = text_;
        path = path_;
    }
    if (path.empty())
        return std::string("No file was chosen for the measurement history.");
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    const QByteArray bytes = QByteArray::fromStdString(text);
    // A short write or failed commit leaves a file already at the path as it was, since the new
    // content replaces it only on commit.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString().toStdString();
    return std::nullopt;
}

// Returns a copy, as a reference would outlive the lock while rows are still being added.
std::string ZEVOSLMHistory::text() const
{
    std::lock_guard lock(lock_);
    return text_;
}

std::string ZEVOSLMHistory::path() const
{
    std::lock_guard lock(lock_);
    return path_;
}

std::uint64_t ZEVOSLMHistory::rows() const
{
    std::lock_guard lock(lock_);
    return rows_;
}
