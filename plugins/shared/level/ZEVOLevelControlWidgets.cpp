/*
 * Small factories build the Qt controls of the level windows. The weighting and level-type popups
 * go through one helper, and the scale popup takes its titles from the display rules' table, so
 * item index and table index agree. Apart from the button group, which gets an owner, the objects
 * are returned without a parent, for the caller to place.
 */
#include "ZEVOLevelControlWidgets.h"

#include "ZEVOLevelDisplayRules.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

namespace ZEVOLevelControlWidgets {

namespace {

QComboBox* popup(std::initializer_list<const char*> titles, const char* objectName)
{
    auto* box = new QComboBox;
    if (objectName)
        box->setObjectName(QString::fromLatin1(objectName));
    for (const char* title : titles)
        box->addItem(QString::fromLatin1(title));
    return box;
}

} // namespace

QGroupBox* groupBox(const QString& title, QLayout* layout)
{
    auto* box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

QButtonGroup* radioRow(QWidget* owner, QBoxLayout* row, std::initializer_list<const char*> titles)
{
    auto* buttons = new QButtonGroup(owner);
    int tag = 0;
    for (const char* title : titles) {
        auto* button = new QRadioButton(QString::fromUtf8(title));
        // Ids follow the order of the titles, so the checked id can be used as the setting's
        // index.
        buttons->addButton(button, tag++);
        row->addWidget(button);
    }
    // At least one title is needed: with an empty list button(0) is null.
    buttons->button(0)->setChecked(true);
    return buttons;
}

QCheckBox* checkBox(const QString& title, const char* objectName)
{
    auto* box = new QCheckBox(title);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

QComboBox* frequencyWeightingPopup(const char* objectName) { return popup({"Flat", "A", "C"}, objectName); }

QComboBox* timeWeightingPopup(const char* objectName) { return popup({"Fast", "Slow", "Impulse"}, objectName); }

QComboBox* levelTypePopup() { return popup({"Lp", "Leq", "Lx"}, nullptr); }

QComboBox* lpLevelPopup() { return popup({"Lp", "LpMax", "LpPeak"}, nullptr); }

QComboBox* verticalScalePopup(int selection)
{
    auto* box = new QComboBox;
    for (std::size_t i = 0; i < ZEVOLevelDisplayRules::kScaleTable.size(); ++i)
        box->addItem(QString::fromStdString(ZEVOLevelDisplayRules::scaleTitle(i)));
    // An index outside the table leaves the popup with no item selected.
    box->setCurrentIndex(selection);
    return box;
}

} // namespace ZEVOLevelControlWidgets
