#pragma once
// The application's own images, drawn in code so that they scale and need
// no image files: "IOToolbarIcon", "ToolsIcon32", "ToolsIcon24",
// "NSApplicationIcon", "QuadrelIconAlt" (the icon while tools run),
// "TeSlDisplayPrefsIcon" (the preferences' Display page),
// "Noise DosimeterToolIcon", "RoomAnalyzerToolIcon", "Add" and "Delete"
// (the project outline's cells); the tool windows'
// images (ZEVOToolbarIcons) by their names too.

#include <QIcon>
#include <QString>

class ZEVOShellIcons {
public:
    // A null icon for a name it does not know.
    static QIcon named(const QString& name);
    // "QuadrelIconAlt" while tools run, else "NSApplicationIcon".
    static QIcon runningStateIcon(bool running);
};
