#pragma once
// The signal generator's recording: the stereo output, after the ramp and
// the effect chain, into an audio file of the chosen format. The I/O
// thread hands blocks to the file's queue and ends the file itself when the
// length is reached (closeAsync); the window's controls follow on the main
// thread. Lengths are in seconds (rounded to the nearest frame at the
// device's rate) or in frames.

#include "ZEVOAudioFile.h"
#include "ZEVOSigGenOutput.h"

#include <cstdint>
#include <memory>

class ZEVOSigGenRecorder : public ZEVOSigGenRecordingSink {
public:
    enum LengthType { Seconds = 0, Samples = 1 };

    explicit ZEVOSigGenRecorder(ZEVOSigGenOutput& output);
    ~ZEVOSigGenRecorder() override;

    ZEVOAudioFile& audioFile() { return *file_; }
    // The output device whose format the file takes.
    void setDevice(std::uint32_t deviceID, double sampleRate);

    void setLength(double value, LengthType type);
    double length() const { return length_; }
    LengthType lengthType() const { return lengthType_; }
    std::int64_t samplesToRecord() const;

    // Asks for the file (the save panel) and starts recording; false when
    // cancelled or the file cannot be made.
    bool begin();
    // Stops handing blocks, then closes the file on the main thread.
    void end();
    bool isRecording() const { return recording_; }
    // Main thread: true once when the I/O thread ended the recording.
    bool serviceMainThread();

    // ZEVOSigGenRecordingSink, I/O thread.
    void addBlock(const float* interleaved, int frames) noexcept override;
    void endOfRecording() noexcept override;

private:
    ZEVOSigGenOutput& output_;
    std::unique_ptr<ZEVOAudioFile> file_;
    double sampleRate_ = 0;
    double length_ = 10.0;
    LengthType lengthType_ = Seconds;
    bool recording_ = false;
};
