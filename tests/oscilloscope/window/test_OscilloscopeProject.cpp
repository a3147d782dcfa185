// The oscilloscope in a project: its keys as plistutil reads them, the
// window reopened with its channels, trigger joins and cursors, and damaged
// projects (a scale index out of its table, a device that is gone) opened
// and saved again.

#include "OscilloscopeFixture.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "ZEVODataChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOInputTrigger.h"
#include "ZEVOInputTriggerList.h"
#include "ZEVOOpenGLDataView.h"

#include <QCheckBox>

#include <fstream>
#include <iterator>

using namespace tsl::test;
using namespace oscopetest;

// The plug-in registers the class; these tests link the window alone.
static const tsl::ArchiveClassRegistration<ZEVOOscilloscopeWinController>
    registration(ZEVOOscilloscopeWinController::kArchiveClassName);

namespace {

// Serves as the archive key for both saving and reopening, so the two must keep using the same
// name.
const char* const kName = "Scope 1";

// Moves a window through its archived form: save gives the bytes, damaged swaps one value in them
// through files and an outside script, and reopen turns bytes back into a window on screen. The
// bytes hold no link to the window they came from, so it can be closed before the reopening.
class OscilloscopeProject : public OscilloscopeFixture {
protected:
    tsl::Data save(const ZEVOOscilloscopeWinController* w)
    {
        tsl::KeyedArchiver project;
        project.encodeObject(kName, w);
        return project.encodedData();
    }

    ZEVOOscilloscopeWinController* reopen(const tsl::Data& bytes)
    {
        tsl::KeyedUnarchiver unarchiver(bytes);
        auto decoded = unarchiver.decodeOwnedObject<ZEVOOscilloscopeWinController>(kName);
        // A decoded window is handed to the fixture, which owns it and closes it at the end of the
        // test. A failed decode gives null and leaves nothing to close.
        return decoded ? show(std::move(decoded)) : nullptr;
    }

    std::string write(const tsl::Data& bytes, const std::string& name)
    {
        const std::string path = dir / name;
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before another program reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    tsl::Data read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators take the bytes as they are; formatted reading would skip those
        // that look like white space.
        return tsl::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The archive as plistutil prints it.
    std::string asXML(const tsl::Data& bytes)
    {
        const std::string binary = write(bytes, "project.plist");
        const std::string xml = dir / "project.xml";
        // Needs plistutil on the search path. The check is an EXPECT because a gtest ASSERT cannot
        // be used in a function that returns a value.
        EXPECT_EQ(runCommand("plistutil -i " + shellQuote(binary) + " -o " + shellQuote(xml) + " -f xml").exitCode, 0);
        std::ifstream in(xml);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The new value is given as JSON text: a number is written bare, as 40, while a string carries
    // its own quotes, as "\"gone-device\"".
    tsl::Data damaged(const tsl::Data& bytes, const std::string& key, const std::string& json)
    {
        const std::string in = write(bytes, "good.plist");
        const std::string out = dir / "damaged.plist";
        const std::string script = std::string(TESSALINE_SOURCE_DIR) + "/tests/oscilloscope/window/damage_project.py";
        const CommandResult r = runCommand("/usr/bin/python3 " + shellQuote(script) + " " + shellQuote(in) + " "
                                           + shellQuote(out) + " " + shellQuote(key) + " " + shellQuote(json));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return read(out);
    }

    TempDir dir {"oscilloscope-project"};
};

} // namespace

TEST_F(OscilloscopeProject, AWindowReopensWithItsChannelsJoinsAndCursors)
{
    ZEVOOscilloscopeWinController* w = makeScope();
    ZEVODataChannel* second = w->addOscilloscopeChannel();
    ASSERT_NE(second, nullptr);
    // The added channel is moved to the second input, so that its source differs from the first
    // channel's after reopening.
    w->moveAnalyzerChannelToSource(1, loop->allChannels()[1]);
    second->setHorizontalScaleSelection(5);
    second->setVerticalScaleSelection(20);
    second->setLabel("Probe B");
    // The window starts with one trigger, so the new one has index 1. Joining the second channel
    // to it leaves the first channel on trigger 0, and the joins can be told apart later.
    w->addInputTriggerAction();
    w->joinChannelToTrigger(second, 1);
    w->enableCursorCheckbox(0)->click();
    w->setTriggerAllChannels(true);
    const tsl::Data bytes = save(w);

    const std::string xml = asXML(bytes);
    // Cursor 2 is off here, yet its key must be written as well.
    for (const char* key : {"ZEVOAnalyzerChannelsKey", "ZEVOLiveAnalyzerChannelsKey", "ZEVOCursor1EnableKey",
                            "ZEVOCursor2EnableKey", "ZEVOTriggerAllChannelsKey", "ZEVOInputTriggersKey"})
        EXPECT_TRUE(xml.find(std::string("<key>") + key + "</key>") != std::string::npos) << key;
    // The first window is gone before the bytes are opened, so what is checked below can come only
    // from the archive.
    close(w);

    ZEVOOscilloscopeWinController* again = reopen(bytes);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->selectedDevice(), loop);
    // Asserted because the checks below index the second channel and the second trigger.
    ASSERT_EQ(again->numSelectedLiveSources(), 2u);
    ASSERT_EQ(again->triggers().size(), 2u);
    ZEVODataChannel* b = again->liveChannel(1);
    EXPECT_EQ(b->label(), "Probe B");
    EXPECT_EQ(b->sourceChannel(), loop->allChannels()[1]);
    EXPECT_EQ(b->horizontalScaleSelection(), 5u);
    EXPECT_EQ(b->verticalScaleSelection(), 20u);
    // Comparing pointers shows that the channel is joined to the very trigger in the reopened
    // window's list, not to a separate copy with equal settings.
    EXPECT_EQ(b->trigger(), again->triggers().at(1));
    EXPECT_EQ(again->liveChannel(0)->trigger(), again->triggers().at(0));
    EXPECT_EQ(again->triggers().at(0)->deviceChannel(), loop->allChannels()[0]);
    EXPECT_TRUE(again->cursorEnabled(0));
    EXPECT_TRUE(again->traceView()->shouldDrawCursor(0));
    EXPECT_FALSE(again->cursorEnabled(1));
    EXPECT_TRUE(again->triggerAllChannels());
    EXPECT_TRUE(again->triggers().at(1)->triggerAllChannels());
    // Saved again, it reopens the same (a channel's buffer positions move
    // as its sweep is shown, so the bytes are not compared).
    tsl::KeyedUnarchiver resaved(save(again));
    // This one is decoded but not shown, so the local pointer owns it and the fixture has nothing
    // to close for it.
    auto third = resaved.decodeOwnedObject<ZEVOOscilloscopeWinController>(kName);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->triggers().size(), 2u);
}

TEST_F(OscilloscopeProject, AWindowWithoutTriggersWritesNoTriggerKey)
{
    ZEVOOscilloscopeWinController* w = makeScope();
    // Removes the single trigger a new window comes with.
    w->removeInputTrigger(w->triggers().at(0));
    const tsl::Data bytes = save(w);
    EXPECT_TRUE(asXML(bytes).find("ZEVOInputTriggersKey") == std::string::npos);
    close(w);
    ZEVOOscilloscopeWinController* again = reopen(bytes);
    ASSERT_NE(again, nullptr);
    // An absent key must reopen as an empty list; the reopened window must not put back the
    // trigger that a new window gets.
    EXPECT_TRUE(again->triggers().empty());
    EXPECT_EQ(again->liveChannel(0)->trigger(), nullptr);
}

TEST_F(OscilloscopeProject, DamagedProjectsOpenAndSaveAgain)
{
    ZEVOOscilloscopeWinController* w = makeScope();
    w->liveChannel(0)->setVerticalScaleSelection(18);
    // 13 is the last index of the time table, so the 14 put in its place below is the first one
    // out of range.
    w->liveChannel(0)->setHorizontalScaleSelection(13);
    const tsl::Data good = save(w);
    close(w);

    // Scale indexes past their tables are refused; the channel keeps its
    // own and the window still draws.
    for (const auto& [key, index] :
         {std::pair {"ZEVOVerticalScaleSelectionKey", "40"}, std::pair {"ZEVOHorizontalScaleSelectionKey", "14"}}) {
        // Every pass damages the good bytes afresh, so a window is opened with one bad index at a
        // time.
        ZEVOOscilloscopeWinController* opened = reopen(damaged(good, key, index));
        ASSERT_NE(opened, nullptr) << key;
        ZEVODataChannel* channel = opened->liveChannel(0);
        ASSERT_NE(channel, nullptr) << key;
        // Both indexes are checked in both passes, so a bad value for one scale must not upset the
        // other either.
        EXPECT_LT(channel->verticalScaleSelection(), 28u) << key;
        EXPECT_LT(channel->horizontalScaleSelection(), 14u) << key;
        tsl::KeyedUnarchiver saved(save(opened));
        EXPECT_NE(saved.decodeOwnedObject<ZEVOOscilloscopeWinController>(kName), nullptr) << key;
        close(opened);
    }

    // The project's device is gone: a fresh channel on the device the window
    // finds, triggers that watch nothing and never fire.
    ZEVOOscilloscopeWinController* opened = reopen(damaged(good, "ZEVODeviceUIDKey", "\"gone-device\""));
    ASSERT_NE(opened, nullptr);
    // The trigger itself survives the loss of its device; it is the input it watched that becomes
    // null, and the channels come back joined to no trigger.
    ASSERT_EQ(opened->triggers().size(), 1u);
    EXPECT_EQ(opened->triggers().at(0)->deviceChannel(), nullptr);
    for (ZEVODataChannel* fresh : opened->liveChannels()) {
        EXPECT_EQ(fresh->trigger(), nullptr);
    }
    // Saving must also cope with a trigger that has no input to refer to.
    tsl::KeyedUnarchiver saved(save(opened));
    auto resaved = saved.decodeOwnedObject<ZEVOOscilloscopeWinController>(kName);
    EXPECT_NE(resaved, nullptr);
}
