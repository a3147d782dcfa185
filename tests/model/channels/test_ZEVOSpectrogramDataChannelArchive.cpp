// The spectrogram channel in a project: its history comes back as it was
// archived, in either byte order, and a history whose counts do not fit
// its buffers is refused with a clear error.

#include "SpectrogramTestSupport.h"
#include "ZEVODataChannelTestSupport.h"

#include "ArchiveError.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using spectest::feedLevels;
using spectest::heldLevels;
using spectest::ramp;

namespace {

class SpectrogramArchive : public ::testing::Test {
protected:
    void SetUp() override { chantest::useMemoryDefaults(); }
};

// Runs the real encoding and then an optional patch on the same archiver, so a test can replace
// single keys of an otherwise genuine record. The archive class name is inherited, which lets
// restore() read the result as an ordinary spectrogram.
class PatchedSpectrogram : public ZEVOSpectrogramDataChannel {
public:
    using ZEVOSpectrogramDataChannel::ZEVOSpectrogramDataChannel;
    std::function<void(tsl::KeyedArchiver&)> patch;
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // The base has to write first: a patch applied before it would have its keys replaced by
        // the channel's own values.
        ZEVOSpectrogramDataChannel::encode(archiver);
        if (patch)
            patch(archiver);
    }
};

// encodeObject reaches the virtual encode(), so a patch set on the channel takes effect here. The
// key has to match the one in restore().
tsl::Data archive(const ZEVOSpectrogramDataChannel& channel)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("channel", &channel);
    return archiver.encodedData();
}

std::unique_ptr<ZEVOSpectrogramDataChannel> restore(const tsl::Data& bytes)
{
    tsl::KeyedUnarchiver unarchiver(bytes);
    return unarchiver.decodeOwnedObject<ZEVOSpectrogramDataChannel>("channel");
}

// A wrapped ring of 6 columns with a dB colour range.
void fill(ZEVOSpectrogramDataChannel& channel)
{
    spectest::configure(channel, 6);
    channel.setCeilingValue(10.0);
    channel.setFloorValue(-50.0);
    // Nine spectra into six columns push out levels 1 to 3; levels 4 to 9 remain, and the oldest
    // no longer sits where writing began.
    feedLevels(channel, ramp(1, 9));
}

// Copies n bytes and, if swapped, reverses each complete four-byte word, so 01 02 03 04 becomes 04
// 03 02 01. It suits only arrays of 32-bit values, such as the floats and line indices here.
tsl::Data bytesOf(const void* p, std::size_t n, bool swapped)
{
    tsl::Data bytes(n);
    std::memcpy(bytes.data(), p, n);
    if (swapped)
        for (std::size_t i = 0; i + 4 <= n; i += 4)
            std::reverse(bytes.begin() + i, bytes.begin() + i + 4);
    return bytes;
}

} // namespace

TEST_F(SpectrogramArchive, TheHistoryComesBackInEitherByteOrder)
{
    for (const std::int64_t order : {1, 2}) {
        SCOPED_TRACE(order);
        PatchedSpectrogram channel;
        fill(channel);
        const int rows = channel.numberOfRows();
        const int columns = channel.numberOfColumns();
        // Runs inside archive() below, after the channel's own keys are written. Order 1 goes with
        // words as they lie in memory, order 2 with reversed words, so key and buffers agree.
        channel.patch = [&](tsl::KeyedArchiver& a) {
            const bool swap = order > 1;
            a.encodeInt64("ZEVOHostByteOrderKey", order);
            // Size in bytes of the whole ring, starting at column 0 rather than at the oldest
            // spectrum: 129 rows by 6 columns by 4 bytes gives 3096.
            const std::size_t n = std::size_t(rows) * columns * 4;
            a.encodeData("ZEVOSpectrogramDataBufferKey", bytesOf(channel.spectrumPointerForIndex(0), n, swap));
            a.encodeData("ZEVOSpectrogramDisplayBufferKey",
                         bytesOf(channel.spectrumDisplayPointerForIndex(0), n, swap));
            // Made-up extremes, equal in all columns. A peak line of 7 after restoring therefore
            // shows that the archived index was read and its bytes put right.
            const std::vector<std::uint32_t> lines(columns, 7);
            const std::vector<float> highs(columns, 2.5f), lows(columns, 0.125f);
            a.encodeData("ZEVOSpectrogramMaxIndicesKey", bytesOf(lines.data(), columns * 4, swap));
            a.encodeData("ZEVOSpectrogramMaxValuesKey", bytesOf(highs.data(), columns * 4, swap));
            a.encodeData("ZEVOSpectrogramMinValuesKey", bytesOf(lows.data(), columns * 4, swap));
        };
        const auto back = restore(archive(channel));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->numberOfRows(), rows);
        EXPECT_EQ(back->numberOfColumns(), columns);
        EXPECT_EQ(back->numberOfSpectra(), 6);
        EXPECT_EQ(back->firstSpectrumIndex(), channel.firstSpectrumIndex());
        // The second argument of ramp is a count: six levels from 4, oldest first, so the wrap
        // point must have survived too.
        EXPECT_EQ(heldLevels(*back), ramp(4, 6));
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(back->spectrumDisplayPointerForIndex(c)[0], channel.spectrumDisplayPointerForIndex(c)[0]);
        back->setHorizontalScaleType(ZEVOFFTDataChannel::AxisLinear);
        EXPECT_EQ(back->spectrumMaxValueIndexForIndex(2), 7u);
        EXPECT_EQ(back->floorValue(), -50.0);
        EXPECT_EQ(back->ceilingValue(), 10.0);
        // One over the colour range: 10 - (-50) = 60.
        EXPECT_DOUBLE_EQ(back->verticalScaleFactor(), 1.0 / 60.0);
        EXPECT_EQ(back->timeScale(), channel.timeScale());
        EXPECT_EQ(back->spectrumMaxValue(), channel.spectrumMaxValue());
        EXPECT_EQ(back->spectrumMaxValueTimeIndex(), channel.spectrumMaxValueTimeIndex());
        EXPECT_FALSE(back->spectrogramRunning());

        // It goes on from where it was.
        feedLevels(*back, {10});
        // Level 10 replaces the oldest one, 4, leaving 5 to 10.
        EXPECT_EQ(heldLevels(*back), ramp(5, 6));
    }
}

TEST_F(SpectrogramArchive, AnArchiveWithoutAHistoryGivesAnEmptyOne)
{
    // An FFT channel's keys alone under the spectrogram's class.
    class Plain : public ZEVOFFTDataChannel {
    public:
        // The record names the spectrogram class but holds only what the FFT channel encodes, so
        // decoding has to manage without the history keys.
        std::string archiveClassName() const override { return "ZEVOSpectrogramDataChannel"; }
    } plain;
    ffttest::configure(plain, spectest::rate, spectest::N);
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("channel", &plain);
    const auto back = restore(archiver.encodedData());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->numberOfRows(), spectest::N / 2 + 1);
    EXPECT_EQ(back->numberOfSpectra(), 0);
    // Room for three columns: of the four spectra fed next, level 2 drops out. The empty history
    // is thus usable, not merely present.
    back->setTimeScale(spectest::timeScaleFor(3));
    feedLevels(*back, {2, 3, 4, 5});
    EXPECT_EQ(heldLevels(*back), (std::vector<float> {3, 4, 5}));
}

TEST_F(SpectrogramArchive, AHistoryThatDoesNotFitItsBuffersIsRefused)
{
    // Each patch spoils one key and leaves the rest as the filled channel wrote it, so a refusal
    // can be put down to that key.
    const struct {
        const char* name;
        std::function<void(tsl::KeyedArchiver&)> patch;
    } cases[] = {
        {"short history", [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOSpectrogramDataBufferKey", tsl::Data(400)); }},
        {"short display copy",
         [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOSpectrogramDisplayBufferKey", tsl::Data(129 * 4 * 5)); }},
        {"rows of another FFT length", [](tsl::KeyedArchiver& a) { a.encodeInt32("ZEVOSpectrogramRowsKey", 65); }},
        {"more columns than stored", [](tsl::KeyedArchiver& a) { a.encodeInt32("ZEVOSpectrogramColumnsKey", 7); }},
        {"few column extremes",
         [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOSpectrogramMaxValuesKey", tsl::Data(8)); }},
        {"index beyond the ring", [](tsl::KeyedArchiver& a) { a.encodeInt32("ZEVOSpectrogramIndexLastKey", 6); }},
        {"more spectra than columns", [](tsl::KeyedArchiver& a) { a.encodeInt32("ZEVOSpectrogramSpectraKey", 7); }},
        {"negative count", [](tsl::KeyedArchiver& a) { a.encodeInt32("ZEVOSpectrogramPlotSpectraKey", -1); }},
        {"peak line beyond the rows",
         [](tsl::KeyedArchiver& a) {
             // With 129 rows the valid lines are 0 to 128, so 129 is the first one outside. The 24
             // bytes are the right size for six columns, which leaves the value as the only fault.
             const std::vector<std::uint32_t> lines(6, 129);
             a.encodeData("ZEVOSpectrogramMaxIndicesKey", bytesOf(lines.data(), 24, false));
         }},
        {"ragged words", [](tsl::KeyedArchiver& a) { a.encodeData("ZEVOSpectrogramMaxIndicesKey", tsl::Data(5)); }},
        {"floor not a number", [](tsl::KeyedArchiver& a) { a.encodeDouble("ZEVOSpectrogramFloorValueKey", NAN); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatchedSpectrogram channel;
        fill(channel);
        // The table counts on six columns: index 6 is one past the end, and 7 columns or spectra
        // are one too many.
        ASSERT_EQ(channel.numberOfColumns(), 6);
        channel.patch = c.patch;
        // Archiving stays outside the expectation, so only an error raised while restoring can
        // satisfy it.
        const tsl::Data bytes = archive(channel);
        EXPECT_THROW(restore(bytes), tsl::ArchiveError);
    }
}
