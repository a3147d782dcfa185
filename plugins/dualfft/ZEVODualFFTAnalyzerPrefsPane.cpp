/*
 * Builds the preferences page for new dual-channel analyzers and ties its menus, fields and check
 * boxes to the user defaults. The constructor makes the controls with factory values, places them
 * on a page and then binds them, and setUserDefaults later works on those bindings. Each control's
 * key is given twice, once where it is made and once where it is bound, and the two must agree, or
 * the page would start from one setting and write another. Keys come either from the window's
 * settings table through keyOf or straight from the dualfftdefaults constants.
 */
#include "ZEVODualFFTAnalyzerPrefsPane.h"

#include "ZEVODualFFTDefaultKeys.h"

#include "ZEVOControlTablesController.h"
#include "ZEVODualFFTExcitationTitles.h"
#include "ZEVODualFFTOptionRules.h"
#include "ZEVODualFFTWinController.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVONumberUnitFormatter.h"
#include "ZEVOSpectrumPrefsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace {

using Menu = ZEVOFFTOptionRules::Menu;
using Number = ZVOPrefPaneDefaults::Number;
namespace Controls = ZEVOSpectrumPrefsControls;
namespace Titles = ZEVODualFFTExcitationTitles;
using Window = ZEVODualFFTWinController;

// The window's settings field of this archive key, whose user default the
// page binds: the key a new window reads is the one the page writes.
const tsl::Field<Window>& field(const char* archiveKey)
{
    return tsl::defaultsFieldFor(Window::settingsTable(), archiveKey);
}
// The pointer leads into the field's own string, so it is good only as long as that settings field
// lives.
const char* keyOf(const char* archiveKey) { return field(archiveKey).defaultsKey.c_str(); }

// The controls start from the analyzer's factory table, so the page and a
// window opened before the page registers anything agree.
const tsl::Value& factory(const char* key)
{
    // Keys are compared by their text, so a key from the settings table matches an equal constant
    // stored elsewhere. The first match wins.
    for (const ZEVODualFFTOptionRules::DefaultEntry& entry : ZEVODualFFTOptionRules::factoryDefaults())
        if (std::strcmp(entry.key, key) == 0)
            return entry.value;
    // Static, because the function returns a reference that must outlive the call. A key missing
    // from the table yields this empty value rather than an error.
    static const tsl::Value none;
    return none;
}

QComboBox* indexPopup(const std::vector<std::string>& titles, const char* key)
{
    // The default is a position in the menu, so reordering or inserting titles changes which entry
    // an already stored number means.
    return Controls::popup(titles, static_cast<int>(factory(key).toInt()));
}

QComboBox* titlePopup(const std::vector<std::string>& titles, const char* key)
{
    // The default is the entry's text, so the order of the menu doesn't matter but renaming a
    // title does. A value that holds no string gives a null pointer here and is passed on as an
    // empty title.
    const std::string* title = factory(key).string();
    return Controls::popup(titles, title ? *title : std::string());
}

QLineEdit* numberField(const char* key, Number type)
{
    // The type chosen here sets how the number is written, and bindControls passes the same type
    // for the same field, so the text keeps one format.
    return new QLineEdit(QString::fromStdString(ZVOPrefPaneDefaults::formatNumber(factory(key), type)));
}

QCheckBox* stateButton(const QString& title, const char* key)
{
    auto* button = new QCheckBox(title);
    // Only exactly 1 checks the button; any other number leaves it unchecked.
    button->setChecked(factory(key).toInt() == 1);
    return button;
}

std::vector<std::string> outputChannelTitles()
{
    // The entry for no output takes index 0, so each later index equals its output number: index 3
    // is "Output 3". The stored index relies on this.
    std::vector<std::string> titles {Titles::kNoOutputTitle};
    for (int i = 1; i <= ZEVODualFFTAnalyzerPrefsPane::kOutputChannelChoices; ++i)
        titles.push_back("Output " + std::to_string(i));
    return titles;
}

} // namespace

ZEVODualFFTAnalyzerPrefsPane::ZEVODualFFTAnalyzerPrefsPane()
{
    // The order matters: the next two steps use the control pointers set here, and binding comes
    // last so that the factory values are filled in before any control is bound.
    buildControls();
    layOutPage();
    bindControls();
}

void ZEVODualFFTAnalyzerPrefsPane::buildControls()
{
    frequencySpanPopUp_ = indexPopup(Controls::spanTitles(), keyOf("ZEVOFrequencySpanSelectionKey"));
    // This key is a dualfftdefaults constant and needs no lookup in the settings table; the menus
    // around it go through keyOf.
    frequencyResolutionTextField_ = numberField(dualfftdefaults::kFrequencyResolution, Number::Float);
    windowTypePopUp_ = titlePopup(ZEVOFFTOptionRules::menuTitles(Menu::Window), keyOf("ZEVOWindowingSelectionKey"));
    averageTypePopUp_ = titlePopup(ZEVOFFTOptionRules::menuTitles(Menu::Averaging), keyOf("ZEVOAveragingSelectionKey"));
    averagesTextField_ = numberField(keyOf("ZEVONumberOfAveragesKey"), Number::Integer);
    overlapTextField_ = numberField(keyOf("ZEVOFFTOverlapKey"), Number::Double);
    guardbandingButton_ = stateButton(QObject::tr("Guard-banding"), keyOf("ZEVOGuardbandingKey"));
    antialiasingButton_ = stateButton(QObject::tr("Digital anti-aliasing"), keyOf("ZEVODigitalAntialiasingKey"));
    horizontalScaleTypePopUp_ =
        titlePopup(ZEVOFFTOptionRules::menuTitles(Menu::HorizontalScaleType), dualfftdefaults::kHorizontalScaleType);
    autoscaleTypePopUp_ = titlePopup(ZEVOControlTablesController::autoScaleTitles(), dualfftdefaults::kAutoScaleType);
    // The argument picks the step menu: 0 for linear, 1 for logarithmic and 2 for decibels. Each
    // has its own default, so the three choices are kept apart.
    verticalScaleLinPopUp_ =
        indexPopup(ZEVOFFTOptionRules::verticalScaleMenuTitles(0), dualfftdefaults::kVerticalScaleLin);
    verticalScaleLogPopUp_ =
        indexPopup(ZEVOFFTOptionRules::verticalScaleMenuTitles(1), dualfftdefaults::kVerticalScaleLog);
    // The logarithmic top is shown through a unit formatter with precision 1 instead of
    // formatNumber, and bindControls likewise gives this field a binding of its own, bindLogTop.
    ZEVONumberUnitFormatter logTop;
    logTop.setPrecision(1);
    maxValueLogTextField_ = new QLineEdit(QString::fromStdString(
        logTop.formattedStringForValue(static_cast<float>(factory(dualfftdefaults::kMaxValueLog).toDouble()))));
    verticalScaledBPopUp_ =
        indexPopup(ZEVOFFTOptionRules::verticalScaleMenuTitles(2), dualfftdefaults::kVerticalScaledB);
    maxValuedBTextField_ = numberField(dualfftdefaults::kMaxValuedB, Number::Float);
    excitationOutputChannelPopUp_ = indexPopup(outputChannelTitles(), dualfftdefaults::kExcitationOutputChannel);
    excitationTypePopUp_ = indexPopup(Titles::typeTitles(), keyOf("ZEVOGenTypeSelectionKey"));
    excitationFrequencyWeightingPopUp_ =
        indexPopup(Titles::weightingTitles(), dualfftdefaults::kExcitationFrequencyWeighting);
    excitationSweepTypePopUp_ = indexPopup(Titles::sweepTitles(), dualfftdefaults::kExcitationSweepType);
    excitationPresendsTextField_ = numberField(keyOf("ZEVOGenPresendsKey"), Number::Integer);
    excitationLevelTextField_ = numberField(dualfftdefaults::kExcitationLevel, Number::Float);
}

void ZEVODualFFTAnalyzerPrefsPane::layOutPage()
{
    // The page starts without a parent and is handed over by setPreferencesView at the end. The
    // controls, also made without parents, become its children through the layouts they are added
    // to.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("DualFFTAnalyzerPrefsPane"));
    page->setFixedSize(kSize);
    auto* columns = new QHBoxLayout(page);
    auto* right = new QVBoxLayout;
    QFormLayout* analysis = ZEVOFFTToolControls::addColumn(columns, QObject::tr("New analyzers"));
    // The nested column joins the row here, and the display and excitation forms made next share
    // it, one above the other.
    columns->addLayout(right);
    QFormLayout* display = ZEVOFFTToolControls::addColumn(right, QObject::tr("Display"));
    QFormLayout* excitation = ZEVOFFTToolControls::addColumn(right, QObject::tr("Excitation"));
    analysis->addRow(QObject::tr("Span"), frequencySpanPopUp_);
    analysis->addRow(QObject::tr("Resolution (Hz)"), frequencyResolutionTextField_);
    analysis->addRow(QObject::tr("Window"), windowTypePopUp_);
    analysis->addRow(QObject::tr("Averaging"), averageTypePopUp_);
    analysis->addRow(QObject::tr("Averages"), averagesTextField_);
    analysis->addRow(QObject::tr("Overlap (%)"), overlapTextField_);
    // The empty label keeps the check box in the field column, in line with the controls above it;
    // adding the widget alone would make it span both columns.
    analysis->addRow(QString(), guardbandingButton_);
    analysis->addRow(QString(), antialiasingButton_);
    analysis->addRow(QObject::tr("Frequency axis"), horizontalScaleTypePopUp_);
    display->addRow(QObject::tr("Auto scale"), autoscaleTypePopUp_);
    display->addRow(QObject::tr("Linear step/div"), verticalScaleLinPopUp_);
    display->addRow(QObject::tr("Log decades/div"), verticalScaleLogPopUp_);
    display->addRow(QObject::tr("Log top"), maxValueLogTextField_);
    display->addRow(QObject::tr("dB step/div"), verticalScaledBPopUp_);
    display->addRow(QObject::tr("dB top"), maxValuedBTextField_);
    excitation->addRow(QObject::tr("Output"), excitationOutputChannelPopUp_);
    excitation->addRow(QObject::tr("Signal"), excitationTypePopUp_);
    excitation->addRow(QObject::tr("Noise spectrum"), excitationFrequencyWeightingPopUp_);
    excitation->addRow(QObject::tr("Sweep"), excitationSweepTypePopUp_);
    excitation->addRow(QObject::tr("Pre-sends"), excitationPresendsTextField_);
    excitation->addRow(QObject::tr("Level (dB)"), excitationLevelTextField_);
    setPreferencesView(page);
}

void ZEVODualFFTAnalyzerPrefsPane::bindControls()
{
    // The binding has to match the way the menu was made: bindIndex for those from indexPopup,
    // whose default is a number, and bindTitle for those from titlePopup, whose default is text.
    // Mixing them would store a kind of value the factory table doesn't use for that key.
    defaults_.bindIndex(frequencySpanPopUp_, keyOf("ZEVOFrequencySpanSelectionKey"));
    // Fields bound by a bare key bring their own check. The resolution asks for a positive number,
    // while the decibel top and the excitation level below use isAnyNumber, since decibel values
    // may well be zero or negative.
    Controls::bindCheckedNumber(defaults_, frequencyResolutionTextField_, dualfftdefaults::kFrequencyResolution,
                                Number::Float, Controls::isPositiveNumber);
    defaults_.bindTitle(windowTypePopUp_, keyOf("ZEVOWindowingSelectionKey"));
    defaults_.bindTitle(averageTypePopUp_, keyOf("ZEVOAveragingSelectionKey"));
    // This call takes the whole settings field instead of its key, and no check is passed. It
    // serves the numbers whose keys come from the settings table: averages, overlap and pre-sends.
    Controls::bindFieldNumber(defaults_, averagesTextField_, field("ZEVONumberOfAveragesKey"), Number::Integer);
    Controls::bindFieldNumber(defaults_, overlapTextField_, field("ZEVOFFTOverlapKey"), Number::Double);
    defaults_.bindState(guardbandingButton_, keyOf("ZEVOGuardbandingKey"));
    defaults_.bindState(antialiasingButton_, keyOf("ZEVODigitalAntialiasingKey"));
    defaults_.bindTitle(horizontalScaleTypePopUp_, dualfftdefaults::kHorizontalScaleType);
    defaults_.bindTitle(autoscaleTypePopUp_, dualfftdefaults::kAutoScaleType);
    defaults_.bindIndex(verticalScaleLinPopUp_, dualfftdefaults::kVerticalScaleLin);
    defaults_.bindIndex(verticalScaleLogPopUp_, dualfftdefaults::kVerticalScaleLog);
    Controls::bindLogTop(defaults_, maxValueLogTextField_, dualfftdefaults::kMaxValueLog);
    defaults_.bindIndex(verticalScaledBPopUp_, dualfftdefaults::kVerticalScaledB);
    Controls::bindCheckedNumber(defaults_, maxValuedBTextField_, dualfftdefaults::kMaxValuedB, Number::Float,
                                Controls::isAnyNumber);
    // Binds the index itself, so 0 stands for no output and no offset is needed between the menu
    // and the channel number.
    defaults_.bindIndex(excitationOutputChannelPopUp_, dualfftdefaults::kExcitationOutputChannel);
    defaults_.bindIndex(excitationTypePopUp_, keyOf("ZEVOGenTypeSelectionKey"));
    defaults_.bindIndex(excitationFrequencyWeightingPopUp_, dualfftdefaults::kExcitationFrequencyWeighting);
    defaults_.bindIndex(excitationSweepTypePopUp_, dualfftdefaults::kExcitationSweepType);
    Controls::bindFieldNumber(defaults_, excitationPresendsTextField_, field("ZEVOGenPresendsKey"), Number::Integer);
    Controls::bindCheckedNumber(defaults_, excitationLevelTextField_, dualfftdefaults::kExcitationLevel, Number::Float,
                                Controls::isAnyNumber);
}

// Acts on the bindings the constructor collected in defaults_, so a control added to the page
// without a bind call would be left out here and keep showing its factory value.
void ZEVODualFFTAnalyzerPrefsPane::setUserDefaults() { defaults_.registerAndShow(); }
