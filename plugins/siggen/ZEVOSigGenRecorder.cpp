/*
 * Passes stereo blocks from the output to an audio file and tracks whether a recording is on.
 * begin starts it; it finishes either through end or, at the set length, through endOfRecording on
 * the I/O thread. In the second case recording_ stays true until serviceMainThread is called, so
 * the main thread has to poll it.
 */
#include "ZEVOSigGenRecorder.h"

#include <cmath>

ZEVOSigGenRecorder::ZEVOSigGenRecorder(ZEVOSigGenOutput& output)
    : output_(output),
      file_(std::make_unique<ZEVOAudioFile>("aif"))
{
    file_->setNumberOfChannels(2);
}

ZEVOSigGenRecorder::~ZEVOSigGenRecorder() { end(); }

void ZEVOSigGenRecorder::setDevice(std::uint32_t deviceID, double sampleRate)
{
    sampleRate_ = sampleRate;
    file_->setAudioDeviceID(deviceID, false);
    file_->setNumberOfChannels(2);
    output_.setSamplesToRecord(samplesToRecord());
}

void ZEVOSigGenRecorder::setLength(double value, LengthType type)
{
    // Negative lengths become 0, and so does NaN, since the comparison is false for it.
    length_ = value > 0 ? value : 0;
    lengthType_ = type;
    output_.setSamplesToRecord(samplesToRecord());
}

std::int64_t ZEVOSigGenRecorder::samplesToRecord() const
{
    // 10 seconds at 48000 Hz give 480000 frames. Before setDevice the rate is 0, so a length in
    // seconds gives 0 frames.
    const double frames = lengthType_ == Seconds ? length_ * sampleRate_ : length_;
    return std::isfinite(frames) ? std::llround(frames) : 0;
}

bool ZEVOSigGenRecorder::begin()
{
    end();
    if (!file_->create())
        return false;
    // Sized once for the largest block, so the I/O thread never grows it.
    file_->setDataBufferLength(ZEVOSigGenOutput::kCapacityFrames);
    recording_ = true;
    // Comes last because blocks may arrive on the I/O thread from here on, and the file and its
    // buffer must be ready.
    output_.startRecording(this, samplesToRecord());
    return true;
}

void ZEVOSigGenRecorder::end()
{
    if (!recording_)
        return;
    output_.stopRecording();
    recording_ = false;
    // The I/O thread may already have ended the file, so it is closed only if still recording.
    if (file_->isRecording())
        file_->close();
}

bool ZEVOSigGenRecorder::serviceMainThread()
{
    if (!output_.takeRecordingEnded())
        return false;
    output_.stopRecording();
    recording_ = false;
    return true;
}

void ZEVOSigGenRecorder::addBlock(const float* interleaved, int frames) noexcept
{
    // The count is in samples, not frames: 512 stereo frames are passed as 1024.
    if (file_->addAudioData(interleaved, 2 * frames, 1))
        file_->writeAudioDataAsync();
}

void ZEVOSigGenRecorder::endOfRecording() noexcept { file_->closeAsync(); }
