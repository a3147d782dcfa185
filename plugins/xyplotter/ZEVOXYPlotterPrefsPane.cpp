/*
 * Builds the page from two pop-ups preset to their factory choices and binds each to a user
 * default; setUserDefaults() then registers the defaults and shows the stored values.
 */
#include "ZEVOXYPlotterPrefsPane.h"

#include "ZEVOXYPlotterKeys.h"

#include "ZEVOControlTablesController.h"
#include "ZEVOSpectrumPrefsControls.h"
#include "ZEVOVerticalScaleSteps.h"

#include <QComboBox>
#include <QFormLayout>
#include <QObject>
#include <QWidget>

ZEVOXYPlotterPrefsPane::ZEVOXYPlotterPrefsPane()
{
    using ZEVOSpectrumPrefsControls::popup;
    autoscaleTypePopUp_ = popup(ZEVOControlTablesController::autoScaleTitles(), kFactoryAutoScale);
    verticalScalePopUp_ = popup(verticalsteps::titles(""), kFactoryVerticalScale);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("XYPlotterPrefsPane"));
    page->setFixedSize(kSize);
    auto* form = new QFormLayout(page);
    // Adding the pop-ups to the form makes the page their parent, so the pointers kept here last
    // only as long as the page.
    form->addRow(QObject::tr("Auto scale"), autoscaleTypePopUp_);
    form->addRow(QObject::tr("Vertical scale"), verticalScalePopUp_);
    setPreferencesView(page);
    defaults_.bindTitle(autoscaleTypePopUp_, xydefaults::kAutoScaleType);
    defaults_.bindIndex(verticalScalePopUp_, xydefaults::kVerticalScaleIndex);
}

void ZEVOXYPlotterPrefsPane::setUserDefaults() { defaults_.registerAndShow(); }
