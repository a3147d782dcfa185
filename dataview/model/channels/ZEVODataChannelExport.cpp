/*
 * Turns a channel into an export in two stages: the constructor copies the labels, the calibration
 * and the last shown block into members, and the builders then work from those members alone.
 * matFileStructure and textFileContents lay out the same values in two forms, and writeDataToFile
 * hands both to the export frame, which runs them with its own context. Nothing after the
 * constructor reads the channel, so only the construction needs the channel's buffer lock.
 */
#include "ZEVODataChannelExport.h"

#include "ZEVOChannelExportFrame.h"
#include "ZEVODataChannel.h"
#include "ZEVODataChannelClient.h"

#include <algorithm>

ZEVODataChannelExport::ZEVODataChannelExport(const ZEVODataChannel& channel)
    : label_(channel.label()),
      channelUnitLabel_(channel.channelUnitLabel()),
      deviceUnitLabel_(channel.deviceUnitLabel()),
      deviceName_(channel.deviceName()),
      deviceUID_(channel.deviceUID()),
      captureDate_(channel.captureDate()),
      captureTime_(channel.captureTime()),
      sampleRate_(channel.channelSampleRate()),
      samplePeriod_(channel.channelPeriod()),
      transducerSensitivity_(channel.transducerSensitivity())
{
    module_ = ZEVOExportTool::ofChannel(channel);

    // The values the window was last told about, from the start of the block
    // (not from the screen's offset). This class's own accessors are called
    // explicitly: a subclass that shows its arrays another way (the spectrum
    // channels) writes its own variant, and until then this one must still
    // stay inside the stored block.
    const std::int32_t n = std::clamp<std::int32_t>(channel.lastNumberOfSamplesInDisplayBuffer(), 0,
                                                    static_cast<std::int32_t>(channel.dataBufferLength()));
    // The display pointer stands displayBufferOffset samples into the block, so stepping back by
    // that amount makes y[0] the block's first sample. With an offset of 100, the first value on
    // screen is y[100].
    const float* y = channel.ZEVODataChannel::displayYData() - channel.displayBufferOffset();
    const double offset = channel.storedVerticalOffset();
    const double scale = channel.verticalScaleFactor();
    // A count of 0 is valid: both vectors stay empty and the text gets its titles without rows.
    time_.resize(static_cast<std::size_t>(n));
    signal_.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        time_[i] = channel.ZEVODataChannel::xDataValueAtIndex(i);
        // Undoes the display scaling, stored = value * scale + offset. With offset 2 and scale 4,
        // a stored 10 comes back as 2. The arithmetic runs in double and is narrowed to float only
        // at the end.
        signal_[i] = static_cast<float>((y[i] - offset) / scale);
    }
}

ZEVOExportStructure ZEVODataChannelExport::matFileStructure(const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    ZEVOExportStructure s;
    auto& p = s.parameters;
    ZEVOChannelExportFrame::addOpeningParameters(p, context.projectName, captureDate_, captureTime_, module_,
                                                 deviceName_, deviceUID_);
    p.push_back(Field::text("ChannelLabel", label_));
    p.push_back(Field::text("Units", channelUnitLabel_));
    p.push_back(Field::text(
        "Sensitivity",
        ZEVOChannelExportFrame::sensitivityText(transducerSensitivity_, deviceUnitLabel_, channelUnitLabel_)));
    p.push_back(Field::scalar("SampleRate", sampleRate_));
    p.push_back(Field::scalar("SamplePeriod", samplePeriod_));
    // Both vectors were sized to the same n in the constructor, so each Time value has its Signal
    // partner at the same index.
    s.data.push_back(Field::vector("Time", {time_.begin(), time_.end()}, Field::Kind::Single));
    s.data.push_back(Field::vector("Signal", {signal_.begin(), signal_.end()}, Field::Kind::Single));
    return s;
}

std::string ZEVODataChannelExport::textFileContents(const ZEVOExportContext& context) const
{
    using Frame = ZEVOChannelExportFrame;
    ZEVOChannelExportText t(context);
    t.addOpeningLines(context.projectName, captureDate_, captureTime_, module_);
    t.addLine("Device:", deviceName_);
    // A device without a unique ID gets no line at all rather than a label with nothing behind it.
    if (!deviceUID_.empty())
        t.addLine("Device Unique ID:", deviceUID_);
    t.addLine("Channel Label:", label_);
    t.addLine("Units:", channelUnitLabel_);
    t.addLine("Sensitivity:", Frame::sensitivityText(transducerSensitivity_, deviceUnitLabel_, channelUnitLabel_));
    t.addLine("Sample Rate:", Frame::formatted(sampleRate_) + "Hz");
    t.addLine("Sample Period:", Frame::formatted(samplePeriod_) + "s");
    t.addColumnTitles("Time", "Signal");
    // Bounded by time_ alone, which also covers signal_ because the two have equal length.
    for (std::size_t i = 0; i < time_.size(); ++i)
        t.addRow(time_[i], signal_[i]);
    return t.text();
}

bool ZEVODataChannelExport::writeDataToFile(const std::string& path) const
{
    // The builders are passed as callables because the context they need comes from the frame.
    // They capture this, so the export object has to live for as long as the frame may call them.
    return ZEVOChannelExportFrame::writeDataToFile(
        path, [this](const ZEVOExportContext& c) { return matFileStructure(c); },
        [this](const ZEVOExportContext& c) { return textFileContents(c); });
}
