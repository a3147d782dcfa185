/*
 * Exports a spectrogram's history in two stages. A snapshot object first copies the levels, counts
 * and time step out of the channel while its locks are held. Once they are released, the snapshot
 * alone supplies either a structure of parameters and matrices or a text table. Both builders are
 * handed with the path to ZEVOChannelExportFrame, which does the writing.
 */
#include "ZEVOSpectrogramDataChannelExport.h"

#include "ZEVOSpectrogramDataChannel.h"

#include <algorithm>
#include <memory>
#include <mutex>

bool ZEVOSpectrogramDataChannel::writeDataToFile(const std::string& path)
{
    std::unique_ptr<const ZEVOSpectrogramDataChannelExport> data;
    {
        // Same order as in copyStateInto(). The inner block ends before the file is written, so
        // slow output does not hold up the channel.
        std::lock_guard buffer(dataBufferLock_);
        std::lock_guard function(functionLock_);
        std::lock_guard display(displayBufferLock_);
        data = std::make_unique<const ZEVOSpectrogramDataChannelExport>(*this);
    }
    return data->writeDataToFile(path);
}

ZEVOSpectrogramDataChannelExport::ZEVOSpectrogramDataChannelExport(const ZEVOSpectrogramDataChannel& channel)
    : header_(channel),
      rows_(static_cast<std::uint32_t>(std::max(channel.numberOfRows_, 0))),
      spectra_(static_cast<std::uint32_t>(std::max(channel.numberOfSpectra_, 0))),
      frequencyResolution_(channel.frequencyResolution()),
      timeStep_(channel.displayUpdateTime())
{
    // An FFT length of 2048 gives 1025 lines. With guard-banding the count is the visible lines
    // plus one, and the limit below keeps either within the rows copied.
    const std::uint32_t lines = channel.guardbanding()
        ? static_cast<std::uint32_t>(channel.numberOfVisibleSpectralLines() + 1)
        : channel.fftLength() / 2 + 1;
    textRows_ = std::min(lines, rows_);
    const bool logarithmic = channel.horizontalScaleType() == ZEVOFFTDataChannel::AxisLogarithmic;
    levels_.assign(std::size_t(rows_) * spectra_, 0.0f);
    for (std::uint32_t j = 0; j < spectra_; ++j) {
        // Offsets are turned into ring columns here, so the copy is in time order wherever the
        // ring starts.
        const std::int32_t column = channel.columnIndexForOffset(static_cast<std::int32_t>(j));
        for (std::uint32_t k = logarithmic ? 1 : 0; k < rows_; ++k)
            levels_[std::size_t(k) * spectra_ + j] = channel.levelOfLine(column, static_cast<std::int32_t>(k));
    }
}

ZEVOExportStructure ZEVOSpectrogramDataChannelExport::matFileStructure(const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    using Kind = ZEVOExportField::Kind;
    ZEVOExportStructure s;
    auto& p = s.parameters;
    header_.addParameters(p, context);
    p.push_back(Field::scalar("Overlap", header_.overlap(), Kind::Single));
    p.push_back(Field::scalar("TimeResolution", timeStep_));

    std::vector<double> frequency(rows_);
    for (std::uint32_t k = 0; k < rows_; ++k)
        frequency[k] = static_cast<float>(k) * frequencyResolution_;
    std::vector<double> time(spectra_);
    for (std::uint32_t j = 0; j < spectra_; ++j)
        time[j] = static_cast<float>(j * timeStep_);
    std::vector<double> magnitude(levels_.size());
    for (std::uint32_t j = 0; j < spectra_; ++j)
        for (std::uint32_t k = 0; k < rows_; ++k)
            magnitude[std::size_t(j) * rows_ + k] = levels_[std::size_t(k) * spectra_ + j];
    // The number after the values is the row count: Frequency becomes a column, while Time, with
    // 1, becomes a row.
    s.data.push_back(Field::matrix("Frequency", std::move(frequency), rows_, Kind::Single));
    s.data.push_back(Field::matrix("Time", std::move(time), 1, Kind::Single));
    s.data.push_back(Field::matrix("Magnitude", std::move(magnitude), rows_, Kind::Single));
    return s;
}

std::string ZEVOSpectrogramDataChannelExport::textFileContents(const ZEVOExportContext& context) const
{
    using Frame = ZEVOChannelExportFrame;
    ZEVOChannelExportText t(context);
    header_.addLines(t, context);
    t.addLine("Overlap:", Frame::formatted(header_.overlap()) + " %");
    t.addLine("Time Resolution:", Frame::formatted(timeStep_) + "s");
    t.addColumnTitles("Frequency", "Magnitude");
    for (std::uint32_t k = 0; k < textRows_; ++k)
        t.addRow(static_cast<float>(k) * frequencyResolution_, levels_.data() + std::size_t(k) * spectra_, spectra_);
    return t.text();
}

bool ZEVOSpectrogramDataChannelExport::writeDataToFile(const std::string& path) const
{
    return ZEVOChannelExportFrame::writeDataToFile(
        path, [this](const ZEVOExportContext& c) { return matFileStructure(c); },
        [this](const ZEVOExportContext& c) { return textFileContents(c); });
}
