/*
 * Small helpers that read or write a whole file as raw bytes and list a folder's direct entries.
 */
#pragma once
// File reading for the MAT-file tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace mattest {

inline std::vector<std::uint8_t> readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& content)
{
    // The temporary stream closes at the end of this statement, so the content can be read back
    // right after.
    std::ofstream(path, std::ios::binary) << content;
}

// Every name in a folder, hidden ones included.
inline std::set<std::string> listDir(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace mattest
