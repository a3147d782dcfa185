/*
 * Couples each effect slot of the chain to a popup, a button and an editor window, and keeps the
 * three in step with what the chain holds. A popup choice runs through popupChosen to selectSlot,
 * the same path setAuProcessors takes for scripts, while the button only shows or closes the
 * window. The chain is the authority: after a change, updateSlotControls reads the slot's title
 * back from it. Editors point at the chain's instances, so removeAUView has to come before setSlot
 * or setSampleRate, and showCocoaViewForAU after them.
 */
#include "ZVOAUProcessingViewController.h"

#include "OVRAElement.h"
#include "ScriptCommand.h"
#include "ZEVOPlugInHost.h"
#include "ZVOAUViewController.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

ZVOAUProcessingViewController::ZVOAUProcessingViewController(QWidget* parent)
    : ZVOAUProcessingViewController(tsl::LV2World::shared(), parent)
{
}

ZVOAUProcessingViewController::ZVOAUProcessingViewController(tsl::LV2World& world, QWidget* parent)
    : QWidget(parent),
      chain_(std::make_unique<ZEVOEffectChain>(world)),
      uniqueID_(OVRAElement::calculateNewUniqueID())
{
    build();
}

// The editors go first: they point at the chain's instances.
ZVOAUProcessingViewController::~ZVOAUProcessingViewController()
{
    // reset() clears the pointer before it deletes the editor, so a close handler run during the
    // deletion would match no slot in auWindowClosed and touch no button.
    for (auto& editor : editors_)
        editor.reset();
}

void ZVOAUProcessingViewController::build()
{
    auto* grid = new QGridLayout(this);
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot) {
        auto* label = new QLabel(QStringLiteral("Processor %1").arg(slot + 1), this);
        auto* popup = new QComboBox(this);
        popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        popup->setObjectName(QStringLiteral("uiAUPopUpButton%1").arg(slot + 1));
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("Edit"));
        button->setCheckable(true);
        button->setEnabled(false);
        button->setObjectName(QStringLiteral("uiShowHideAUButton%1").arg(slot + 1));
        grid->addWidget(label, slot, 0);
        grid->addWidget(popup, slot, 1);
        grid->addWidget(button, slot, 2);
        popups_[static_cast<std::size_t>(slot)] = popup;
        buttons_[static_cast<std::size_t>(slot)] = button;
        auto editor = std::make_unique<ZVOAUViewController>();
        ZVOAUViewController* raw = editor.get();
        // The handler carries the editor's address, from which auWindowClosed finds the slot.
        editor->setCloseHandler([this, raw] { auWindowClosed(raw); });
        editors_[static_cast<std::size_t>(slot)] = std::move(editor);
        // activated and clicked come from the user, not from setCurrentIndex or setChecked, so
        // updateSlotControls can correct the controls without starting another selection.
        connect(popup, &QComboBox::activated, this, [this, slot] { popupChosen(slot); });
        connect(button, &QToolButton::clicked, this, [this, slot] { showHidePressed(slot); });
    }
    grid->setColumnStretch(1, 1);
    // Comes last because it walks the popup and button arrays, which the loop has to have filled.
    synchronizeForNewAUType();
}

void ZVOAUProcessingViewController::synchronizeForNewAUType()
{
    chain_->refreshList();
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot) {
        QComboBox* popup = popups_[static_cast<std::size_t>(slot)];
        // Clearing loses the selection; updateSlotControls restores it from the chain once the new
        // titles are in.
        popup->clear();
        for (const std::string& title : chain_->titles())
            popup->addItem(QString::fromStdString(title));
        updateSlotControls(slot);
    }
}

void ZVOAUProcessingViewController::updateSlotControls(int slot)
{
    QComboBox* popup = popups_[static_cast<std::size_t>(slot)];
    const int index = popup->findText(QString::fromStdString(chain_->slotTitle(slot)));
    // findText gives -1 for a title missing from the popup, and the first entry is then shown.
    popup->setCurrentIndex(index < 0 ? 0 : index);
    const bool filled = chain_->slotTitle(slot) != ZEVOEffectChain::kNoneTitle;
    QToolButton* button = buttons_[static_cast<std::size_t>(slot)];
    button->setEnabled(filled);
    if (!filled)
        button->setChecked(false);
}

bool ZVOAUProcessingViewController::selectSlot(int slot, const std::string& title)
{
    if (slot < 0 || slot >= ZEVOEffectChain::kSlotCount)
        return false;
    ZVOAUViewController* editor = editors_[static_cast<std::size_t>(slot)].get();
    // The editor lets go of the instances the change may free.
    editor->removeAUView();
    // False does not tell whether the slot is unchanged or now empty, so the title is read back
    // below instead of trusting the one asked for.
    const bool placed = chain_->setSlot(slot, title);
    const std::string now = chain_->slotTitle(slot);
    if (now == ZEVOEffectChain::kNoneTitle) {
        editor->close();
    } else {
        // Also needed after a refused title: the view was removed above although the slot still
        // holds its old effect.
        editor->showCocoaViewForAU(chain_->slotInstances(slot));
        editor->setName("Processor " + std::to_string(slot + 1) + ": " + now);
        // The window comes up only for an effect that was just placed; a refused title leaves it
        // shown or hidden as it was.
        if (placed && title != ZEVOEffectChain::kNoneTitle) {
            editor->show();
            buttons_[static_cast<std::size_t>(slot)]->setChecked(true);
        }
    }
    // Puts the popup back to the slot's real title when the choice was refused.
    updateSlotControls(slot);
    return placed;
}

void ZVOAUProcessingViewController::setSampleRate(double rate)
{
    // Written as a negation so that NaN is turned away along with zero and negative rates.
    if (!(rate > 0) || rate == chain_->sampleRate())
        return;
    // Every editor lets go first, since the rate change hosts all the slots again.
    for (auto& editor : editors_)
        editor->removeAUView();
    chain_->setSampleRate(rate);
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot) {
        if (chain_->slotTitle(slot) != ZEVOEffectChain::kNoneTitle)
            editors_[static_cast<std::size_t>(slot)]->showCocoaViewForAU(chain_->slotInstances(slot));
        updateSlotControls(slot);
    }
}

void ZVOAUProcessingViewController::popupChosen(int slot)
{
    // Read before selectSlot, which may set the popup to another entry.
    const std::string title = popups_[static_cast<std::size_t>(slot)]->currentText().toStdString();
    if (!selectSlot(slot, title))
        std::fprintf(stderr, "%s: %s\n", title.c_str(), chain_->lastErrorMessage().c_str());
    // The project is marked here and not in selectSlot, so setAuProcessors does not pass through
    // this.
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->setProjectNeedsSave(true);
}

void ZVOAUProcessingViewController::showHidePressed(int slot)
{
    ZVOAUViewController* editor = editors_[static_cast<std::size_t>(slot)].get();
    // Qt has already toggled the button when clicked arrives, so checked means the window is now
    // wanted.
    if (buttons_[static_cast<std::size_t>(slot)]->isChecked())
        editor->show();
    else
        editor->close();
}

void ZVOAUProcessingViewController::auWindowClosed(ZVOAUViewController* editor)
{
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot) {
        if (editors_[static_cast<std::size_t>(slot)].get() == editor) {
            buttons_[static_cast<std::size_t>(slot)]->setChecked(false);
            return;
        }
    }
}

void ZVOAUProcessingViewController::closeAUViewWindows()
{
    for (auto& editor : editors_)
        editor->close();
}

std::vector<std::string> ZVOAUProcessingViewController::auProcessors() const
{
    std::vector<std::string> titles;
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount; ++slot)
        titles.push_back(chain_->slotTitle(slot));
    return titles;
}

void ZVOAUProcessingViewController::setAuProcessors(const std::vector<std::string>& titles)
{
    // Two titles leave the third slot alone; a fourth title is ignored.
    for (int slot = 0; slot < ZEVOEffectChain::kSlotCount && slot < static_cast<int>(titles.size()); ++slot) {
        const auto& list = chain_->titles();
        // Checked ahead of selectSlot, whose false also covers a listed effect that cannot run;
        // only an unlisted title is a script error. The remaining titles are still applied.
        if (std::find(list.begin(), list.end(), titles[static_cast<std::size_t>(slot)]) == list.end()) {
            if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
                command->setScriptError(ZEVOEffectChain::kInvalidValueError, ZEVOEffectChain::kInvalidProcessorMessage);
            continue;
        }
        selectSlot(slot, titles[static_cast<std::size_t>(slot)]);
    }
}

void ZVOAUProcessingViewController::reportRenderErrors()
{
    ZEVOEffectChain::RenderStatus status;
    if (const std::int64_t errors = chain_->takeRenderErrors(&status))
        std::fprintf(stderr, "AudioUnitRender Error: %s (%lld)\n",
                     ZEVOEffectChain::renderStatusDescription(status).c_str(), static_cast<long long>(errors));
}
