/*
 * Builds the window's views in code, keeps plain pointers to them for tests, and passes them to
 * the inherited controller through its setters. Two frames are made, one for the plot and one for
 * the cursor-bar popups. The pointers are null until awakeFromNib() has run, so a test must let
 * that happen before it uses them.
 */
#pragma once
// A tool window with the views library's trace view, three axis views, the
// two pan bars and the two cursor-bar popups, each within reach of a test.

#include "ZEVODataViewWinController.h"
#include "ZEVOOpenGLDataView.h"
#include "ZEVOQuartzAxisView.h"

#include <QComboBox>
#include <QScrollBar>
#include <QVBoxLayout>

#include <initializer_list>
#include <string>

class TracePlotWindow : public ZEVODataViewWinController {
public:
    using ZEVODataViewWinController::ZEVODataViewWinController;
    std::string archiveClassName() const override { return "TracePlotWindow"; }

    // The widgets belong to Qt: each is created with a frame as its parent and is deleted with it,
    // so these pointers must not be deleted or used after the frame has gone.
    ZEVOOpenGLDataView* trace = nullptr;
    ZEVOQuartzAxisView* horizontal = nullptr;
    ZEVOQuartzAxisView* vertical = nullptr;
    ZEVOQuartzAxisView* corner = nullptr;
    QScrollBar* horizontalBar = nullptr;
    QScrollBar* verticalBar = nullptr;
    QComboBox* bar1 = nullptr;
    QComboBox* bar2 = nullptr;

protected:
    void awakeFromNib() override
    {
        auto* frame = new QWidget;
        auto* layout = new QVBoxLayout(frame);
        trace = new ZEVOOpenGLDataView(frame);
        horizontal = new ZEVOQuartzAxisView(frame);
        horizontal->setAxisType(0);
        vertical = new ZEVOQuartzAxisView(frame);
        vertical->setAxisType(1);
        corner = new ZEVOQuartzAxisView(frame);
        corner->setAxisType(2);
        horizontalBar = new QScrollBar(Qt::Horizontal, frame);
        verticalBar = new QScrollBar(Qt::Vertical, frame);
        // The element type is spelled out because the pointers have different classes, and a bare
        // braced list could not be deduced.
        for (QWidget* w :
             std::initializer_list<QWidget*> {vertical, trace, horizontal, corner, horizontalBar, verticalBar})
            layout->addWidget(w);
        setViewBorder(frame);
        setDataView(trace);
        setAxisViews(horizontal, vertical, corner);
        setScrollBars(horizontalBar, verticalBar);

        auto* controls = new QWidget;
        auto* controlsLayout = new QVBoxLayout(controls);
        bar1 = new QComboBox(controls);
        bar2 = new QComboBox(controls);
        controlsLayout->addWidget(bar1);
        controlsLayout->addWidget(bar2);
        setControlsView(controls);
        setHorizontalCursorBarPopups(bar1, bar2);
        setupStandardWindow("TracePlotToolbar");
    }
};
