/*
 * Edits a list of toolbar identifiers in two list widgets and leaves the result for the caller to
 * read with identifiers(). The right-hand widget is itself the working state: edits change its
 * rows, and identifiers() reads them back from the data each row carries. The buttons and a double
 * click lead to addIdentifier(), removeSelected(), moveSelected() and useDefaultSet(). New rows
 * enter through insertRow(), which drops identifiers that allowed_ lacks. OK and Cancel only close
 * the dialog, while the size check box sends its change at once.
 */
#include "ZEVOToolbarCustomizeDialog.h"

#include "ZEVODataViewWinController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows of both lists carry their identifier under this role, so the visible label can change
// without affecting the result.
constexpr int kIdentifierRole = Qt::UserRole;

// A null item gives an empty string.
std::string identifierOf(const QListWidgetItem* item)
{
    return item ? item->data(kIdentifierRole).toString().toStdString() : std::string();
}

} // namespace

ZEVOToolbarCustomizeDialog::ZEVOToolbarCustomizeDialog(std::vector<Entry> allowed,
                                                       const std::vector<std::string>& current,
                                                       std::vector<std::string> defaults, QWidget* parent)
    : QDialog(parent),
      allowed_(std::move(allowed)),
      defaults_(std::move(defaults))
{
    setWindowTitle(tr("Customize Toolbar"));
    setObjectName(QStringLiteral("ToolbarCustomizeDialog"));

    available_ = new QListWidget(this);
    available_->setObjectName(QStringLiteral("availableItems"));
    for (const Entry& item : allowed_) {
        // Naming the list as parent appends the row at once, so the offered order is that of
        // allowed_.
        auto* row = new QListWidgetItem(item.icon, item.paletteLabel, available_);
        row->setData(kIdentifierRole, QString::fromStdString(item.identifier));
    }
    toolbar_ = new QListWidget(this);
    toolbar_->setObjectName(QStringLiteral("toolbarItems"));
    add_ = new QPushButton(tr("Add →"), this);
    remove_ = new QPushButton(tr("← Remove"), this);
    up_ = new QPushButton(tr("Move Up"), this);
    down_ = new QPushButton(tr("Move Down"), this);
    // Must follow the creation of both lists and the four buttons, because it ends in
    // updateButtons(), which dereferences them. The handlers are connected later, so filling the
    // list here runs none of them.
    setToolbarIdentifiers(current);
    auto* defaultSet = new QPushButton(tr("Use Default Set"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add_, remove_, up_, down_})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(defaultSet);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(tr("Available items:"), this), 0, 0);
    lists->addWidget(new QLabel(tr("Toolbar items, in order:"), this), 0, 2);
    lists->addWidget(available_, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(toolbar_, 1, 2);

    smallSize_ = new QCheckBox(tr("Use small size"), this);
    smallSize_->setObjectName(QStringLiteral("smallSize"));
    // Hidden explicitly so that showing the dialog does not bring it up; offerSizeMode() does
    // that.
    smallSize_->hide();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(smallSize_);
    layout->addWidget(box);

    connect(add_, &QPushButton::clicked, this, [this] {
        for (const QListWidgetItem* item : available_->selectedItems())
            addIdentifier(identifierOf(item));
    });
    connect(available_, &QListWidget::itemDoubleClicked, this,
            [this](const QListWidgetItem* item) { addIdentifier(identifierOf(item)); });
    connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(defaultSet, &QPushButton::clicked, this, [this] { useDefaultSet(); });
    connect(available_, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(toolbar_, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(smallSize_, &QCheckBox::toggled, this, [this](bool small) { emit sizeModeChanged(small ? 2 : 1); });
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Room for the standard items without scrolling.
    resize(sizeHint().expandedTo(QSize(640, 440)));
}

bool ZEVOToolbarCustomizeDialog::mayRepeat(const std::string& identifier)
{
    return identifier == ZEVODataViewWinController::kFlexibleSpaceItem
        || identifier == ZEVODataViewWinController::kSpaceItem
        || identifier == ZEVODataViewWinController::kSeparatorItem;
}

// The pointer refers into allowed_, which is filled once in the constructor, so it must not
// outlive the dialog.
const ZEVOToolbarCustomizeDialog::Entry* ZEVOToolbarCustomizeDialog::entry(const std::string& identifier) const
{
    const auto it = std::find_if(allowed_.begin(), allowed_.end(),
                                 [&](const Entry& item) { return item.identifier == identifier; });
    return it == allowed_.end() ? nullptr : &*it;
}

std::vector<std::string> ZEVOToolbarCustomizeDialog::identifiers() const
{
    std::vector<std::string> result;
    result.reserve(std::size_t(toolbar_->count()));
    for (int row = 0; row < toolbar_->count(); ++row)
        result.push_back(identifierOf(toolbar_->item(row)));
    return result;
}

// Makes the new row current so that successive additions line up: with row 1 current, two items
// added one after the other land at rows 2 and 3.
void ZEVOToolbarCustomizeDialog::insertRow(int row, const std::string& identifier)
{
    const Entry* item = entry(identifier);
    if (!item)
        return;
    // Created without a parent, because a parent list would append it at the end instead of at
    // row; insertItem() then takes ownership.
    auto* line = new QListWidgetItem(item->icon, item->paletteLabel);
    line->setData(kIdentifierRole, QString::fromStdString(identifier));
    toolbar_->insertItem(row, line);
    toolbar_->setCurrentItem(line);
}

void ZEVOToolbarCustomizeDialog::setToolbarIdentifiers(const std::vector<std::string>& identifiers)
{
    toolbar_->clear();
    for (const std::string& identifier : identifiers) {
        // Read again for each identifier, since the row just inserted counts: for a, b, a the
        // second a is skipped unless mayRepeat() allows it.
        const std::vector<std::string> shown = this->identifiers();
        if (mayRepeat(identifier) || std::find(shown.begin(), shown.end(), identifier) == shown.end())
            insertRow(toolbar_->count(), identifier);
    }
    // Removes the highlight but not the current row, which stays on the last row inserted.
    toolbar_->clearSelection();
    updateButtons();
}

void ZEVOToolbarCustomizeDialog::addIdentifier(const std::string& identifier)
{
    if (!mayRepeat(identifier)) {
        const std::vector<std::string> shown = identifiers();
        const auto it = std::find(shown.begin(), shown.end(), identifier);
        if (it != shown.end()) {
            toolbar_->setCurrentRow(int(it - shown.begin()));
            return;
        }
    }
    // currentRow() is -1 without a current row, and the item then goes last. With row 0 of three
    // current, it is inserted at 1.
    const int selected = toolbar_->currentRow();
    insertRow(selected >= 0 ? selected + 1 : toolbar_->count(), identifier);
    updateButtons();
}

void ZEVOToolbarCustomizeDialog::removeSelected()
{
    const int row = toolbar_->currentRow();
    if (row < 0)
        return;
    // takeItem() only detaches the row and hands over ownership, so it has to be deleted here.
    delete toolbar_->takeItem(row);
    updateButtons();
}

void ZEVOToolbarCustomizeDialog::moveSelected(int by)
{
    const int row = toolbar_->currentRow();
    const int target = row + by;
    // Checked before the row is taken out, so a refused move leaves the list whole. The test of
    // row is needed by itself: without a current row, -1 + 1 gives target 0, which could pass the
    // other two.
    if (row < 0 || target < 0 || target >= toolbar_->count())
        return;
    QListWidgetItem* item = toolbar_->takeItem(row);
    // The target counts in the list without the row. Moving A down in A, B, C leaves B, C, and
    // inserting at 1 gives B, A, C.
    toolbar_->insertItem(target, item);
    toolbar_->setCurrentRow(target);
    updateButtons();
}

void ZEVOToolbarCustomizeDialog::offerSizeMode(int mode)
{
    // Without the blocker, ticking the box here would emit sizeModeChanged as if the user had
    // changed the size.
    const QSignalBlocker quiet(smallSize_);
    smallSize_->setChecked(mode == 2);
    smallSize_->show();
}

void ZEVOToolbarCustomizeDialog::useDefaultSet() { setToolbarIdentifiers(defaults_); }

void ZEVOToolbarCustomizeDialog::updateButtons()
{
    const int row = toolbar_->currentRow();
    add_->setEnabled(!available_->selectedItems().isEmpty());
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    // Without the first test, row -1 would enable the button on any list that has rows, as -1 + 1
    // is below the count.
    down_->setEnabled(row >= 0 && row + 1 < toolbar_->count());
}
