/*
 * Builds the form for the excitation settings and translates between the level slider's
 * whole-number positions and decibels. The choices come from the shared title tables, and each
 * radio button's id is its row in its table. The constructor connects no signals; the owner reacts
 * to the controls and sets the slider's range and value. Set the range before the value, because
 * the slider confines a value to the range it has at that moment.
 */
#include "ZEVODualFFTExcitationControls.h"

#include "ZEVODualFFTExcitationRules.h"
#include "ZEVODualFFTExcitationTitles.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The widgets are created without a parent; adding them to the layouts below hands them to this
// widget, which then deletes them. The button group gets its parent here because no layout takes
// it.
ZEVODualFFTExcitationControls::ZEVODualFFTExcitationControls(QWidget* parent)
    : QWidget(parent),
      outputChannelPopup_(new QComboBox),
      typeRadioButtons_(new QButtonGroup(this)),
      freqWeightPopup_(new QComboBox),
      sweepTypePopup_(new QComboBox),
      presendsField_(new QSpinBox),
      levelSlider_(new QSlider(Qt::Horizontal)),
      levelTextField_(new QLineEdit),
      maxLevelTextField_(new QLabel),
      minLevelTextField_(new QLabel),
      optionsButton_(new QPushButton(tr("Options…")))
{
    setObjectName(QStringLiteral("excitationControls"));
    outputChannelPopup_->setObjectName(QStringLiteral("excitationOutputChannelPopup"));
    // The first item of an empty combo box becomes the current one, so the form starts with no
    // output chosen.
    outputChannelPopup_->addItem(QString::fromUtf8(ZEVODualFFTExcitationTitles::kNoOutputTitle));
    outputChannelPopup_->setMinimumContentsLength(12);
    auto* types = new QWidget;
    auto* typeColumn = new QVBoxLayout(types);
    typeColumn->setContentsMargins(0, 0, 0, 0);
    const std::vector<std::string>& typeTitles = ZEVODualFFTExcitationTitles::typeTitles();
    for (std::size_t row = 0; row < typeTitles.size(); ++row) {
        auto* button = new QRadioButton(QString::fromStdString(typeTitles[row]));
        // The id is the table row, so reordering the type titles changes which signal an id stands
        // for.
        typeRadioButtons_->addButton(button, static_cast<int>(row));
        typeColumn->addWidget(button);
    }
    freqWeightPopup_->setObjectName(QStringLiteral("excitationFreqWeightPopup"));
    for (const std::string& title : ZEVODualFFTExcitationTitles::weightingTitles())
        freqWeightPopup_->addItem(QString::fromStdString(title));
    sweepTypePopup_->setObjectName(QStringLiteral("excitationSweepTypePopup"));
    for (const std::string& title : ZEVODualFFTExcitationTitles::sweepTitles())
        sweepTypePopup_->addItem(QString::fromStdString(title));
    presendsField_->setObjectName(QStringLiteral("excitationPresendsField"));
    // The spin box confines values to this range, so a negative count cannot be entered.
    presendsField_->setRange(0, 1000);
    levelSlider_->setObjectName(QStringLiteral("excitationLevelSlider"));
    levelTextField_->setObjectName(QStringLiteral("excitationLevelTextField"));
    // Wide enough for a long level text plus two characters of slack, measured in the field's own
    // font.
    levelTextField_->setMinimumWidth(levelTextField_->fontMetrics().horizontalAdvance(QStringLiteral("-100.0 dBFS__")));

    auto* level = new QWidget;
    auto* levelGrid = new QGridLayout(level);
    levelGrid->setContentsMargins(0, 0, 0, 0);
    levelGrid->addWidget(minLevelTextField_, 0, 0);
    levelGrid->addWidget(levelSlider_, 0, 1);
    levelGrid->addWidget(maxLevelTextField_, 0, 2);
    levelGrid->addWidget(levelTextField_, 1, 1);

    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Output"), outputChannelPopup_);
    form->addRow(tr("Signal"), types);
    form->addRow(tr("Weighting"), freqWeightPopup_);
    form->addRow(tr("Sweep"), sweepTypePopup_);
    form->addRow(tr("Presends"), presendsField_);
    form->addRow(tr("Level"), level);
    optionsButton_->setObjectName(QStringLiteral("excitationOptionsButton"));
    optionsButton_->setCheckable(true);
    // Starts hidden, yet it already has its row in the form and only needs to be made visible.
    optionsButton_->setVisible(false);
    form->addRow(QString(), optionsButton_);
}

QString ZEVODualFFTExcitationControls::selectedTypeTitle() const
{
    // No button is checked after construction, and the title is then empty.
    const QAbstractButton* button = typeRadioButtons_->checkedButton();
    return button ? button->text() : QString();
}

double ZEVODualFFTExcitationControls::sliderdB() const
{
    // While the knob moves, or a step is taken, the slider tells its new
    // position before its value follows.
    return static_cast<double>(levelSlider_->sliderPosition()) / kSliderSteps;
}

void ZEVODualFFTExcitationControls::setSliderRangedB(double minimum, double maximum)
{
    // Decibels are rounded to the nearest slider step: with 10 steps per dB, say, -6.04 becomes
    // -60 and reads back as -6.0. The clamp keeps an infinite or huge limit within what an int can
    // hold.
    const auto steps = [](double dB) {
        const double v = std::round(dB * kSliderSteps);
        return static_cast<int>(std::clamp(v, -1e8, 1e8));
    };
    levelSlider_->setRange(steps(minimum), steps(maximum));
}

void ZEVODualFFTExcitationControls::setSliderdB(double dB)
{
    // Rounds and clamps as the range does, so a level equal to a limit lands exactly on that end
    // of the slider. A value that changes the slider also emits its valueChanged signal.
    levelSlider_->setValue(static_cast<int>(std::clamp(std::round(dB * kSliderSteps), -1e8, 1e8)));
}
