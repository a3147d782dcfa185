/*
 * Shows two application-wide settings and writes each to user defaults as soon as the user changes
 * it, with no edited copy in between. reload goes the other way, from the defaults to the
 * controls, and the constructor ends with it so the page opens on the stored values.
 */
#include "ZEVOGeneralPrefsPage.h"

#include "UserDefaults.h"
#include "ZEVOApplicationDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr const char* kCheckForUpdatesKey = "CheckForUpdatesAtLaunchKey";

} // namespace

ZEVOGeneralPrefsPage::ZEVOGeneralPrefsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GeneralPrefsPage"));
    startDevice_ = new QComboBox;
    startDevice_->addItems({QStringLiteral("Start the device"), QStringLiteral("Leave the device stopped"),
                            QStringLiteral("Ask what to do")});
    // The position in the list is the number stored, so the items must keep their order. activated
    // fires only on a user's choice, so reload does not write back.
    connect(startDevice_, &QComboBox::activated, this,
            [](int index) { tsl::UserDefaults::standard().setInteger(index, ZEVOModuleStartDeviceKey); });
    checkForUpdates_ = new QCheckBox(QStringLiteral("Check for updates at launch"));
    // Connected to clicked, not toggled, because setChecked in reload would emit toggled and write
    // the value it had just read.
    connect(checkForUpdates_, &QCheckBox::clicked, this, [](bool checked) {
        // Kept in the form the default is registered in.
        tsl::UserDefaults::standard().setString(checked ? "YES" : "NO", kCheckForUpdatesKey);
    });

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("When a tool starts and its device is stopped:")));
    form->addRow(startDevice_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addLayout(form);
    layout->addSpacing(12);
    layout->addWidget(checkForUpdates_);
    layout->addStretch();
    reload();
}

void ZEVOGeneralPrefsPage::reload()
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    const auto start = defaults.integerForKey(ZEVOModuleStartDeviceKey);
    // A stored number outside 0 to 2 leaves the popup's current item and is not corrected in the
    // defaults.
    if (start >= 0 && start < startDevice_->count())
        startDevice_->setCurrentIndex(static_cast<int>(start));
    checkForUpdates_->setChecked(defaults.boolForKey(kCheckForUpdatesKey));
}
