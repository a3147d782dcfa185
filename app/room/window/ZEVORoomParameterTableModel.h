#pragma once
// The parameter table: one row per band result (the full band, the low,
// mid and high averages, then each band of the bandwidth), one column per
// parameter, the engine's formatted values with units; "N/A" where a band
// has no result. It keeps no state: reload() reads the engine again. Main
// thread.

#include <QAbstractTableModel>

#include <string>

class ZEVORoomAnalyzer;

class ZEVORoomParameterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ZEVORoomParameterTableModel(const ZEVORoomAnalyzer& engine);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The text of a cell; column 0 names the row ("FrequencyBand").
    std::string cellText(int row, int column) const;
    void reload();

private:
    const ZEVORoomAnalyzer& engine_;
};
