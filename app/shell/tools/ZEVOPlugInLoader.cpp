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

std::vector<std::string> ZEVOPlugInLoader::standardFolders()
{
    std::vector<std::string> folders;
#ifdef TESSALINE_PLUGIN_BUILD_DIR
    folders.emplace_back(TESSALINE_PLUGIN_BUILD_DIR);
#endif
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
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::optional<ZEVOLoadedPlugIn> ZEVOPlugInLoader::load(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QPluginLoader loader(file);
    if (loader.metaData().value(QStringLiteral("IID")).toString() != QLatin1String(ZEVOPlugInClass_iid)) {
        std::fprintf(stderr, "%s is not a Tessaline tool plug-in\n", path.c_str());
        return std::nullopt;
    }
    auto* principal = qobject_cast<ZEVOPlugInClass*>(loader.instance());
    if (!principal) {
        std::fprintf(stderr, "Tool plug-in %s gives no principal class: %s\n", path.c_str(),
                     loader.errorString().toLocal8Bit().constData());
        return std::nullopt;
    }

    ZEVOLoadedPlugIn plugIn;
    plugIn.bundleName = QFileInfo(file).completeBaseName().toStdString();
    plugIn.principalClass = principal;
    plugIn.shortName = loader.metaData()
                           .value(QStringLiteral("MetaData"))
                           .toObject()
                           .value(QLatin1String(ZEVOToolShortNameKey))
                           .toString()
                           .toStdString();
    const QString iconPath = QStringLiteral(":/images/%1ToolIcon").arg(QString::fromStdString(plugIn.bundleName));
    if (QFile::exists(iconPath))
        plugIn.icon = QIcon(iconPath);
    return plugIn;
}
