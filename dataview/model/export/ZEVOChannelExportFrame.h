#pragma once
// The frame every channel export shares, whatever the channel's kind: the
// choice of layout by the file's extension, the common number formatting,
// the sensitivity text and the lines of the text layout. A channel fills a
// ZEVOExportStructure for a MAT-file or a ZEVOChannelExportText for a text
// file; the writer that the data-files library installs
// (ZEVOChannelExportWriter) puts either on disk.
//
// A variant's writeDataToFile() is then one call:
//
//     return ZEVOChannelExportFrame::writeDataToFile(path,
//         [&](const ZEVOExportContext& c) { return matFileStructure(c); },
//         [&](const ZEVOExportContext& c) { return textFileContents(c); });
//
// Main thread.

#include "ZEVOChannelExportWriter.h"
#include "ZEVONumberUnitFormatter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The tool a channel belongs to, as its exports name it, with what its
// input lost (written only when something was).
struct ZEVOExportTool {
    std::string type;
    std::string name;
    std::uint64_t lostFrames = 0;
    std::uint64_t overruns = 0;

    // Nothing for a channel outside a tool.
    template <class Window> static std::optional<ZEVOExportTool> of(const Window* window)
    {
        if (!window)
            return std::nullopt;
        return ZEVOExportTool {window->plugInPreferredName(), window->moduleName()};
    }
    // The channel's tool and the losses of the channel's input.
    template <class Channel> static std::optional<ZEVOExportTool> ofChannel(const Channel& channel)
    {
        std::optional<ZEVOExportTool> tool = of(channel.viewController());
        if (tool) {
            const auto losses = channel.inputLosses();
            tool->lostFrames = losses.lostFrames();
            tool->overruns = losses.overruns();
        }
        return tool;
    }
};

class ZEVOChannelExportFrame {
public:
    using MatFileMaker = std::function<ZEVOExportStructure(const ZEVOExportContext&)>;
    using TextFileMaker = std::function<std::string(const ZEVOExportContext&)>;

    // One blank before the prefix, eight decimals.
    static ZEVONumberUnitFormatter formatter();
    // The value as a single-precision number through formatter():
    // "48.00000000 k".
    static std::string formatted(double value);
    // The parameters every channel's MAT export opens with: the project, the
    // capture date and time (a live channel has none), the tool (a channel
    // outside a tool has none) with its input's losses when there were any,
    // and the device.
    static void addOpeningParameters(std::vector<ZEVOExportField>& parameters, const std::string& projectName,
                                     const std::string& captureDate, const std::string& captureTime,
                                     const std::optional<ZEVOExportTool>& tool, const std::string& deviceName,
                                     const std::string& deviceUID);
    // "<value><channel unit>/FS" when the device unit is "Default" or "FS",
    // else "<value><device unit>/<channel unit>".
    static std::string sensitivityText(double transducerSensitivity, const std::string& deviceUnit,
                                       const std::string& channelUnit);

    // The extension is exactly "mat"; ".MAT" and anything else is text.
    static bool isMatFilePath(const std::string& path);

    // Builds only the layout the path asks for, with the header line and the
    // project name of now, and hands it to the installed writer. Answers
    // whether the file was written; without a writer (a program that does
    // not link the data-files library) nothing is written, the console says
    // so and the answer is false.
    static bool writeDataToFile(const std::string& path, const MatFileMaker& matFile, const TextFileMaker& textFile);
};

// The text layout: the header line, "Label:\tvalue" lines, column titles and
// rows of numbers.
class ZEVOChannelExportText {
public:
    explicit ZEVOChannelExportText(const ZEVOExportContext& context) : text_(context.headerLine) {}

    // label, a tab, value, a line end.
    void addLine(const std::string& label, const std::string& value);
    void addEmptyLine() { text_ += '\n'; }
    // The lines every channel export opens with: the project, the capture
    // date and time (a live channel has none), and the tool, its input's
    // losses when there were any, and an empty line (a channel outside a
    // tool has none).
    void addOpeningLines(const std::string& projectName, const std::string& captureDate, const std::string& captureTime,
                         const std::optional<ZEVOExportTool>& tool);
    // An empty line, then the titles separated by a tab.
    void addColumnTitles(const std::string& first, const std::string& second);
    // "%1.7g\t%1.7g\n", in the C locale.
    void addRow(double first, double second);
    // The first number, then each of the rest after a tab.
    void addRow(double first, const float* rest, std::size_t count);

    const std::string& text() const { return text_; }

private:
    std::string text_;
};
