#pragma once
// The controls every level tool window and its preferences page build the
// same way: group boxes, radio rows, named check boxes, and the popups of
// weightings, level types and scales with their titles (the titles are
// what the preferences store and the archives name).

#include <initializer_list>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QString;
class QWidget;

namespace ZEVOLevelControlWidgets {

QGroupBox* groupBox(const QString& title, QLayout* layout);
// Radio buttons tagged 0, 1, … in `row`, the first one checked.
QButtonGroup* radioRow(QWidget* owner, QBoxLayout* row, std::initializer_list<const char*> titles);
QCheckBox* checkBox(const QString& title, const char* objectName);

// "Flat", "A", "C".
QComboBox* frequencyWeightingPopup(const char* objectName = nullptr);
// "Fast", "Slow", "Impulse".
QComboBox* timeWeightingPopup(const char* objectName = nullptr);
// "Lp", "Leq", "Lx".
QComboBox* levelTypePopup();
// "Lp", "LpMax", "LpPeak".
QComboBox* lpLevelPopup();
// The preferences' factory scale: 10 dB a division.
inline constexpr int kFactoryScaleSelection = 9;
// The scale titles, showing `selection`.
QComboBox* verticalScalePopup(int selection);

} // namespace ZEVOLevelControlWidgets
