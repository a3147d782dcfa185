#pragma once
// The remote-control wire format, apart from any socket. A message is one
// type byte followed by fields, each a UTF-8 string and its NUL; there is
// no length and no delimiter, so the receiver takes one read of at most
// 4096 bytes as one message. Writers never pass the 4096th byte; the parser
// never reads past the bytes it is given.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t ZVOMessageCapacity = 4096;

// Message types.
inline constexpr char ZVOMsgCmd = 'c';
inline constexpr char ZVOMsgGet = 'g';
inline constexpr char ZVOMsgSet = 's';
inline constexpr char ZVOMsgRsp = 'r';
inline constexpr char ZVOMsgSetForTool = 'S';
inline constexpr char ZVOMsgRspForTool = 'R';
inline constexpr char ZVOMsgGetForTool = 'G';

// The application-level and tool pair lists.
inline constexpr std::string_view ZVOApplicationPropertiesCode = "aprp";
inline constexpr std::string_view ZVOToolPropertiesCode = "tprp";

// The parameter codes that carry lists: numbers and strings.
bool ZVOIsNumberListCode(std::string_view code);
bool ZVOIsStringListCode(std::string_view code);

// Builds one message of at most 4096 bytes. Each writer answers the bytes
// it wrote; a field that would run past the end is cut so that its NUL is
// the message's last byte, and nothing is written after that.
class ZVOMessageWriter {
public:
    explicit ZVOMessageWriter(char type);

    // One field: the text and its NUL.
    std::size_t addField(std::string_view text);
    // The code, then the value when there is one (an absent value writes
    // nothing, not an empty field).
    std::size_t addParameter(std::string_view code, const std::optional<std::string>& value);
    // The code, the element count ("%ld"), then each element as a field.
    std::size_t addStringList(std::string_view code, const std::vector<std::string>& values);
    // As addStringList, numbers written "%1.3f".
    std::size_t addDoubleList(std::string_view code, const std::vector<double>& values);

    const std::string& bytes() const { return bytes_; }
    bool full() const { return bytes_.size() >= ZVOMessageCapacity; }

private:
    std::string bytes_;
};

// 'c', 'g', 's', 'r': type, code, optional value.
std::string ZVOFrameMessage(char type, std::string_view code, const std::optional<std::string>& value);
// 'S', 'G', 'R': type, tool name, parameter code, optional value.
std::string ZVOFrameToolMessage(char type, std::string_view tool, std::string_view code,
                                const std::optional<std::string>& value);

// Number forms of the protocol, independent of the locale: "%1.<decimals>f".
std::string ZVOFormatNumber(double value, int decimals);

// What one received message hands the listener, call by call.
struct ZVOReceivedMessage {
    enum class Kind {
        Command, // 'c': code, value
        Get, // 'g': code
        Set, // 's': code, value
        Response, // 'r': code, value (once per pair of "aprp")
        SetForTool, // 'S': tool, code, value
        RspForTool, // 'R': tool, code, value (once per pair of "tprp")
        StringsForTool, // 'R': tool, code, strings
        DoublesForTool, // 'R': tool, code, numbers
    };
    Kind kind = Kind::Command;
    std::string tool;
    std::string code;
    std::optional<std::string> value;
    std::vector<std::string> strings;
    std::vector<double> numbers;

    bool operator==(const ZVOReceivedMessage&) const = default;
};

// Parses one read as one message. A field without its NUL ends at the end
// of the read; a field that is not valid UTF-8 is absent (a code or tool
// name that is absent delivers nothing); a list count is capped by the
// bytes left. Bytes behind the message's last field are ignored.
std::vector<ZVOReceivedMessage> ZVOParseMessage(const char* bytes, std::size_t length);

// Text to number as the protocol reads it: leading blanks, an optional
// sign, then digits; text that does not start with a number reads as 0.
// Integers saturate at the limits of their width.
double ZVOLeadingDouble(std::string_view text);
long long ZVOLeadingInteger64(std::string_view text);
int ZVOLeadingInteger32(std::string_view text);
