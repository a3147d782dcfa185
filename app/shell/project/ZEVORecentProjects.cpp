/*
 * Keeps the recent list in the user defaults with no copy in memory: each addition reads the
 * stored list, reorders it and writes it back whole.
 */
#include "ZEVORecentProjects.h"

#include "UserDefaults.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>

std::vector<std::string> ZEVORecentProjects::paths() const
{
    std::vector<std::string> out;
    for (const tsl::Value& v : defaults_.arrayForKey(ZEVORecentProjectsKey))
        if (const std::string* s = v.string(); s && !s->empty())
            out.push_back(*s);
    return out;
}

void ZEVORecentProjects::add(const std::string& path)
{
    const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    std::vector<std::string> list = paths();
    // Erasing before inserting keeps a path from appearing twice: adding b to a, b, c gives b, a,
    // c.
    list.erase(std::remove(list.begin(), list.end(), absolute), list.end());
    list.insert(list.begin(), absolute);
    if (list.size() > kMaximumCount)
        list.resize(kMaximumCount);
    tsl::Array stored(list.begin(), list.end());
    defaults_.setObject(tsl::Value(std::move(stored)), ZEVORecentProjectsKey);
}
