/*
 * Keeps the spectrogram's history and hands it to the window. performSelectedFunction copies each
 * analysed block into the next ring column, updates the ring indices and peaks, then normalises
 * what is pending into the display copy and sends the notice; nextSpectrumToPlot hands those
 * columns out, oldest first. Changes of FFT length, update time or time scale meet in
 * resizeHistory, which reorders or clears the ring before its size changes. The setters call the
 * base class first and then take functionLock_ before displayBufferLock_, an order that new code
 * here has to follow to avoid a deadlock.
 */
#include "ZEVOSpectrogramDataChannel.h"

#include "ZEVODataChannelClient.h"

#include <algorithm>
#include <cmath>

ZEVOSpectrogramDataChannel::ZEVOSpectrogramDataChannel() { initialiseHistory(); }

ZEVOSpectrogramDataChannel::ZEVOSpectrogramDataChannel(ZEVODataChannelClient* viewController, std::uint32_t index)
    : ZEVOFFTDataChannel(viewController, index)
{
    initialiseHistory();
}

ZEVOSpectrogramDataChannel::ZEVOSpectrogramDataChannel(tsl::DecodeTag tag) : ZEVOFFTDataChannel(tag)
{
    initialiseHistory();
}

ZEVOSpectrogramDataChannel::~ZEVOSpectrogramDataChannel()
{
    // An analysis or a reader of the display copy finishes first.
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
}

void ZEVOSpectrogramDataChannel::initialiseHistory()
{
    numberOfRows_ = initialRows;
    numberOfColumns_ = initialColumns;
    // Values lie column after column, so one spectrum is a contiguous run of rows: 501 × 97 gives
    // 48597 floats.
    const std::size_t n = std::size_t(initialRows) * initialColumns;
    spectrogramDataBuffer_.assign(n, 0.0f);
    spectrogramDisplayBuffer_.assign(n, 0.0f);
    spectrumMaxValues_.assign(initialColumns, 0.0f);
    spectrumMaxIndices_.assign(initialColumns, 0);
    spectrumMinValues_.assign(initialColumns, 0.0f);
    verticalScaleType_ = ScaleDecibel;
    verticalScaleFactor_ = 1.0;
}

// ---- geometry ------------------------------------------------------------------

void ZEVOSpectrogramDataChannel::setDataBufferLength(std::uint32_t length)
{
    ZEVOFFTDataChannel::setDataBufferLength(length);
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    // At least one row, because clampedColumn divides by the row count.
    const auto rows = static_cast<std::int32_t>(std::max<std::uint32_t>(binCount(), 1));
    if (rows != numberOfRows_)
        resizeHistory(rows, numberOfColumns_);
}

void ZEVOSpectrogramDataChannel::setDisplayUpdateTime(double seconds)
{
    ZEVOFFTDataChannel::setDisplayUpdateTime(seconds);
    // Written as a negated comparison so that NaN is turned away as well as zero and negative
    // times.
    if (!(seconds > 0.0))
        return;
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    const std::int32_t columns = columnsForTimeScale();
    if (columns != numberOfColumns_)
        resizeHistory(numberOfRows_, columns);
}

void ZEVOSpectrogramDataChannel::setTimeScale(double seconds)
{
    // Zero is accepted and leaves a single column; negative values, NaN and infinity keep the old
    // scale.
    if (!(seconds >= 0.0) || !std::isfinite(seconds))
        return;
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    if (seconds == timeScale_)
        return;
    timeScale_ = seconds;
    const std::int32_t columns = columnsForTimeScale();
    if (columns != numberOfColumns_)
        resizeHistory(numberOfRows_, columns);
}

double ZEVOSpectrogramDataChannel::timeScale() const
{
    std::lock_guard function(functionLock_);
    return timeScale_;
}

std::int32_t ZEVOSpectrogramDataChannel::columnsForTimeScale() const
{
    const double t = displayUpdateTime_;
    if (!(t > 0.0))
        return 1;
    // Rounded in single precision, halves away from zero.
    const float q = static_cast<float>(timeScale_ / t);
    // Catches NaN, infinity and large quotients before lround, whose result would be unspecified
    // for values it cannot represent.
    if (!(q < float(maximumColumns)))
        return maximumColumns;
    // The extra column counts both ends of the span: 9.6 s at 0.1 s per column gives 96 + 1 = 97.
    // The clamp still matters just under the limit, where 65535.5 rounds to 65536 and the added
    // one would exceed the maximum.
    return std::clamp<std::int32_t>(static_cast<std::int32_t>(std::lround(q)) + 1, 1, maximumColumns);
}

std::int32_t ZEVOSpectrogramDataChannel::clampedColumn(std::int32_t column) const
{
    // The limit is what the buffer can hold, not numberOfColumns_, since the buffers do not shrink
    // with the ring. An index past the ring can therefore still address a kept column.
    const auto capacity = static_cast<std::int32_t>(spectrogramDataBuffer_.size() / std::size_t(numberOfRows_));
    return std::clamp(column, 0, std::max(capacity - 1, 0));
}

std::size_t ZEVOSpectrogramDataChannel::statisticsColumn(std::int32_t column) const
{
    const std::size_t n = spectrumMaxValues_.size();
    // Negative columns read entry 0 and columns past the end read the last entry. With empty
    // statistics the result is 0, which is then not a valid index.
    return std::min<std::size_t>(static_cast<std::size_t>(std::max(column, 0)), n > 0 ? n - 1 : 0);
}

std::int32_t ZEVOSpectrogramDataChannel::columnIndexForOffset(std::int32_t offset) const
{
    // One subtraction is enough while the offset is below the column count: with 5 columns and the
    // oldest at 3, offset 4 gives 7 and wraps to 2. A negative sum is not wrapped here.
    std::int32_t c = firstSpectrumIndex_ + offset;
    if (c >= numberOfColumns_)
        c -= numberOfColumns_;
    return c;
}

void ZEVOSpectrogramDataChannel::clearHistory()
{
    // Only counts and indices are reset; the buffers keep their old values, which the zero counts
    // put out of use.
    numberOfSpectra_ = 0;
    maxNumberOfSpectra_ = 0;
    firstSpectrumIndex_ = 0;
    lastSpectrumIndex_ = 0;
    nextSpectrumIndex_ = 0;
    nextSpectrumToPlotIndex_ = 0;
    numberOfSpectraToPlot_ = 0;
    unnormalisedColumns_ = 0;
}

void ZEVOSpectrogramDataChannel::putHistoryInTimeOrder()
{
    // Only a full ring wraps; a ring longer than the columns shown was put
    // in order by the resize that shortened it.
    const std::int32_t first = firstSpectrumIndex_;
    if (first == 0 || numberOfSpectra_ < numberOfColumns_)
        return;
    const std::size_t rows = numberOfRows_;
    const std::size_t ring = rows * std::size_t(numberOfColumns_);
    const std::size_t shift = rows * std::size_t(first);
    // Brings the oldest spectrum to column 0. With 4 columns and the oldest at 1, columns 1, 2, 3,
    // 0 become 0, 1, 2, 3. The rotation ends at the ring, so any buffer space beyond it is left
    // alone.
    std::rotate(spectrogramDataBuffer_.begin(), spectrogramDataBuffer_.begin() + shift,
                spectrogramDataBuffer_.begin() + ring);
    std::rotate(spectrogramDisplayBuffer_.begin(), spectrogramDisplayBuffer_.begin() + shift,
                spectrogramDisplayBuffer_.begin() + ring);
    const auto columns = static_cast<std::size_t>(numberOfColumns_);
    // The extremes are stored per ring column, so they must turn by the same number of columns as
    // the spectra or they would describe the wrong ones.
    std::rotate(spectrumMaxValues_.begin(), spectrumMaxValues_.begin() + first, spectrumMaxValues_.begin() + columns);
    std::rotate(spectrumMaxIndices_.begin(), spectrumMaxIndices_.begin() + first,
                spectrumMaxIndices_.begin() + columns);
    std::rotate(spectrumMinValues_.begin(), spectrumMinValues_.begin() + first, spectrumMinValues_.begin() + columns);
    firstSpectrumIndex_ = 0;
}

void ZEVOSpectrogramDataChannel::resizeHistory(std::int32_t rows, std::int32_t columns)
{
    const bool newRows = rows != numberOfRows_;
    if (newRows) {
        // Columns of another length cannot be read as the new ones.
        clearHistory();
        numberOfRows_ = rows;
    } else {
        // Must run before numberOfColumns_ changes below, because the rotation needs the old ring
        // length.
        putHistoryInTimeOrder();
    }
    numberOfColumns_ = columns;
    const std::size_t need = std::size_t(rows) * std::size_t(columns);
    // Growing at the end keeps the held columns in place, since their length is unchanged whenever
    // history is kept.
    if (spectrogramDataBuffer_.size() < need) {
        spectrogramDataBuffer_.resize(need, 0.0f);
        spectrogramDisplayBuffer_.resize(need, 0.0f);
    }
    if (spectrumMaxValues_.size() < std::size_t(columns)) {
        spectrumMaxValues_.resize(columns, 0.0f);
        spectrumMaxIndices_.resize(columns, 0);
        spectrumMinValues_.resize(columns, 0.0f);
    }
    if (newRows) {
        std::fill(spectrogramDataBuffer_.begin(), spectrogramDataBuffer_.end(), 0.0f);
        std::fill(spectrogramDisplayBuffer_.begin(), spectrogramDisplayBuffer_.end(), 0.0f);
    }

    // The held spectra now run in time order from column 0; the ring shows
    // the oldest that fit, and the rest stay for a longer ring.
    maxNumberOfSpectra_ = std::max(maxNumberOfSpectra_, numberOfSpectra_);
    // Ten spectra in a ring cut to 6 columns show 6 while maxNumberOfSpectra_ stays 10; growing
    // back to 97 before another block arrives shows all 10 again.
    numberOfSpectra_ = std::min(numberOfColumns_, maxNumberOfSpectra_);
    firstSpectrumIndex_ = 0;
    lastSpectrumIndex_ = std::max(numberOfSpectra_ - 1, 0);
    // A full ring gives 0, so the next block replaces the oldest spectrum; with 10 spectra in 97
    // columns the next one goes to column 10.
    nextSpectrumIndex_ = numberOfSpectra_ % numberOfColumns_;
    numberOfSpectraToPlot_ = 0;
    nextSpectrumToPlotIndex_ = 0;
    unnormalisedColumns_ = 0;
    rebuildWhenStopped();
}

void ZEVOSpectrogramDataChannel::resetCurrentBuffer()
{
    ZEVOFFTDataChannel::resetCurrentBuffer();
    setNumberOfAverages(numberOfAverages());
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    clearHistory();
    isReadyForDisplay_ = false;
}

// ---- analysis ------------------------------------------------------------------

void ZEVOSpectrogramDataChannel::performSelectedFunction()
{
    std::lock_guard function(functionLock_);
    if (!analyseCompletedBlock())
        return;
    // Between a new FFT length and the rows that follow it.
    if (static_cast<std::int32_t>(binCount()) != numberOfRows_)
        return;

    const std::int32_t c = clampedColumn(nextSpectrumIndex_);
    const float* R = functionResultBuffer_.data();
    std::copy_n(R, numberOfRows_, dataColumn(c));
    lastSpectrumIndex_ = c;
    // The write position wraps at the ring length, even where the buffer is longer.
    nextSpectrumIndex_ = c + 1 >= numberOfColumns_ ? 0 : c + 1;
    // In a full ring the column just written held the oldest spectrum, so the start moves on by
    // one. With 4 full columns starting at 0, the write to 0 leaves the newest at 0 and the oldest
    // at 1.
    if (numberOfSpectra_ >= numberOfColumns_) {
        numberOfSpectra_ = numberOfColumns_;
        firstSpectrumIndex_ = firstSpectrumIndex_ + 1 >= numberOfColumns_ ? 0 : firstSpectrumIndex_ + 1;
    } else {
        ++numberOfSpectra_;
    }
    // Spectra kept beyond a shortened ring are older than the one just
    // written over them in time: they cannot come back any more.
    maxNumberOfSpectra_ = std::max(std::min(maxNumberOfSpectra_, numberOfColumns_), numberOfSpectra_);
    // Capped at the spectra held, so that a long wait for the display lock does not make
    // normalisePendingColumns walk round the ring more than once.
    unnormalisedColumns_ = std::min(unnormalisedColumns_ + 1, numberOfSpectra_);

    computeColumnPeaks(R, peakLength(), c);
    computeSpectralPeak();
    // A window that falls behind loses its oldest pending columns once the ring has overwritten
    // them.
    numberOfSpectraToPlot_ = std::min(numberOfSpectraToPlot_ + 1, numberOfSpectra_);

    std::unique_lock display(displayBufferLock_, std::try_to_lock);
    if (!display.owns_lock())
        return; // the columns wait for the next block
    // Covers this block and those missed while the lock was busy. It also runs when no notice
    // follows, so the display copy keeps up.
    normalisePendingColumns();
    if (isLive_ && !waitForLargeBuffer_) {
        isReadyForDisplay_ = true;
        // Both locks are held during the notice. A reader called from it on this thread can lock
        // displayBufferLock_ again because that mutex is recursive.
        tellViewDataIsReady();
    }
}

void ZEVOSpectrogramDataChannel::normalisePendingColumns()
{
    // Walks back from the newest column: with 5 columns, the newest at 1 and 3 pending, it
    // normalises 1, 0 and 4.
    std::int32_t c = lastSpectrumIndex_;
    for (std::int32_t k = 0; k < unnormalisedColumns_; ++k) {
        normaliseColumn(displayColumn(c), dataColumn(c), static_cast<std::uint32_t>(numberOfRows_));
        c = c == 0 ? numberOfColumns_ - 1 : c - 1;
    }
    unnormalisedColumns_ = 0;
}

void ZEVOSpectrogramDataChannel::updateSpectrogramDisplayBuffer()
{
    std::lock_guard function(functionLock_);
    std::lock_guard display(displayBufferLock_);
    rebuildDisplay();
}

void ZEVOSpectrogramDataChannel::rebuildDisplay()
{
    const auto rows = static_cast<std::uint32_t>(numberOfRows_);
    for (std::int32_t j = 0; j < numberOfSpectra_; ++j)
        normaliseColumn(displayColumn(j), dataColumn(columnIndexForOffset(j)), rows);
    numberOfSpectraToPlot_ = 0;
    nextSpectrumToPlotIndex_ = 0;
    unnormalisedColumns_ = 0;
}

void ZEVOSpectrogramDataChannel::rebuildWhenStopped()
{
    if (!spectrogramRunning())
        rebuildDisplay();
}

// ---- the window's reading --------------------------------------------------------

const float* ZEVOSpectrogramDataChannel::nextSpectrumToPlot()
{
    std::lock_guard display(displayBufferLock_);
    if (numberOfSpectraToPlot_ <= 0)
        return nullptr;
    // The oldest pending column, however many notices were skipped.
    std::int32_t c = lastSpectrumIndex_ - numberOfSpectraToPlot_ + 1;
    // With 5 columns, the newest at 1 and 3 pending, 1 − 3 + 1 = −1 wraps to 4. The next two calls
    // give 0 and 1, because the shrinking count moves the start forward.
    if (c < 0)
        c += numberOfColumns_;
    --numberOfSpectraToPlot_;
    nextSpectrumToPlotIndex_ = c + 1 >= numberOfColumns_ ? 0 : c + 1;
    // The pointer leads into the display buffer and this method's own lock ends on return. The
    // caller must hold the lock while reading, as a resize may move the buffer.
    return spectrumDisplayPointerForIndex(c);
}

void ZEVOSpectrogramDataChannel::decNumberOfSpectraToPlot()
{
    std::lock_guard display(displayBufferLock_);
    // Skips the oldest pending column without reading it, so the next nextSpectrumToPlot call
    // starts one column later.
    if (numberOfSpectraToPlot_ > 0)
        --numberOfSpectraToPlot_;
}

std::int64_t ZEVOSpectrogramDataChannel::lengthOfDataToPlot() const
{
    std::lock_guard display(displayBufferLock_);
    // Counted in values, not columns, and widened before the product so that it is not formed in
    // 32 bits.
    return std::int64_t(numberOfSpectraToPlot_) * numberOfRows_;
}

const float* ZEVOSpectrogramDataChannel::spectrumDisplayPointerForIndex(std::int32_t column) const
{
    // The clamp keeps the address inside the buffer for an index out of range, which then yields
    // the nearest column rather than a null pointer.
    return spectrogramDisplayBuffer_.data() + std::size_t(clampedColumn(column)) * numberOfRows_;
}

const float* ZEVOSpectrogramDataChannel::spectrumPointerForIndex(std::int32_t column) const
{
    return dataColumn(column);
}

const float* ZEVOSpectrogramDataChannel::spectrumPointerForOffset(std::int32_t offset) const
{
    // Takes a time offset and returns raw magnitudes, whereas spectrumPointerForIndex takes the
    // ring column itself.
    return dataColumn(columnIndexForOffset(offset));
}

const float* ZEVOSpectrogramDataChannel::currentSpectrumDisplayPtr() const
{
    return spectrumDisplayPointerForIndex(lastSpectrumIndex_);
}
