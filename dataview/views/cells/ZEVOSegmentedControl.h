#pragma once
// A row of exclusive segments (one checkable button each), 26 high once it
// is set up; its width is the one it is given. selectedSegment() is -1
// while none is chosen; a click emits segmentSelected with the new index.

#include <QWidget>

#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

class ZEVOSegmentedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;

    explicit ZEVOSegmentedControl(QWidget* parent = nullptr);

    int segmentCount() const { return static_cast<int>(segments_.size()); }
    // Keeps the labels of the segments that stay.
    void setSegmentCount(int count);
    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    void setToolTip(const QString& tip, int segment);
    int selectedSegment() const;
    // Out of range: none selected. Emits nothing.
    void setSelectedSegment(int segment);
    void setSegmentEnabled(bool enabled, int segment);
    bool isSegmentEnabled(int segment) const;
    QToolButton* segment(int index) const;

signals:
    void segmentSelected(int segment);

private:
    QHBoxLayout* layout_ = nullptr;
    QButtonGroup* group_ = nullptr;
    std::vector<QToolButton*> segments_;
};
