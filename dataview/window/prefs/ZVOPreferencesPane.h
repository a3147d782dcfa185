#pragma once
// The base of a tool kind's page in the preferences window.
//
// A subclass builds its controls in its constructor and hands the page to
// setPreferencesView(); it overrides setUserDefaults() to register its
// kind's defaults (keys beginning with the kind's name) from the values its
// controls start with, then to show the stored values, and minSize() and
// maxSize() with its page's limits. Panes are made with load(), which runs
// setUserDefaults() exactly once, after the constructor has built the page:
//
//   ZVOPreferencesPane* MyToolClass::preferencesPane() {
//       if (!pane_)
//           pane_ = ZVOPreferencesPane::load<MyToolPrefsPane>();
//       return pane_.get();
//   }
//
// The kind keeps the pane for the life of the process; the application
// names it (identifier, labels, image) and the preferences window shows its
// view. The pane owns the view and frees it with itself; a window that is
// freed first frees the view it holds, and the pane then answers nullptr.
// Main thread only.

#include "ZVOPrefPaneCore.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

class ZVOPreferencesPane : public ZVOPrefPaneCore {
public:
    ZVOPreferencesPane() = default;
    ~ZVOPreferencesPane() override;
    ZVOPreferencesPane(const ZVOPreferencesPane&) = delete;
    ZVOPreferencesPane& operator=(const ZVOPreferencesPane&) = delete;

    // A new pane whose page is built and whose defaults are registered.
    template <class Pane, class... Args> static std::unique_ptr<Pane> load(Args&&... args)
    {
        auto pane = std::make_unique<Pane>(std::forward<Args>(args)...);
        pane->awakeFromNib();
        return pane;
    }

    // Runs setUserDefaults() the first time it is called, and never again.
    void awakeFromNib();

    // Empty: a page with settings of its own overrides it.
    void setUserDefaults() override {}

    std::string identifier() const override { return identifier_; }
    void setIdentifier(const std::string& identifier) override { identifier_ = identifier; }
    std::string label() const override { return label_; }
    void setLabel(const std::string& label) override { label_ = label; }
    std::string paletteLabel() const override { return paletteLabel_; }
    void setPaletteLabel(const std::string& paletteLabel) override { paletteLabel_ = paletteLabel; }
    QIcon image() const override { return image_; }
    void setImage(const QIcon& image) override { image_ = image; }
    QWidget* preferencesView() const override { return view_; }
    // Takes the page; the previous one is freed.
    void setPreferencesView(QWidget* view) override;

    // 0 x 0: every page with controls overrides both.
    QSize minSize() const override { return {0, 0}; }
    QSize maxSize() const override { return {0, 0}; }

private:
    std::string identifier_;
    std::string label_;
    std::string paletteLabel_;
    QIcon image_;
    // The window that shows the page may free it with itself.
    QPointer<QWidget> view_;
    bool awake_ = false;
};
