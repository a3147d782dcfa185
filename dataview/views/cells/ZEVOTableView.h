#pragma once
// The table of the tool windows' control and option tables: rows drawn as
// every table view draws them, without a grid, selected by whole rows, one
// at a time, and
// tall enough for the composite cells' embedded dial or icon (20 points,
// or the font's height and a margin when that is more).

#include <QTableView>

class ZEVOTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kMinimumRowHeight = 20;

    explicit ZEVOTableView(QWidget* parent = nullptr);

    int rowHeightForFont() const;

protected:
    void changeEvent(QEvent* event) override;
};
