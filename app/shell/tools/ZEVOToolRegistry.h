#pragma once
// The registry of tool kinds and every open tool window.
//
// Kinds are registered once, at launch, in order: the plug-ins found, then
// the built-in kinds. Each has a list of its open windows; beside them the
// list of all windows owns every window. A closing window leaves its kind's
// list at once and the list of all windows (which frees it) half a second
// later, so that it may finish whatever closed it. Main thread only.

#include <QIcon>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZEVOPlugIn;
class ZEVOPlugInClass;
class ZVOPreferencesPane;

struct ZEVOToolKind {
    ZEVOPlugInClass* principalClass = nullptr;
    // The registry's key: the class's preferred name, else the bundle name.
    std::string name;
    // The name the menus, the toolbar and the preferences carry.
    std::string bundleName;
    // The toolbar label: the short name, else the bundle name.
    std::string label;
    // The application's script element key that lists the kind's windows;
    // empty when the kind declares none.
    std::string scriptKey;
    // A blank 1 x 1 image when the kind has none.
    QIcon icon;
    bool hasIcon = false;
    // The kind's preferences page, when it has one (owned by the kind),
    // named after the bundle, with the kind's label and icon.
    ZVOPreferencesPane* preferencesPane = nullptr;
    // The kind's open windows, in creation or load order.
    std::vector<ZEVOPlugIn*> modules;
};

class ZEVOToolRegistry : public QObject {
    Q_OBJECT
public:
    // How long a closed window stays in the list of all windows.
    static constexpr int kDeleteDelayMilliseconds = 500;

    explicit ZEVOToolRegistry(QObject* parent = nullptr);
    ~ZEVOToolRegistry() override;

    // Registers one kind: its class is asked for its preferred name and, when
    // it has one, its preferences page, once. A kind whose name is registered
    // already is refused (answers false, with a console line).
    bool addTool(const std::string& bundleName, ZEVOPlugInClass* principalClass, const std::string& shortName,
                 const QIcon& icon, const std::string& scriptKey = {});
    // A kind the registry owns.
    bool addBuiltInTool(std::unique_ptr<ZEVOPlugInClass> principalClass, const std::string& bundleName,
                        const QIcon& icon, const std::string& scriptKey = {});
    // Registers every tool plug-in found below the folders.
    void loadPlugIns(const std::vector<std::string>& folders);

    std::size_t kindCount() const { return kinds_.size(); }
    const ZEVOToolKind& kind(std::size_t index) const { return kinds_.at(index); }
    std::optional<std::size_t> indexOfKind(const std::string& name) const;
    // nullptr for a kind that is not registered.
    ZEVOPlugInClass* getPrincipalClassOfPlugIn(const std::string& name) const;
    const std::vector<ZEVOPlugIn*>* getModuleArrayForPlugIn(const std::string& name) const;
    // The kind whose list holds the window.
    std::optional<std::size_t> kindOfModule(const ZEVOPlugIn* module) const;

    // "Kind", or "Kind N" with N the number of open windows plus 1.
    static std::string windowName(const std::string& kind, std::size_t openCount);
    // Makes, lists and shows a window of the kind; nullptr for a kind that is
    // not registered. The window gets the application as its scripting
    // container when it answers that.
    ZEVOPlugIn* createModule(const std::string& kind);
    // Takes the window out of its kind's list and frees it later. Answers
    // whether a kind held it.
    bool removeModule(ZEVOPlugIn* module);
    // Frees the window now, when the registry holds it.
    void deleteModule(ZEVOPlugIn* module);
    bool holdsModule(const ZEVOPlugIn* module) const;
    const std::vector<std::unique_ptr<ZEVOPlugIn>>& allModuleInstances() const { return all_; }

    // Every listed window of every kind, kind by kind and in list order, on a
    // copy of the lists: a window that leaves the registry meanwhile is
    // skipped.
    template <class Visit> void forEachModule(Visit visit) const
    {
        for (std::size_t k = 0; k < kinds_.size(); ++k) {
            const std::vector<ZEVOPlugIn*> modules = kinds_[k].modules;
            for (ZEVOPlugIn* module : modules)
                if (holdsModule(module))
                    visit(k, module);
        }
    }

    // Armed live windows of all kinds.
    std::size_t totalToolCount() const;

    // Shows every window that is not hidden; live ones also take their stored
    // position.
    void showAllModules();
    // Closes every window, kind by kind and last first, with sender (the
    // delegate) so that none asks.
    void closeAllModules(QObject* sender);
    void hideModules(bool hide, const std::string& kind);

    // Puts windows read from a project into the registry: each saved list
    // replaces the list of the kind of its saved name. Without names
    // (older projects) the lists go by position. Answers the saved names
    // that match no kind, in saved order; their windows are freed.
    std::vector<std::string> replaceAllModules(std::vector<std::vector<std::unique_ptr<ZEVOPlugIn>>> lists,
                                               const std::vector<std::string>* names);

signals:
    // A kind joined; its preferences page, if any, is ready for the window.
    void kindRegistered(int index);
    // A window joined or left a kind's list.
    void modulesChanged();

private:
    void replaceKindModules(std::size_t kind, std::vector<std::unique_ptr<ZEVOPlugIn>> modules);
    void dropFromAll(ZEVOPlugIn* module);

    std::vector<ZEVOToolKind> kinds_;
    std::vector<std::unique_ptr<ZEVOPlugInClass>> builtInClasses_;
    std::vector<std::unique_ptr<ZEVOPlugIn>> all_;
    // Closed windows waiting to be freed, each with the number of its timer,
    // so that a timer never frees a later window at the same address.
    std::map<ZEVOPlugIn*, std::uint64_t> pendingDeletion_;
    std::uint64_t nextDeletion_ = 0;
};
