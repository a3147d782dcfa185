#pragma once
// A button that shows a colour as a swatch; clicking it asks the chooser for
// a new colour. Used by the Display page for the colours outside its table.

#include <QColor>
#include <QToolButton>

class ZEVOColorWell : public QToolButton {
    Q_OBJECT
public:
    explicit ZEVOColorWell(const QString& accessibleName, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }

signals:
    // The user clicked the well.
    void chooseRequested();

private:
    QColor color_;
};
