#pragma once
// The system dialogs the preferences window asks for a colour or a font;
// tests put their own answers in place. Nothing chosen: no value.

#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

class QWidget;

struct ZEVOPrefsChoosers {
    std::function<std::optional<QColor>(const QColor& current, QWidget* parent)> color;
    std::function<std::optional<QFont>(const QFont& current, QWidget* parent)> font;

    // QColorDialog and QFontDialog.
    static ZEVOPrefsChoosers system();
};
