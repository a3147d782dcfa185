/*
 * Holds what channel exports have in common and passes the finished layout to the installed
 * writer. writeDataToFile() picks one of two callbacks by the path's extension and gives it a
 * fresh context; the other functions supply the opening entries, number formats and text lines for
 * such layouts. The MAT and text openings put out project, capture and tool data under the same
 * conditions, so a change to one usually concerns the other. Fields and lines are appended, so the
 * order of calls is the order in the export.
 */
#include "ZEVOChannelExportFrame.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace {

// printf's "%1.7g", without the locale's decimal separator.
std::string general7(double value)
{
    // Seven significant digits: 0.123456789 becomes "0.1234568" and 12345678 becomes
    // "1.234568e+07". to_chars adds no terminating zero, so the string must be cut at r.ptr.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    return std::string(buf, r.ptr);
}

} // namespace

ZEVONumberUnitFormatter ZEVOChannelExportFrame::formatter()
{
    ZEVONumberUnitFormatter f;
    f.setStringBeforeSuffix(" ");
    f.setPrecision(8);
    return f;
}

std::string ZEVOChannelExportFrame::formatted(double value)
{
    // The cast leaves about seven significant digits, however many decimals the formatter prints.
    return formatter().formattedStringForValue(static_cast<float>(value));
}

std::string ZEVOChannelExportFrame::sensitivityText(double transducerSensitivity, const std::string& deviceUnit,
                                                    const std::string& channelUnit)
{
    const std::string value = formatted(transducerSensitivity);
    // The channel unit changes sides: device "FS" with channel "V" ends in "V/FS", device "mV"
    // with channel "Pa" in "mV/Pa".
    if (deviceUnit == "Default" || deviceUnit == "FS")
        return value + channelUnit + "/FS";
    return value + deviceUnit + "/" + channelUnit;
}

bool ZEVOChannelExportFrame::isMatFilePath(const std::string& path)
{
    // extension() includes the dot, and a file called just ".mat" has no extension, so it counts
    // as text.
    return std::filesystem::path(path).extension() == ".mat";
}

bool ZEVOChannelExportFrame::writeDataToFile(const std::string& path, const MatFileMaker& matFile,
                                             const TextFileMaker& textFile)
{
    ZEVOChannelExportWriter* writer = ZEVOChannelExportWriter::shared();
    // Tested before the context and the layout are built, so that neither is made for nothing.
    if (!writer) {
        std::fprintf(stderr, "Channel export to \"%s\" failed: this program has no export file writer.\n",
                     path.c_str());
        return false;
    }
    const ZEVOExportContext context = ZEVOExportContext::current();
    if (isMatFilePath(path))
        return writer->writeMatFile(path, context.headerLine, matFile(context));
    // The header line is not passed separately here as it is for a MAT-file: ZEVOChannelExportText
    // already starts its text with it.
    return writer->writeTextFile(path, textFile(context));
}

void ZEVOChannelExportFrame::addOpeningParameters(std::vector<ZEVOExportField>& parameters,
                                                  const std::string& projectName, const std::string& captureDate,
                                                  const std::string& captureTime,
                                                  const std::optional<ZEVOExportTool>& tool,
                                                  const std::string& deviceName, const std::string& deviceUID)
{
    using Field = ZEVOExportField;
    parameters.push_back(Field::text("ProjectName", projectName));
    if (!captureDate.empty())
        parameters.push_back(Field::text("CaptureDate", captureDate));
    if (!captureTime.empty())
        parameters.push_back(Field::text("CaptureTime", captureTime));
    if (tool) {
        parameters.push_back(Field::text("ModuleType", tool->type));
        parameters.push_back(Field::text("ModuleName", tool->name));
        // The overrun count alone decides whether both loss figures appear.
        if (tool->overruns > 0) {
            parameters.push_back(Field::scalar("LostFrames", double(tool->lostFrames)));
            parameters.push_back(Field::scalar("Overruns", double(tool->overruns)));
        }
    }
    // The device fields are written even outside a tool; addOpeningLines() has no counterpart for
    // them.
    parameters.push_back(Field::text("DeviceName", deviceName));
    parameters.push_back(Field::text("DeviceUniqueID", deviceUID));
}

void ZEVOChannelExportText::addOpeningLines(const std::string& projectName, const std::string& captureDate,
                                            const std::string& captureTime, const std::optional<ZEVOExportTool>& tool)
{
    addLine("Project Name:", projectName);
    if (!captureDate.empty())
        addLine("Capture Date:", captureDate);
    if (!captureTime.empty())
        addLine("Capture Time:", captureTime);
    if (tool) {
        addLine("Module Type:", tool->type);
        addLine("Module Name:", tool->name);
        if (tool->overruns > 0) {
            addLine("Lost Frames:", std::to_string(tool->lostFrames));
            addLine("Overruns:", std::to_string(tool->overruns));
        }
        addEmptyLine();
    }
}

void ZEVOChannelExportText::addLine(const std::string& label, const std::string& value)
{
    text_ += label;
    text_ += '\t';
    text_ += value;
    text_ += '\n';
}

void ZEVOChannelExportText::addColumnTitles(const std::string& first, const std::string& second)
{
    text_ += '\n';
    addLine(first, second);
}

void ZEVOChannelExportText::addRow(double first, double second)
{
    text_ += general7(first);
    text_ += '\t';
    text_ += general7(second);
    text_ += '\n';
}

void ZEVOChannelExportText::addRow(double first, const float* rest, std::size_t count)
{
    text_ += general7(first);
    // rest must hold count values. With a count of 0 the row is the first number alone, with no
    // trailing tab.
    for (std::size_t i = 0; i < count; ++i) {
        text_ += '\t';
        text_ += general7(rest[i]);
    }
    text_ += '\n';
}
