#pragma once
// The spectrogram's channel: an FFT channel that keeps the magnitude
// spectrum of every analysed block as one column of a ring of the most
// recent spectra (rows are spectral lines, columns time steps), a copy of
// each column normalised for the colour map (floor at −0.5, ceiling at
// +0.5), and the extremes of every column for the cursors' peak tracking.
//
// Ring: columns 0 … C − 1, the oldest spectrum at `firstSpectrumIndex`, the
// newest at `lastSpectrumIndex`; a time offset t (0 = oldest) is column
// (first + t) mod C. Every wrap uses C. A change of the column count first
// puts the held spectra in time order from column 0; a shorter ring shows
// the oldest of them and keeps the rest in the buffers, so growing it again
// while stopped brings them back. A change of the row count (the FFT
// length) clears the history. Buffers grow and never shrink; nothing is
// allocated per block.
//
// Display copy: while the owning window runs, each block normalises its
// own column and leaves it pending for the window (`nextSpectrumToPlot()`
// inside the data-ready notice). While it is stopped, every change of a
// display setting rebuilds the whole display copy in time order from
// column 0.
//
// Locks, in this order: the base's locks (functionLock_ guards the history
// and every setting here), then displayBufferLock_. The analysis sends its
// notice while holding displayBufferLock_, taken by try-lock: a busy lock
// skips the notice and the column waits for the next one.

#include "ZEVOFFTDataChannel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZEVOSpectrogramDataChannel : public ZEVOFFTDataChannel {
public:
    static constexpr std::int32_t initialRows = 501;
    static constexpr std::int32_t initialColumns = 97;
    // A time scale never asks for more columns than this.
    static constexpr std::int32_t maximumColumns = 1 << 16;
    // Magnitudes below this are drawn as it on the dB scale.
    static constexpr float magnitudeFloor = 1e-10f;

    ZEVOSpectrogramDataChannel();
    ZEVOSpectrogramDataChannel(ZEVODataChannelClient* viewController, std::uint32_t index);
    explicit ZEVOSpectrogramDataChannel(tsl::DecodeTag);
    ~ZEVOSpectrogramDataChannel() override;

    // ---- geometry (main thread) --------------------------------------------
    // The rows follow the FFT length (N / 2 + 1); a new row count clears
    // the history.
    void setDataBufferLength(std::uint32_t length) override;
    // Also sets the column count: round(timeScale / t) + 1, at least 1.
    void setDisplayUpdateTime(double seconds) override;
    // Seconds of history shown; the same value again changes nothing.
    void setTimeScale(double seconds);
    double timeScale() const;

    // ---- colour scale ------------------------------------------------------
    // 0 linear, 2 dB; floor and ceiling are carried across (a linear floor
    // or ceiling of 0 becomes −100 dB or 0 dB).
    void setVerticalScaleType(std::uint32_t type) override;
    // A negative value on the linear scale is stored as 0; a value that is
    // not finite, or that would equal the other end, keeps the old one.
    void setFloorValue(double value);
    double floorValue() const;
    void setCeilingValue(double value);
    double ceilingValue() const;
    // From the held extremes; a constant history is widened so that its
    // floor and ceiling differ.
    void autoSetVerticalScale() override;
    void setLevelType(std::uint32_t type) override;
    void setDBMultiplier(float multiplier) override;
    // 1 / (ceiling − floor) as the ends set it.
    void setVerticalScaleFactor(double factor);

    // ---- running -----------------------------------------------------------
    void setSpectrogramRunning(bool running) { isRunning_.store(running, std::memory_order_relaxed); }
    bool spectrogramRunning() const { return isRunning_.load(std::memory_order_relaxed); }
    // A start: also empties the history counts (the buffers keep their
    // contents).
    void resetCurrentBuffer() override;

    // ---- analysis (worker thread) -------------------------------------------
    void performSelectedFunction() override;
    // This channel builds no traces.
    void updateDisplayXBuffer() override {}
    void updateDisplayYBuffer() override {}
    // The whole display copy in time order from column 0; pending columns
    // are dropped (the window reloads its view from the copy).
    void updateSpectrogramDisplayBuffer();

    // ---- the window's reading of the display copy -----------------------------
    // Inside dataIsReadyForDisplay(), where displayBufferLock_ is held, or
    // under lockDisplayBuffer(): the next pending display column, and the
    // count goes down by one; nullptr when none is pending.
    const float* nextSpectrumToPlot();
    void decNumberOfSpectraToPlot();
    std::int64_t lengthOfDataToPlot() const;
    std::unique_lock<std::recursive_mutex> lockDisplayBuffer() const
    {
        return std::unique_lock<std::recursive_mutex>(displayBufferLock_);
    }
    // The display copy from column 0 (numberOfSpectra() columns of
    // numberOfRows() values after a rebuild).
    const float* spectrumDisplayPointerForIndex(std::int32_t column) const;
    const float* spectrumPointerForIndex(std::int32_t column) const;
    const float* spectrumPointerForOffset(std::int32_t offset) const;
    const float* currentSpectrumDisplayPtr() const;

    std::int32_t numberOfRows() const { return numberOfRows_; }
    std::int32_t numberOfColumns() const { return numberOfColumns_; }
    std::int32_t numberOfSpectra() const { return numberOfSpectra_; }
    std::int32_t maxNumberOfSpectra() const { return maxNumberOfSpectra_; }
    std::int32_t numberOfSpectraToPlot() const { return numberOfSpectraToPlot_; }
    std::int32_t firstSpectrumIndex() const { return firstSpectrumIndex_; }
    std::int32_t lastSpectrumIndex() const { return lastSpectrumIndex_; }
    std::int32_t nextSpectrumIndex() const { return nextSpectrumIndex_; }
    // Ring column of time offset t (0 = oldest).
    std::int32_t columnIndexForOffset(std::int32_t offset) const;

    // ---- values for cursors, read-outs and export ------------------------------
    // Seconds since the oldest column.
    float xDataValueAtIndex(std::int32_t index) const override;
    // Frequency of row y (line y + 1 on a logarithmic axis); 0 outside.
    float yDataValueAtIndex(std::int32_t index) const override;
    // The level of row y in the column at time offset x, with the level
    // type, in dB or the channel unit; −inf for 0 on the dB scale; 0
    // outside the ring or the rows.
    float zDataValueAtXIndex(std::int32_t x, std::int32_t y) const;

    // ---- peaks (raw magnitudes) ------------------------------------------------
    std::uint32_t spectrumMaxValueTimeIndex() const;
    // The line of the maximum of the column at time offset t (one less on a
    // logarithmic axis).
    std::uint32_t spectrumMaxValueIndexForIndex(std::int32_t offset) const;
    // The time offset of the first column whose row y is above 0 and above
    // every earlier value of the row.
    std::uint32_t spectrumMaxValueTimeIndexForIndex(std::int32_t row) const;
    // Every held column's extremes again, then the overall ones (after a
    // change of guard-banding).
    void computeAllSpectralPeaks();

    // ---- export and archive ------------------------------------------------------
    bool writeDataToFile(const std::string& path) override;
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    // Throws tsl::ArchiveError for a history that does not fit the channel.
    void decode(tsl::KeyedUnarchiver& unarchiver) override;
    // The archived history settings, after fftFields().
    static const tsl::FieldTable<ZEVOSpectrogramDataChannel>& spectrogramFields();

protected:
    std::unique_ptr<ZEVODataChannel> makeChannelOfSameClass() const override;
    void copyStateInto(ZEVODataChannel& copy, Clock::time_point when) const override;
    void rebuildDisplayX() override {}
    void rebuildDisplayY() override {}

private:
    friend class ZEVOSpectrogramDataChannelExport;

    void initialiseHistory();
    // Under the function and display locks.
    void resizeHistory(std::int32_t rows, std::int32_t columns);
    void putHistoryInTimeOrder();
    void clearHistory();
    std::int32_t columnsForTimeScale() const;
    // Column addresses stay inside the buffers whatever index is asked for.
    std::int32_t clampedColumn(std::int32_t column) const;
    std::size_t statisticsColumn(std::int32_t column) const;
    float* dataColumn(std::int32_t column)
    {
        return spectrogramDataBuffer_.data() + std::size_t(clampedColumn(column)) * numberOfRows_;
    }
    const float* dataColumn(std::int32_t column) const
    {
        return spectrogramDataBuffer_.data() + std::size_t(clampedColumn(column)) * numberOfRows_;
    }
    float* displayColumn(std::int32_t column)
    {
        return spectrogramDisplayBuffer_.data() + std::size_t(clampedColumn(column)) * numberOfRows_;
    }
    void normaliseColumn(float* display, const float* data, std::uint32_t count) const;
    // Under the display lock: the columns of unnormalisedColumns_.
    void normalisePendingColumns();
    void rebuildDisplay();
    void rebuildWhenStopped();
    void applyScaleFactor();
    void setScaleEnd(double ZEVOSpectrogramDataChannel::*end, double value);
    void computeColumnPeaks(const float* spectrum, std::uint32_t count, std::int32_t column);
    void computeSpectralPeak();
    std::uint32_t peakLength() const;
    // The level of line `line` in the ring column, as the display shows it.
    float levelOfLine(std::int32_t column, std::int32_t line) const;

    std::vector<float> spectrogramDataBuffer_;
    std::vector<float> spectrogramDisplayBuffer_;
    std::vector<float> spectrumMaxValues_;
    std::vector<std::uint32_t> spectrumMaxIndices_;
    std::vector<float> spectrumMinValues_;
    mutable std::recursive_mutex displayBufferLock_;
    std::int32_t numberOfRows_ = initialRows;
    std::int32_t numberOfColumns_ = initialColumns;
    std::int32_t numberOfSpectra_ = 0;
    std::int32_t maxNumberOfSpectra_ = 0;
    std::int32_t firstSpectrumIndex_ = 0;
    std::int32_t lastSpectrumIndex_ = 0;
    std::int32_t nextSpectrumIndex_ = 0;
    std::int32_t nextSpectrumToPlotIndex_ = 0;
    std::int32_t numberOfSpectraToPlot_ = 0;
    double timeScale_ = 0.0;
    double floorValue_ = 0.0;
    double ceilingValue_ = 0.0;
    std::uint32_t spectrumMaxValueTimeIndex_ = 0;
    std::uint32_t spectrumMinValueTimeIndex_ = 0;
    std::atomic<bool> isRunning_ {false};
    // The newest columns analysed while the display lock was busy, still to
    // be normalised.
    std::int32_t unnormalisedColumns_ = 0;
};
