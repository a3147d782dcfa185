/*
 * Presents one integer user default as two radio buttons that are kept opposite by hand.
 * setUserDefaults loads the stored value into the buttons; a click runs setPanTypes, which
 * corrects the other button, stores the law and then calls the synchronize callback. The key comes
 * from the window's settings table, so the page and the windows cannot drift apart on its name.
 */
#include "ZEVOSigGenPrefsPane.h"

#include "FieldDefaults.h"
#include "UserDefaults.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSigGenWinController.h"

#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The pan law's user default, as the window's settings table names it.
const std::string& panTypeKey()
{
    return tsl::defaultsFieldFor(ZEVOSigGenWinController::settingsFields(), "panType").defaultsKey;
}

void synchronizeOpenWindows(const std::string& kind)
{
    ZEVOPlugInHost* application = ZEVOPlugInHost::shared();
    const std::vector<ZEVOPlugIn*>* windows = application ? application->modulesOfKind(kind) : nullptr;
    if (!windows)
        return;
    for (ZEVOPlugIn* window : *windows)
        window->synchWithPreferences();
}
} // namespace

ZEVOSigGenPrefsPane::ZEVOSigGenPrefsPane(std::function<void(const std::string&)> synchronize)
    : synchronize_(synchronize ? std::move(synchronize) : synchronizeOpenWindows),
      panTypeLevel_(new QRadioButton(QObject::tr("Level pan law"))),
      panTypeLinear_(new QRadioButton(QObject::tr("Linear pan law")))
{
    // A pair by hand: each action sets the other button.
    panTypeLevel_->setAutoExclusive(false);
    // Both buttons will share a parent, where Qt would otherwise make them exclusive by itself.
    panTypeLinear_->setAutoExclusive(false);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SigGenPrefsPane"));
    auto* layout = new QVBoxLayout(page);
    // The layout is already installed on the page, so adding the buttons makes the page their
    // parent and owner.
    layout->addWidget(panTypeLevel_);
    layout->addWidget(panTypeLinear_);
    layout->addStretch(1);
    // Qt emits clicked for a user's click but not for setChecked, so setPanTypes can set the other
    // button without being called again.
    QObject::connect(panTypeLevel_, &QRadioButton::clicked, page, [this] { setPanTypes(panTypeLevel_); });
    QObject::connect(panTypeLinear_, &QRadioButton::clicked, page, [this] { setPanTypes(panTypeLinear_); });
    setPreferencesView(page);
}

void ZEVOSigGenPrefsPane::setUserDefaults()
{
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    defaults.registerDefaults({{panTypeKey(), tsl::Value(1)}});
    // Only 1 means level; a stored 0 or 2 both show as linear.
    const bool level = defaults.integerForKey(panTypeKey()) == 1;
    panTypeLevel_->setChecked(level);
    panTypeLinear_->setChecked(!level);
}

void ZEVOSigGenPrefsPane::setPanTypes(QRadioButton* sender)
{
    // A click can also uncheck a button here. Clicking Level while it is checked clears it, checks
    // Linear and gives law 0.
    int law = 0;
    if (sender == panTypeLevel_) {
        panTypeLinear_->setChecked(!panTypeLevel_->isChecked());
        law = panTypeLevel_->isChecked() ? 1 : 0;
    } else {
        panTypeLevel_->setChecked(!panTypeLinear_->isChecked());
        law = panTypeLinear_->isChecked() ? 0 : 1;
    }
    // Stored before the callback, so a window that reads the default while synchronizing gets the
    // new law.
    tsl::UserDefaults::standard().setInteger(law, panTypeKey());
    synchronize_(ZEVOSigGenWinController::kPlugInName);
}
