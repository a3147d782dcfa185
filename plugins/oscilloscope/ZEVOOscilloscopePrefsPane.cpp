/*
 * Builds the preferences page and ties each of its three pop-ups to a stored user default. The
 * constructor makes the menus at their factory items, lays them out and binds them;
 * setUserDefaults then registers and shows the values for the bound controls, so a new control has
 * to be bound in the constructor.
 */
#include "ZEVOOscilloscopePrefsPane.h"

#include "ZEVOOscilloscopeKeys.h"
#include "ZEVOOscilloscopeScales.h"

#include "ZEVOControlTablesController.h"
#include "ZEVOSpectrumPrefsControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QObject>
#include <QWidget>

ZEVOOscilloscopePrefsPane::ZEVOOscilloscopePrefsPane()
{
    using ZEVOSpectrumPrefsControls::popup;
    timeScalePopUp_ = popup(oscope::timeScaleTitles(), kFactoryTimeScale);
    autoscaleTypePopUp_ = popup(ZEVOControlTablesController::autoScaleTitles(), kFactoryAutoScale);
    verticalScalePopUp_ = popup(oscope::verticalScaleTitles(""), kFactoryVerticalScale);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("OscilloscopePrefsPane"));
    page->setFixedSize(kSize);
    auto* form = new QFormLayout(page);
    form->addRow(QObject::tr("Time scale"), timeScalePopUp_);
    form->addRow(QObject::tr("Auto scale"), autoscaleTypePopUp_);
    form->addRow(QObject::tr("Vertical scale"), verticalScalePopUp_);
    setPreferencesView(page);

    // Titles are stored for the first two, so rewording a menu item orphans a stored choice. The
    // vertical scale is stored by position, so inserting a step shifts its meaning.
    defaults_.bindTitle(timeScalePopUp_, oscopedefaults::kTimeScale);
    defaults_.bindTitle(autoscaleTypePopUp_, oscopedefaults::kAutoScaleType);
    defaults_.bindIndex(verticalScalePopUp_, oscopedefaults::kVerticalScaleIndex);
}

void ZEVOOscilloscopePrefsPane::setUserDefaults() { defaults_.registerAndShow(); }
