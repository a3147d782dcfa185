/*
 * Wraps Qt's modal colour and font dialogs in two callables that each start from the caller's
 * current value.
 */
#include "ZEVOPrefsChoosers.h"

#include <QColorDialog>
#include <QFontDialog>

ZEVOPrefsChoosers ZEVOPrefsChoosers::system()
{
    ZEVOPrefsChoosers c;
    c.color = [](const QColor& current, QWidget* parent) -> std::optional<QColor> {
        const QColor chosen =
            QColorDialog::getColor(current, parent, QStringLiteral("Colors"), QColorDialog::ShowAlphaChannel);
        // A cancelled colour dialog returns an invalid QColor.
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    c.font = [](const QFont& current, QWidget* parent) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, current, parent, QStringLiteral("Fonts"));
        // On cancel the font returned is the one passed in, so only ok tells.
        if (!ok)
            return std::nullopt;
        return chosen;
    };
    return c;
}
