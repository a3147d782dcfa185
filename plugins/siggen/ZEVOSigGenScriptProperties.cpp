// What scripts see of a signal generator ("signalGenerators") beside its
// settings table (the generators' settings, ZEVOSigGenGeneratorFields, and
// the window's own with its output device): the lists of pseudo-random
// lengths and generator units, the effect chain and the unit's editor, and
// the output devices and channels.

#include "ZEVOSigGenWinController.h"

#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOFieldControls.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSigGenControlsView.h"
#include "ZEVOSigGenScriptElements.h"

#include <QComboBox>

namespace {

using tsl::ScriptParameter;

ScriptParameter objects(const std::vector<tsl::ScriptableObject*>& list)
{
    std::vector<ScriptParameter> items;
    for (tsl::ScriptableObject* object : list)
        items.emplace_back(object);
    return ScriptParameter(std::move(items));
}

} // namespace

void ZEVOSigGenWinController::declareScriptProperties()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    // The generators' settings and the window's own, from its settings table.
    tsl::addFieldProperties(p, settingsFields(), *this, fields_->pusher());
    p.addProperty("availablePseudorandomLengths",
                  {tsl::ScriptType::List,
                   [] {
                       tsl::Array lengths;
                       for (int length : ZEVOSigGenControlsView::kPseudorandomLengths)
                           lengths.emplace_back(length);
                       return ScriptParameter(tsl::Value(std::move(lengths)));
                   },
                   {}});
    p.addProperty("availableGeneratorUnits",
                  {tsl::ScriptType::List,
                   [this] {
                       tsl::Array titles;
                       if (controlsView_)
                           for (int i = 0; i < controlsView_->auPopUp->count(); ++i)
                               titles.emplace_back(controlsView_->auPopUp->itemText(i).toStdString());
                       return ScriptParameter(tsl::Value(std::move(titles)));
                   },
                   {}});

    tsl::ScriptElementsDefinition processors;
    processors.list = [this]() -> std::vector<tsl::ScriptableObject*> {
        if (!processorsElement_ && processing_) {
            processorsElement_ = std::make_unique<ZEVOSigGenProcessorsElement>(*processing_);
            processorsElement_->setContainer(this, "processors");
        }
        return processorsElement_ ? std::vector<tsl::ScriptableObject*> {processorsElement_.get()}
                                  : std::vector<tsl::ScriptableObject*> {};
    };
    p.addElements("processors", processors);
    tsl::ScriptElementsDefinition units;
    units.list = [this]() -> std::vector<tsl::ScriptableObject*> {
        if (!controlsView_ || controlsView_->auPopUp->currentIndex() <= 0)
            return {};
        if (!unitEditorElement_) {
            unitEditorElement_ = std::make_unique<ZEVOSigGenUnitEditorElement>(*generatorEditor_);
            unitEditorElement_->setContainer(this, "audioUnits");
        }
        return {unitEditorElement_.get()};
    };
    p.addElements("audioUnits", units);
    declareOutputProperties(p);
}

// The output device as scripts name it: one of the devices the output
// popup lists, and any other object refused as of another kind.
tsl::FieldObjects<ZEVOSigGenWinController> ZEVOSigGenWinController::outputDeviceObjects()
{
    using W = ZEVOSigGenWinController;
    tsl::FieldObjects<W> form;
    // The device is only read; the base answers it through a mutable call.
    form.object = [](const W& w) -> tsl::ScriptableObject* { return const_cast<W&>(w).selectedDevice(); };
    form.match = [](const W& w, tsl::ScriptableObject& object) {
        auto* device = dynamic_cast<ZEVODeviceChannelSetup*>(&object);
        if (!device || !w.outputDevicePopup() || w.getIndexOfOutputDeviceWithUID(device->deviceUID()) < 0)
            return tsl::FieldObjectMatch::otherKind();
        return tsl::FieldObjectMatch::named(tsl::Value(device->deviceUID()));
    };
    form.otherKindMessage = "The object is not an audio output device.";
    form.otherKindError = tsl::kScriptErrorWrongKind;
    return form;
}

// The output channels as scripts name them: a channel of the output
// device stands for its number there; an input or a master channel leaves
// its output as it is, as the signals drawer does; anything else is
// refused.
tsl::FieldObjects<ZEVOSigGenWinController> ZEVOSigGenWinController::outputChannelObjects()
{
    using W = ZEVOSigGenWinController;
    tsl::FieldObjects<W> form;
    form.objects = [](const W& w) {
        std::vector<tsl::ScriptableObject*> channels;
        for (int i = 0; i < w.output_->numOutputChannels(); ++i)
            channels.push_back(w.output_->outputChannel(i));
        return channels;
    };
    form.match = [](const W& w, tsl::ScriptableObject& object) {
        auto* channel = dynamic_cast<ZEVODeviceChannel*>(&object);
        if (!channel)
            return tsl::FieldObjectMatch::otherKind();
        if (channel->isInputChannel() || channel->chanIndex() == 0)
            return tsl::FieldObjectMatch::named(tsl::Value(-1));
        const ZEVODeviceChannel* master = w.mMasterOutputChannel();
        const auto number = static_cast<std::int32_t>(channel->chanIndex()) - 1;
        if (!master || master->getChannelAtIndex(number) != channel)
            return tsl::FieldObjectMatch::unlisted();
        return tsl::FieldObjectMatch::named(tsl::Value(number));
    };
    form.otherKindMessage = "Invalid value for selected channels.";
    form.unlistedMessage = "Invalid value for selected channels.";
    return form;
}

// The output side of the base's device properties.
void ZEVOSigGenWinController::declareOutputProperties(tsl::ScriptProperties& p)
{
    p.addProperty("availableDevices",
                  {tsl::ScriptType::ObjectList,
                   [this] {
                       std::vector<tsl::ScriptableObject*> devices;
                       ZEVOPlugInHost* application = host();
                       ZEVODeviceSetupWindowController* setup =
                           application ? application->getDeviceSetupWinController() : nullptr;
                       const std::uint32_t count = setup ? numAudioDevices(false) : 0;
                       for (std::uint32_t i = 0; i < count; ++i)
                           if (ZEVODeviceChannelSetup* device = setup->getOutputDeviceAtIndex(i))
                               devices.push_back(device);
                       return objects(devices);
                   },
                   {}});
}
