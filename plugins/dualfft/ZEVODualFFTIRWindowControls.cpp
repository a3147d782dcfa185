/*
 * Builds the edge fields and buttons of the impulse-response window and lays them out in three
 * rows, without connecting any action.
 */
#include "ZEVODualFFTIRWindowControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The widgets are created without a parent; the grid installed on this widget takes them over as
// they are added, so Qt deletes them with it.
ZEVODualFFTIRWindowControls::ZEVODualFFTIRWindowControls(QWidget* parent)
    : QWidget(parent),
      leftEdgeTextField_(new QLineEdit),
      rightEdgeTextField_(new QLineEdit),
      leftEdgeCursor1Button_(new QPushButton(tr("From Cursor 1"))),
      rightEdgeCursor2Button_(new QPushButton(tr("From Cursor 2"))),
      selectAllButton_(new QPushButton(tr("All"))),
      removeButton_(new QPushButton(tr("Remove")))
{
    setObjectName(QStringLiteral("IRWindowControls"));
    leftEdgeTextField_->setObjectName(QStringLiteral("IRWindowLeftEdgeTextField"));
    rightEdgeTextField_->setObjectName(QStringLiteral("IRWindowRightEdgeTextField"));
    // Both cursor buttons start disabled and unchecked, so neither can be pressed in until other
    // code enables it.
    for (QPushButton* toggle : {leftEdgeCursor1Button_, rightEdgeCursor2Button_}) {
        toggle->setCheckable(true);
        toggle->setEnabled(false);
    }
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("IR left")), 0, 0);
    grid->addWidget(leftEdgeTextField_, 0, 1);
    grid->addWidget(leftEdgeCursor1Button_, 0, 2);
    grid->addWidget(new QLabel(tr("IR right")), 1, 0);
    grid->addWidget(rightEdgeTextField_, 1, 1);
    grid->addWidget(rightEdgeCursor2Button_, 1, 2);
    grid->addWidget(selectAllButton_, 2, 1);
    grid->addWidget(removeButton_, 2, 2);
}
