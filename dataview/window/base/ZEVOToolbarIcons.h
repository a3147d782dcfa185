#pragma once
// The images of the tool windows' toolbar items, drawn in code so that they
// scale and need no image files: "TeSlStartIcon", "TeSlStopIcon",
// "TeSlCaptureIcon", "TeSlExportIcon", "TeSlInfoDrawerIcon",
// "TeSlSignalsDrawerIcon", "TeSlControlsDrawerIcon", "TeSlDisplayPrefsIcon",
// "TeSlPrintIcon" and "TeSlCustomizeIcon". The application's toolbar uses
// the first four too.

#include <QIcon>
#include <QString>

#include <functional>

class QPainter;

class ZEVOToolbarIcons {
public:
    // A null icon for a name it does not know.
    static QIcon named(const QString& name);
    // An icon painted by `paint` on a transparent 64 × 64 square, smoothed.
    static QIcon drawn(const std::function<void(QPainter&)>& paint);
};
