#include "ZEVOXYPlotterPrefsPane.h"

#include "ZEVOXYPlotterKeys.h"

#include "ZEVOControlTablesController.h"
#include "ZEVOSpectrumPrefsControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QObject>
#include <QWidget>

namespace {

const std::vector<std::string>& verticalScaleTitles()
{
    static const std::vector<std::string> titles {
        "1 µ/Div",   "2 µ/Div",   "5 µ/Div",   "10 µ/Div",  "20 µ/Div", "50 µ/Div", "100 µ/Div",
        "200 µ/Div", "500 µ/Div", "1 m/Div",   "2 m/Div",   "5 m/Div",  "10 m/Div", "20 m/Div",
        "50 m/Div",  "100 m/Div", "200 m/Div", "500 m/Div", "1 /Div",   "2 /Div",   "5 /Div",
        "10 /Div",   "20 /Div",   "50 /Div",   "100 /Div",  "200 /Div", "500 /Div", "1 k/Div"};
    return titles;
}

} // namespace

ZEVOXYPlotterPrefsPane::ZEVOXYPlotterPrefsPane()
{
    using ZEVOSpectrumPrefsControls::popup;
    autoscaleTypePopUp_ = popup(ZEVOControlTablesController::autoScaleTitles(), kFactoryAutoScale);
    verticalScalePopUp_ = popup(verticalScaleTitles(), kFactoryVerticalScale);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("XYPlotterPrefsPane"));
    page->setFixedSize(kSize);
    auto* form = new QFormLayout(page);
    form->addRow(QObject::tr("Auto scale"), autoscaleTypePopUp_);
    form->addRow(QObject::tr("Vertical scale"), verticalScalePopUp_);
    setPreferencesView(page);
    defaults_.bindTitle(autoscaleTypePopUp_, xydefaults::kAutoScaleType);
    defaults_.bindIndex(verticalScalePopUp_, xydefaults::kVerticalScaleIndex);
}

void ZEVOXYPlotterPrefsPane::setUserDefaults() { defaults_.registerAndShow(); }
