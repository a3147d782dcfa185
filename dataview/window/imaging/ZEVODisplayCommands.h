#pragma once
// The user's commands on a tool window's display, as its menus and toolbar
// give them: copy, print and page set-up. The tool-window base answers them
// through ZEVODisplayImaging; its menus and print item stay off while the
// window has no display frame. Main thread.

class QObject;

class ZEVODisplayCommands {
public:
    virtual ~ZEVODisplayCommands() = default;
    // The display on the clipboard as PDF.
    virtual void copy(QObject* sender) = 0;
    // The print dialog, modal to the window.
    virtual void printToolDisplay(QObject* sender) = 0;
    // The page set-up dialog for the shared print settings.
    virtual void runPageLayout(QObject* sender) = 0;
};
