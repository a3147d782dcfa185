/*
 * Keeps which measurements a tool window shows, and whether in dB, together with the dialog to
 * edit them and their archive form. setAnalyzerType() picks one of four row layouts and sets some
 * flags to go with it; labels, flags, dB rules and archive keys are tied together by row number. A
 * tick travels from the table model to setObjectValue(), which stores it under the optional mutex,
 * then tells the parent and the project callback. The dialog, table and model exist only after the
 * first showWindow().
 */
#include "InfoOptionsWindowController.h"

#include "ArchiveClassRegistry.h"
#include "InfoOptionsTableModel.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOTableView.h"

#include <QDialog>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const tsl::ArchiveClassRegistration<InfoOptionsWindowController>
    registration(InfoOptionsWindowController::kArchiveClassName);

using Row = InfoOptionsWindowController::RowText;

// Rows 0 to 8 of types 0 and 1. Moving an entry changes the meaning of saved flags, because
// kShowKeys and kDBKeys go by row number.
constexpr Row kStatisticsRows[] = {
    {"Peak (abs) Level", "", " peak (abs)"},
    {"Peak (max) Level", "", " peak (max)"},
    {"Peak (min) Level", "", " peak (min)"},
    {"Peak-to-peak Level", "", " pk-pk"},
    {"RMS Level", "", " rms"},
    {"Crest Factor", "Crest Factor: ", ""},
    {"Mean", "Mean: ", ""},
    {"Standard Deviation", "Std Dev: ", ""},
    {"Variance (unbiased)", "Variance: ", ""},
};

// After the statistics rows, entry i is row 9 + i, so SNR (entry 9) is row 18; type 3 uses the
// first nine entries alone, as rows 0 to 8.
constexpr Row kFFTRows[] = {
    {"Sample Rate (Fs)", "Fs:", "Hz"},
    {"Frequency Span (Span)", "Span:", "Hz"},
    {"Frequency Resolution (dF)", "dF:", "Hz"},
    {"FFT Length", "FFT Size:", ""},
    {"FFT Block Length (Block)", "Block:", "s"},
    {"FFT Update Rate (dt)", "dt:", "s"},
    {"Averaging Time (Avg)", "Avg:", "s"},
    {"Avgs Completed (Avgs)", "Avgs:", ""},
    {"Harmonic Cursor Values", "Harmonics:", ""},
    {"SNR", "SNR:", ""},
    {"THD", "THD:", "%"},
    {"THD+N", "THD+N:", "%"},
};

constexpr Row kLevelRows[] = {
    {"Time Weighted Level", "Lp:", ""},
    {"Peak Level", "Peak:", ""},
    {"Max Level", "Max:", ""},
    {"Equivalent Level", "Leq:", ""},
};

// Show flags of rows 0 to 20, then the archived dB flags by row.
constexpr const char* kShowKeys[InfoOptionsWindowController::kMaxRows] = {
    "ZEVOPeakAbsInfoKey",       "ZEVOPeakMaxInfoKey",          "ZEVOPeakMinInfoKey",       "ZEVOPeak2PeakInfoKey",
    "ZEVORMSLevelInfoKey",      "ZEVOCrestFactorInfoKey",      "ZEVOMeanValueInfoKey",     "ZEVOStdDeviationInfoKey",
    "ZEVOVarianceInfoKey",      "ZEVOSampleRateInfoKey",       "ZEVOFrequencySpanInfoKey", "ZEVOFreqResolutionInfoKey",
    "ZEVOFFTLengthInfoKey",     "ZEVOTimeRecordLengthInfoKey", "ZEVOFFTUpdateRateInfoKey", "ZEVOAveragingTimeInfoKey",
    "ZEVOAveragesCompletedKey", "ZEVOInfoShowHarmonicsKey",    "ZEVOInfoShowSNRKey",       "ZEVOInfoShowTHDKey",
    "ZEVOInfoShowTHDNKey",
};
struct DBKey {
    std::size_t row;
    const char* key;
};
// Rows 9 to 18 have no dB key, so decode() leaves their dB flags false; setAnalyzerType(1) turns
// row 18 on again.
constexpr DBKey kDBKeys[] = {
    {0, "ZEVOPeakAbsdBInfoKey"},   {1, "ZEVOPeakMaxdBInfoKey"},      {2, "ZEVOPeakMindBInfoKey"},
    {3, "ZEVOPeak2PeakdBInfoKey"}, {4, "ZEVORMSLeveldBInfoKey"},     {5, "ZEVOCrestFactordBInfoKey"},
    {6, "ZEVOMeanValuedBInfoKey"}, {7, "ZEVOStdDeviationdBInfoKey"}, {8, "ZEVOVariancedBInfoKey"},
    {19, "ZEVOInfoShowTHDdBKey"},  {20, "ZEVOInfoShowTHDNdBKey"},
};
constexpr const char* kAnalyzerTypeKey = "ZEVOAnalyzerTypeInfoKey";
constexpr const char* kNumMeasurementsKey = "ZEVONumSignalMeasurementsInfoKey";

} // namespace

InfoOptionsWindowController::InfoOptionsWindowController()
{
    setAnalyzerType(0);
    show_.fill(false);
    dB_.fill(false);
    // Peak (abs), RMS, dF, FFT Length and Avgs Completed. The last three lie beyond the nine rows
    // of type 0 and first show when type 1 is set, which keeps these flags.
    for (std::size_t row : {0, 4, 11, 12, 16})
        show_[row] = true;
}

InfoOptionsWindowController::InfoOptionsWindowController(tsl::DecodeTag) { setAnalyzerType(0); }

InfoOptionsWindowController::~InfoOptionsWindowController()
{
    // The window's close must not reach a parent that is going away.
    parent_ = nullptr;
}

// The three lists and the count are replaced together so that one row number fits all. The count
// later limits copies into the flag arrays, so a layout must not exceed kMaxRows; the longest has
// 9 + 12 = 21 rows.
void InfoOptionsWindowController::installRows(const RowText* rows, std::size_t count)
{
    labels_.clear();
    prefixes_.clear();
    suffixes_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        labels_.emplace_back(rows[i].label);
        prefixes_.emplace_back(rows[i].prefix);
        suffixes_.emplace_back(rows[i].suffix);
    }
    numSignalMeasurements_ = static_cast<std::uint32_t>(count);
}

void InfoOptionsWindowController::setAnalyzerType(std::uint32_t type)
{
    // model_ is null until the window has been built. The reset brackets the change so that views
    // drop their old rows.
    if (model_)
        model_->beginReset();
    std::unique_lock<std::mutex> lock;
    if (lock_)
        lock = std::unique_lock(*lock_);
    analyzerType_ = type;
    switch (type) {
    case 0: installRows(kStatisticsRows, std::size(kStatisticsRows)); break;
    case 1: {
        std::vector<Row> rows(std::begin(kStatisticsRows), std::end(kStatisticsRows));
        rows.insert(rows.end(), std::begin(kFFTRows), std::end(kFFTRows));
        installRows(rows.data(), rows.size());
        show_[17] = true;
        dB_[18] = true;
        dB_[20] = true;
        break;
    }
    case 2:
        installRows(kLevelRows, std::size(kLevelRows));
        for (std::size_t row = 0; row < std::size(kLevelRows); ++row)
            show_[row] = dB_[row] = true;
        break;
    case 3:
        // Rows 9 to 17 of the FFT layout: the analysis settings alone.
        installRows(kFFTRows, 9);
        show_.fill(false);
        dB_.fill(false);
        // dF, FFT Length, Block, Avgs Completed and Harmonic Cursor Values, counted from the start
        // of this shorter layout.
        for (std::size_t row : {2, 3, 4, 7, 8})
            show_[row] = true;
        break;
    // An unknown type keeps the previous rows, though analyzerType_ already holds the new number.
    default: break;
    }
    // Released before the reset ends, so that views reading the model do so without the mutex
    // held.
    if (lock.owns_lock())
        lock.unlock();
    if (model_)
        model_->endReset();
}

void InfoOptionsWindowController::setNumSignalMeasurements(std::uint32_t count)
{
    numSignalMeasurements_ = std::min<std::uint32_t>(count, kMaxRows);
}

void InfoOptionsWindowController::setShowMeasurement(const Flags& flags)
{
    // Flags past the current count keep their old values.
    std::copy_n(flags.begin(), numSignalMeasurements_, show_.begin());
}

void InfoOptionsWindowController::setShowdBValue(const Flags& flags)
{
    std::copy_n(flags.begin(), numSignalMeasurements_, dB_.begin());
}

// Takes no lock itself: setObjectValue() calls it with the mutex held, and std::mutex is not
// recursive.
void InfoOptionsWindowController::setShowMeasurement(bool show, std::size_t row)
{
    if (row < kMaxRows)
        show_[row] = show;
}

void InfoOptionsWindowController::setShowdBValue(bool show, std::size_t row)
{
    if (row < kMaxRows)
        dB_[row] = show;
}

std::string InfoOptionsWindowController::measurementLabelAtIndex(std::size_t row) const
{
    if (labels_.empty())
        return "oops!";
    return row < labels_.size() ? labels_[row] : std::string();
}

std::string InfoOptionsWindowController::measurementPrefixAtIndex(std::size_t row) const
{
    return row < prefixes_.size() ? prefixes_[row] : std::string();
}

std::string InfoOptionsWindowController::measurementSuffixAtIndex(std::size_t row) const
{
    return row < suffixes_.size() ? suffixes_[row] : std::string();
}

std::string InfoOptionsWindowController::objectValueText(const std::string& column, std::size_t row) const
{
    return column == kLabelColumn ? measurementLabelAtIndex(row) : std::string();
}

std::optional<bool> InfoOptionsWindowController::objectValueFlag(const std::string& column, std::size_t row) const
{
    if (column == kShowColumn)
        return showMeasurementAtIndex(row);
    if (column == kDBColumn)
        return showdBValueAtIndex(row);
    return std::nullopt;
}

void InfoOptionsWindowController::setObjectValue(const std::string& column, std::size_t row, bool value)
{
    if (column != kShowColumn && column != kDBColumn)
        return;
    {
        std::unique_lock<std::mutex> lock;
        if (lock_)
            lock = std::unique_lock(*lock_);
        if (column == kShowColumn)
            setShowMeasurement(value, row);
        else
            setShowdBValue(value, row);
    }
    // The lock's scope has ended, so the parent may take the same mutex while it reads the new
    // flags.
    if (parent_)
        parent_->infoOptionsChanged();
    if (projectChanged_)
        projectChanged_();
}

bool InfoOptionsWindowController::dBCellVisible(std::size_t row) const
{
    // In the layout of type 1 these are Peak (max), Peak (min) and Sample Rate to Harmonic Cursor
    // Values.
    return !(row == 1 || row == 2 || (row >= 9 && row <= 17));
}

bool InfoOptionsWindowController::dBCellEnabled(std::size_t row) const
{
    // SNR is always in dB: its box shows the state the layout set.
    return dBCellVisible(row) && row != 18;
}

bool InfoOptionsWindowController::shouldEdit(const std::string& column, std::size_t row) const
{
    if (column == kDBColumn)
        return dBCellEnabled(row);
    return column == kShowColumn;
}

void InfoOptionsWindowController::buildWindow()
{
    window_ = std::make_unique<QDialog>();
    window_->setObjectName(QStringLiteral("infoSetupWindow"));
    auto* layout = new QVBoxLayout(window_.get());
    auto* table = new ZEVOTableView(window_.get());
    table_ = table;
    table_->setObjectName(QStringLiteral("infoTableView"));
    // The table owns the model and the dialog owns the table, so both go with window_.
    model_ = new InfoOptionsTableModel(this, table_);
    table_->setModel(model_);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    layout->addWidget(table_);
    // A QDialog emits finished for its close button, Escape and close() alike, so the parent hears
    // of each.
    QObject::connect(window_.get(), &QDialog::finished, [this] { windowWillClose(); });
    const int rows = static_cast<int>(kMaxRows);
    // Sized for kMaxRows rows rather than the current count, since a later change of type does not
    // resize the window.
    window_->resize(420, table_->horizontalHeader()->sizeHint().height() + rows * table->rowHeightForFont() + 24);
}

void InfoOptionsWindowController::showWindow(const std::string& toolTitle)
{
    if (!window_)
        buildWindow();
    window_->setWindowTitle(QStringLiteral("%1 %2").arg(QString::fromStdString(toolTitle), QStringLiteral("Info")));
    // The flag setters do not notify the model, so an empty reset makes the view read them again.
    model_->beginReset();
    model_->endReset();
    window_->show();
    window_->raise();
}

void InfoOptionsWindowController::close()
{
    if (window_ && window_->isVisible())
        window_->close();
}

bool InfoOptionsWindowController::isWindowVisible() const { return window_ && window_->isVisible(); }

void InfoOptionsWindowController::windowWillClose()
{
    if (parent_)
        parent_->infoWindowClosed();
}

void InfoOptionsWindowController::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeInt32(kAnalyzerTypeKey, static_cast<std::int32_t>(analyzerType_));
    archiver.encodeInt32(kNumMeasurementsKey, static_cast<std::int32_t>(numSignalMeasurements_));
    // Each row is written whatever the current layout, so flags of rows not on display survive a
    // save.
    for (std::size_t row = 0; row < kMaxRows; ++row)
        archiver.encodeBool(kShowKeys[row], show_[row]);
    for (const DBKey& key : kDBKeys)
        archiver.encodeBool(key.key, dB_[key.row]);
}

void InfoOptionsWindowController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    setAnalyzerType(0);
    // Assigned directly, so the labels stay those of type 0 until setAnalyzerType() is called, and
    // that call can set flags of its own over the decoded ones.
    analyzerType_ = static_cast<std::uint32_t>(unarchiver.decodeInt32(kAnalyzerTypeKey));
    // A negative archived count wraps to a huge unsigned value and is cut to kMaxRows.
    setNumSignalMeasurements(static_cast<std::uint32_t>(unarchiver.decodeInt32(kNumMeasurementsKey)));
    show_.fill(false);
    dB_.fill(false);
    for (std::size_t row = 0; row < kMaxRows; ++row)
        show_[row] = unarchiver.decodeBool(kShowKeys[row]);
    for (const DBKey& key : kDBKeys)
        dB_[key.row] = unarchiver.decodeBool(key.key);
}
