#pragma once
// The signal generator's effect chain as the user sees it: three slots,
// each a popup ("None" and the installed effects) and a button that shows
// the slot's editor window. Owns the chain (ZEVOEffectChain) that the
// output renders through; main thread only.

#include "ZEVOEffectChain.h"

#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QToolButton;
class ZVOAUViewController;

class ZVOAUProcessingViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kChainName = "SigGen Output Processor";

    explicit ZVOAUProcessingViewController(QWidget* parent = nullptr);
    // Over `world`, which must outlive the controller.
    ZVOAUProcessingViewController(tsl::LV2World& world, QWidget* parent = nullptr);
    ~ZVOAUProcessingViewController() override;

    ZEVOEffectChain& chain() { return *chain_; }
    // The chain's identity as a script element, made once.
    const std::string& uniqueID() const { return uniqueID_; }
    bool hasActiveAUs() const { return chain_->hasActiveAUs(); }
    // Hosts the slots again at the rate; their editors follow.
    void setSampleRate(double rate);

    QComboBox* slotPopup(int slot) const { return popups_[static_cast<std::size_t>(slot)]; }
    QToolButton* showHideButton(int slot) const { return buttons_[static_cast<std::size_t>(slot)]; }
    ZVOAUViewController* viewController(int slot) const { return editors_[static_cast<std::size_t>(slot)].get(); }

    // Puts the effect of that title into the slot as the popup does. False
    // for a title that is not listed (the slot and its popup stay as they
    // were) or an effect that cannot run (the slot becomes "None").
    bool selectSlot(int slot, const std::string& title);
    // The three popups' titles, "None" for an empty slot.
    std::vector<std::string> auProcessors() const;
    // Scripts: the first three entries in slot order. Each title that is
    // not listed sets -1708 "Invalid value for AU processor." on the current
    // script command and leaves its slot as it was.
    void setAuProcessors(const std::vector<std::string>& titles);
    // Rebuilds the effect list and the popups.
    void synchronizeForNewAUType();
    void closeAUViewWindows();
    // Main thread, from the window's timer: reports render errors.
    void reportRenderErrors();

    // A slot's editor window closed: its button goes off.
    void auWindowClosed(ZVOAUViewController* editor);

private:
    void build();
    void popupChosen(int slot);
    void showHidePressed(int slot);
    void updateSlotControls(int slot);

    std::unique_ptr<ZEVOEffectChain> chain_;
    std::string uniqueID_;
    std::array<QComboBox*, ZEVOEffectChain::kSlotCount> popups_ {};
    std::array<QToolButton*, ZEVOEffectChain::kSlotCount> buttons_ {};
    std::array<std::unique_ptr<ZVOAUViewController>, ZEVOEffectChain::kSlotCount> editors_;
};
