/*
 * Turns plug-in files on disk into records the tool registry can add. The folder list feeds the
 * scan, and the scan's sorted paths are loaded one at a time. Loading checks the embedded metadata
 * first, then creates the root object, then compares what the metadata declares with what that
 * object says of itself. Any mismatch ends in a console line and an empty result, so one bad file
 * does not stop the rest.
 */
#include "ZEVOPlugInLoader.h"

#include "ZEVOPlugIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

#include <algorithm>
#include <cstdio>

namespace {

// Element keys are words of a script's specifier ("FFTAnalyzers[1]").
bool isScriptKey(const std::string& key)
{
    // The ranges cover ASCII alone, so the locale has no say and accented letters are refused. The
    // empty test must come first because front() needs a character. "FFTAnalyzers" and "Scope2"
    // pass; "2Scope" and "FFT Analyzers" do not.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return !key.empty() && letter(key.front())
        && std::all_of(key.begin(), key.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

} // namespace

std::vector<std::string> ZEVOPlugInLoader::standardFolders()
{
    std::vector<std::string> folders;
#ifdef TESSALINE_PLUGIN_BUILD_DIR
    folders.emplace_back(TESSALINE_PLUGIN_BUILD_DIR);
#endif
    // The path is cleaned so that "/opt/app/bin/../lib/tessaline/plugins" becomes
    // "/opt/app/lib/tessaline/plugins". The duplicate test below compares text, so it needs that
    // plain form. The application object must exist before its directory can be asked for.
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/tessaline/plugins"));
    if (std::find(folders.begin(), folders.end(), installed.toStdString()) == folders.end())
        folders.push_back(installed.toStdString());
    return folders;
}

std::vector<std::string> ZEVOPlugInLoader::allBundles(const std::vector<std::string>& folders)
{
    std::vector<std::string> out;
    for (const std::string& folder : folders) {
        std::vector<std::string> found;
        QDirIterator it(QString::fromStdString(folder), {QStringLiteral("*.so")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            found.push_back(it.next().toStdString());
        // The iterator promises no order. Sorting within the folder makes registration repeatable,
        // and appending folder by folder lets an earlier folder's kind win when two share a name.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::optional<ZEVOLoadedPlugIn> ZEVOPlugInLoader::load(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QPluginLoader loader(file);
    // The metadata can be read without loading the library, so a foreign library is turned away
    // before its code runs. An unreadable file has empty metadata and fails here too.
    if (loader.metaData().value(QStringLiteral("IID")).toString() != QLatin1String(ZEVOPlugInClass_iid)) {
        std::fprintf(stderr, "%s is not a Tessaline tool plug-in\n", path.c_str());
        return std::nullopt;
    }
    // This call loads the library and creates the root object. The local loader's end does not
    // unload it, so the pointer stays valid after return.
    auto* principal = qobject_cast<ZEVOPlugInClass*>(loader.instance());
    if (!principal) {
        std::fprintf(stderr, "Tool plug-in %s gives no principal class: %s\n", path.c_str(),
                     loader.errorString().toLocal8Bit().constData());
        return std::nullopt;
    }

    const QJsonObject metaData = loader.metaData().value(QStringLiteral("MetaData")).toObject();
    const auto text = [&metaData](const char* key) {
        return metaData.value(QLatin1String(key)).toString().toStdString();
    };
    ZEVOLoadedPlugIn plugIn;
    plugIn.bundleName = QFileInfo(file).completeBaseName().toStdString();
    plugIn.principalClass = principal;
    plugIn.shortName = text(ZEVOToolShortNameKey);
    plugIn.kind = text(ZEVOToolKindKey);
    plugIn.scriptKey = text(ZEVOToolScriptKeyKey);
    // The registry files the kind under its class's name: metadata naming
    // another would give its script list to a kind that is not there.
    const std::string preferred = principal->plugInPreferredName();
    // The same choice as in the registry's addTool; the two must stay alike, or a kind accepted
    // here could be filed under another name.
    const std::string& kind = preferred.empty() ? plugIn.bundleName : preferred;
    if (!plugIn.kind.empty() && plugIn.kind != kind) {
        std::fprintf(stderr, "Tool plug-in %s declares the kind \"%s\" but is \"%s\"\n", path.c_str(),
                     plugIn.kind.c_str(), kind.c_str());
        return std::nullopt;
    }
    if (!plugIn.scriptKey.empty() && !isScriptKey(plugIn.scriptKey)) {
        std::fprintf(stderr, "Tool plug-in %s declares the script key \"%s\", which is no plain name\n", path.c_str(),
                     plugIn.scriptKey.c_str());
        return std::nullopt;
    }
    // Bundle "Scope" looks for ":/images/ScopeToolIcon". Resources compiled into the plug-in exist
    // once its library is loaded, so this comes after the root object is made.
    const QString iconPath = QStringLiteral(":/images/%1ToolIcon").arg(QString::fromStdString(plugIn.bundleName));
    if (QFile::exists(iconPath))
        plugIn.icon = QIcon(iconPath);
    return plugIn;
}
