// Capture and keyed archiving of ZEVOSpectrogramDataChannel.

#include "ZEVOSpectrogramDataChannel.h"

#include "ArchiveClassRegistry.h"
#include "ArchiveError.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The archive is addressed by these strings, and the field table uses the same constant to write
// and to read a value. Changing a string therefore makes the value in an existing archive
// unreachable. The last three begin with ZEVOSpectrum instead of ZEVOSpectrogram, and that
// spelling is part of the format too.
const char* const kDataBufferKey = "ZEVOSpectrogramDataBufferKey";
const char* const kDisplayBufferKey = "ZEVOSpectrogramDisplayBufferKey";
const char* const kMaxValuesKey = "ZEVOSpectrogramMaxValuesKey";
const char* const kMaxIndicesKey = "ZEVOSpectrogramMaxIndicesKey";
const char* const kMinValuesKey = "ZEVOSpectrogramMinValuesKey";
const char* const kRowsKey = "ZEVOSpectrogramRowsKey";
const char* const kColumnsKey = "ZEVOSpectrogramColumnsKey";
const char* const kSpectraKey = "ZEVOSpectrogramSpectraKey";
const char* const kIndexFirstKey = "ZEVOSpectrogramIndexFirstKey";
const char* const kIndexLastKey = "ZEVOSpectrogramIndexLastKey";
const char* const kIndexNextKey = "ZEVOSpectrogramIndexNextKey";
const char* const kIndexPlotKey = "ZEVOSpectrogramIndexPlotKey";
const char* const kPlotSpectraKey = "ZEVOSpectrogramPlotSpectraKey";
const char* const kTimeScaleKey = "ZEVOSpectrogramTimeScaleKey";
const char* const kFloorValueKey = "ZEVOSpectrogramFloorValueKey";
const char* const kCeilingValueKey = "ZEVOSpectrogramCeilingValueKey";
const char* const kTimeIndexMaxKey = "ZEVOSpectrogramTimeIndexMaxKey";
const char* const kTimeIndexMinKey = "ZEVOSpectrogramTimeIndexMinKey";
const char* const kMaxValueIndexKey = "ZEVOSpectrumMaxValueIndexKey";
const char* const kMaxValueKey = "ZEVOSpectrumMaxValueKey";
const char* const kMinValueKey = "ZEVOSpectrumMinValueKey";

const tsl::ArchiveClassRegistration<ZEVOSpectrogramDataChannel> registration("ZEVOSpectrogramDataChannel");

// Throws, so the checks in decode() can call it as a bare statement and rely on the lines below
// not running.
[[noreturn]] void fail(const std::string& message)
{
    throw tsl::ArchiveError("ZEVOSpectrogramDataChannel: " + message);
}

bool isFinite(const tsl::Value& v) { return std::isfinite(v.toDouble()); }

// Reads a block of 32-bit words stored as raw bytes. A length such as 10 leaves a remainder of 2
// and is refused, while 12 bytes give 3 words. The memcpy avoids any assumption about the
// alignment of the source bytes.
std::vector<std::uint32_t> decodeWordBlock(const tsl::KeyedUnarchiver& u, const char* key)
{
    const tsl::Data bytes = u.decodeData(key);
    if (bytes.size() % sizeof(std::uint32_t) != 0)
        fail(std::string(key) + " holds " + std::to_string(bytes.size()) + " bytes, not a whole number of words");
    std::vector<std::uint32_t> out(bytes.size() / sizeof(std::uint32_t));
    std::memcpy(out.data(), bytes.data(), bytes.size());
    if (u.byteOrderSwapped())
        for (std::uint32_t& w : out)
            w = __builtin_bswap32(w);
    return out;
}

} // namespace

// ---- capture -----------------------------------------------------------------

std::unique_ptr<ZEVODataChannel> ZEVOSpectrogramDataChannel::makeChannelOfSameClass() const
{
    // Only the controller and the channel index are passed on; the settings and history arrive
    // through copyStateInto().
    return std::make_unique<ZEVOSpectrogramDataChannel>(viewController_, channelIndex_);
}

void ZEVOSpectrogramDataChannel::copyStateInto(ZEVODataChannel& target, Clock::time_point when) const
{
    // In the channel's lock order, so that the history is the one of the
    // spectrum the base copies. (The worker lock is not part of the
    // channel's value, so taking it keeps the copy const.)
    std::lock_guard worker(const_cast<std::recursive_mutex&>(workerThreadLock_));
    // Worker, buffer, function, display is the full order. Encoding, decoding and the scale
    // setters take just its last two locks, function before display; taking them in another order
    // could deadlock against this copy.
    std::lock_guard buffer(dataBufferLock_);
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    ZEVOFFTDataChannel::copyStateInto(target, when);
    // By now the base part has been copied, so a target of another class keeps that part and
    // simply gets no history.
    auto* copy = dynamic_cast<ZEVOSpectrogramDataChannel*>(&target);
    if (!copy)
        return;
    spectrogramFields().copy(*this, *copy);
    copy->spectrogramDataBuffer_ = spectrogramDataBuffer_;
    copy->spectrogramDisplayBuffer_ = spectrogramDisplayBuffer_;
    copy->spectrumMaxValues_ = spectrumMaxValues_;
    copy->spectrumMaxIndices_ = spectrumMaxIndices_;
    copy->spectrumMinValues_ = spectrumMinValues_;
    // This member and the next two have no entry in the field table, so the table's copy cannot
    // carry them over.
    copy->maxNumberOfSpectra_ = maxNumberOfSpectra_;
    copy->unnormalisedColumns_ = unnormalisedColumns_;
    copy->verticalScaleFactor_ = verticalScaleFactor_;
    // The copy is a still picture: it is marked stopped even when the source is running.
    copy->isRunning_ = false;
}

// ---- archive -------------------------------------------------------------------

std::string ZEVOSpectrogramDataChannel::archiveClassName() const { return "ZEVOSpectrogramDataChannel"; }

// One table drives encode(), decode() and copyStateInto(), so a member added here takes part in
// all three. It is built on the first call and shared afterwards; C++ makes that initialisation
// thread-safe. A range here judges a field on its own, and decode() checks how the fields fit
// together.
const tsl::FieldTable<ZEVOSpectrogramDataChannel>& ZEVOSpectrogramDataChannel::spectrogramFields()
{
    using C = ZEVOSpectrogramDataChannel;
    using tsl::FieldType;
    using tsl::Value;
    static const tsl::FieldTable<C> table = [] {
        tsl::FieldTable<C> t;
        // The buffers in host byte order, whole; their sizes are checked
        // against the counts once every key is read.
        const auto floats = [&t](const char* key, std::vector<float> C::*buffer) {
            // Key and member pointer are captured by value because the handlers outlive the
            // builder lambda; only the helper itself refers to the local table.
            t.byHand(
                key,
                [key, buffer](tsl::KeyedArchiver& a, const C& c) {
                    a.encodeFloatBlock(key, (c.*buffer).data(), (c.*buffer).size());
                },
                [key, buffer](const tsl::KeyedUnarchiver& u, C& c) {
                    // An absent key leaves the buffer as it was, and the size checks in decode()
                    // then decide whether that is enough.
                    if (u.containsKey(key))
                        c.*buffer = u.decodeFloatBlock(key, u.byteOrderSwapped());
                });
        };
        floats(kDataBufferKey, &C::spectrogramDataBuffer_);
        floats(kDisplayBufferKey, &C::spectrogramDisplayBuffer_);
        floats(kMaxValuesKey, &C::spectrumMaxValues_);
        t.byHand(
            kMaxIndicesKey,
            [](tsl::KeyedArchiver& a, const C& c) {
                // The words go out in the host's byte order; decodeWordBlock() swaps them when the
                // reader reports the opposite order.
                a.encodeBytes(kMaxIndicesKey, c.spectrumMaxIndices_.data(),
                              c.spectrumMaxIndices_.size() * sizeof(std::uint32_t));
            },
            [](const tsl::KeyedUnarchiver& u, C& c) {
                if (u.containsKey(kMaxIndicesKey))
                    c.spectrumMaxIndices_ = decodeWordBlock(u, kMaxIndicesKey);
            });
        floats(kMinValuesKey, &C::spectrumMinValues_);
        t.member(kRowsKey, FieldType::Int32, &C::numberOfRows_).within(1, INT32_MAX);
        t.member(kColumnsKey, FieldType::Int32, &C::numberOfColumns_).within(1, maximumColumns);
        t.member(kSpectraKey, FieldType::Int32, &C::numberOfSpectra_).within(0, maximumColumns);
        // A ring index is limited here by maximumColumns alone, since the actual column count is a
        // separate field. decode() applies the tighter limit once both are known.
        t.member(kIndexFirstKey, FieldType::Int32, &C::firstSpectrumIndex_).within(0, maximumColumns - 1);
        t.member(kIndexLastKey, FieldType::Int32, &C::lastSpectrumIndex_).within(0, maximumColumns - 1);
        t.member(kIndexNextKey, FieldType::Int32, &C::nextSpectrumIndex_).within(0, maximumColumns - 1);
        t.member(kIndexPlotKey, FieldType::Int32, &C::nextSpectrumToPlotIndex_).within(0, maximumColumns - 1);
        t.member(kPlotSpectraKey, FieldType::Int32, &C::numberOfSpectraToPlot_).within(0, maximumColumns);
        t.member(kTimeScaleKey, FieldType::Double, &C::timeScale_).within(0, HUGE_VAL);
        // Decibel ends may be negative, so only NaN and the infinities are refused.
        t.member(kFloorValueKey, FieldType::Double, &C::floorValue_).accepting(isFinite);
        t.member(kCeilingValueKey, FieldType::Double, &C::ceilingValue_).accepting(isFinite);
        t.member(kTimeIndexMaxKey, FieldType::Int32, &C::spectrumMaxValueTimeIndex_).within(0, maximumColumns);
        t.member(kTimeIndexMinKey, FieldType::Int32, &C::spectrumMinValueTimeIndex_).within(0, maximumColumns);
        // The member is unsigned but the field is Int32, so accessors convert between them. The
        // lower limit of 0 stops a negative number from turning into a huge index.
        t.add(
             kMaxValueIndexKey, FieldType::Int32, [](const C& c) { return Value(c.spectrumMaxValueIndex()); },
             [](C& c, const Value& v) { c.spectrumMaxValueIndex_ = static_cast<std::uint32_t>(v.toInt()); })
            .within(0, INT32_MAX);
        // Widening a float to double is exact, so the narrowing on reading gives back the same
        // value.
        t.add(
            kMaxValueKey, FieldType::Double, [](const C& c) { return Value(double(c.spectrumMaxValue_)); },
            [](C& c, const Value& v) { c.spectrumMaxValue_ = static_cast<float>(v.toDouble()); });
        t.add(
            kMinValueKey, FieldType::Double, [](const C& c) { return Value(double(c.spectrumMinValue_)); },
            [](C& c, const Value& v) { c.spectrumMinValue_ = static_cast<float>(v.toDouble()); });
        return t;
    }();
    return table;
}

void ZEVOSpectrogramDataChannel::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVOFFTDataChannel::encode(archiver);
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    spectrogramFields().encode(archiver, *this);
}

void ZEVOSpectrogramDataChannel::decode(tsl::KeyedUnarchiver& u)
{
    // The base is decoded first because the row count expected below comes from binCount(). The
    // fields are then written straight into the channel before they are compared with one another,
    // so a throw leaves the refused values in place.
    ZEVOFFTDataChannel::decode(u);
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    // These three are not in the field table and get fixed starting values.
    dBMultiplier_ = 20.0f;
    isRunning_ = false;
    unnormalisedColumns_ = 0;
    const auto rows = static_cast<std::int32_t>(std::max<std::uint32_t>(binCount(), 1));
    // The row count key stands for the whole history: without it no other spectrogram key is
    // looked at.
    if (!u.containsKey(kRowsKey)) {
        // No history stored: an empty one of the channel's shape.
        clearHistory();
        resizeHistory(rows, numberOfColumns_);
        return;
    }
    // The table returns the keys whose values it refused; the message names just the first.
    const std::vector<std::string> refused = spectrogramFields().decode(u, *this);
    if (!refused.empty())
        fail(refused.front() + " holds a value outside its range");

    // The counts must describe the buffers, or a column would be read
    // outside them.
    if (numberOfRows_ != rows)
        fail("the history holds " + std::to_string(numberOfRows_) + " rows, the FFT length gives "
             + std::to_string(rows));
    // Multiplied as size_t because the product of two 32-bit counts can exceed 32 bits. For 1025
    // rows and 200 columns it is 205000 values; longer buffers are accepted, shorter ones are not.
    const std::size_t need = std::size_t(numberOfRows_) * std::size_t(numberOfColumns_);
    if (spectrogramDataBuffer_.size() < need || spectrogramDisplayBuffer_.size() < need)
        fail("the stored history is shorter than " + std::to_string(numberOfRows_) + " rows by "
             + std::to_string(numberOfColumns_) + " columns");
    if (spectrogramDisplayBuffer_.size() != spectrogramDataBuffer_.size())
        fail("the stored display copy and history differ in length");
    const auto columns = static_cast<std::size_t>(numberOfColumns_);
    if (spectrumMaxValues_.size() < columns || spectrumMaxIndices_.size() < columns
        || spectrumMinValues_.size() < columns)
        fail("the stored column extremes are fewer than the columns");
    const bool inRing = firstSpectrumIndex_ < numberOfColumns_ && lastSpectrumIndex_ < numberOfColumns_
        && nextSpectrumIndex_ < numberOfColumns_ && nextSpectrumToPlotIndex_ < numberOfColumns_;
    // The oldest spectrum can sit elsewhere than column 0 only once the ring is full and has
    // wrapped. With 200 columns, a first index of 7 is accepted with 200 spectra held and refused
    // with 50.
    if (!inRing || numberOfSpectra_ > numberOfColumns_ || numberOfSpectraToPlot_ > numberOfSpectra_
        || (firstSpectrumIndex_ != 0 && numberOfSpectra_ != numberOfColumns_))
        fail("the stored ring indices do not fit its columns");
    // Every stored entry is tested, including those past the column count. With 1025 rows the
    // highest valid line is 1024.
    for (const std::uint32_t line : spectrumMaxIndices_)
        if (line >= std::uint32_t(numberOfRows_))
            fail("a stored peak line lies beyond the rows");
    // Equalise the per-column buffers, which grow with the columns alone.
    const std::size_t perColumn = spectrumMaxValues_.size();
    // All three buffers hold at least one entry per column at this point, so matching the first
    // one's length cannot cut the others below the column count.
    spectrumMaxIndices_.resize(perColumn, 0);
    spectrumMinValues_.resize(perColumn, 0.0f);
    maxNumberOfSpectra_ = numberOfSpectra_;
    const double range = ceilingValue_ - floorValue_;
    // Uses the formula of applyScaleFactor() but assigns directly, so rebuildWhenStopped() is not
    // called and the display buffer stays as stored. A range of -100 to 0 gives 0.01, and an empty
    // one gives 1.
    verticalScaleFactor_ = range != 0.0 && std::isfinite(range) ? 1.0 / range : 1.0;
}
