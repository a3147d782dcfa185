/*
 * Builds the meter's preferences page and ties each control to a user default. The constructor
 * makes the controls and lays them out; setUserDefaults then binds them to their keys and finally
 * registers and shows the values. Five keys are looked up in the window's own settings table, so
 * page and window cannot drift apart on them, and three are constants of this class.
 */
#include "ZEVOSLMPrefsPane.h"

#include "FieldDefaults.h"
#include "ZEVOLevelControlWidgets.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOSLMWinController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

namespace {
// The user default the window's settings field of this archive key takes:
// what the page writes is what a new window reads.
const std::string& keyOf(const char* archiveKey)
{
    // Handed on by reference, so the settings table must outlive the call.
    return tsl::defaultsFieldFor(ZEVOSLMWinController::settingsTable(), archiveKey).defaultsKey;
}
} // namespace

// The controls start without a parent; adding them to the form, which is already installed on the
// page, makes the page their parent.
ZEVOSLMPrefsPane::ZEVOSLMPrefsPane()
    : frequencyWeightingPopUp_(ZEVOLevelControlWidgets::frequencyWeightingPopup()),
      levelTypePopUp_(ZEVOLevelControlWidgets::levelTypePopup()),
      lpLevelPopUp_(ZEVOLevelControlWidgets::lpLevelPopup()),
      timeWeightingPopUp_(ZEVOLevelControlWidgets::timeWeightingPopup()),
      verticalScalePopUp_(ZEVOLevelControlWidgets::verticalScalePopup(ZEVOLevelControlWidgets::kFactoryScaleSelection)),
      maxValueTextField_(new QLineEdit(QStringLiteral("100"))),
      autoscaleButton_(new QCheckBox(QObject::tr("Autoscale"))),
      drawGridButton_(new QCheckBox(QObject::tr("Draw grid")))
{
    drawGridButton_->setChecked(true);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SLMPrefsPane"));
    auto* form = new QFormLayout(page);
    form->addRow(QObject::tr("Frequency weighting"), frequencyWeightingPopUp_);
    form->addRow(QObject::tr("Time weighting"), timeWeightingPopUp_);
    form->addRow(QObject::tr("Level type"), levelTypePopUp_);
    form->addRow(QObject::tr("Lp level"), lpLevelPopUp_);
    form->addRow(QObject::tr("Vertical scale (dB/div)"), verticalScalePopUp_);
    form->addRow(QObject::tr("Top of the meter (dB)"), maxValueTextField_);
    form->addRow(autoscaleButton_);
    form->addRow(drawGridButton_);
    setPreferencesView(page);
}

void ZEVOSLMPrefsPane::setUserDefaults()
{
    defaults_.bindTitle(frequencyWeightingPopUp_, kFrequencyWeightingKey);
    defaults_.bindTitle(levelTypePopUp_, keyOf(levelkeys::kSoundLevelType));
    defaults_.bindTitle(lpLevelPopUp_, kLpLevelKey);
    defaults_.bindTitle(timeWeightingPopUp_, kTimeWeightingKey);
    defaults_.bindTitle(verticalScalePopUp_, keyOf(levelkeys::kVerticalScaleSelection));
    // The top of the meter is stored under the window's vertical offset key, as a double so that
    // fractions of a dB are kept.
    defaults_.bindNumber(maxValueTextField_, keyOf(levelkeys::kVerticalOffset), ZVOPrefPaneDefaults::Number::Double);
    defaults_.bindState(autoscaleButton_, keyOf(levelkeys::kAutoscale));
    defaults_.bindState(drawGridButton_, keyOf(levelkeys::kShowGrid));
    // Has to follow the binds, so that all eight controls take part.
    defaults_.registerAndShow();
}
