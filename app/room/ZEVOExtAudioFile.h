#pragma once
// Reads one channel at a time of an audio file (anything libsndfile opens)
// as 32-bit floats, for loading an impulse response. A file that cannot be
// opened still gives a reader: fileErr() is then not 0 (-54 when reading is
// not permitted, -43 when there is no such file) and nothing can be read.
// The failures are also printed to standard output.
//
// Main thread.

#include "ZEVOAudioFile.h"

#include <cstdint>
#include <memory>
#include <string>

class ZEVOExtAudioFile {
public:
    explicit ZEVOExtAudioFile(const std::string& path);
    static std::unique_ptr<ZEVOExtAudioFile> initWithAudioFileURL(const std::string& path)
    {
        return std::make_unique<ZEVOExtAudioFile>(path);
    }

    // Reads the next frames, at most `frames` and at most the file's
    // length, and writes channel `channel` of frame k to destination[k ×
    // stride]. Answers the frames delivered: fewer at the end of the file,
    // 0 there, and 0 without reading for a channel outside the file, a
    // stride below 1 or a failure.
    std::int64_t getData(float* destination, std::uint32_t channel, std::int64_t frames, std::int64_t stride);
    // Rewinds; 0, or the status of the failure.
    std::int32_t resetToFirstDataFrame();

    std::int32_t fileErr() const { return fileErr_; }
    void setFileErr(std::int32_t status) { fileErr_ = status; }
    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    const std::string& fullPath() const { return fullPath_; }
    void setFullPath(const std::string& path) { fullPath_ = path; }
    std::int64_t fileChannelCount() const { return file_->fileChannelCount(); }
    std::int64_t fileSampleLength() const { return file_->fileSampleLength(); }
    double fileSampleRate() const { return file_->fileSampleRate(); }

    // The status a failure of the audio file layer is reported with.
    static std::int32_t statusFor(const tsl::AudioFileError& error);

private:
    std::unique_ptr<ZEVOAudioFile> file_;
    std::int32_t fileErr_ = 0;
    std::string fileName_;
    std::string fullPath_;
};
