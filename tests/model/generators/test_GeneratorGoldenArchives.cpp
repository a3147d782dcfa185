// Each generator class against an archive an earlier build wrote: the same
// generator encodes to the same bytes, and the file decodes to that
// generator and encodes back unchanged.

#include "GoldenArchive.h"
#include "ZEVOGeneratorSamples.h"

#include "DefaultsStorage.h"
#include "KeyedUnarchiver.h"
#include "UserDefaults.h"

#include <functional>
#include <memory>

namespace {

using namespace gensamples;

// Pairs a kept archive with a function that builds the generator it should hold, and runs two
// tests on each pair. One encodes a newly made generator and compares the bytes with the file; the
// other decodes the file, compares the main settings and encodes the result again.
struct Golden {
    const char* file;
    std::function<std::unique_ptr<ZEVOGenerator>()> make;
};

const Golden kGenerators[] = {
    {"model/golden/ZEVOGenerator.archive", base},          {"model/golden/ZEVOMasterOutput.archive", master},
    {"model/golden/ZEVOPeriodicSignal.archive", periodic}, {"model/golden/ZEVONoiseSignal.archive", noise},
    {"model/golden/ZEVOSweptSine.archive", sweep},         {"model/golden/ZEVOAUGenerator.archive", hosted},
};

class GeneratorGoldenArchives : public ::testing::TestWithParam<Golden> {
protected:
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }
};

} // namespace

TEST_P(GeneratorGoldenArchives, TheSameGeneratorEncodesToTheKeptBytes)
{
    golden::expectSameAsFile(GetParam().file, golden::encoded(*GetParam().make()));
}

TEST_P(GeneratorGoldenArchives, TheKeptArchiveDecodesToTheSameGenerator)
{
    // When the archives are being written, the bytes come from a new encoding, so decoding does
    // not depend on a file that may not exist yet.
    const tsl::Data kept = golden::writing() ? golden::encoded(*GetParam().make()) : golden::read(GetParam().file);
    tsl::KeyedUnarchiver unarchiver(kept);
    const auto decoded = unarchiver.decodeOwnedObject<ZEVOGenerator>("root");
    ASSERT_NE(decoded, nullptr);
    const auto made = GetParam().make();
    // The decoding asks for the base class, so the archived class name shows that the right
    // derived class was created.
    EXPECT_EQ(decoded->archiveClassName(), made->archiveClassName());
    EXPECT_EQ(decoded->uniqueID(), made->uniqueID());
    EXPECT_EQ(decoded->signalAmplitude(), made->signalAmplitude());
    EXPECT_EQ(decoded->panValue(), made->panValue());
    golden::expectSameAsFile(golden::decodedFile(GetParam().file), golden::encoded(*decoded));
}

// Test names may hold only letters, digits and underscores, so the file path cannot be used as it
// is.
INSTANTIATE_TEST_SUITE_P(EachClass, GeneratorGoldenArchives, ::testing::ValuesIn(kGenerators),
                         [](const auto& info) { return golden::testName(info.param.file); });
