// DNS-SD tests run in namespaces of their own (PrivateDnsSdNetwork), which
// the process enters before any thread starts; each test then starts its
// own daemons there, or skips with the reason none could be made.

#include "DefaultsStorage.h"
#include "PrivateDnsSdNetwork.h"
#include "UserDefaults.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    tsl::test::PrivateDnsSdNetwork::enterNamespaces();
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
