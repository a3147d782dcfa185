#include "ZEVOSLMPrefsPane.h"

#include "ZEVOLevelDisplayRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QWidget>

ZEVOSLMPrefsPane::ZEVOSLMPrefsPane()
    : frequencyWeightingPopUp_(new QComboBox), levelTypePopUp_(new QComboBox), lpLevelPopUp_(new QComboBox),
      timeWeightingPopUp_(new QComboBox), verticalScalePopUp_(new QComboBox),
      maxValueTextField_(new QLineEdit(QStringLiteral("100"))), autoscaleButton_(new QCheckBox(QObject::tr("Autoscale"))),
      drawGridButton_(new QCheckBox(QObject::tr("Draw grid")))
{
    frequencyWeightingPopUp_->addItems({QStringLiteral("Flat"), QStringLiteral("A"), QStringLiteral("C")});
    levelTypePopUp_->addItems({QStringLiteral("Lp"), QStringLiteral("Leq"), QStringLiteral("Lx")});
    lpLevelPopUp_->addItems({QStringLiteral("Lp"), QStringLiteral("LpMax"), QStringLiteral("LpPeak")});
    timeWeightingPopUp_->addItems({QStringLiteral("Fast"), QStringLiteral("Slow"), QStringLiteral("Impulse")});
    for (std::size_t i = 0; i < ZEVOLevelDisplayRules::kScaleTable.size(); ++i)
        verticalScalePopUp_->addItem(QString::fromStdString(ZEVOLevelDisplayRules::scaleTitle(i)));
    verticalScalePopUp_->setCurrentIndex(9);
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
    defaults_.bindTitle(levelTypePopUp_, kLevelTypeKey);
    defaults_.bindTitle(lpLevelPopUp_, kLpLevelKey);
    defaults_.bindTitle(timeWeightingPopUp_, kTimeWeightingKey);
    defaults_.bindTitle(verticalScalePopUp_, kVerticalScaleKey);
    defaults_.bindNumber(maxValueTextField_, kMaxVertPlotKey, ZVOPrefPaneDefaults::Number::Double);
    defaults_.bindState(autoscaleButton_, kAutoscaleKey);
    defaults_.bindState(drawGridButton_, kDrawGridKey);
    defaults_.registerAndShow();
}
