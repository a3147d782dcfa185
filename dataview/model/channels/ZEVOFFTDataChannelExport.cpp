/*
 * Copies one spectrum and its settings out of the channel while the locks are held, then builds
 * and writes the file from that copy alone. The channel either makes a fresh copy or uses the one
 * held in spectrumBeforeRateChange_. The copy offers the export frame two builders, one for the
 * MAT structure and one for text. Both start with the shared header and read the same two arrays,
 * but each takes its own number of points from them.
 */
#include "ZEVOFFTDataChannelExport.h"

#include "ZEVOChannelExportFrame.h"
#include "ZEVODataChannelClient.h"
#include "ZEVOFFTDataChannel.h"

#include <algorithm>
#include <memory>
#include <mutex>

bool ZEVOFFTDataChannel::writeDataToFile(const std::string& path)
{
    // One spectrum, copied under the locks in their order; the file is built
    // and written after the analysis is free again.
    std::unique_lock buffer(dataBufferLock_);
    std::unique_lock function(functionLock_);
    // Once the display is ready again, the spectrum kept from before is out of date.
    if (isReadyForDisplay_)
        spectrumBeforeRateChange_.reset();
    const std::shared_ptr<const ZEVOFFTDataChannelExport> data =
        spectrumBeforeRateChange_ ? spectrumBeforeRateChange_ : std::make_shared<const ZEVOFFTDataChannelExport>(*this);
    function.unlock();
    buffer.unlock();
    return data->writeDataToFile(path);
}

ZEVOFFTDataChannelExport::ZEVOFFTDataChannelExport(const ZEVOFFTDataChannel& channel) : header_(channel)
{
    // The display leaves bin 0 out on a logarithmic axis; the rows still
    // start there.
    const std::int32_t shown = channel.displayBufferLength();
    textRows_ = static_cast<std::uint32_t>(
        std::max(shown + (channel.horizontalScaleType() == ZEVOFFTDataChannel::AxisLogarithmic ? 1 : 0), 0));
    // The two formats may need different lengths; the larger one keeps both from reading past the
    // end.
    const std::uint32_t points = std::max(header_.spectralLines(), textRows_);
    frequency_.resize(points);
    magnitude_.resize(points);
    for (std::uint32_t i = 0; i < points; ++i) {
        frequency_[i] = channel.xDataValueAtIndex(static_cast<std::int32_t>(i));
        magnitude_[i] = channel.yDataValueAtIndex(static_cast<std::int32_t>(i));
    }
}

double ZEVOFFTDataChannelExport::totalTimeRecordLength() const
{
    // Each further average adds one update time to the first block: 4 averages of a 1 s block
    // every 0.25 s cover 1.75 s. The test also keeps the unsigned K - 1 from wrapping at 0.
    const std::uint32_t K = header_.averages();
    return K > 1 ? header_.blockLength() + (K - 1) * header_.displayUpdateTime() : header_.blockLength();
}

ZEVOExportStructure ZEVOFFTDataChannelExport::matFileStructure(const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    using Kind = ZEVOExportField::Kind;
    ZEVOExportStructure s;
    auto& p = s.parameters;
    header_.addParameters(p, context);
    p.push_back(Field::scalar("TotalTimeRecordLength", totalTimeRecordLength(), Kind::Single));
    p.push_back(Field::scalar("Overlap", header_.overlap(), Kind::Single));
    const std::uint32_t lines = header_.spectralLines();
    s.data.push_back(Field::vector("Frequency", {frequency_.begin(), frequency_.begin() + lines}, Kind::Single));
    s.data.push_back(Field::vector("Magnitude", {magnitude_.begin(), magnitude_.begin() + lines}, Kind::Single));
    return s;
}

std::string ZEVOFFTDataChannelExport::textFileContents(const ZEVOExportContext& context) const
{
    using Frame = ZEVOChannelExportFrame;
    ZEVOChannelExportText t(context);
    header_.addLines(t, context);
    t.addLine("Total Time Record Length:", Frame::formatted(totalTimeRecordLength()) + "s");
    t.addLine("Overlap:", Frame::formatted(header_.overlap()) + "%");
    t.addColumnTitles("Frequency", "Magnitude");
    for (std::uint32_t i = 0; i < textRows_; ++i)
        t.addRow(frequency_[i], magnitude_[i]);
    return t.text();
}

bool ZEVOFFTDataChannelExport::writeDataToFile(const std::string& path) const
{
    return ZEVOChannelExportFrame::writeDataToFile(
        path, [this](const ZEVOExportContext& c) { return matFileStructure(c); },
        [this](const ZEVOExportContext& c) { return textFileContents(c); });
}
