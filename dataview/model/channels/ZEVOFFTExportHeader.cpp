/*
 * Takes a copy of the labels, device data and analysis settings of an FFT channel, and writes them
 * in two forms: as typed fields for a MAT-file and as labelled lines for text. The constructor
 * reads everything it needs from the channel, so the two writing methods work without it and can
 * run after its locks are released. Project name comes from the export context at writing time.
 * The calling export adds its own entries, among them the overlap, after those written here.
 */
#include "ZEVOFFTExportHeader.h"

#include "ZEVODataChannelClient.h"
#include "ZEVOFFTDataChannel.h"

namespace {

const char* levelSuffix(std::uint32_t levelType)
{
    // Any other level type counts as peak, in line with the factor of 1 that the channel applies
    // to it.
    switch (levelType) {
    case ZEVOFFTDataChannel::LevelRMS: return "rms";
    case ZEVOFFTDataChannel::LevelPeakToPeak: return "pp";
    default: return "pk";
    }
}

const char* weightingName(std::uint32_t selection)
{
    switch (selection) {
    case 2: return "C";
    case 1: return "A";
    default: return "Flat";
    }
}

const char* onOff(bool on) { return on ? "ON" : "OFF"; }

} // namespace

// The caller must keep the channel from changing during the copy, since the members are read one
// after another. The number of spectral lines includes bin 0, so 800 visible lines are stored as
// 801.
ZEVOFFTExportHeader::ZEVOFFTExportHeader(const ZEVOFFTDataChannel& channel)
    : label_(channel.label()),
      channelUnitLabel_(channel.channelUnitLabel()),
      deviceUnitLabel_(channel.deviceUnitLabel()),
      deviceName_(channel.deviceName()),
      deviceUID_(channel.deviceUID()),
      captureDate_(channel.captureDate()),
      captureTime_(channel.captureTime()),
      module_(ZEVOExportTool::ofChannel(channel)),
      weighting_(weightingName(channel.frequencyWeightingSelection())),
      window_(channel.dataWindowName()),
      averaging_(channel.averagingName()),
      sampleRate_(channel.channelSampleRate()),
      samplePeriod_(channel.channelPeriod()),
      transducerSensitivity_(channel.transducerSensitivity()),
      displayUpdateTime_(channel.displayUpdateTime()),
      decimationFactor_(channel.decimationFactor()),
      fftLength_(channel.fftLength()),
      spectralLines_(static_cast<std::uint32_t>(channel.numberOfVisibleSpectralLines() + 1)),
      averages_(channel.currentAverageCount()),
      frequencyResolution_(channel.frequencyResolution()),
      blockLength_(channel.FFTBlockLength()),
      overlap_(channel.overlapPercentage()),
      antialiasing_(channel.antialiasing()),
      guardbanding_(channel.guardbanding())
{
    const std::string suffix = levelSuffix(channel.levelType());
    // The suffix tells which level type the magnitudes carry. For a channel in Pa with rms levels,
    // the MAT-file reads "dB SPL rms re 20 uPa" and the text "dB SPL re 20 uPa rms". Other units
    // have one form for both: V gives "dBVrms" on the decibel scale and "Vrms" on the others.
    if (channel.verticalScaleType() == ZEVOFFTDataChannel::ScaleDecibel) {
        if (channelUnitLabel_ == "Pa") {
            matUnits_ = "dB SPL " + suffix + " re 20 uPa";
            textUnits_ = "dB SPL re 20 uPa " + suffix;
        } else {
            matUnits_ = textUnits_ = "dB" + channelUnitLabel_ + suffix;
        }
    } else {
        matUnits_ = textUnits_ = channelUnitLabel_ + suffix;
    }
}

void ZEVOFFTExportHeader::addParameters(std::vector<ZEVOExportField>& p, const ZEVOExportContext& context) const
{
    using Field = ZEVOExportField;
    using Kind = ZEVOExportField::Kind;
    // The fields are appended, so the order of the calls is their order in the list. The device
    // name and identifier go in with the opening group here, whereas addLines writes them as lines
    // of its own.
    ZEVOChannelExportFrame::addOpeningParameters(p, context.projectName, captureDate_, captureTime_, module_,
                                                 deviceName_, deviceUID_);
    p.push_back(Field::text("ChannelLabel", label_));
    p.push_back(Field::text("Units", matUnits_));
    p.push_back(Field::text(
        "Sensitivity",
        ZEVOChannelExportFrame::sensitivityText(transducerSensitivity_, deviceUnitLabel_, channelUnitLabel_)));
    p.push_back(Field::text("FrequencyWeighting", weighting_));
    p.push_back(Field::scalar("SampleRate", sampleRate_));
    p.push_back(Field::scalar("SamplePeriod", samplePeriod_));
    p.push_back(Field::scalar("DecimationFactor", decimationFactor_, Kind::UInt32));
    p.push_back(Field::text("DigitalAntialiasing", onOff(antialiasing_)));
    p.push_back(Field::scalar("FFTLength", fftLength_, Kind::UInt32));
    p.push_back(Field::text("Guardbanding", onOff(guardbanding_)));
    p.push_back(Field::scalar("SpectralLines", spectralLines_, Kind::UInt32));
    p.push_back(Field::scalar("FrequencyResolution", frequencyResolution_, Kind::Single));
    p.push_back(Field::scalar("FFTTimeRecordLength", blockLength_, Kind::Single));
    p.push_back(Field::text("Window", window_));
    p.push_back(Field::text("Averaging", averaging_));
    p.push_back(Field::scalar("Averages", averages_, Kind::UInt32));
}

void ZEVOFFTExportHeader::addLines(ZEVOChannelExportText& t, const ZEVOExportContext& context) const
{
    using Frame = ZEVOChannelExportFrame;
    t.addOpeningLines(context.projectName, captureDate_, captureTime_, module_);
    t.addLine("Device:", deviceName_);
    t.addLine("Device Unique ID:", deviceUID_);
    t.addLine("Channel Label:", label_);
    // The text form of the units, which differs from the MAT form for sound pressure in decibels.
    t.addLine("Units:", textUnits_);
    t.addLine("Sensitivity:", Frame::sensitivityText(transducerSensitivity_, deviceUnitLabel_, channelUnitLabel_));
    t.addLine("Frequency Weighting:", weighting_);
    t.addLine("Sample Rate:", Frame::formatted(sampleRate_) + "Hz");
    t.addLine("Sample Period:", Frame::formatted(samplePeriod_) + "s");
    t.addLine("Decimation Factor:", std::to_string(decimationFactor_));
    t.addLine("Digital Antialiasing:", onOff(antialiasing_));
    t.addLine("FFT Length:", std::to_string(fftLength_));
    t.addLine("Guardbanding:", onOff(guardbanding_));
    t.addLine("Spectral Lines:", std::to_string(spectralLines_));
    t.addLine("Frequency Resolution:", Frame::formatted(frequencyResolution_) + "Hz");
    t.addLine("FFT Time Record Length:", Frame::formatted(blockLength_) + "s");
    t.addLine("Window:", window_);
    t.addLine("Averaging:", averaging_);
    t.addLine("Averages:", std::to_string(averages_));
}
