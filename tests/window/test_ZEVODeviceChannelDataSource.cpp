// The device-channel outline model against hand-built devices: its rows for
// each mix of directions, its columns and their cells, which edits it takes
// and whom it tells.

#include "WindowTestSupport.h"

#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVODeviceChannelOutlineOwner.h"
#include "ZEVODeviceChannelOwner.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A device of the channel model without hardware: fixed unit and
// sensitivity, optional settable volume controls.
class FakeDevice : public ZEVODeviceChannelOwner {
public:
    // Both master channels get number 0 and ordinary channels count from 1, while the lists are
    // indexed from 0: input 2 sits at in[1]. Each channel is given a pointer to this device, so
    // the device must outlive them and must not be moved.
    FakeDevice(std::uint32_t id, std::uint32_t inputs, std::uint32_t outputs, std::string unit = "FS")
        : id_(id),
          unit_(std::move(unit))
    {
        // The masters are made even when a direction has no channels. The row test with zero
        // inputs or outputs therefore shows that the list goes by the channel counts and not by a
        // null master.
        masterIn = std::make_unique<ZEVODeviceChannel>(this, id, 0, true);
        masterOut = std::make_unique<ZEVODeviceChannel>(this, id, 0, false);
        for (std::uint32_t i = 1; i <= inputs; ++i)
            in.push_back(std::make_unique<ZEVODeviceChannel>(this, id, i, true));
        for (std::uint32_t i = 1; i <= outputs; ++i)
            out.push_back(std::make_unique<ZEVODeviceChannel>(this, id, i, false));
    }
    // Appends to the inputs, so the channel takes the next number: after two inputs it is number 3
    // at position 2. The device owns it; the returned pointer is borrowed, taken before the move
    // empties the local unique_ptr.
    ZEVOCustomDeviceChannel* addCombined()
    {
        auto channel = std::make_unique<ZEVOCustomDeviceChannel>(this, id_, std::uint32_t(in.size() + 1));
        ZEVOCustomDeviceChannel* raw = channel.get();
        in.push_back(std::move(channel));
        return raw;
    }

    std::uint32_t deviceID() const override { return id_; }
    std::string deviceUID() const override { return "fake-" + std::to_string(id_); }
    std::string deviceName() const override { return "Fake"; }
    double nominalSampleRate() override { return 48000.0; }
    std::uint32_t deviceIOBufferSize() override { return 512; }
    std::string deviceUnitLabel() const override { return unit_; }
    void setDeviceUnitLabel(const std::string& label) override { unit_ = label; }
    double sensitivityForInput(bool) const override { return deviceSensitivity; }
    // The counts come from the lists, so a channel added by addCombined is counted as an input
    // from then on.
    std::uint32_t numInputChannels() const override { return static_cast<std::uint32_t>(in.size()); }
    std::uint32_t numOutputChannels() const override { return static_cast<std::uint32_t>(out.size()); }
    // The index is a position from 0, not a channel number. Past the end the answer is null, and
    // the masters cannot be reached this way.
    ZEVODeviceChannel* getChannelAtIndex(std::uint32_t index, bool input) const override
    {
        const auto& list = input ? in : out;
        return index < list.size() ? list[index].get() : nullptr;
    }
    // One flag answers for every channel, both here and for settability, so a test switches the
    // control on and makes it settable in one step.
    bool hasVolumeControl(std::uint32_t, std::uint32_t, std::uint32_t) const override { return volumeControls; }
    bool volumeControlIsSettable(std::uint32_t, std::uint32_t, std::uint32_t) const override { return volumeControls; }
    float volumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 1.0f; }
    float volumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return volumedB; }
    void setVolumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}
    // A single decibel value serves the whole device. It reads back what was written, while the
    // scalar value above stays at 1 and ignores writes, so volume tests must look at decibels.
    void setVolumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t, float dB) override { volumedB = dB; }

    std::unique_ptr<ZEVODeviceChannel> masterIn, masterOut;
    std::vector<std::unique_ptr<ZEVODeviceChannel>> in, out;
    double deviceSensitivity = 1.0;
    bool volumeControls = false;
    float volumedB = 0.0f;

private:
    std::uint32_t id_;
    std::string unit_;
};

// An owner of either kind: a tool window's (sources) and the set-up
// window's (channel actions), recording what it is asked to do.
class FakeOwner : public ZEVODeviceChannelOutlineOwner, public ZEVODeviceSetupChannelEditor {
public:
    // The device is borrowed and must outlive the owner, which is why the tests declare the device
    // first.
    explicit FakeOwner(FakeDevice* device) : device_(device) {}

    ZEVODeviceChannel* mMasterInputChannel() const override { return device_->masterIn.get(); }
    ZEVODeviceChannel* mMasterOutputChannel() const override { return device_->masterOut.get(); }
    // The presence of the key decides, not the bool stored under it. An item that is not in the
    // map is not in use.
    long isDataSourceInUse(const OVRAElement* item) const override { return inUse.count(item) ? 1 : 0; }
    // Only records the item. The map of used sources stays as it was, so a test that wants a
    // checked cell has to fill inUse itself.
    void updateDataSourceSelectionWithItem(OVRAElement* item) override { toggled.push_back(item); }
    std::uint32_t numAudioDevices() const override { return static_cast<std::uint32_t>(others.size()); }
    ZEVODeviceChannel* getMasterChannelForDeviceAtIndex(std::uint32_t index) const override
    {
        return index < others.size() ? others[index]->masterIn.get() : nullptr;
    }

    void notifyModulesOfDeviceParametersChange() override { calls.push_back("notifyModules"); }
    void CalibrateChannelSensitivity(ZEVODeviceChannel*) override { calls.push_back("calibrate"); }
    void editInputChannel(ZEVODeviceChannel*) override { calls.push_back("edit"); }
    void removeInputChannel(ZEVODeviceChannel*) override { calls.push_back("remove"); }
    // The argument is written into the recorded text, so a test can tell the two states apart and
    // see where each falls among the other calls.
    void setVolumeChangedInternally(bool changed) override
    {
        calls.push_back(changed ? "internal(yes)" : "internal(no)");
    }
    bool channelCalibrationWindowIsVisible() const override { return calibrationVisible; }

    std::map<const OVRAElement*, bool> inUse;
    std::vector<OVRAElement*> toggled;
    std::vector<std::string> calls;
    std::vector<FakeDevice*> others;
    bool calibrationVisible = false;

private:
    FakeDevice* device_;
};

// The order gives the column numbers: "Label" is column 2, which the row test uses directly. The
// other tests look a column up by its name.
const std::vector<std::string> kAllColumns = {"Select",          "Channel",   "Label",     "Units",
                                              "Sensitivity",     "Calibrate", "Edit",      "DeleteChannel",
                                              "Invert Polarity", "Volume",    "VolumeText"};

// Both flags are true here. The roots test passes false as the last one and gets a list of the
// output channels alone.
std::unique_ptr<ZEVODeviceChannelDataSource> toolList(FakeOwner& owner)
{
    auto list = ZEVODeviceChannelDataSource::withWinController(&owner, true, true);
    list->setColumns(kAllColumns);
    return list;
}

// The form without flags gives the set-up window's full list. The same factory with two flags
// gives the list of devices that the roots test looks at.
std::unique_ptr<ZEVODeviceChannelDataSource> setupList(FakeOwner& owner)
{
    auto list = ZEVODeviceChannelDataSource::withDeviceWinController(&owner);
    list->setColumns(kAllColumns);
    return list;
}

// Finds the cell by channel and column name, so the tests do not depend on row numbers. The column
// must be among those given to setColumns.
QModelIndex cell(const ZEVODeviceChannelDataSource& list, const ZEVODeviceChannel* channel, const char* column)
{
    return list.indexForItem(channel, list.columnOf(column));
}

} // namespace

TEST(DeviceChannelOutline, TopLevelRowsFollowTheDirectionsThatHaveChannels)
{
    struct Case {
        std::uint32_t inputs, outputs;
        std::vector<bool> topIsInput;
    };
    // The four cases are inputs only, outputs only, both, and neither. With 2 inputs and 3 outputs
    // there are two top rows, the input master first, holding 2 and 3 children; with neither the
    // list is empty.
    for (const Case& c : {Case {2, 0, {true}}, Case {0, 3, {false}}, Case {2, 3, {true, false}}, Case {0, 0, {}}}) {
        SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
        FakeDevice device(7, c.inputs, c.outputs);
        FakeOwner owner(&device);
        auto list = toolList(owner);
        ASSERT_EQ(list->rowCount(), int(c.topIsInput.size()));
        for (int row = 0; row < list->rowCount(); ++row) {
            const QModelIndex top = list->index(row, 0);
            ZEVODeviceChannel* master = list->itemForIndex(top);
            ASSERT_NE(master, nullptr);
            EXPECT_TRUE(master->isMasterChannel());
            EXPECT_EQ(master->isInputChannel(), c.topIsInput[row]);
            EXPECT_TRUE(list->hasChildren(top));
            EXPECT_FALSE(list->parent(top).isValid());
            const int n = list->rowCount(top);
            EXPECT_EQ(n, int(master->isInputChannel() ? c.inputs : c.outputs));
            for (int i = 0; i < n; ++i) {
                // The child is taken in column 2 on purpose: its parent must still be the index in
                // column 0, which is what top is. Tree models hang children from the first column,
                // hence the sibling in column 0 for hasChildren.
                const QModelIndex child = list->index(i, 2, top);
                EXPECT_EQ(list->itemForIndex(child), master->getChannelAtIndex(i));
                EXPECT_EQ(list->parent(child), top);
                EXPECT_FALSE(list->hasChildren(child.siblingAtColumn(0)));
                // The way back from channel to index must give the same row, column and parent,
                // since the cell helper relies on it in the other tests.
                EXPECT_EQ(list->indexForItem(list->itemForIndex(child), 2), child);
            }
        }
        // One row past the last top row must give an invalid index. For the empty device that is
        // already row 0.
        EXPECT_FALSE(list->index(int(c.topIsInput.size()), 0).isValid());
    }
}

TEST(DeviceChannelOutline, MasterRowsAreNamedByDirectionOnlyInTheToolList)
{
    // The masters get labels of their own, so the two lists can be told apart: the tool list
    // replaces them with the direction, the set-up list shows them as they are.
    FakeDevice device(1, 1, 1);
    device.masterIn->setLabel("Fake In");
    device.masterOut->setLabel("Fake Out");
    FakeOwner owner(&device);
    auto tool = toolList(owner);
    auto setup = setupList(owner);
    EXPECT_EQ(tool->data(cell(*tool, device.masterIn.get(), "Label")).toString(), "Input Channels");
    EXPECT_EQ(tool->data(cell(*tool, device.masterOut.get(), "Label")).toString(), "Output Channels");
    EXPECT_EQ(setup->data(cell(*setup, device.masterIn.get(), "Label")).toString(), "Fake In");
    EXPECT_EQ(setup->data(cell(*setup, device.masterOut.get(), "Label")).toString(), "Fake Out");
    EXPECT_EQ(tool->data(cell(*tool, device.in[0].get(), "Label")).toString(), "Input 1");
    EXPECT_EQ(tool->data(cell(*tool, device.in[0].get(), "Channel")).toString(), "1");
    // Master rows have no unit or sensitivity and take no label.
    EXPECT_EQ(tool->data(cell(*tool, device.masterIn.get(), "Units")).toString(), "");
    EXPECT_FALSE(tool->flags(cell(*tool, device.masterIn.get(), "Units")) & Qt::ItemIsEnabled);
    EXPECT_FALSE(tool->setData(cell(*tool, device.masterIn.get(), "Label"), "x"));
    EXPECT_EQ(tool->data(cell(*tool, device.in[0].get(), "Label"), Qt::ToolTipRole).toString(), "");
}

TEST(DeviceChannelOutline, SelectColumnShowsAndTogglesSourcesOnChannelRowsOnly)
{
    FakeDevice device(1, 2, 1);
    FakeOwner owner(&device);
    auto tool = toolList(owner);
    // Marks the second input before any cell is read. The list asks the owner for the check state,
    // so the second row shows checked and the first unchecked.
    owner.inUse[device.in[1].get()] = true;

    const QModelIndex master = cell(*tool, device.masterIn.get(), "Select");
    EXPECT_FALSE(tool->flags(master) & Qt::ItemIsSelectable) << "single-device master rows are not selectable";
    EXPECT_FALSE(tool->flags(master) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(tool->data(master, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(tool->data(master, ZEVOCellVisibleRole).toBool());
    EXPECT_FALSE(tool->setData(master, Qt::Checked, Qt::CheckStateRole));

    const QModelIndex first = cell(*tool, device.in[0].get(), "Select");
    const QModelIndex second = cell(*tool, device.in[1].get(), "Select");
    EXPECT_TRUE(tool->flags(first) & Qt::ItemIsSelectable);
    EXPECT_TRUE(tool->flags(first) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(tool->data(first, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(tool->data(second, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(tool->setData(first, Qt::Checked, Qt::CheckStateRole));
    // Exactly one entry also proves that the refused edit on the master row above did not reach
    // the owner.
    ASSERT_EQ(owner.toggled.size(), 1u);
    EXPECT_EQ(owner.toggled[0], device.in[0].get());

    // The set-up window's full list selects master rows and never sources.
    auto setup = setupList(owner);
    EXPECT_TRUE(setup->flags(cell(*setup, device.masterIn.get(), "Label")) & Qt::ItemIsSelectable);
    EXPECT_FALSE(setup->setData(cell(*setup, device.in[0].get(), "Select"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(owner.toggled.size(), 1u);
}

TEST(DeviceChannelOutline, SensitivityTextByChannelAndDeviceUnit)
{
    // A channel on "Default" shows the device's unit and sensitivity, and one on "FS" shows 1.000.
    // A unit of its own makes the cell editable. On a full-scale device the stored value is shown
    // inverted, 1 / 0.5 = 2.000 Pa/FS; on a volt device it is shown directly, 0.05 V/Pa as 50.000
    // mV/Pa.
    struct Case {
        const char* channelUnit;
        const char* deviceUnit;
        double deviceSensitivity;
        double stored;
        const char* text;
        bool editable;
    };
    const Case cases[] = {
        {"Default", "V", 2.5, 0.0, "2.500 V/FS", false},
        {"FS", "V", 2.5, 0.0, "1.000 FS/FS", false},
        {"Pa", "FS", 1.0, 0.5, "2.000 Pa/FS", true},
        {"Pa", "V", 2.5, 0.05, "50.000 mV/Pa", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channelUnit) + " on a " + c.deviceUnit + " device");
        FakeDevice device(1, 1, 0, c.deviceUnit);
        device.deviceSensitivity = c.deviceSensitivity;
        ZEVODeviceChannel& channel = *device.in[0];
        channel.setChannelUnitLabel(c.channelUnit);
        // Zero in the table means that no sensitivity is set, so the channel keeps what it has; it
        // is not a value to store.
        if (c.stored > 0.0)
            channel.setSensitivity(c.stored);
        FakeOwner owner(&device);
        auto tool = toolList(owner);
        const QModelIndex index = cell(*tool, &channel, "Sensitivity");
        EXPECT_EQ(tool->data(index).toString().toStdString(), c.text);
        EXPECT_EQ(bool(tool->flags(index) & Qt::ItemIsEditable), c.editable);
        if (!c.editable) {
            EXPECT_FALSE(tool->setData(index, "2"));
        }
    }
}

TEST(DeviceChannelOutline, TypedSensitivityIsInvertedOnFullScaleDevicesAndMustBePositive)
{
    // The same typed text is stored in two ways. "2" becomes 1 / 2 = 0.5 on the full-scale device
    // and stays 2 on the volt device.
    for (const char* deviceUnit : {"FS", "V"}) {
        SCOPED_TRACE(deviceUnit);
        FakeDevice device(1, 1, 0, deviceUnit);
        ZEVODeviceChannel& channel = *device.in[0];
        // The channel needs a unit of its own, since a cell on "Default" or "FS" takes no edit.
        channel.setChannelUnitLabel("Pa");
        FakeOwner owner(&device);
        auto tool = toolList(owner);
        const QModelIndex index = cell(*tool, &channel, "Sensitivity");
        ASSERT_TRUE(tool->setData(index, "2"));
        const double expected = std::string(deviceUnit) == "FS" ? 0.5 : 2.0;
        EXPECT_DOUBLE_EQ(channel.sensitivity(), expected);
        // Text that gives no usable sensitivity leaves the stored one.
        for (const char* bad : {"0", "abc", "-4", ""}) {
            EXPECT_FALSE(tool->setData(index, bad)) << bad;
            EXPECT_DOUBLE_EQ(channel.sensitivity(), expected) << bad;
        }
        // The suffix is read as milli, so the text means 0.02. That is stored as it is on the volt
        // device and as 1 / 0.02 = 50 on the full-scale one.
        ASSERT_TRUE(tool->setData(index, "20 m"));
        EXPECT_NEAR(channel.sensitivity(), std::string(deviceUnit) == "FS" ? 50.0 : 0.02, 1e-5);
    }
}

TEST(DeviceChannelOutline, EditAndDeleteActOnCombinedChannelsOnly)
{
    FakeDevice device(1, 2, 0);
    // Added before the list is made, so it has its row from the start.
    ZEVOCustomDeviceChannel* combined = device.addCombined();
    FakeOwner owner(&device);
    auto setup = setupList(owner);
    for (const char* column : {"Edit", "DeleteChannel"}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(setup->data(cell(*setup, device.in[0].get(), column), ZEVOCellVisibleRole).toBool());
        EXPECT_FALSE(setup->setData(cell(*setup, device.in[0].get(), column), true));
        EXPECT_TRUE(setup->data(cell(*setup, combined, column), ZEVOCellVisibleRole).toBool());
        EXPECT_TRUE(setup->setData(cell(*setup, combined, column), true));
    }
    // The exact list shows the order of the two actions, and also that the refused edits on the
    // ordinary channel called nothing.
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"edit", "remove"}));
}

TEST(DeviceChannelOutline, OnlyTheFullListTellsTheToolsOfItsEdits)
{
    struct Case {
        const char* column;
        QVariant value;
        int role;
        bool recalibrates;
    };
    // A unit or sensitivity edit asks for a new calibration; polarity and volume edits do not. The
    // Units case sets the unit the channel already has and still counts as an accepted edit.
    const Case cases[] = {
        {"Units", "Pa", Qt::EditRole, true},
        {"Sensitivity", "3", Qt::EditRole, true},
        {"Invert Polarity", Qt::Checked, Qt::CheckStateRole, false},
        {"VolumeText", "-6.5 dB", Qt::EditRole, false},
    };
    for (const Case& c : cases) {
        for (bool full : {true, false}) {
            SCOPED_TRACE(std::string(c.column) + (full ? " in the full list" : " in a tool list"));
            FakeDevice device(1, 1, 0, "V");
            // These settings make each edit acceptable: the volume cell needs a settable control,
            // the sensitivity cell a unit other than the default, and the recalibration is
            // expected with the calibration window shown as visible.
            device.volumeControls = true;
            device.in[0]->setChannelUnitLabel("Pa");
            FakeOwner owner(&device);
            owner.calibrationVisible = true;
            auto list = full ? setupList(owner) : toolList(owner);
            ASSERT_TRUE(list->setData(cell(*list, device.in[0].get(), c.column), c.value, c.role));
            // Counts one kind of call instead of comparing the whole record, because a volume edit
            // also leaves an "internal" entry.
            const auto count = [&](const char* call) {
                return std::count(owner.calls.begin(), owner.calls.end(), call);
            };
            EXPECT_EQ(count("notifyModules"), full ? 1 : 0);
            EXPECT_EQ(count("calibrate"), c.recalibrates ? 1 : 0);
        }
    }
}

TEST(DeviceChannelOutline, EditsReachTheChannelModel)
{
    // Must exist before the first edit: it counts the application-wide notice that a changed label
    // sends, which is separate from what the owner records.
    tsl::test::TestDelegate application;
    FakeDevice device(1, 1, 0, "V");
    ZEVODeviceChannel& channel = *device.in[0];
    FakeOwner owner(&device);
    auto setup = setupList(owner);

    ASSERT_TRUE(setup->setData(cell(*setup, &channel, "Label"), "Left mic"));
    EXPECT_EQ(channel.label(), "Left mic");
    EXPECT_EQ(application.count("notifyOfDeviceParametersChange"), 1);

    ASSERT_TRUE(setup->setData(cell(*setup, &channel, "Invert Polarity"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(channel.invertPolarity());
    EXPECT_EQ(setup->data(cell(*setup, &channel, "Invert Polarity"), Qt::CheckStateRole).toInt(), Qt::Checked);
    // Without a role the edit role applies, so the cell takes a plain bool as well as a check
    // state.
    ASSERT_TRUE(setup->setData(cell(*setup, &channel, "Invert Polarity"), false));
    EXPECT_FALSE(channel.invertPolarity());

    // Volume cells are editable only on a channel with a settable control.
    EXPECT_FALSE(setup->flags(cell(*setup, &channel, "VolumeText")) & Qt::ItemIsEditable);
    EXPECT_FALSE(setup->setData(cell(*setup, &channel, "VolumeText"), "-3 dB"));
    // The control appears while the list exists, and the next edit is accepted without rebuilding
    // the list.
    device.volumeControls = true;
    // Drops what the label and polarity edits recorded, so the comparison at the end covers the
    // volume edit alone.
    owner.calls.clear();
    // The leading space and the unit are part of the test: the text must still be read as -6.5.
    ASSERT_TRUE(setup->setData(cell(*setup, &channel, "VolumeText"), " -6.5 dB"));
    EXPECT_FLOAT_EQ(device.volumedB, -6.5f);
    EXPECT_EQ(setup->data(cell(*setup, &channel, "VolumeText")).toString(), "-6.5 dB");
    // The change is marked as internal before the tools are told of it; the reverse order would
    // fail here.
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"internal(yes)", "notifyModules"}));
}

TEST(DeviceChannelOutline, RootsOfTheListsThatMakeTheirOwn)
{
    // The shown device differs from the two others in its channel counts, so a list built from the
    // wrong device is noticed.
    FakeDevice a(1, 2, 2), b(2, 1, 0), shown(3, 1, 4);
    FakeOwner owner(&shown);
    owner.others = {&a, &b};

    auto simple = ZEVODeviceChannelDataSource::withDeviceWinController(&owner, true, true);
    // This root belongs to no device: the list makes it, and its children are the input masters of
    // the owner's devices in their order. The shown device is not among them, because it is not in
    // others.
    ZEVODeviceChannel* root = simple->rootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->label(), "Audio Input Devices");
    EXPECT_TRUE(root->isMasterChannel());
    ASSERT_EQ(root->numberOfChannels(), 2);
    EXPECT_EQ(root->getChannelAtIndex(0), a.masterIn.get());
    EXPECT_EQ(root->getChannelAtIndex(1), b.masterIn.get());

    // This list takes the shown device's own output master as its root and relabels it, so the
    // device's channel itself is changed. The input master gets no row although the device has an
    // input.
    auto generator = ZEVODeviceChannelDataSource::withWinController(&owner, true, false);
    generator->setColumns({"Label"});
    EXPECT_EQ(generator->rootItem(), shown.masterOut.get());
    EXPECT_EQ(shown.masterOut->label(), "Device Channels");
    ASSERT_EQ(generator->rowCount(), 1);
    const QModelIndex top = generator->index(0, 0);
    EXPECT_EQ(generator->itemForIndex(top), shown.masterOut.get());
    // The four rows are the shown device's outputs.
    EXPECT_EQ(generator->rowCount(top), 4);
}
