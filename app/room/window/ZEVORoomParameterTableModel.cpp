/*
 * Answers a Qt view by reading the engine at each call. rowCount takes the layout from the filter
 * bandwidth, cellText turns a row and column into a band key and a parameter, and data wraps that
 * text for display. The engine is held by reference and must outlive the model.
 */
#include "ZEVORoomParameterTableModel.h"

#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomParameterKeys.h"

namespace {

constexpr int kRangeRows = 3;
const char* const kRangeTitles[kRangeRows] = {"Low Frequency", "Mid Frequency", "High Frequency"};

} // namespace

ZEVORoomParameterTableModel::ZEVORoomParameterTableModel(const ZEVORoomAnalyzer& engine) : engine_(engine) {}

int ZEVORoomParameterTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // 35 rows are the full band, three averages and 31 bands; 14 rows leave 10 bands.
    return engine_.filterBandwidth() > 0 ? 35 : 14;
}

int ZEVORoomParameterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1 + static_cast<int>(tsl::room::kParameters.size());
}

std::string ZEVORoomParameterTableModel::cellText(int row, int column) const
{
    // Uses the same test as rowCount, so the keys fit the rows.
    const auto& keys = engine_.filterBandwidth() > 0 ? engine_.filterBandKeysN3() : engine_.filterBandKeys();
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const bool range = row >= 1 && row <= kRangeRows;
    // Key 0 is the full band, so the averages are stepped over: row 4 gives key 1 and row 34 gives
    // key 31. For the average rows the value is not used.
    const std::size_t band = row == 0 ? 0 : static_cast<std::size_t>(row - kRangeRows);
    if (column == 0)
        return range ? kRangeTitles[row - 1] : band < keys.size() ? keys[band] : std::string();
    const std::string parameter(tsl::room::kParameters[static_cast<std::size_t>(column - 1)].key);
    if (range) {
        const auto which = static_cast<ZEVORoomAnalyzer::Range>(row - 1);
        return engine_.formattedRangeValue(which, parameter, true);
    }
    const ZEVORoomCalculator* c = band < keys.size() ? engine_.roomCalculationForKey(keys[band]) : nullptr;
    return c ? c->formattedValueForParameter(parameter, true) : "N/A";
}

QVariant ZEVORoomParameterTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return QString::fromStdString(cellText(index.row(), index.column()));
}

QVariant ZEVORoomParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == 0)
        return tr("Band");
    if (section > 0 && section <= static_cast<int>(tsl::room::kParameters.size())) {
        const std::string_view key = tsl::room::kParameters[static_cast<std::size_t>(section - 1)].key;
        // A string_view need not end in a zero, so the length is passed.
        return QString::fromUtf8(key.data(), static_cast<int>(key.size()));
    }
    return {};
}

// A reset makes views ask for the row count again, which changes with the bandwidth.
void ZEVORoomParameterTableModel::reload()
{
    beginResetModel();
    endResetModel();
}
