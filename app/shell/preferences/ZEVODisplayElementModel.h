#pragma once
// The Display page's table of plot elements: the grid, the two cursors and
// the sixteen traces, each with its line thickness and its colour. The
// cursors share one width and so do the traces, so editing any of their rows
// sets the width of all of them. Edits go into the page's edited values,
// not into user defaults.

#include "ZEVODisplayPrefs.h"

#include <QAbstractTableModel>

class ZEVODisplayElementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ElementColumn = 0, ThicknessColumn = 1, ColorColumn = 2, ColumnCount = 3 };
    static constexpr int kRowCount = 19;

    explicit ZEVODisplayElementModel(ZEVODisplayPrefs& prefs, QObject* parent = nullptr);

    // "Grid", "Cursors" (rows 1 and 2), "Trace 1" to "Trace 16".
    static QString elementLabel(int row);
    // The edited values changed behind the table's back.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A thickness from its text (or a number), a colour as a QColor. Text
    // that is no positive finite number changes nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    float& widthOfRow(int row) const;

    ZEVODisplayPrefs& prefs_;
};
