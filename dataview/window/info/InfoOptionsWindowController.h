#pragma once
// The read-out options of one tool window: which lines of its information
// read-out are shown, which of them in dB, and per line the label of its
// table row and the prefix and suffix written around the value. Four row
// layouts: 0 time statistics (9 rows), 1 FFT analysis (21), 2 sound level
// (4), 3 FFT parameters only (9). The small window with the ticks table is
// made when first shown; the options themselves are plain data that the
// read-out reads on its own thread under the window's info-view lock.
//
// Archived under the tool window's "ZEVOInfoWindowControllerKey"; a decoded
// controller holds the type 0 texts until its window applies the type.

#include "Archivable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QTableView;
class InfoOptionsTableModel;

// What the options tell the tool window they belong to.
class InfoOptionsParent {
public:
    virtual ~InfoOptionsParent() = default;
    // A tick changed: redraw and rebuild the read-out.
    virtual void infoOptionsChanged() {}
    // The options window closed.
    virtual void infoWindowClosed() {}
};

class InfoOptionsWindowController : public tsl::Archivable {
public:
    static constexpr std::size_t kMaxRows = 21;
    static constexpr const char* kArchiveClassName = "InfoOptionsWindowController";
    // Table column identifiers.
    static constexpr const char* kShowColumn = "Show Measurement";
    static constexpr const char* kLabelColumn = "Measurement Label";
    static constexpr const char* kDBColumn = "Show dBValue";

    using Flags = std::array<bool, kMaxRows>;

    // Type 0 layout, rows 0, 4, 11, 12 and 16 shown.
    InfoOptionsWindowController();
    explicit InfoOptionsWindowController(tsl::DecodeTag);
    ~InfoOptionsWindowController() override;

    std::uint32_t analyzerType() const { return analyzerType_; }
    // Installs the type's rows: see the class comment. Another type only
    // stores the number.
    void setAnalyzerType(std::uint32_t type);
    std::uint32_t numSignalMeasurements() const { return numSignalMeasurements_; }
    // At most kMaxRows.
    void setNumSignalMeasurements(std::uint32_t count);

    const Flags& showMeasurement() const { return show_; }
    const Flags& showdBValue() const { return dB_; }
    // Copy the first numSignalMeasurements() flags.
    void setShowMeasurement(const Flags& flags);
    void setShowdBValue(const Flags& flags);
    // Rows beyond 0...20 are ignored (and read as off).
    void setShowMeasurement(bool show, std::size_t row);
    void setShowdBValue(bool show, std::size_t row);
    bool showMeasurementAtIndex(std::size_t row) const { return row < kMaxRows && show_[row]; }
    bool showdBValueAtIndex(std::size_t row) const { return row < kMaxRows && dB_[row]; }

    // "oops!" while no row texts are installed; "" for a row beyond them.
    std::string measurementLabelAtIndex(std::size_t row) const;
    std::string measurementPrefixAtIndex(std::size_t row) const;
    std::string measurementSuffixAtIndex(std::size_t row) const;
    // "" for true, "dB" for false.
    static std::string dBString(bool value) { return value ? std::string() : std::string("dB"); }

    // The tool window (not owned); nullptr detaches.
    InfoOptionsParent* parent() const { return parent_; }
    void setParent(InfoOptionsParent* parent) { parent_ = parent; }
    // Marks the project changed after a tick (the window's own hook).
    void setProjectChangedHook(std::function<void()> hook) { projectChanged_ = std::move(hook); }
    // The lock a reader on another thread holds while it reads the options;
    // the table's ticks and a new layout take it (not owned).
    void setLock(std::mutex* lock) { lock_ = lock; }

    // ---- the table -------------------------------------------------------
    // Column identifiers as above; any other column has no value.
    std::size_t numberOfRows() const { return numSignalMeasurements_; }
    // The label text, or the flag, of a cell.
    std::string objectValueText(const std::string& column, std::size_t row) const;
    std::optional<bool> objectValueFlag(const std::string& column, std::size_t row) const;
    // A tick of either flag column: stores it, tells the parent and marks
    // the project changed.
    void setObjectValue(const std::string& column, std::size_t row, bool value);
    bool shouldEdit(const std::string& column, std::size_t row) const;
    // The "Show dBValue" box of the row: no dB choice for the peak maximum
    // and minimum or the FFT parameters; SNR's is shown but fixed.
    bool dBCellEnabled(std::size_t row) const;
    bool dBCellVisible(std::size_t row) const;

    // ---- the window ------------------------------------------------------
    // Made on first use; titled "<tool window title> Info".
    void showWindow(const std::string& toolTitle);
    void close();
    bool isWindowVisible() const;
    QDialog* infoSetupWindow() const { return window_.get(); }
    QTableView* infoTableView() const { return table_; }
    // The window closed (by the user or close()): the parent is told.
    void windowWillClose();

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

    // One row's texts in a layout.
    struct RowText {
        const char* label;
        const char* prefix;
        const char* suffix;
    };

private:
    void installRows(const RowText* rows, std::size_t count);
    void buildWindow();

    std::uint32_t analyzerType_ = 0;
    std::uint32_t numSignalMeasurements_ = 0;
    std::vector<std::string> labels_;
    std::vector<std::string> prefixes_;
    std::vector<std::string> suffixes_;
    Flags show_ {};
    Flags dB_ {};
    InfoOptionsParent* parent_ = nullptr;
    std::function<void()> projectChanged_;
    std::mutex* lock_ = nullptr;
    std::unique_ptr<QDialog> window_;
    QTableView* table_ = nullptr;
    InfoOptionsTableModel* model_ = nullptr;
};
