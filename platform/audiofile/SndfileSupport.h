#pragma once
// Shared by the reader and the writer, and private to the layer: the path
// checks that give a failure its precise reason before libsndfile (whose
// own system errors carry no errno) is asked, and the translations between
// libsndfile's format codes and ours.

#include "AudioFileError.h"
#include "AudioFileFormat.h"

#include <sndfile.h>

#include <string>

namespace tsl::sndfile {

// Throws unless `path` names a regular file this process may read.
void checkReadablePath(const std::string& path);

// Throws unless a file may be created or replaced at `path`. Answers true
// when the check itself created the (empty) file, which the caller then
// removes if libsndfile fails after all.
bool prepareWritablePath(const std::string& path);

// The error libsndfile reports for `file` (nullptr: the last failed open).
AudioFileError lastError(SNDFILE* file, const std::string& call, const std::string& path);

AudioFileInfo describe(SNDFILE* file, const SF_INFO& info);

// libsndfile's format code for writing, 0 when the pair cannot be written.
int writeFormatCode(AudioFileType type, AudioSampleFormat sampleFormat);

} // namespace tsl::sndfile
