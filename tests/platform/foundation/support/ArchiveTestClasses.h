/*
 * Gives archive tests an object graph with cycles to write and read back. A TestNode owns its
 * children, while its parent and peer are plain pointers that the archive has to restore as
 * references to the same objects. Encoding and decoding meet only through the key strings, so both
 * sides must use the same ones. Static counters let a test see how many nodes live and how often
 * one was decoded.
 */
#pragma once
// Small archivable classes for the archive tests: a tree node with owned
// children, a back reference and a free reference, and an unrelated class.

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <memory>
#include <string>
#include <vector>

struct TestNode : tsl::Archivable {
    // Both counters are shared by the whole program and are not reset here, so a test must reset
    // them or compare differences.
    static inline int alive = 0;
    static inline int decodes = 0;

    TestNode() { ++alive; }
    explicit TestNode(std::string n) : name(std::move(n)) { ++alive; }
    ~TestNode() override { --alive; }

    TestNode* add(std::string childName)
    {
        children.push_back(std::make_unique<TestNode>(std::move(childName)));
        // The pointer stays valid when the vector grows, because only the unique_ptr moves, not
        // the node.
        children.back()->parent = this;
        return children.back().get();
    }

    std::string archiveClassName() const override { return "TestNode"; }
    void encode(tsl::KeyedArchiver& a) const override
    {
        a.encodeString("name", name);
        a.encodeObjectArray("children", children);
        a.encodeObject("parent", parent);
        a.encodeObject("peer", peer);
    }
    void decode(tsl::KeyedUnarchiver& u) override
    {
        ++decodes;
        name = u.decodeString("name");
        children = u.decodeOwnedObjectArray<TestNode>("children");
        parent = u.decodeObject<TestNode>("parent");
        peer = u.decodeObject<TestNode>("peer");
    }

    std::string name;
    std::vector<std::unique_ptr<TestNode>> children;
    TestNode* parent = nullptr;
    TestNode* peer = nullptr;
};

struct TestOther : tsl::Archivable {
    std::string archiveClassName() const override { return "TestOther"; }
    void encode(tsl::KeyedArchiver&) const override {}
    void decode(tsl::KeyedUnarchiver&) override {}
};

struct TestValueHolder : tsl::Archivable {
    std::string archiveClassName() const override { return "TestValueHolder"; }
    void encode(tsl::KeyedArchiver& a) const override { a.encodeValue("value", value); }
    void decode(tsl::KeyedUnarchiver& u) override { value = u.decodeValue("value"); }
    tsl::Value value;
};

// Each name must equal what archiveClassName() returns. `inline` keeps a single registration
// however many sources include the header.
inline const tsl::ArchiveClassRegistration<TestNode> testNodeRegistration("TestNode");
inline const tsl::ArchiveClassRegistration<TestOther> testOtherRegistration("TestOther");
inline const tsl::ArchiveClassRegistration<TestValueHolder> testValueHolderRegistration("TestValueHolder");
