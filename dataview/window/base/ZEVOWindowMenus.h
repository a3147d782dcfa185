#pragma once
// What the menus of every tool window share, whatever its base: an item
// that passes itself to its action, a menu whose items are validated each
// time it opens, the six zoom items and what each asks of a plot, and the
// mouse mode a mode item's title names.

#include <QKeySequence>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

QAction* ZEVOAddMenuItem(QMenu* menu, const QString& title, const QKeySequence& shortcut, QObject* context,
                         std::function<void(QAction*)> action);

// Before `menu` opens, `validate` enables (or not) each of its plain items.
void ZEVOValidateOnShow(QMenu* menu, QObject* context, std::function<bool(QAction*)> validate);

// "Zoom In", "Zoom In Horizontally", "Zoom In Vertically" and the same
// three "Zoom Out" items, each calling `in` or `out` with itself.
void ZEVOAddZoomItems(QMenu* menu, QObject* context, const std::function<void(QAction*)>& in,
                      const std::function<void(QAction*)>& out);

// A "Mouse Mode" submenu of the application's mode items (any may be
// missing). They are shared by every window: the front one takes a choice.
void ZEVOAddMouseModeMenu(QMenu* menu, QWidget* window, const std::array<QAction*, 4>& items,
                          const std::function<void(QAction*)>& choose, std::function<bool(QAction*)> validate);

// The directions a zoom item's shortcut asks for: Alt (where a Mac has the
// control key; Ctrl is its command key) vertically only, "+" and "_"
// horizontally only, any other key (or none) both ways.
struct ZEVOZoomChoice {
    bool horizontal = true;
    bool vertical = true;
};
ZEVOZoomChoice ZEVOZoomChoiceFor(const QAction* sender);

// 0 select, 1 pan, 2 zoom, 3 trackball by the start of a mode item's
// title; -1 for any other title.
int ZEVOMouseModeForTitle(const QString& title);
