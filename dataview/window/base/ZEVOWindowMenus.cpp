/*
 * Builds menu items and submenus for tool windows and turns a chosen item back into a zoom
 * direction or mouse mode. The zoom items carry their direction only in their shortcuts:
 * ZEVOAddZoomItems() assigns them and ZEVOZoomChoiceFor() reads them back, so the two must change
 * together.
 */
#include "ZEVOWindowMenus.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>
#include <utility>

QAction* ZEVOAddMenuItem(QMenu* menu, const QString& title, const QKeySequence& shortcut, QObject* context,
                         std::function<void(QAction*)> action)
{
    QAction* item = menu->addAction(title);
    item->setShortcut(shortcut);
    // The context limits the connection's life: once it is destroyed, the action is no longer
    // called.
    QObject::connect(item, &QAction::triggered, context, [item, action = std::move(action)] { action(item); });
    return item;
}

void ZEVOValidateOnShow(QMenu* menu, QObject* context, std::function<bool(QAction*)> validate)
{
    QObject::connect(menu, &QMenu::aboutToShow, context, [menu, validate = std::move(validate)] {
        for (QAction* item : menu->actions()) {
            // The result of validate is ignored, so it must set the item's state itself.
            if (!item->isSeparator() && !item->menu())
                validate(item);
        }
    });
}

void ZEVOAddZoomItems(QMenu* menu, QObject* context, const std::function<void(QAction*)>& in,
                      const std::function<void(QAction*)>& out)
{
    ZEVOAddMenuItem(menu, QObject::tr("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Equal), context, in);
    ZEVOAddMenuItem(menu, QObject::tr("Zoom In Horizontally"), QKeySequence(Qt::CTRL | Qt::Key_Plus), context, in);
    ZEVOAddMenuItem(menu, QObject::tr("Zoom In Vertically"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Equal), context,
                    in);
    ZEVOAddMenuItem(menu, QObject::tr("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), context, out);
    ZEVOAddMenuItem(menu, QObject::tr("Zoom Out Horizontally"), QKeySequence(Qt::CTRL | Qt::Key_Underscore), context,
                    out);
    ZEVOAddMenuItem(menu, QObject::tr("Zoom Out Vertically"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus), context,
                    out);
}

void ZEVOAddMouseModeMenu(QMenu* menu, QWidget* window, const std::array<QAction*, 4>& items,
                          const std::function<void(QAction*)>& choose, std::function<bool(QAction*)> validate)
{
    QMenu* modes = menu->addMenu(QObject::tr("Mouse Mode"));
    for (QAction* item : items) {
        if (!item)
            continue;
        modes->addAction(item);
        QObject::connect(item, &QAction::triggered, window, [window, item, choose] {
            // The same action is connected once for each window that builds this menu, so one
            // trigger reaches all of them, and only the active window may act.
            if (window->isActiveWindow())
                choose(item);
        });
    }
    ZEVOValidateOnShow(modes, window, std::move(validate));
}

ZEVOZoomChoice ZEVOZoomChoiceFor(const QAction* sender)
{
    const QKeySequence shortcut = sender ? sender->shortcut() : QKeySequence();
    if (shortcut.isEmpty())
        return {};
    const QKeyCombination key = shortcut[0];
    // Tested before the key, so Ctrl+Alt+Equal gives vertical only. Ctrl+Plus goes on to give
    // {true, false}, and Ctrl+Minus {true, true}.
    if (key.keyboardModifiers() & Qt::AltModifier)
        return {false, true};
    const bool horizontalOnly = key.key() == Qt::Key_Plus || key.key() == Qt::Key_Underscore;
    return {true, !horizontalOnly};
}

int ZEVOMouseModeForTitle(const QString& title)
{
    constexpr std::array<std::pair<const char*, int>, 4> kModeTitles {
        {{"Select", 0}, {"Pan", 1}, {"Zoom", 2}, {"3D Track", 3}}};
    // Only the start is compared, with case: "Zoom In" would also give 2, so pass titles of mode
    // items only.
    for (const auto& [prefix, mode] : kModeTitles)
        if (title.startsWith(QLatin1String(prefix)))
            return mode;
    return -1;
}
