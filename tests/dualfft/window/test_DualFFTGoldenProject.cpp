// Two dual FFT windows kept in a project by an earlier build: one with two
// measurements and a sweep on the first output, one with pink noise on the
// second, every option away from its default. Read back, each saves what
// that build saved, before it is shown and once it is, and shows the
// settings it read.

#include "DualFFTFixture.h"

#include "ArchiveClassRegistry.h"
#include "GoldenArchive.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODualFFTExcitationControls.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <plist/plist.h>

#include <string>
#include <vector>

using namespace tsl::test;

// Ties the archived class name to the type, so that decodeOwnedObject() can build a window from
// its record. As a static object it is registered before any test runs.
static const tsl::ArchiveClassRegistration<ZEVODualFFTWinController>
    registration(ZEVODualFFTWinController::kArchiveClassName);

namespace {

// Two files are kept because showing a window changes what it saves: this one is compared with
// windows that were never shown, the next one with windows after show().
const char* const kGolden = "dualfft/window/golden/TwoDualFFTAnalyzers.archive";
const char* const kGoldenShown = "dualfft/window/golden/TwoDualFFTAnalyzers.shown.archive";
// Left out of the comparison of shown windows only; the comparison of unshown ones covers these
// keys too.
const std::vector<std::string> kLayoutKeys {"ZEVOWindowContentWidthKey", "ZEVOWindowContentHeightKey",
                                            "ZEVOWindowFrameKey"};

// The option choices of one window, as its controls show them.
struct Choices {
    // Fields for popups hold the position of the chosen item, not its value.
    int span;
    int windowing;
    int averaging;
    int averages;
    double overlap;
    bool guardbanding;
    bool antialiasing;
    int function;
    int IRWindowing;
    // Belongs to the function chosen above, as the window remembers a scale type for each
    // function.
    int verticalScale;
    bool cursor1;
    // Item 0 is no output, so 1 and 2 are the first and second outputs.
    int output;
    int type;
    int weighting;
    int presends;
    // What is typed into the options, without a unit; the field below is what they show in return.
    const char* lowestFrequency;
    // The limit as the options show it: the nearest analysis line.
    const char* lowestShown;
};

// The two sets differ in every field, so a setting that leaks from one window into the other, or
// is dropped, shows up. The values are matched to the fields by position: a field added in the
// middle of Choices needs its value at the same place in both.
const Choices kFirst {1, 0, 2, 8, 25.0, true, false, 11, 5, 1, true, 1, 0, 0, 2, "100", "100.000 Hz"};
const Choices kSecond {2, 3, 1, 4, 50.0, false, true, 7, 2, 2, false, 2, 1, 1, 3, "400", "400.000 Hz"};

void choose(QComboBox* popup, int index) { popup->setCurrentIndex(index); }

// The window's own keys in the order it writes them, from one object of the
// archive: what a later build must still write.
std::vector<std::string> keysOf(const tsl::Data& bytes, const std::string& name)
{
    std::vector<std::string> keys;
    plist_t root = nullptr;
    // Data that is not a binary property list leaves root null, and the result is then an empty
    // list.
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return keys;
    // In a keyed archive "$top" maps each name to a UID, and that UID is the position of the
    // object in the "$objects" array. Both nodes belong to root and are not freed on their own.
    plist_t top = plist_dict_get_item(plist_dict_get_item(root, "$top"), name.c_str());
    plist_t objects = plist_dict_get_item(root, "$objects");
    uint64_t uid = 0;
    if (top && objects) {
        plist_get_uid_val(top, &uid);
        plist_t object = plist_array_get_item(objects, static_cast<uint32_t>(uid));
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(object, &it);
        char* key = nullptr;
        plist_t value = nullptr;
        // libplist allocates a new copy of each key, which the caller frees, and gives a null key
        // after the last item, which ends the loop. The value is only borrowed from the tree.
        for (plist_dict_next_item(object, it, &key, &value); key; plist_dict_next_item(object, it, &key, &value)) {
            keys.emplace_back(key);
            free(key);
            key = nullptr;
        }
        // The iterator is a separate allocation, which plist_free(root) does not release.
        free(it);
    }
    plist_free(root);
    // Sorted, so two lists are equal when they hold the same names, whatever order the keys were
    // written in.
    std::sort(keys.begin(), keys.end());
    return keys;
}

class DualFFTGoldenProject : public DualFFTFixture {
protected:
    void SetUp() override
    {
        DualFFTFixture::SetUp();
        // The devices the kept project names.
        useDevicePrefix("dualgolden-");
        // Plugged in only after the prefix is set, so that the loopback gets the identity the kept
        // project refers to. Without a match the reopened windows would not find their device.
        loop = plugLoop();
        ASSERT_NE(loop, nullptr);
    }

    // Sets each control and then calls its action, as a user's change would, since setting the
    // control alone need not reach the window. The order matters where one option depends on
    // another.
    void apply(ZEVODualFFTWinController* w, const Choices& c)
    {
        ZEVOFFTToolControls* controls = w->controls();
        // Guard-banding goes before the line count, because the list of counts offered depends on
        // it: the same position can mean 4410 lines without it and 3500 with it.
        controls->setGuardbanding(c.guardbanding);
        controls->guardbandingButtonAction();
        choose(controls->frequencySpanPopup(), c.span);
        w->frequencySpanPopupAction();
        // The shortest analysis keeps the measurements' blocks small.
        controls->setSpectralLinesText(
            std::to_string(ZEVOFFTOptionRules::spectralLinesList(w->deviceSampleRate(), c.guardbanding).front()));
        w->spectralLinesComboBoxAction();
        choose(controls->windowingPopup(), c.windowing);
        controls->windowingPopupAction();
        choose(controls->averagingPopup(), c.averaging);
        w->averagingPopupAction();
        controls->setNumberOfAverages(c.averages);
        w->averagesTextFieldAction(true);
        controls->setOverlap(c.overlap);
        controls->overlapTextFieldAction();
        controls->setAntialiasing(c.antialiasing);
        controls->antialiasingButtonAction();
        // The function is chosen before the vertical scale. The scale type is stored for the
        // function on show, so the other order would set it for the previous one.
        choose(w->functionPopup(), c.function);
        w->functionPopupAction();
        choose(w->IRWindowingPopup(), c.IRWindowing);
        w->IRWindowingPopupAction();
        choose(controls->verticalScaleTypePopup(), c.verticalScale);
        w->verticalScaleTypePopupAction();
        w->enableCursorCheckbox(0)->setChecked(c.cursor1);
        w->EnableCursorCheckboxAction(w->enableCursorCheckbox(0));
        ZEVODualFFTExcitationControls* e = w->excitationControls();
        choose(e->outputChannelPopup(), c.output);
        w->excitationOutputChannelPopupAction();
        e->typeRadioButtons()->button(c.type)->setChecked(true);
        w->excitationTypeRadioButtonsAction(e);
        choose(e->freqWeightPopup(), c.weighting);
        w->excitationFreqWeightPopupAction(e);
        w->setExcitationPresends(c.presends);
        // The frequency limit comes last because it is moved to an analysis line, and the spacing
        // of the lines follows from the span and line count set above.
        ZEVOExcitationOptionsWinController* options = w->excitationOptionsController();
        options->minFrequencyTextField()->setText(QString::fromLatin1(c.lowestFrequency));
        options->frequencyLimitAction(options->minFrequencyTextField());
    }

    // Reads the controls back without changing anything, so it serves for windows just made and
    // for reopened ones. The text in which tells them apart in a failure.
    void expectShown(const ZEVODualFFTWinController* w, const Choices& c, const char* which)
    {
        const ZEVOFFTToolControls* controls = w->controls();
        EXPECT_EQ(controls->frequencySpanPopup()->currentIndex(), c.span) << which;
        EXPECT_EQ(controls->windowingPopup()->currentIndex(), c.windowing) << which;
        EXPECT_EQ(controls->averagingPopup()->currentIndex(), c.averaging) << which;
        EXPECT_EQ(controls->numberOfAverages(), c.averages) << which;
        // Choices holds no line count. The expected one is worked out as in apply(), from the
        // device's rate and the guard-banding, so the two places have to change together.
        EXPECT_EQ(controls->spectralLines(),
                  ZEVOFFTOptionRules::spectralLinesList(w->deviceSampleRate(), c.guardbanding).front())
            << which;
        // Exact comparison works because 25.0 and 50.0 have exact binary forms.
        EXPECT_EQ(controls->overlap(), c.overlap) << which;
        EXPECT_EQ(controls->guardbanding(), c.guardbanding) << which;
        EXPECT_EQ(controls->antialiasing(), c.antialiasing) << which;
        EXPECT_EQ(w->functionPopup()->currentIndex(), c.function) << which;
        EXPECT_EQ(w->IRWindowingPopup()->currentIndex(), c.IRWindowing) << which;
        EXPECT_EQ(controls->verticalScaleTypePopup()->currentIndex(), c.verticalScale) << which;
        EXPECT_EQ(w->enableCursorCheckbox(0)->isChecked(), c.cursor1) << which;
        EXPECT_EQ(w->excitationControls()->outputChannelPopup()->currentIndex(), c.output) << which;
        EXPECT_EQ(w->excitationTypeSelection(), c.type) << which;
        EXPECT_EQ(w->excitationPresends(), c.presends) << which;
        EXPECT_EQ(w->excitationOptionsController()->minFrequencyTextField()->text().toStdString(), c.lowestShown)
            << which;
    }

    // The two names are the keys under which keysOf() and decodeOwnedObject() look the windows up,
    // in the kept files too.
    tsl::Data saved(const ZEVODualFFTWinController* a, const ZEVODualFFTWinController* b)
    {
        tsl::KeyedArchiver project;
        project.encodeObject("Dual 1", a);
        project.encodeObject("Dual 2", b);
        return project.encodedData();
    }

    ZEVODeviceChannelSetup* loop = nullptr;
};

} // namespace

// The project made as a user makes it; with TESSALINE_WRITE_GOLDEN set it
// becomes the kept one. Otherwise the windows must still write every key
// the kept project holds, and no other.
TEST_F(DualFFTGoldenProject, TwoAnalyzersWithExcitationWriteTheKeptKeys)
{
    ZEVODualFFTWinController* a = open(loop, "Dual 1");
    // The first window gets a second measurement and the second window keeps one, so the archive
    // holds both a list of several and a list of one.
    ASSERT_NE(a->addMeasurementAction(), nullptr);
    // The first argument is the measurement and the second the channel, both counted from 0: the
    // second measurement takes channel 1 as source and channel 3 as reference.
    a->setMeasurementSourceChannel(1, 1);
    a->setMeasurementReferenceChannel(1, 3);
    apply(a, kFirst);
    ZEVODualFFTWinController* b = open(loop, "Dual 2");
    apply(b, kSecond);
    // Checked before saving, so that a choice the window did not take is reported here and not as
    // a difference in the archive.
    expectShown(a, kFirst, "made A");
    expectShown(b, kSecond, "made B");

    const tsl::Data bytes = saved(a, b);
    // When writing, the new project replaces the kept one and nothing is compared.
    if (golden::writing()) {
        golden::write(kGolden, bytes);
        return;
    }
    const tsl::Data kept = golden::read(kGolden);
    ASSERT_FALSE(kept.empty());
    // Compares the names of the keys only. Their values are compared in the next test, which
    // starts from the kept file.
    for (const char* name : {"Dual 1", "Dual 2"})
        EXPECT_EQ(keysOf(bytes, name), keysOf(kept, name)) << name;
}

TEST_F(DualFFTGoldenProject, TheKeptProjectSavesWhatItSavedBeforeAndShowsItsSettings)
{
    // While writing with no project kept yet there is nothing to read, so the test is skipped.
    // When not writing, an empty project fails the assertion below instead.
    if (golden::writing() && golden::read(kGolden).empty())
        GTEST_SKIP() << "the project is written by the test above";
    const tsl::Data kept = golden::read(kGolden);
    ASSERT_FALSE(kept.empty());
    tsl::KeyedUnarchiver unarchiver(kept);
    auto decodedA = unarchiver.decodeOwnedObject<ZEVODualFFTWinController>("Dual 1");
    auto decodedB = unarchiver.decodeOwnedObject<ZEVODualFFTWinController>("Dual 2");
    ASSERT_NE(decodedA, nullptr);
    ASSERT_NE(decodedB, nullptr);
    // Never shown: what it read, saved again, and read back as the same
    // settings, the excitation's with them.
    const tsl::Data unshown = saved(decodedA.get(), decodedB.get());
    golden::expectSameAsFile(golden::decodedFile(kGolden), unshown);
    tsl::KeyedUnarchiver again(unshown);
    const auto againA = again.decodeOwnedObject<ZEVODualFFTWinController>("Dual 1");
    const auto againB = again.decodeOwnedObject<ZEVODualFFTWinController>("Dual 2");
    ASSERT_NE(againA, nullptr);
    ASSERT_NE(againB, nullptr);
    // A second trip through the archive has to give equal settings, which covers both what is
    // written and how it is read back.
    EXPECT_TRUE(againA->settings() == decodedA->settings());
    EXPECT_TRUE(againB->settings() == decodedB->settings());
    // The equality above would also hold if both decodes lost a value in the same way. These
    // checks tie the settings to the choices the project was made with.
    EXPECT_EQ(decodedA->settings().excitationOutputChannel, kFirst.output);
    EXPECT_EQ(decodedB->settings().excitationType, kSecond.type);
    EXPECT_EQ(decodedB->settings().excitationPresends, kSecond.presends);

    // show() takes over the ownership, and the decoded pointers are null from here on. No device
    // is passed, so the one selected below can only come from the archive.
    ZEVODualFFTWinController* a = show(std::move(decodedA), nullptr);
    ZEVODualFFTWinController* b = show(std::move(decodedB), nullptr);
    ASSERT_EQ(a->selectedDevice(), loop);
    ASSERT_EQ(b->selectedDevice(), loop);
    EXPECT_EQ(a->liveMeasurements().size(), 2u);
    EXPECT_EQ(b->liveMeasurements().size(), 1u);
    expectShown(a, kFirst, "reopened A");
    expectShown(b, kSecond, "reopened B");
    // A shown window's size follows its layout, which is not the archive's.
    golden::expectSameAsFile(kGoldenShown, saved(a, b), kLayoutKeys);
}
