/*
 * Builds a segmented selector from checkable tool buttons in an exclusive button group. A
 * segment's index is at once its place in segments_, its id in the group and its position in the
 * layout, and setSegmentCount() keeps the three equal by adding and removing at the end only. The
 * group holds the selection, so there is no second copy of it to keep in step.
 */
#include "ZEVOSegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

ZEVOSegmentedControl::ZEVOSegmentedControl(QWidget* parent) : QWidget(parent)
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    // idClicked comes from user clicks, not from setChecked(), so setSelectedSegment() does not
    // emit segmentSelected.
    connect(group_, &QButtonGroup::idClicked, this, &ZEVOSegmentedControl::segmentSelected);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ZEVOSegmentedControl::setSegmentCount(int count)
{
    // A negative count is treated as 0 and removes every segment.
    count = std::max(0, count);
    while (segmentCount() > count) {
        QToolButton* button = segments_.back();
        segments_.pop_back();
        group_->removeButton(button);
        delete button;
    }
    while (segmentCount() < count) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The id is the count before push_back, so the button must join the group first: growing
        // from 3 to 5 hands out the ids 3 and 4.
        group_->addButton(button, segmentCount());
        layout_->addWidget(button);
        segments_.push_back(button);
    }
}

QToolButton* ZEVOSegmentedControl::segment(int index) const
{
    // The range check for the whole class: an index outside it gives nullptr, which the setters
    // ignore and the getters answer with an empty label or false.
    return index >= 0 && index < segmentCount() ? segments_[static_cast<std::size_t>(index)] : nullptr;
}

QString ZEVOSegmentedControl::labelForSegment(int index) const
{
    const QToolButton* button = segment(index);
    return button ? button->text() : QString();
}

void ZEVOSegmentedControl::setLabel(const QString& label, int index)
{
    if (QToolButton* button = segment(index))
        button->setText(label);
}

void ZEVOSegmentedControl::setToolTip(const QString& tip, int index)
{
    if (QToolButton* button = segment(index))
        button->setToolTip(tip);
}

// checkedId() is -1 while no button is checked.
int ZEVOSegmentedControl::selectedSegment() const { return group_->checkedId(); }

void ZEVOSegmentedControl::setSelectedSegment(int index)
{
    if (QToolButton* button = segment(index)) {
        // The exclusive group unchecks the previous button by itself.
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift that for "none".
    group_->setExclusive(false);
    for (QToolButton* button : segments_)
        button->setChecked(false);
    // Turning exclusivity back on checks nothing, so the control stays without a selection until
    // the next click or call.
    group_->setExclusive(true);
}

void ZEVOSegmentedControl::setSegmentEnabled(bool enabled, int index)
{
    if (QToolButton* button = segment(index))
        button->setEnabled(enabled);
}

bool ZEVOSegmentedControl::isSegmentEnabled(int index) const
{
    const QToolButton* button = segment(index);
    // Also false while the whole control is disabled, since a child widget is then disabled with
    // it.
    return button && button->isEnabled();
}
