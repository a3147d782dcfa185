#pragma once
// What the preferences window asks of every page a tool kind brings, so that
// it handles all of them alike. ZVOPreferencesPane is the base every such
// page derives from. Main thread only.

#include <QIcon>
#include <QSize>

#include <string>

class QWidget;

class ZVOPrefPaneCore {
public:
    virtual ~ZVOPrefPaneCore() = default;

    // Registers the kind's user defaults and shows their values in the
    // page's controls; runs once, after the controls exist.
    virtual void setUserDefaults() = 0;

    // The page's name: the application sets it to the tool kind's name.
    virtual std::string identifier() const = 0;
    virtual void setIdentifier(const std::string& identifier) = 0;
    // The toolbar label and palette label of the page's item.
    virtual std::string label() const = 0;
    virtual void setLabel(const std::string& label) = 0;
    virtual std::string paletteLabel() const = 0;
    virtual void setPaletteLabel(const std::string& paletteLabel) = 0;
    // The toolbar image: the tool kind's icon.
    virtual QIcon image() const = 0;
    virtual void setImage(const QIcon& image) = 0;
    // The page the window shows; nullptr before the page is built.
    virtual QWidget* preferencesView() const = 0;
    virtual void setPreferencesView(QWidget* view) = 0;

    // The smallest and largest content size of the page; the window limits
    // its content to them while it shows the page.
    virtual QSize minSize() const = 0;
    virtual QSize maxSize() const = 0;
};
