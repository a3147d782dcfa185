/*
 * Builds the preferences page and ties its popups, text fields and check boxes to user defaults.
 * The constructor first creates the controls with their factory values in them and then binds
 * them, so what setUserDefaults registers is what the controls hold at that moment. Settings that
 * the analyzer window keeps in its own table get their defaults key from that table; the display
 * steps and tops, the auto scale and the resolution use fixed keys. Number fields go through a
 * check before their value is stored.
 */
#include "ZEVOFFTAnalyzerPrefsPane.h"

#include "ZEVOFFTDefaultKeys.h"

#include "FieldDefaults.h"
#include "UserDefaults.h"
#include "ZEVOControlTablesController.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOFFTWinController.h"
#include "ZEVOFFTWinControllerKeys.h"
#include "ZEVOSpectrumPrefsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace {

using Menu = ZEVOFFTOptionRules::Menu;
using Number = ZVOPrefPaneDefaults::Number;
namespace Controls = ZEVOSpectrumPrefsControls;
using Controls::popup;

// The user default of the window's settings field of this archive key:
// what the page writes is what a new window reads. The display's scale
// steps and tops and the resolution are no settings of the window's table.
const std::string& keyOf(const char* archiveKey)
{
    // The key is looked up rather than spelled out, so a defaults key changed in the window's
    // table changes here too.
    return tsl::defaultsFieldFor(ZEVOFFTWinController::settingsTable(), archiveKey).defaultsKey;
}

// Factory settings: a 10 Hz resolution over the full span, no averaging,
// 10 dB a division below 0 dB on the dB scale, one decade a division below
// 1 on the logarithmic scale, 0.1 a division on the linear scale.
constexpr int kFactoryLinearStep = 15;
// These are positions in the popups, counted from 0, and not step values: 7 selects the eighth
// title of the logarithmic list. Reordering those lists moves the factory setting without an error
// here.
constexpr int kFactoryLogStep = 7;
constexpr int kFactoryDecibelStep = 8;
// Also a position, but this popup is bound by title, so a reordered list would change the factory
// choice and not one already stored.
constexpr int kFactoryAutoScale = 2;

QComboBox* popup(Menu menu, const char* selected)
{
    return Controls::popup(ZEVOFFTOptionRules::menuTitles(menu), selected);
}

// Gives the overlap rule the plain number-in, yes-or-no-out shape that bindCheckedNumber takes.
bool isValidOverlap(double value) { return ZEVOFFTOptionRules::isValidOverlap(value); }

} // namespace

// The order is fixed: bindControls passes on the control pointers, which are null until buildPage
// has made them.
ZEVOFFTAnalyzerPrefsPane::ZEVOFFTAnalyzerPrefsPane()
{
    buildPage();
    bindControls();
}

void ZEVOFFTAnalyzerPrefsPane::buildPage()
{
    frequencySpanPopUp_ = popup(Controls::spanTitles(), 0);
    frequencyResolutionTextField_ = new QLineEdit(QStringLiteral("10"));
    windowTypePopUp_ = popup(Menu::Window, "Uniform");
    averageTypePopUp_ = popup(Menu::Averaging, "None");
    frequencyWeightingPopUp_ = popup(Menu::Weighting, "Flat");
    averagesTextField_ = new QLineEdit(QStringLiteral("1"));
    overlapTextField_ = new QLineEdit(QStringLiteral("0"));
    guardbandingButton_ = new QCheckBox(QObject::tr("Guard-banding"));
    antialiasingButton_ = new QCheckBox(QObject::tr("Digital anti-aliasing"));
    // Set explicitly because a QCheckBox starts unchecked; guard-banding is left that way and so
    // is off by default.
    antialiasingButton_->setChecked(true);
    verticalScaleTypePopUp_ = popup(Menu::VerticalScaleType, "dB");
    verticalLevelPopUp_ = popup(Menu::LevelType, "Peak");
    horizontalScaleTypePopUp_ = popup(Menu::HorizontalScaleType, "Linear");
    autoscaleTypePopUp_ = popup(ZEVOControlTablesController::autoScaleTitles(), kFactoryAutoScale);
    // The argument is the scale type, numbered as in ZEVOFFTSettings: 0 linear, 1 logarithmic, 2
    // dB. With one popup for each type, a step chosen for one scale survives a switch to another.
    verticalScaleLinPopUp_ = popup(ZEVOFFTOptionRules::verticalScaleMenuTitles(0), kFactoryLinearStep);
    verticalScaleLogPopUp_ = popup(ZEVOFFTOptionRules::verticalScaleMenuTitles(1), kFactoryLogStep);
    maxValueLogTextField_ = new QLineEdit(QStringLiteral("1.0"));
    verticalScaledBPopUp_ = popup(ZEVOFFTOptionRules::verticalScaleMenuTitles(2), kFactoryDecibelStep);
    maxValuedBTextField_ = new QLineEdit(QStringLiteral("0"));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("FFTAnalyzerPrefsPane"));
    page->setFixedSize(kSize);
    auto* columns = new QHBoxLayout(page);
    const auto column = [columns](const QString& title) { return ZEVOFFTToolControls::addColumn(columns, title); };
    QFormLayout* analysis = column(QObject::tr("New analyzers"));
    analysis->addRow(QObject::tr("Span"), frequencySpanPopUp_);
    analysis->addRow(QObject::tr("Resolution (Hz)"), frequencyResolutionTextField_);
    analysis->addRow(QObject::tr("Window"), windowTypePopUp_);
    analysis->addRow(QObject::tr("Averaging"), averageTypePopUp_);
    analysis->addRow(QObject::tr("Averages"), averagesTextField_);
    analysis->addRow(QObject::tr("Overlap (%)"), overlapTextField_);
    analysis->addRow(QObject::tr("Weighting"), frequencyWeightingPopUp_);
    analysis->addRow(QString(), guardbandingButton_);
    analysis->addRow(QString(), antialiasingButton_);
    QFormLayout* display = column(QObject::tr("Display"));
    display->addRow(QObject::tr("Vertical scale"), verticalScaleTypePopUp_);
    display->addRow(QObject::tr("Level"), verticalLevelPopUp_);
    display->addRow(QObject::tr("Frequency axis"), horizontalScaleTypePopUp_);
    display->addRow(QObject::tr("Auto scale"), autoscaleTypePopUp_);
    display->addRow(QObject::tr("Linear step/div"), verticalScaleLinPopUp_);
    display->addRow(QObject::tr("Log decades/div"), verticalScaleLogPopUp_);
    display->addRow(QObject::tr("Log top"), maxValueLogTextField_);
    display->addRow(QObject::tr("dB step/div"), verticalScaledBPopUp_);
    display->addRow(QObject::tr("dB top"), maxValuedBTextField_);
    setPreferencesView(page);
}

// A popup bound by index depends on the order of its items, one bound by title on their wording.
// The kind must match the reader: applyNewChannelDefaults reads the three vertical steps as
// integers and the auto scale as a string.
void ZEVOFFTAnalyzerPrefsPane::bindControls()
{
    defaults_.bindIndex(frequencySpanPopUp_, keyOf(fftkeys::kFrequencySpan));
    Controls::bindCheckedNumber(defaults_, frequencyResolutionTextField_, fftdefaults::kFrequencyResolution,
                                Number::Float, Controls::isPositiveNumber);
    defaults_.bindTitle(windowTypePopUp_, keyOf(fftkeys::kWindowing));
    defaults_.bindTitle(averageTypePopUp_, keyOf(fftkeys::kAveraging));
    defaults_.bindTitle(frequencyWeightingPopUp_, keyOf(fftkeys::kFrequencyWeighting));
    Controls::bindCheckedNumber(defaults_, averagesTextField_, keyOf(fftkeys::kNumberOfAverages), Number::Integer,
                                Controls::isValidAverages);
    Controls::bindCheckedNumber(defaults_, overlapTextField_, keyOf(fftkeys::kOverlap), Number::Double, isValidOverlap);
    defaults_.bindState(guardbandingButton_, keyOf(fftkeys::kGuardbanding));
    defaults_.bindState(antialiasingButton_, keyOf(fftkeys::kAntialiasing));
    defaults_.bindTitle(verticalScaleTypePopUp_, keyOf(fftkeys::kVerticalScale));
    defaults_.bindTitle(verticalLevelPopUp_, keyOf(fftkeys::kLevelType));
    defaults_.bindTitle(horizontalScaleTypePopUp_, keyOf(fftkeys::kHorizontalScale));
    defaults_.bindTitle(autoscaleTypePopUp_, fftdefaults::kAutoScaleType);
    defaults_.bindIndex(verticalScaleLinPopUp_, fftdefaults::kVerticalScaleLin);
    defaults_.bindIndex(verticalScaleLogPopUp_, fftdefaults::kVerticalScaleLog);
    // The logarithmic top has its own binding because its text may carry a prefix, such as 2m for
    // 0.002. The dB top below is a plain number that may well be negative, hence the check that
    // accepts any number.
    Controls::bindLogTop(defaults_, maxValueLogTextField_, fftdefaults::kMaxValueLog);
    defaults_.bindIndex(verticalScaledBPopUp_, fftdefaults::kVerticalScaledB);
    Controls::bindCheckedNumber(defaults_, maxValuedBTextField_, fftdefaults::kMaxValuedB, Number::Float,
                                Controls::isAnyNumber);
}

// Relies on the bindings made in the constructor, since they tell which controls and keys to
// register.
void ZEVOFFTAnalyzerPrefsPane::setUserDefaults() { defaults_.registerAndShow(); }
