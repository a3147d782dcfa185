/*
 * Recognises measuring inputs by their device name and supplies the calibration values that go
 * with them. A microphone needs a typed serial number, which is cleaned and built into a request
 * path; its sensitivity then comes from a decibel figure or a default. An accelerometer carries
 * its calibration in the device name itself, which is cut into a record that the sensitivity and
 * wave chunk functions take as input. The functions share constants but keep no state between
 * calls.
 */
#include "ZEVOFactoryCalibrationData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace ZEVOFactoryCalibrationData {

namespace {

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    // The three-iterator std::equal doesn't check the length of the second range, so a shorter
    // text must be turned away first.
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

// Counts characters rather than bytes by leaving out UTF-8 continuation bytes, whose top two bits
// are 10.
std::size_t utf8Length(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string field(const std::string& text, std::size_t at, std::size_t length) { return text.substr(at, length); }

// The value of a text's leading digits; none when it has none.
std::optional<long> leadingNumber(const std::string& text)
{
    // Only blanks are skipped: " 9" gives 9 and "12ab" gives 12, but "+5" gives none. A minus is
    // accepted, so callers have to check the sign themselves.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// Entry 0 serves channel 0 and entry 1 every other channel. The texts below stand for the same
// values in the wave chunk, so both arrays must change together.
constexpr double kDefaultSensitivities[2] = {36000.0, 70000.0};
constexpr const char* kDefaultSensitivityTexts[2] = {"36000", "70000"};
constexpr double kStandardGravity = 9.80665;

} // namespace

// The accelerometer prefix must match in case, the microphone prefixes need not. The result
// carries the constant and not the device's own spelling, because the functions below compare
// input names exactly.
std::optional<Recognition> recognize(const std::string& deviceName)
{
    if (deviceName.starts_with(kAccelerometer))
        return Recognition {kAccelerometer, "Accelerometer", {"FS", "g", "m/s^2"}};
    if (startsWithIgnoringCase(deviceName, "Umik-1"))
        return Recognition {kUMIK1, "Microphone", {"FS", "Pa"}};
    if (startsWithIgnoringCase(deviceName, kUMM6))
        return Recognition {kUMM6, "Microphone", {"FS", "Pa"}};
    return std::nullopt;
}

bool isMicrophone(const std::string& inputName) { return inputName == kUMIK1 || inputName == kUMM6; }

std::optional<std::string> cleanSerialNumber(const std::optional<std::string>& typed)
{
    if (!typed)
        return std::nullopt;
    // The length is that of the typed text, dashes included: "700-0001" has 8 characters and
    // yields "7000001", while a text of 9 characters is refused even if fewer digits remain.
    const std::size_t length = utf8Length(*typed);
    if (length != 7 && length != 8)
        return std::nullopt;
    std::string serial;
    for (char c : *typed)
        if (c != '-')
            serial += c;
    // Only digits go into a request path: nothing that could end or redirect it.
    if (serial.empty() || !std::all_of(serial.begin(), serial.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return serial;
}

// The serial number goes into the path unescaped, so it should come from cleanSerialNumber.
std::optional<std::string> downloadPath(const std::string& inputName, const std::string& serial)
{
    if (inputName == kUMIK1)
        return "/images/umik/" + serial + ".txt";
    if (inputName == kUMM6)
        return "/uMM6_Lookup_Tool/uMM_Text/" + serial + ".txt";
    return std::nullopt;
}

float microphoneVolume(const std::string& inputName) { return inputName == kUMM6 ? 0.4f : 0.75f; }

// Converts decibels to a linear factor after taking off 18 dB: -2 dB gives 10^(-20/20) = 0.1, and
// 0 dB gives about 0.126, close to the default of 0.125.
std::map<std::string, double> microphoneSensitivities(double overallSensitivityDB)
{
    return {{"FS", 1.0}, {"Pa", std::pow(10.0, (overallSensitivityDB - 18.0) / 20.0)}};
}

bool isPlausibleMicrophoneCalibration(double overallSensitivityDB, const std::vector<float>& frequencies,
                                      const std::vector<float>& magnitudes)
{
    constexpr double kLimitDB = 60.0;
    // Written as a negated "<=" so that a NaN, for which every comparison is false, is rejected as
    // well.
    if (!(std::fabs(overallSensitivityDB) <= kLimitDB) || frequencies.empty()
        || frequencies.size() != magnitudes.size())
        return false;
    // Starting from zero makes the first frequency positive; the strict comparison then demands
    // rising values, so a repeated frequency fails.
    float previous = 0.0f;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        if (!std::isfinite(frequencies[i]) || !(frequencies[i] > previous) || !(std::fabs(magnitudes[i]) <= kLimitDB))
            return false;
        previous = frequencies[i];
    }
    return true;
}

std::map<std::string, double> defaultMicrophoneSensitivities() { return {{"FS", 1.0}, {"Pa", 0.125}}; }

// Cuts the name at fixed byte positions, the last field ending at byte 30. A shorter name gives an
// untouched record; a name with an unusable date still gives its text fields, but no date string
// or calibration numbers.
AccelerometerRecord accelerometerRecord(const std::string& deviceName)
{
    AccelerometerRecord record;
    if (deviceName.size() < 30)
        return record;
    record.dataFormat = field(deviceName, 7, 1);
    record.serialNumber = field(deviceName, 8, 6);
    record.sensitivities[0] = field(deviceName, 14, 5);
    record.sensitivities[1] = field(deviceName, 19, 5);
    record.year = field(deviceName, 24, 2);
    record.month = field(deviceName, 26, 2);
    record.day = field(deviceName, 28, 2);

    const std::optional<long> year = leadingNumber(record.year);
    const std::optional<long> month = leadingNumber(record.month);
    const std::optional<long> day = leadingNumber(record.day);
    if (!year || !month || !day || *year < 0)
        return record;
    using namespace std::chrono;
    // Two-digit years count from 2000. Clamping keeps the conversions to unsigned in range while
    // leaving bad values bad: a day of 45 becomes 32, which ok() then refuses.
    const year_month_day date {std::chrono::year(static_cast<int>(*year + 2000)),
                               std::chrono::month(static_cast<unsigned>(std::clamp<long>(*month, 0, 13))),
                               std::chrono::day(static_cast<unsigned>(std::clamp<long>(*day, 0, 32)))};
    if (!date.ok())
        return record;
    static constexpr std::array<const char*, 7> kDays {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Needs the ok() check above, which also keeps the month index within the table. c_encoding
    // counts from Sunday as 0, the order of kDays. Fields "15", "03", "09" give "Mon, Mar 9,
    // 2015".
    const weekday dayOfWeek {sys_days(date)};
    char text[32];
    std::snprintf(text, sizeof text, "%s, %s %u, %d", kDays[dayOfWeek.c_encoding()],
                  kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<unsigned>(date.day()),
                  static_cast<int>(date.year()));
    record.dateString = text;
    record.calibrationYear = static_cast<int>(date.year());
    record.calibrationMonth = static_cast<int>(static_cast<unsigned>(date.month()));
    record.calibrationDay = static_cast<int>(static_cast<unsigned>(date.day()));
    return record;
}

std::map<std::string, double> accelerometerSensitivities(const AccelerometerRecord& record, std::uint32_t channel)
{
    const int which = channel == 0 ? 0 : 1;
    // A record without a readable value falls back on the model's nominal one.
    const std::optional<long> value = leadingNumber(record.sensitivities[which]);
    // Zero and negative values take the default too. For 36000, s is 36000 / 8388608, about
    // 0.00429 per m/s^2, and "g" is 9.80665 times that, about 0.0421.
    const double raw = value && *value > 0 ? static_cast<double>(*value) : kDefaultSensitivities[which];
    const double s = raw * std::ldexp(1.0, -23);
    return {{"FS", 1.0}, {"g", s * kStandardGravity}, {"ips", s * 0.0254}, {"m/s^2", s}, {"m/s", s}};
}

// Joins the fields without separators, so their widths fix the layout: a fully cut record gives 44
// characters, with the serial number in it twice. Only an empty sensitivity is replaced by its
// default here; an unreadable one is copied as it stands, unlike in accelerometerSensitivities.
std::string accelerometerWaveChunk(const AccelerometerRecord& record)
{
    const auto sensitivity = [&](int i) {
        return record.sensitivities[i].empty() ? std::string(kDefaultSensitivityTexts[i]) : record.sensitivities[i];
    };
    return "333D01  " + record.serialNumber + "    1" + record.serialNumber + sensitivity(0) + sensitivity(1)
        + record.year + record.month + record.day + "   ";
}

} // namespace ZEVOFactoryCalibrationData
