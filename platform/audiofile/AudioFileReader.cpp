/*
 * Opens a sound file, checks what it declares and hands out its frames as floats, either straight
 * from libsndfile or through a libsamplerate converter. The constructor settles the ratio and the
 * stream's length; whether it made a converter decides which path read() takes. On the converting
 * path, file blocks of 4096 frames go into a buffer that the converter drains at its own pace
 * across calls. Buffer offsets, the count of file frames read and the client position together
 * describe one place in the stream, so rewind() resets them together.
 */
#include "AudioFileReader.h"

#include "SndfileSupport.h"

#include <samplerate.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

namespace tsl {

namespace {

constexpr std::int64_t kInputChunkFrames = 4096;

// Despite the name, `little` selects the byte order: bytes 00 00 00 18 give 24 when it is false
// and 0x18000000 when it is true. Each byte is widened before its shift, so the top one does not
// run into an int's sign bit.
std::uint32_t bigEndian32(const unsigned char* p, bool little)
{
    return little
        ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24
        : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// An AU header gives the data's length; libsndfile quietly reads less when
// the file ends before it. The frames its header promises, when it says.
std::optional<std::int64_t> auAnnouncedFrames(const std::string& path, int channels)
{
    unsigned char header[24];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    if (!read || channels < 1)
        return std::nullopt;
    // The magic word also tells the byte order: "dns." is ".snd" reversed and marks a header whose
    // fields are little-endian.
    const bool little = std::memcmp(header, "dns.", 4) == 0;
    if (!little && std::memcmp(header, ".snd", 4) != 0)
        return std::nullopt;
    const std::uint32_t size = bigEndian32(header + 8, little);
    int sampleBytes = 0;
    switch (bigEndian32(header + 12, little)) {
    case 1: // mu-law
    case 2: // 8-bit
    case 27: sampleBytes = 1; break; // A-law
    case 3: sampleBytes = 2; break;
    case 4: sampleBytes = 3; break;
    case 5:
    case 6: sampleBytes = 4; break; // 32-bit integer, float
    case 7: sampleBytes = 8; break;
    default: return std::nullopt; // compressed: no fixed size
    }
    if (size == 0xFFFFFFFFu)
        return std::nullopt; // length left open
    // 48000 bytes of 16-bit stereo make 48000 / (2 × 2) = 12000 frames; a partial frame at the end
    // is dropped by the integer division. The 64-bit product keeps large channel counts from
    // overflowing.
    return std::int64_t(size) / (std::int64_t(sampleBytes) * channels);
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& path, double clientSampleRate) : path_(path)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // along with negative rates; infinity needs the second test.
    if (!(clientSampleRate >= 0.0) || !std::isfinite(clientSampleRate))
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_open", EINVAL,
                             "the client sample rate must be 0 (the file's) or positive");
    sndfile::checkReadablePath(path);
    SF_INFO info {};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (!file_)
        throw sndfile::lastError(nullptr, "sf_open", path);
    // A constructor that throws gets no destructor call, so from here on the handler below must
    // release the file and the converter itself.
    try {
        info_ = sndfile::describe(file_, info);
        if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
            throw AudioFileError(AudioFileErrorKind::Malformed, "sf_open", 0,
                                 "\"" + path + "\" declares no channels, no sample rate or no length");
        // The shortfall is recorded, not thrown: info.frames already holds the shorter length, so
        // later reads end normally there.
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AU)
            if (const auto announced = auAnnouncedFrames(path, info.channels); announced && *announced > info.frames)
                damage_ =
                    AudioFileError(AudioFileErrorKind::Malformed, "sf_open", 0,
                                   "\"" + path + "\" ends " + std::to_string(*announced - info.frames)
                                       + " frames before the length its header gives (" + std::to_string(*announced)
                                       + " frames); the " + std::to_string(info.frames) + " it holds are read");
        clientRate_ = clientSampleRate > 0.0 ? clientSampleRate : double(info.samplerate);
        ratio_ = clientRate_ / double(info.samplerate);
        clientFrames_ = info.frames;
        // Equal rates leave converter_ null, and read() then takes samples directly from the file.
        // The tolerance absorbs rounding in the division.
        if (std::fabs(ratio_ - 1.0) > 1e-12) {
            if (!src_is_valid_ratio(ratio_))
                throw AudioFileError(AudioFileErrorKind::InvalidArgument, "src_new", EINVAL,
                                     "cannot convert " + std::to_string(info.samplerate) + " Hz to "
                                         + std::to_string(clientRate_) + " Hz");
            int error = 0;
            converter_ = src_new(SRC_SINC_BEST_QUALITY, info.channels, &error);
            if (!converter_)
                throw AudioFileError(AudioFileErrorKind::ConverterError, "src_new", error, src_strerror(error));
            input_.resize(std::size_t(kInputChunkFrames) * std::size_t(info.channels));
            // 1000 frames going from 44100 to 48000 Hz give 1000 × 1.08844 = 1088.44, rounded to
            // 1088.
            clientFrames_ = std::llround(double(info.frames) * ratio_);
        }
    } catch (...) {
        if (converter_)
            src_delete(converter_);
        sf_close(file_);
        throw;
    }
}

AudioFileReader::~AudioFileReader()
{
    if (converter_)
        src_delete(converter_);
    const int status = sf_close(file_);
    if (status != 0)
        std::fprintf(stderr, "Tessaline: audio file: sf_close failed, status %d: \"%s\": %s\n", status, path_.c_str(),
                     sf_error_number(status));
}

std::int64_t AudioFileReader::read(float* interleaved, std::int64_t frames)
{
    // Capping the request at what remains means neither path is asked to go past the stream's end.
    // A negative count and a finished stream both return 0 before the buffer is looked at.
    const std::int64_t want = std::min(frames, clientFrames_ - position_);
    if (want <= 0)
        return 0;
    if (!interleaved)
        throw AudioFileError(AudioFileErrorKind::InvalidArgument, "sf_readf_float", EINVAL, "no buffer given");
    // Without a converter, client frames and file frames are the same, so position_ serves as the
    // file position. It advances only after the call, because readConverted() counts on it being
    // the position where this call began.
    const std::int64_t got = converter_ ? readConverted(interleaved, want) : readFile(interleaved, want, position_);
    position_ += got;
    return got;
}

std::int64_t AudioFileReader::readFile(float* out, std::int64_t frames, std::int64_t filePosition)
{
    const sf_count_t got = sf_readf_float(file_, out, frames);
    // A short count alone may be the plain end of the file, so an error is raised here only if
    // libsndfile reports one.
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR)
        throw sndfile::lastError(file_, "sf_readf_float", path_);
    const std::int64_t delivered = std::max<sf_count_t>(got, 0);
    // libsndfile trusts a header that promises more frames than the file
    // holds and just stops short: a damaged file, not its end.
    if (delivered < frames && filePosition + delivered < info_.frames)
        throw AudioFileError(AudioFileErrorKind::Malformed, "sf_readf_float", 0,
                             "\"" + path_ + "\" ends " + std::to_string(info_.frames - filePosition - delivered)
                                 + " frames before the length its header gives (" + std::to_string(info_.frames)
                                 + " frames)");
    return delivered;
}

std::int64_t AudioFileReader::readConverted(float* out, std::int64_t frames)
{
    const std::int64_t channels = info_.channels;
    std::int64_t delivered = 0;
    while (delivered < frames) {
        // Refilled only once the converter has used up the previous block, as a new block
        // overwrites the buffer from its start.
        if (inputAvailable_ == 0 && !inputEnded_) {
            const std::int64_t got = readFile(input_.data(), kInputChunkFrames, fileFramesRead_);
            fileFramesRead_ += got;
            inputOffset_ = 0;
            inputAvailable_ = got;
            // A block that is not full marks the end. A file of exactly 8192 frames fills two
            // blocks, so a third read returning 0 is what sets the flag.
            inputEnded_ = got < kInputChunkFrames;
        }
        SRC_DATA d {};
        d.data_in = input_.data() + inputOffset_ * channels;
        d.input_frames = long(inputAvailable_);
        d.data_out = out + delivered * channels;
        // At most 1048576 frames are asked for per round, which fits a 32-bit long; the loop
        // fetches the rest.
        d.output_frames = long(std::min<std::int64_t>(frames - delivered, std::int64_t(1) << 20));
        // Tells the converter that no input follows, so that it releases the frames its filter
        // still holds back.
        d.end_of_input = inputEnded_ ? 1 : 0;
        d.src_ratio = ratio_;
        if (const int error = src_process(converter_, &d))
            throw AudioFileError(AudioFileErrorKind::ConverterError, "src_process", error, src_strerror(error));
        // The converter may take only part of the input; the remainder stays buffered for the next
        // round or the next call to read().
        inputOffset_ += d.input_frames_used;
        inputAvailable_ -= d.input_frames_used;
        delivered += d.output_frames_gen;
        if (d.output_frames_gen == 0 && d.input_frames_used == 0 && inputEnded_ && inputAvailable_ == 0) {
            // The converter has let out everything; the few frames it may
            // fall short of the stream's length are the silence after the
            // file's end.
            const std::int64_t total =
                std::min<std::int64_t>(clientFrames_, std::llround(double(fileFramesRead_) * ratio_));
            // With a total of 1088, a position of 0 and 1086 frames delivered, 2 silent frames are
            // added. The clamp gives 0 when the converter has already reached the total, and keeps
            // the fill within the caller's buffer.
            const std::int64_t pad = std::clamp<std::int64_t>(total - (position_ + delivered), 0, frames - delivered);
            std::fill_n(out + delivered * channels, pad * channels, 0.0f);
            delivered += pad;
            break;
        }
    }
    return delivered;
}

std::optional<std::string> AudioFileReader::chunk(const std::string& id) const
{
    if (id.size() != 4)
        return std::nullopt;
    // The identifier goes in as four bare bytes with an explicit size, not as a terminated string.
    SF_CHUNK_INFO wanted {};
    std::memcpy(wanted.id, id.data(), 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* found = sf_get_chunk_iterator(file_, &wanted);
    if (!found)
        return std::nullopt;
    SF_CHUNK_INFO info {};
    if (sf_get_chunk_size(found, &info) != SF_ERR_NO_ERROR)
        return std::nullopt;
    // The size query comes first because the buffer must exist before the data call fills it. A
    // chunk of length 0 skips that call and comes back as an empty string, distinct from the
    // no-value answer for a chunk not found.
    std::string bytes(info.datalen, '\0');
    info.data = bytes.data();
    if (!bytes.empty() && sf_get_chunk_data(found, &info) != SF_ERR_NO_ERROR)
        return std::nullopt;
    bytes.resize(info.datalen);
    return bytes;
}

void AudioFileReader::rewind()
{
    if (sf_seek(file_, 0, SEEK_SET) < 0)
        throw sndfile::lastError(file_, "sf_seek", path_);
    // The sinc filter remembers earlier samples; without a reset they would bleed into the first
    // frames after the rewind.
    if (converter_) {
        if (const int error = src_reset(converter_))
            throw AudioFileError(AudioFileErrorKind::ConverterError, "src_reset", error, src_strerror(error));
    }
    inputOffset_ = 0;
    inputAvailable_ = 0;
    fileFramesRead_ = 0;
    inputEnded_ = false;
    position_ = 0;
}

std::vector<std::string> AudioFileReader::readableExtensions()
{
    // The set removes duplicates between these spellings and libsndfile's list, and leaves the
    // result sorted.
    std::set<std::string> extensions {"aif", "aiff", "wav", "wave", "caf", "au", "snd"};
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info {};
        // On the way in this field is an index into libsndfile's list; the command replaces it
        // with the format's code.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 && info.extension) {
            std::string e = info.extension;
            // Taken as unsigned char because tolower() is undefined for negative values other than
            // EOF.
            std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            extensions.insert(e);
        }
    }
    return {extensions.begin(), extensions.end()};
}

} // namespace tsl
