#include "ZVOPreferencesPane.h"

#include <QCoreApplication>

namespace {

// The page's controls call back into the pane, so the page goes with it,
// out of whatever window shows it. Widgets may only be freed while the
// application object exists; after it, the process is ending anyway.
void freeView(QWidget* view)
{
    if (view && QCoreApplication::instance())
        delete view;
}

} // namespace

ZVOPreferencesPane::~ZVOPreferencesPane() { freeView(view_); }

void ZVOPreferencesPane::awakeFromNib()
{
    if (awake_)
        return;
    awake_ = true;
    setUserDefaults();
}

void ZVOPreferencesPane::setPreferencesView(QWidget* view)
{
    if (view_ == view)
        return;
    freeView(view_);
    view_ = view;
}
