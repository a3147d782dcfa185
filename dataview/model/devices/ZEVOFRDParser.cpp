/*
 * Turns a calibration text into a sensitivity, a serial number and two parallel lists of
 * frequencies and magnitudes. parseFRD clears the earlier results, hands a quoted first line to
 * parseHeader, then walks the remaining lines. Both read numbers through readNumber, which moves
 * the position on only when it succeeds, so a line without numbers is simply passed over.
 */
#include "ZEVOFRDParser.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

bool isSeparator(char c) { return c == '\n' || c == '\r' || c == ',' || c == ' ' || c == '\t'; }
bool isComment(char c) { return c == '*' || c == ';'; }

// Reads a decimal number at pos after skipping separators; pos stays where
// it was when none can be read. Infinities and NaNs are not numbers here.
std::optional<double> readNumber(std::string_view text, std::size_t& pos)
{
    std::size_t at = pos;
    while (at < text.size() && isSeparator(text[at]))
        ++at;
    std::size_t start = at;
    // from_chars accepts a leading minus but refuses a plus, so a plus is stepped over here.
    if (start < text.size() && text[start] == '+')
        ++start;
    std::size_t digit = start;
    if (digit < text.size() && text[digit] == '-')
        ++digit;
    // from_chars would also take words such as "inf" and "nan", so a digit or a point must come
    // first.
    if (digit >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[digit])) || text[digit] == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    pos = static_cast<std::size_t>(end - text.data());
    return value;
}

std::size_t nextLine(std::string_view text, std::size_t pos)
{
    const std::size_t newline = text.find('\n', pos);
    return newline == std::string_view::npos ? text.size() : newline + 1;
}

} // namespace

// For "Sens =-1.5dB, No: 700 12" in quotes, the number read stops at "dB" and gives -1.5; the text
// from the colon to the closing quote, less its blanks, gives "70012". Without "=" the serial
// number is not looked for either.
void ZEVOFRDParser::parseHeader(const std::string& line)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    std::size_t pos = equals + 1;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    if (const std::optional<double> sensitivity = readNumber(line, pos))
        overallSensitivity_ = *sensitivity;
    const std::size_t colon = line.find(':', pos);
    if (colon == std::string::npos)
        return;
    const std::size_t quote = line.find('"', colon + 1);
    std::string serial;
    for (char c :
         std::string_view(line).substr(colon + 1, quote == std::string::npos ? std::string::npos : quote - colon - 1))
        if (c != ' ')
            serial += c;
    if (!serial.empty())
        serialNumber_ = serial;
}

bool ZEVOFRDParser::parseFRD()
{
    // Clears a serial number given through setSerialNumber too, so that call has to follow the
    // parse.
    hasValidData_ = false;
    serialNumber_.reset();
    overallSensitivity_ = 0.0;
    frequencyData_.clear();
    magnitudeData_.clear();
    if (!rawFRDString_ || rawFRDString_->size() < 6)
        return false;
    const std::string_view text = *rawFRDString_;

    std::size_t pos = 0;
    if (text.starts_with("\"Sens")) {
        pos = nextLine(text, 0);
        std::string line(text.substr(0, pos));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        parseHeader(line);
    }
    while (pos < text.size()) {
        while (pos < text.size() && isSeparator(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        if (!isComment(text[pos])) {
            if (const std::optional<double> frequency = readNumber(text, pos))
                frequencyData_.push_back(static_cast<float>(*frequency));
            // A line with a single number takes its partner from the next line.
            if (const std::optional<double> magnitude = readNumber(text, pos))
                magnitudeData_.push_back(static_cast<float>(*magnitude));
        }
        // Skips further columns and also leaves a line where both reads failed and pos stood
        // still; without it the loop would not end.
        pos = nextLine(text, pos);
    }
    // A frequency whose partner can't be read leaves the lists unequal for good, since a magnitude
    // is never read where the frequency failed.
    hasValidData_ = frequencyData_.size() >= 3 && frequencyData_.size() == magnitudeData_.size();
    return hasValidData_;
}
