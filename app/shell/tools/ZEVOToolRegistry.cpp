/*
 * Keeps the tool kinds and their windows in two layers: each kind has a list of plain pointers to
 * its open windows, while one separate list owns the windows themselves. Creating a window enters
 * it in both; closing takes it from the kind's list at once and leaves the owning list to a
 * numbered timer. Window code can call back into the registry while it is shown, closed or
 * destroyed, so lists are copied before such calls and entries are removed before their window is
 * freed. Signals tell listeners when kinds or lists change.
 */
#include "ZEVOToolRegistry.h"

#include "ScriptingApplication.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInLoader.h"
#include "ZVOLiveModuleCore.h"
#include "ZVOPreferencesPane.h"

#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// One transparent pixel gives a non-null icon that shows nothing.
QIcon blankIcon()
{
    QPixmap pixmap(1, 1);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

} // namespace

ZEVOToolRegistry::ZEVOToolRegistry(QObject* parent) : QObject(parent) {}

// The kind lists and pending numbers go first, so a window being destroyed finds no pointer to
// itself. Each window also leaves the owning list before it is freed, which keeps that list valid
// for calls from its destructor. All this happens before the members go, so built-in classes
// outlive their windows.
ZEVOToolRegistry::~ZEVOToolRegistry()
{
    // A window going away may still ask the registry about itself.
    for (ZEVOToolKind& kind : kinds_)
        kind.modules.clear();
    pendingDeletion_.clear();
    while (!all_.empty()) {
        std::unique_ptr<ZEVOPlugIn> module = std::move(all_.back());
        all_.pop_back();
        module.reset();
    }
}

bool ZEVOToolRegistry::addTool(const std::string& bundleName, ZEVOPlugInClass* principalClass,
                               const std::string& shortName, const QIcon& icon, const std::string& scriptKey)
{
    if (!principalClass)
        return false;
    const std::string preferred = principalClass->plugInPreferredName();
    ZEVOToolKind kind;
    kind.principalClass = principalClass;
    kind.name = preferred.empty() ? bundleName : preferred;
    // Refusal comes before the preferences page is asked for, so a duplicate kind has no page made
    // for it. The first registration under a name stays.
    if (indexOfKind(kind.name)) {
        std::fprintf(stderr, "Tool kind \"%s\" is registered already; %s is not registered again\n", kind.name.c_str(),
                     bundleName.c_str());
        return false;
    }
    kind.bundleName = bundleName;
    kind.label = shortName.empty() ? bundleName : shortName;
    kind.scriptKey = scriptKey;
    kind.hasIcon = !icon.isNull();
    kind.icon = kind.hasIcon ? icon : blankIcon();
    if (principalClass->hasPreferencesPane())
        kind.preferencesPane = principalClass->preferencesPane();
    // The page carries the bundle's name, as the kind's menu and toolbar
    // items do.
    if (ZVOPreferencesPane* pane = kind.preferencesPane) {
        pane->setIdentifier(bundleName);
        pane->setLabel(kind.label);
        pane->setPaletteLabel(bundleName);
        pane->setImage(icon);
    }
    // The kind is complete before it is stored and announced. Its index is its position, so the
    // first kind is announced as 0.
    kinds_.push_back(std::move(kind));
    emit kindRegistered(static_cast<int>(kinds_.size() - 1));
    return true;
}

bool ZEVOToolRegistry::addBuiltInTool(std::unique_ptr<ZEVOPlugInClass> principalClass, const std::string& bundleName,
                                      const QIcon& icon, const std::string& scriptKey)
{
    // The plain pointer is taken before the move empties the owner. The class is stored before
    // registration, and it stays stored even if addTool refuses the kind.
    ZEVOPlugInClass* cls = principalClass.get();
    builtInClasses_.push_back(std::move(principalClass));
    return addTool(bundleName, cls, bundleName, icon, scriptKey);
}

void ZEVOToolRegistry::loadPlugIns(const std::vector<std::string>& folders)
{
    // A file that fails to load is skipped and the next is tried. The order of the paths becomes
    // the order of the kinds.
    for (const std::string& path : ZEVOPlugInLoader::allBundles(folders))
        if (std::optional<ZEVOLoadedPlugIn> plugIn = ZEVOPlugInLoader::load(path))
            addTool(plugIn->bundleName, plugIn->principalClass, plugIn->shortName, plugIn->icon, plugIn->scriptKey);
}

std::optional<std::size_t> ZEVOToolRegistry::indexOfKind(const std::string& name) const
{
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i].name == name)
            return i;
    return std::nullopt;
}

ZEVOPlugInClass* ZEVOToolRegistry::getPrincipalClassOfPlugIn(const std::string& name) const
{
    const auto index = indexOfKind(name);
    return index ? kinds_[*index].principalClass : nullptr;
}

const std::vector<ZEVOPlugIn*>* ZEVOToolRegistry::getModuleArrayForPlugIn(const std::string& name) const
{
    const auto index = indexOfKind(name);
    return index ? &kinds_[*index].modules : nullptr;
}

// Compares addresses and does not look into the window, so a pointer whose window is already gone
// is simply not found.
std::optional<std::size_t> ZEVOToolRegistry::kindOfModule(const ZEVOPlugIn* module) const
{
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        const auto& modules = kinds_[i].modules;
        if (std::find(modules.begin(), modules.end(), module) != modules.end())
            return i;
    }
    return std::nullopt;
}

// With no window open, "Scope" stays "Scope"; with two open, the next is "Scope 3". Numbers follow
// the count, not the names in use: closing the first of three and opening another gives "Scope 3"
// again.
std::string ZEVOToolRegistry::windowName(const std::string& kind, std::size_t openCount)
{
    return openCount == 0 ? kind : kind + " " + std::to_string(openCount + 1);
}

ZEVOPlugIn* ZEVOToolRegistry::createModule(const std::string& kindName)
{
    const auto index = indexOfKind(kindName);
    if (!index)
        return nullptr;
    ZEVOToolKind& kind = kinds_[*index];
    // The name is built before the new window is listed, so the count covers the windows already
    // there.
    std::unique_ptr<ZEVOPlugIn> created =
        kind.principalClass->initWithWindowName(windowName(kindName, kind.modules.size()));
    if (!created)
        return nullptr;
    ZEVOPlugIn* module = created.get();
    kind.modules.push_back(module);
    all_.push_back(std::move(created));
    // The window is in both lists before listeners hear of it, and has its scripting container
    // before it is shown. It passes itself as the sender when it is a QObject, and null otherwise.
    emit modulesChanged();
    if (auto* scriptable = dynamic_cast<ZEVOScriptingContainment*>(module))
        scriptable->setContainer(&tsl::ScriptingApplication::shared(), {});
    module->showWindow(dynamic_cast<QObject*>(module));
    return module;
}

bool ZEVOToolRegistry::removeModule(ZEVOPlugIn* module)
{
    // A second call for the same window finds no kind and answers false, and the pending entry
    // keeps it from starting a second timer.
    bool found = false;
    if (const auto index = kindOfModule(module)) {
        auto& modules = kinds_[*index].modules;
        modules.erase(std::find(modules.begin(), modules.end(), module));
        found = true;
        emit modulesChanged();
    }
    // Tested after the signal, since a listener may have freed the window by then; in that case no
    // timer is started.
    if (holdsModule(module) && !pendingDeletion_.count(module)) {
        const std::uint64_t number = ++nextDeletion_;
        pendingDeletion_[module] = number;
        // Suppose a window gets number 1 and is freed early, and a new window at the same address
        // is closed with number 2. Timer 1 then finds 2 and does nothing; timer 2 frees the
        // window. The registry is the timer's context, so no timer fires after the registry is
        // gone.
        QTimer::singleShot(kDeleteDelayMilliseconds, this, [this, module, number] {
            const auto it = pendingDeletion_.find(module);
            if (it != pendingDeletion_.end() && it->second == number)
                deleteModule(module);
        });
    }
    return found;
}

void ZEVOToolRegistry::deleteModule(ZEVOPlugIn* module)
{
    // Dropping the number disarms a timer still running for this window. The pointer leaves its
    // kind's list before the window is freed, so no list points to a dead window.
    pendingDeletion_.erase(module);
    if (const auto index = kindOfModule(module)) {
        auto& modules = kinds_[*index].modules;
        modules.erase(std::find(modules.begin(), modules.end(), module));
        emit modulesChanged();
    }
    dropFromAll(module);
}

void ZEVOToolRegistry::dropFromAll(ZEVOPlugIn* module)
{
    const auto it = std::find_if(all_.begin(), all_.end(), [module](const auto& m) { return m.get() == module; });
    if (it == all_.end())
        return;
    // Ownership moves to a local and the empty slot is erased before the window is destroyed. Its
    // destructor may thus query or change the owning list without meeting a half-removed entry.
    std::unique_ptr<ZEVOPlugIn> owned = std::move(*it);
    all_.erase(it);
    owned.reset();
}

bool ZEVOToolRegistry::holdsModule(const ZEVOPlugIn* module) const
{
    return std::any_of(all_.begin(), all_.end(), [module](const auto& m) { return m.get() == module; });
}

std::size_t ZEVOToolRegistry::totalToolCount() const
{
    std::size_t count = 0;
    forEachModule([&count](std::size_t, ZEVOPlugIn* module) {
        if (!module->isLiveTool())
            return;
        // A window counts when it says it is live, has the live core and is armed; a live but
        // disarmed one adds nothing.
        if (auto* live = dynamic_cast<ZVOLiveModuleCore*>(module); live && live->isArmed())
            ++count;
    });
    return count;
}

void ZEVOToolRegistry::showAllModules()
{
    forEachModule([](std::size_t, ZEVOPlugIn* module) {
        if (module->isModuleHidden())
            return;
        module->showWindow(dynamic_cast<QObject*>(module));
        if (module->isLiveTool())
            if (auto* live = dynamic_cast<ZVOLiveModuleCore*>(module))
                live->refreshModuleWindowPosition();
    });
}

void ZEVOToolRegistry::closeAllModules(QObject* sender)
{
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        // Closing changes the kind's list, so the loop walks a copy. The ownership test skips
        // windows freed while an earlier one closed.
        const std::vector<ZEVOPlugIn*> modules = kinds_[k].modules;
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            if (holdsModule(*it))
                (*it)->closeModule(sender);
    }
}

void ZEVOToolRegistry::hideModules(bool hide, const std::string& kind)
{
    if (const auto index = indexOfKind(kind)) {
        const std::vector<ZEVOPlugIn*> modules = kinds_[*index].modules;
        for (ZEVOPlugIn* module : modules)
            module->setModuleHidden(hide);
    }
}

void ZEVOToolRegistry::replaceKindModules(std::size_t kind, std::vector<std::unique_ptr<ZEVOPlugIn>> modules)
{
    // The kind's list is emptied before the old windows are freed, so their destructors find no
    // trace of themselves in it. Listeners get one signal for the whole exchange, once the new
    // windows are in both lists.
    const std::vector<ZEVOPlugIn*> previous = kinds_[kind].modules;
    kinds_[kind].modules.clear();
    for (ZEVOPlugIn* module : previous) {
        pendingDeletion_.erase(module);
        dropFromAll(module);
    }
    for (auto& module : modules) {
        kinds_[kind].modules.push_back(module.get());
        all_.push_back(std::move(module));
    }
    emit modulesChanged();
}

std::vector<std::string>
ZEVOToolRegistry::replaceAllModules(std::vector<std::vector<std::unique_ptr<ZEVOPlugIn>>> lists,
                                    const std::vector<std::string>* names)
{
    std::vector<std::string> missing;
    if (!names) {
        // By position, the shorter side sets the limit: with five kinds and three lists, the last
        // two kinds keep their windows. Lists beyond the last kind are freed with the parameter.
        const std::size_t n = std::min(kinds_.size(), lists.size());
        for (std::size_t k = 0; k < n; ++k)
            replaceKindModules(k, std::move(lists[k]));
        return missing;
    }
    std::vector<bool> matched(names->size(), false);
    // A list is moved out when its name matches, and kind names are unique, so no list goes to two
    // kinds. If a saved name occurs twice, the later list replaces the earlier one. Kinds that no
    // saved name matches keep their present windows.
    for (std::size_t k = 0; k < kinds_.size(); ++k)
        for (std::size_t i = 0; i < names->size() && i < lists.size(); ++i)
            if ((*names)[i] == kinds_[k].name) {
                replaceKindModules(k, std::move(lists[i]));
                matched[i] = true;
            }
    for (std::size_t i = 0; i < names->size(); ++i)
        if (!matched[i])
            missing.push_back((*names)[i]);
    return missing;
}
