/*
 * Presents the display preferences as a table of elements with name, thickness and colour, edited
 * in place. The model keeps no copy: data reads the referenced preferences and setData writes
 * them, so they must outlive the model, and code that changes them elsewhere has to call reload.
 * Each row has its own colour, but widthOfRow maps the rows onto three shared widths.
 */
#include "ZEVODisplayElementModel.h"

#include "ZEVODisplayPrefsApply.h"

#include <QColor>

#include <cmath>
#include <cstdio>

ZEVODisplayElementModel::ZEVODisplayElementModel(ZEVODisplayPrefs& prefs, QObject* parent)
    : QAbstractTableModel(parent),
      prefs_(prefs)
{
}

// Rows 1 and 2 are both cursors, so traces start at row 3, which gives 3 - 2 = "Trace 1".
QString ZEVODisplayElementModel::elementLabel(int row)
{
    if (row == 0)
        return QStringLiteral("Grid");
    if (row <= 2)
        return QStringLiteral("Cursors");
    return QStringLiteral("Trace %1").arg(row - 2);
}

// The empty reset makes attached views read everything again; they also lose their selection and
// any open editor.
void ZEVODisplayElementModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ZEVODisplayElementModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRowCount; }

int ZEVODisplayElementModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// The const covers the model, not the preferences behind its reference, so data can read and
// setData can write through this one mapping.
float& ZEVODisplayElementModel::widthOfRow(int row) const
{
    if (row == 0)
        return prefs_.gridWidth;
    return row <= 2 ? prefs_.cursorWidth : prefs_.traceWidth;
}

QVariant ZEVODisplayElementModel::data(const QModelIndex& index, int role) const
{
    // The row is used directly as an index into the colours below, so it must be in range first.
    if (!index.isValid() || index.row() >= kRowCount)
        return {};
    const int row = index.row();
    switch (index.column()) {
    case ElementColumn: return role == Qt::DisplayRole ? QVariant(elementLabel(row)) : QVariant();
    case ThicknessColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            char text[32];
            // One decimal: a width of 1.37 shows as "1.4", and an editor starts from that same
            // text.
            std::snprintf(text, sizeof text, "%2.1f", double(widthOfRow(row)));
            return QString::fromLatin1(text);
        }
        return {};
    case ColorColumn:
        // One colour serves both roles: the view paints it as the cell's decoration, and an editor
        // starts from it.
        if (role == Qt::EditRole || role == Qt::DecorationRole)
            return ZEVODisplayPrefsApply::toQColor(prefs_.colors[std::size_t(row)]);
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Double-click to choose the colour of %1").arg(elementLabel(row));
        return {};
    default: return {};
    }
}

QVariant ZEVODisplayElementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ElementColumn: return QStringLiteral("Display Element");
    case ThicknessColumn: return QStringLiteral("Element Thickness");
    case ColorColumn: return QStringLiteral("Element Color");
    default: return {};
    }
}

Qt::ItemFlags ZEVODisplayElementModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ThicknessColumn || index.column() == ColorColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ZEVODisplayElementModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= kRowCount)
        return false;
    const int row = index.row();
    if (index.column() == ThicknessColumn) {
        bool ok = false;
        // An editor may hand back text or a number; text is trimmed first, and "abc" leaves ok
        // false.
        const double width =
            value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        // Refuses zero, negative, infinite and NaN widths; the stored width stays and no signal is
        // sent.
        if (!ok || !std::isfinite(width) || width <= 0)
            return false;
        widthOfRow(row) = static_cast<float>(width);
        // Every row that shares the width shows it.
        emit dataChanged(this->index(0, ThicknessColumn), this->index(kRowCount - 1, ThicknessColumn));
        return true;
    }
    if (index.column() == ColorColumn) {
        const QColor color = value.value<QColor>();
        // A value that holds no colour converts to an invalid QColor and is refused before it can
        // replace the stored one.
        if (!color.isValid())
            return false;
        prefs_.colors[std::size_t(row)] = ZEVODisplayPrefsApply::fromQColor(color);
        // Colours are not shared between rows, so only this cell needs repainting.
        emit dataChanged(index, index);
        return true;
    }
    return false;
}
