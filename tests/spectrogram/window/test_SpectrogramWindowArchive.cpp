// The spectrogram window's record in a project: saved, read by plistutil
// (a reader we did not write) with its keys in order, reopened with its
// settings and its history; a window never shown writes back what it read;
// the surface rows of older builds.

#include "SpectrogramWindowFixture.h"

#include "ArchiveClassRegistry.h"
#include "FieldTableChecks.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ToolArchiveFiles.h"
#include "ZEVOOpenGLDataView3D.h"
#include "ZEVOSpectrogramWinControllerKeys.h"

#include <QCheckBox>
#include <QRadioButton>

#include <cmath>
#include <optional>

using namespace tsl::test;

// An object at namespace scope, constructed at start-up, so the window's archive name is
// registered before a test decodes a record.
static const tsl::ArchiveClassRegistration<ZEVOSpectrogramWinController>
    registration(ZEVOSpectrogramWinController::kArchiveClassName);

namespace {

// A record as another build wrote it: its revision (none when empty) and a
// surface row, nothing else of the window's.
class OldRecord : public tsl::Archivable {
public:
    OldRecord(std::optional<std::string> revision, std::int32_t surfaceRow)
        : revision_(std::move(revision)),
          surfaceRow_(surfaceRow)
    {
    }
    // Gives the window's archive name instead of one of its own, so that the bytes written from an
    // OldRecord are decoded as a ZEVOSpectrogramWinController.
    std::string archiveClassName() const override { return ZEVOSpectrogramWinController::kArchiveClassName; }
    void encode(tsl::KeyedArchiver& archiver) const override
    {
        // Without a revision the key is left out altogether, which is a different record from one
        // that holds an empty string.
        if (revision_)
            archiver.encodeString("ZEVOTeSlRevisionKey", *revision_);
        archiver.encodeString("ZEVOWindowTitleKey", "Spectrogram old");
        archiver.encodeInt32(spectrogramkeys::kSurfaceType, surfaceRow_);
    }
    // Empty because the tests only write this class; its bytes are read back by the window's own
    // decoding.
    void decode(tsl::KeyedUnarchiver&) override {}

private:
    std::optional<std::string> revision_;
    std::int32_t surfaceRow_;
};

// Reads the object stored under "tool" and passes its ownership to the caller. The window has not
// been shown yet; tests that need its controls on screen pass the result on to show.
std::unique_ptr<ZEVOSpectrogramWinController> decoded(const tsl::Data& bytes)
{
    tsl::KeyedUnarchiver unarchiver(bytes);
    return unarchiver.decodeOwnedObject<ZEVOSpectrogramWinController>("tool");
}

// Adds the archive helper to the window fixture; its xmlOf turns the saved bytes into the XML in
// which the order of the keys is checked.
class SpectrogramWindowArchive : public SpectrogramWindowFixture {
protected:
    ToolArchiveFiles files;
};

} // namespace

TEST_F(SpectrogramWindowArchive, TheTableReadsWhatItWritesAndRefusesWhatIsOutOfRange)
{
    using namespace spectrogramkeys;
    using Window = ZEVOSpectrogramWinController;
    // Makes each integer entry from a long long, so the tables below hold one integer type
    // whatever the literal is.
    const auto integer = [](long long v) { return tsl::Value(v); };
    const tsl::FieldTable<Window>& table = Window::settingsTable();
    // A value away from the default in every field.
    const std::vector<std::pair<const char*, tsl::Value>> filledWith = {
        {kDisplayDataType, integer(1)},    {kCursor1Enable, integer(1)},      {kCursor2Enable, integer(1)},
        {kCursor1PeakTrack, integer(1)},   {kCursor2PeakTrack, integer(2)},   {kHarmonicCursor, integer(3)},
        {kHarmonicCursor2, integer(4)},    {kFrequencySpan, integer(2)},      {kSpectralLinesObject, integer(800)},
        {kWindowing, integer(3)},          {kAveraging, integer(2)},          {kFrequencyWeighting, integer(1)},
        {kNumberOfAverages, integer(8)},   {kOverlap, tsl::Value(50.0)},      {kGuardbanding, integer(1)},
        {kAntialiasing, integer(0)},       {kVerticalScale, integer(0)},      {kLevelType, integer(2)},
        {kTimeScale, integer(6)},          {kFrequencyScaleType, integer(1)}, {kFloorValue, tsl::Value(-60.5)},
        {kCeilingValue, tsl::Value(-3.0)}, {kShowGrid, integer(0)},           {kColorScheme, integer(3)},
        {kShowColorScale, integer(0)},     {kDrawRate, integer(1)},           {kSurfaceType, integer(2)},
        {kDrawSurface, integer(0)},        {kDrawMesh, integer(1)},           {kMeshType, integer(3)},
        {kDraw3DAxes, integer(0)}};
    // Each value is set through the table's field for its key and not through a control, so this
    // window needs no showing.
    Window filled("Filled");
    for (const auto& [key, value] : filledWith)
        table.field(key)->set(filled, value);
    // Starts from the defaults. Since the values in filled differ from them, a field that is not
    // read back keeps its default here and breaks the comparison of the settings.
    Window fresh("Fresh");
    fieldchecks::expectEveryKeyReadBack(table, filled, fresh);
    EXPECT_EQ(fresh.settings(), filled.settings());
    // kSpectralLinesSelection is the exception passed in: the table has a field to read it, but a
    // saved window stores its lines under kSpectralLinesObject instead.
    fieldchecks::expectEveryKeyReadIsWritten(table, {kSpectralLinesSelection});

    // Many entries lie one step past a value accepted above: kTimeScale takes 6 and refuses 7,
    // kColorScheme takes 3 and refuses 4, kSurfaceType takes 2 and refuses 3. An overlap of 100
    // and a count of 0 averages are refused too, and so are an infinite floor and a NaN ceiling. A
    // new choice in one of the popups moves its limit here as well.
    const fieldchecks::OutOfRange outOfRange = {{kDisplayDataType, integer(2)},
                                                {kCursor1Enable, integer(2)},
                                                {kCursor2Enable, integer(-1)},
                                                {kCursor1PeakTrack, integer(-1)},
                                                {kCursor2PeakTrack, integer(-1)},
                                                {kHarmonicCursor, integer(-1)},
                                                {kHarmonicCursor2, integer(-1)},
                                                {kFrequencySpan, integer(4)},
                                                {kSpectralLinesSelection, integer(-1)},
                                                {kWindowing, integer(7)},
                                                {kAveraging, integer(4)},
                                                {kFrequencyWeighting, integer(3)},
                                                {kNumberOfAverages, integer(0)},
                                                {kOverlap, tsl::Value(100.0)},
                                                {kGuardbanding, integer(2)},
                                                {kAntialiasing, integer(-1)},
                                                {kVerticalScale, integer(2)},
                                                {kLevelType, integer(3)},
                                                {kTimeScale, integer(7)},
                                                {kTimeScale, integer(-1)},
                                                {kFrequencyScaleType, integer(2)},
                                                {kFloorValue, tsl::Value(HUGE_VAL)},
                                                {kCeilingValue, tsl::Value(NAN)},
                                                {kShowGrid, integer(2)},
                                                {kColorScheme, integer(4)},
                                                {kShowColorScale, integer(-1)},
                                                {kDrawRate, integer(4)},
                                                {kSurfaceType, integer(3)},
                                                {kSurfaceType, integer(-1)},
                                                {kDrawSurface, integer(2)},
                                                {kDrawMesh, integer(2)},
                                                {kMeshType, integer(4)},
                                                {kDraw3DAxes, integer(2)}};
    // Refused on a window never shown and on a shown one alike.
    Window owner("Owner");
    fieldchecks::expectRefusedValuesKeepThePrevious(table, owner, outOfRange);
    // The probe is passed as its base class, the type the table is made for.
    fieldchecks::expectRefusedValuesKeepThePrevious(table, static_cast<Window&>(*open()), outOfRange);
}

TEST_F(SpectrogramWindowArchive, AWindowReopensWithItsSettingsAndHistory)
{
    SpectrogramWindowProbe* w = open("Saved");
    chooseSineOptions(w);
    w->timeScalePopup()->setCurrentIndex(0);
    // Each popup here is set in two steps, as setCurrentIndex alone does not emit activated.
    emit w->timeScalePopup()->activated(0);
    w->colorSchemePopup()->setCurrentIndex(2);
    emit w->colorSchemePopup()->activated(2);
    w->drawRatePopup()->setCurrentIndex(0);
    emit w->drawRatePopup()->activated(0);
    w->meshTypePopup()->setCurrentIndex(2);
    emit w->meshTypePopup()->activated(2);
    w->surfaceTypeRadioButton(1)->click();
    // The button starts checked, so one click turns the color scale off; the check of
    // showColorScale below relies on that.
    w->showColorScaleButton()->click();
    w->floorValueTextField()->setText("-72");
    emit w->floorValueTextField()->editingFinished();
    w->startTool();
    feed(w, 0.5);
    // Stopped before the settings and the count are read, so no more spectra arrive between the
    // count and the archive.
    w->stopTool();
    const ZEVOSpectrogramSettings saved = w->settings();
    const int spectra = w->liveSpectrogram()->numberOfSpectra();
    ASSERT_GT(spectra, 0);
    // These checks make sure that the choices reached the settings. Without them, a control that
    // did nothing would leave a default in saved, and the comparisons after reopening would pass
    // without proving anything.
    ASSERT_EQ(saved.timeScale, 0);
    ASSERT_EQ(saved.colorScheme, 2);
    ASSERT_EQ(saved.surfaceType, 1);
    ASSERT_EQ(saved.showColorScale, 0);
    ASSERT_EQ(saved.floorValue, -72.0);
    ASSERT_EQ(saved.spectralLines, tsl::Value(512));

    // The template argument names the base class, so the probe is archived as the plain window
    // that decoded asks for.
    const tsl::Data bytes = ToolArchiveFiles::archive<ZEVOSpectrogramWinController>(w);
    // The keys after the base's, in the order of the window's archive.
    using namespace spectrogramkeys;
    // The two channel keys are expected ahead of the settings keys, and the number of lines
    // appears only as kSpectralLinesObject. A key that changes its place in the window's encoding
    // has to move in this list too.
    ToolArchiveFiles::expectKeysInOrder(files.xmlOf(bytes), kDisplayDataType,
                                        {kAnalyzerChannels,
                                         kLiveAnalyzerChannels,
                                         kDisplayDataType,
                                         kCursor1Enable,
                                         kCursor2Enable,
                                         kCursor1PeakTrack,
                                         kCursor2PeakTrack,
                                         kHarmonicCursor,
                                         kHarmonicCursor2,
                                         kFrequencySpan,
                                         kSpectralLinesObject,
                                         kWindowing,
                                         kAveraging,
                                         kFrequencyWeighting,
                                         kNumberOfAverages,
                                         kOverlap,
                                         kGuardbanding,
                                         kAntialiasing,
                                         kVerticalScale,
                                         kLevelType,
                                         kTimeScale,
                                         kFrequencyScaleType,
                                         kFloorValue,
                                         kCeilingValue,
                                         kShowGrid,
                                         kColorScheme,
                                         kShowColorScale,
                                         kDrawRate,
                                         kSurfaceType,
                                         kDrawSurface,
                                         kDrawMesh,
                                         kMeshType,
                                         kDraw3DAxes});

    // Never shown, it writes back what it read.
    std::unique_ptr<ZEVOSpectrogramWinController> unshown = decoded(bytes);
    ASSERT_NE(unshown, nullptr);
    EXPECT_EQ(unshown->settings(), saved);
    // A second round trip, from a window without a user's choices in its controls: what it writes
    // can only come from the settings it decoded, so a value that encoding took from an untouched
    // control would differ from saved.
    std::unique_ptr<ZEVOSpectrogramWinController> again =
        decoded(ToolArchiveFiles::archive<ZEVOSpectrogramWinController>(unshown.get()));
    EXPECT_EQ(again->settings(), saved);

    // Decoded afresh from the same bytes, so nothing done to the unshown window can affect this
    // one. show receives the owning pointer, and the test keeps just a plain one.
    ZEVOSpectrogramWinController* reopened = show(decoded(bytes));
    EXPECT_EQ(reopened->settings(), saved);
    // From here on the restored values are checked where they take effect, in the controls, the
    // view and the live channel, since equal settings alone would not show that they were applied.
    EXPECT_EQ(reopened->controls()->spectralLinesText(), "512");
    EXPECT_EQ(reopened->colorSchemePopup()->currentIndex(), 2);
    EXPECT_TRUE(reopened->surfaceTypeRadioButton(1)->isChecked());
    EXPECT_EQ(reopened->surfaceView()->surfaceType(), 1);
    EXPECT_FALSE(reopened->showColorScaleButton()->isChecked());
    ZEVOSpectrogramDataChannel* live = reopened->liveSpectrogram();
    ASSERT_NE(live, nullptr);
    // Compared by pointer: the restored live channel must be joined to the loop device's own first
    // input, as in a new window.
    EXPECT_EQ(live->sourceChannel(), loop->getChannelAtIndex(0, true));
    EXPECT_EQ(live->numberOfSpectra(), spectra) << "the history comes back";
    // The floor typed as -72 must reach the channel as well as the settings.
    EXPECT_EQ(live->floorValue(), -72.0);
    // The window has not been started since it was reopened, so these columns can only come from
    // the restored history.
    EXPECT_EQ(reopened->surfaceView()->history().numColumns(), spectra);
}

TEST_F(SpectrogramWindowArchive, OlderBuildsStoredTheSurfaceRowsOneHigher)
{
    // A record's revision (nullopt leaves the key out), the surface row stored in it, and the row
    // the window must hold after decoding.
    struct Case {
        std::optional<std::string> revision;
        std::int32_t row;
        std::int32_t restored;
    };
    // Revision 973 is the first to store the row unshifted: row 2 becomes 1 under 972 and stays 2
    // under 973. "1000" tells a comparison of numbers from one of text, in which it would sort
    // before "973". A record without a revision counts as old, so 1 becomes 0. Row 0 under 972
    // stays 0, as -1 is outside the range the table accepts.
    const Case cases[] = {{"972", 2, 1}, {"973", 2, 2}, {"1000", 2, 2}, {std::nullopt, 1, 0}, {"972", 0, 0}};
    for (const Case& c : cases) {
        const OldRecord record(c.revision, c.row);
        std::unique_ptr<ZEVOSpectrogramWinController> w = decoded(ToolArchiveFiles::archive(&record));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->settings().surfaceType, c.restored) << c.revision.value_or("(none)") << " row " << c.row;
    }
    // Shown, a restored row 2 is the surface.
    const OldRecord newer("973", 2);
    // Rows 1 and 2 share one button: button 1 is checked for row 1 in the reopening test and for
    // row 2 here. The button alone therefore cannot tell them apart, and the view's surface type
    // is checked as well.
    ZEVOSpectrogramWinController* shown = show(decoded(ToolArchiveFiles::archive(&newer)));
    EXPECT_TRUE(shown->surfaceTypeRadioButton(1)->isChecked());
    EXPECT_EQ(shown->surfaceView()->surfaceType(), 2);
}
