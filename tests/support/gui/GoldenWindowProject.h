#pragma once
// A tool window kept as a project of its own under one name, as the golden
// tests of the level windows write and compare it.

#include "GoldenArchive.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <memory>

namespace golden {

template <class Window> struct WindowProject {
    // The kept file, under tests/, and the window's key in it.
    const char* file;
    const char* name;

    tsl::Data saved(const Window* w) const
    {
        tsl::KeyedArchiver project;
        project.encodeObject(name, w);
        return project.encodedData();
    }

    std::unique_ptr<Window> decoded(const tsl::Data& bytes) const
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        return unarchiver.decodeOwnedObject<Window>(name);
    }

    // Writes the kept project when asked to; otherwise what `w` saves and
    // what the kept project holds decode to equal settings.
    void expectSettingsAsKept(const Window* w) const
    {
        const tsl::Data bytes = saved(w);
        if (writing()) {
            write(file, bytes);
            return;
        }
        const tsl::Data kept = read(file);
        ASSERT_FALSE(kept.empty());
        const std::unique_ptr<Window> a = decoded(bytes);
        const std::unique_ptr<Window> b = decoded(kept);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->settings(), b->settings());
    }
};

} // namespace golden
