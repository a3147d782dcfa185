// What scripts see of a signal generator ("signalGenerators") beside its
// settings table (the generators' settings, ZEVOSigGenGeneratorFields, and
// the window's own): the lists of pseudo-random lengths and generator
// units, the effect chain and the unit's editor, and the output device.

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
    p.addObject(
        "selectedDevice", [this]() -> tsl::ScriptableObject* { return selectedDevice(); },
        [this](tsl::ScriptableObject* object) {
            auto* device = dynamic_cast<ZEVODeviceChannelSetup*>(object);
            const std::int32_t index = device ? getIndexOfOutputDeviceWithUID(device->deviceUID()) : -1;
            if (index < 0 || !outputDevicePopup()) {
                if (tsl::ScriptCommand* command = tsl::ScriptCommand::current())
                    command->setScriptError(tsl::kScriptErrorWrongKind, "The object is not an audio output device.");
                return;
            }
            outputDevicePopup()->setCurrentIndex(index);
            outputDeviceChosen();
        });
    p.addProperty("selectedChannels",
                  {tsl::ScriptType::ObjectList,
                   [this] {
                       std::vector<tsl::ScriptableObject*> channels;
                       for (int i = 0; i < output_->numOutputChannels(); ++i)
                           channels.push_back(output_->outputChannel(i));
                       return objects(channels);
                   },
                   [this](const ScriptParameter& value) {
                       const std::vector<tsl::ScriptableObject*> list = value.evaluatedObjects();
                       std::vector<ZEVODeviceChannel*> channels;
                       for (tsl::ScriptableObject* object : list)
                           if (auto* channel = dynamic_cast<ZEVODeviceChannel*>(object))
                               channels.push_back(channel);
                       if (channels.empty() || channels.size() != list.size())
                           return tsl::reportInvalidValue("Invalid value for selected channels.");
                       for (std::size_t i = 0; i < channels.size() && i < 2; ++i)
                           updateDataSourceSelectionWithItemForIndex(channels[i], static_cast<int>(i));
                   }});
}
