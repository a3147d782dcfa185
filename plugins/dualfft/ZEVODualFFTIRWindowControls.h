#pragma once
// The impulse-response window's controls: its two edges as times, the
// buttons that take the edges from the cursors, and select-all and remove.
// Widgets only; the window runs the actions (its IRWindow file).

#include <QWidget>

class QLineEdit;
class QPushButton;

class ZEVODualFFTIRWindowControls : public QWidget {
    Q_OBJECT
public:
    explicit ZEVODualFFTIRWindowControls(QWidget* parent = nullptr);

    QLineEdit* leftEdgeTextField() const { return leftEdgeTextField_; }
    QLineEdit* rightEdgeTextField() const { return rightEdgeTextField_; }
    // Toggles, enabled with their cursors.
    QPushButton* leftEdgeCursor1Button() const { return leftEdgeCursor1Button_; }
    QPushButton* rightEdgeCursor2Button() const { return rightEdgeCursor2Button_; }
    QPushButton* selectAllButton() const { return selectAllButton_; }
    QPushButton* removeButton() const { return removeButton_; }

private:
    QLineEdit* leftEdgeTextField_;
    QLineEdit* rightEdgeTextField_;
    QPushButton* leftEdgeCursor1Button_;
    QPushButton* rightEdgeCursor2Button_;
    QPushButton* selectAllButton_;
    QPushButton* removeButton_;
};
