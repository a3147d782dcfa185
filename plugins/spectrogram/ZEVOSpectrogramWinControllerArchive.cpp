// The window's project archive, after the base's keys: the channel list and
// the live channel, written by hand, then the settings of its table, declared over the
// settings value the window holds; and its place among the script elements.

#include "ZEVOSpectrogramWinController.h"

#include "FieldDefaults.h"
#include "FieldTable.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOFFTOptionRules.h"
#include "ZEVOFFTToolControls.h"
#include "ZEVOSpectrogramDefaultKeys.h"
#include "ZEVOSpectrogramMenus.h"
#include "ZEVOSpectrogramWinControllerKeys.h"
#include "ZEVOSpectrumFields.h"

#include <cmath>
#include <functional>
#include <optional>

using namespace spectrogramkeys;

namespace {

using Window = ZEVOSpectrogramWinController;
using Settings = ZEVOSpectrogramSettings;
using tsl::FieldType;
namespace defaults = spectrogramdefaults;

using Convert = std::function<std::optional<tsl::Value>(const tsl::Value&)>;

// A stored default that names an item by its title, as its index.
Convert optionTitle(ZEVOFFTOptionRules::Menu menu) { return tsl::titleIndexIn(ZEVOFFTOptionRules::menuTitles(menu)); }
// Turns a stored title into an index as optionTitle() does, but looks in this window's own menus
// instead of the shared analyser ones.
Convert ownTitle(ZEVOSpectrogramMenus::Menu menu) { return tsl::titleIndexIn(ZEVOSpectrogramMenus::titles(menu)); }

// A change runs the control's action once the window has its controls;
// before, the value alone changes and the controls show it when made.
std::function<void(Window&)> act(std::function<void(Window&)> action)
{
    // The action is captured by value: the static table keeps the returned function long after
    // act() has returned, so a reference to the parameter would dangle.
    return [action](Window& w) {
        if (w.controls())
            action(w);
    };
}

// The floor and ceiling are declared with no fixed range, so this is the test the table puts on
// them: NaN and both infinities are refused, any other number passes on to the channel.
bool isFinite(const tsl::Value& v) { return std::isfinite(v.toDouble()); }

// Upper limit for within(), taken from the menu itself so that the two agree: a menu of 5 titles
// gives 4. The size is cast before the subtraction, so an empty menu would give -1 instead of
// wrapping round.
std::int32_t lastItem(ZEVOSpectrogramMenus::Menu menu)
{
    return static_cast<std::int32_t>(ZEVOSpectrogramMenus::titles(menu).size()) - 1;
}

} // namespace

// One table serves every window: its rows hold pointers to members, and encode() and decode() pass
// in the window to work on. The static is built on the first call and then reused, so nothing
// belonging to a single window may be captured here.
const tsl::FieldTable<ZEVOSpectrogramWinController>& ZEVOSpectrogramWinController::settingsTable()
{
    static const tsl::FieldTable<Window> table = [] {
        using Menu = ZEVOSpectrogramMenus::Menu;
        tsl::FieldTable<Window> t;
        // Works on the same table `t` as the direct declarations below. The two kinds are
        // interleaved to follow the order of the keys in `spectrogramkeys`, so put a new field at
        // its key's place.
        ZEVOSpectrumFields<Window, Settings> spectrum(t, &Window::settings_);
        // For on/off settings, kept as an Int32 limited to 0 and 1. It returns the field by
        // reference, so that userDefault() and onChange() can be chained to it. Capturing `t` by
        // reference is fine because the helper does not outlive the building of the table.
        const auto state = [&t](const char* key, std::int32_t Settings::*member) -> tsl::Field<Window>& {
            return t.member(key, FieldType::Int32, &Window::settings_, member).within(0, 1);
        };

        state(kDisplayDataType, &Settings::displayDataType);
        spectrum.cursor1Enable();
        spectrum.cursor2Enable();
        spectrum.peakTrack1();
        spectrum.peakTrack2();
        spectrum.harmonicCursor1();
        spectrum.harmonicCursor2();
        // No converter is given, so this default is taken as stored, while the window, averaging
        // and weighting defaults below are titles that must first become indexes.
        spectrum.frequencySpan().userDefault(defaults::kFrequencySpan).onChange(act([](Window& w) {
            w.controls_->frequencySpanPopupAction();
        }));
        spectrum.spectralLines();
        spectrum.legacySpectralLinesSelection();
        spectrum.windowing()
            .userDefault(defaults::kWindowType, optionTitle(ZEVOFFTOptionRules::Menu::Window))
            .onChange(act([](Window& w) { w.controls_->windowingPopupAction(); }));
        spectrum.averaging()
            .userDefault(defaults::kAverageType, optionTitle(ZEVOFFTOptionRules::Menu::Averaging))
            .onChange(act([](Window& w) { w.controls_->averagingPopupAction(); }));
        t.member(kFrequencyWeighting, FieldType::Int32, &Window::settings_, &Settings::frequencyWeighting)
            .within(0, 2)
            .userDefault(defaults::kFrequencyWeighting, optionTitle(ZEVOFFTOptionRules::Menu::Weighting))
            .onChange(act([](Window& w) { w.controls_->frequencyWeightingPopupAction(true); }));
        spectrum.numberOfAverages().userDefault(defaults::kAverages).onChange(act([](Window& w) {
            w.controls_->averagesTextFieldAction();
        }));
        spectrum.overlap().userDefault(defaults::kOverlap).onChange(act([](Window& w) {
            w.controls_->overlapTextFieldAction();
        }));
        spectrum.guardbanding().userDefault(defaults::kGuardbanding).onChange(act([](Window& w) {
            w.controls_->guardbandingButtonAction();
        }));
        spectrum.antialiasing().userDefault(defaults::kAntialiasing).onChange(act([](Window& w) {
            w.controls_->antialiasingButtonAction();
        }));
        // The setting is a row of this window's own menu, 0 or 1, and not the scale type the
        // channels use; verticalScaleTypePopupAction() translates it before passing it on.
        t.member(kVerticalScale, FieldType::Int32, &Window::settings_, &Settings::verticalScaleType)
            .within(0, 1)
            .userDefault(defaults::kZScaleType, ownTitle(Menu::MagnitudeScale))
            .onChange(act([](Window& w) { w.verticalScaleTypePopupAction(); }));
        t.member(kLevelType, FieldType::Int32, &Window::settings_, &Settings::levelType)
            .within(0, 2)
            .userDefault(defaults::kZLevelType, optionTitle(ZEVOFFTOptionRules::Menu::LevelType))
            .onChange(act([](Window& w) { w.controls_->levelTypePopupAction(); }));
        // The limit follows the menu's length: adding a title widens the accepted range, and
        // removing one makes the old last index out of range in projects already saved.
        t.member(kTimeScale, FieldType::Int32, &Window::settings_, &Settings::timeScale)
            .within(0, lastItem(Menu::TimeScale))
            .userDefault(defaults::kTimeScale, ownTitle(Menu::TimeScale))
            .onChange(act([](Window& w) { w.timeScalePopupAction(); }));
        t.member(kFrequencyScaleType, FieldType::Int32, &Window::settings_, &Settings::frequencyScaleType)
            .within(0, 1)
            .userDefault(defaults::kFrequencyScaleType, ownTitle(Menu::FrequencyScale))
            .onChange(act([](Window& w) { w.controls_->horizontalScaleTypePopupAction(); }));
        // The action sends the value to the channels and then reads back what the shown one holds,
        // so the setting can end up different from the number that was entered.
        t.member(kFloorValue, FieldType::Double, &Window::settings_, &Settings::floorValue)
            .accepting(isFinite)
            .userDefault(defaults::kZScaleFloor)
            .onChange(act([](Window& w) { w.floorValueTextFieldAction(); }));
        t.member(kCeilingValue, FieldType::Double, &Window::settings_, &Settings::ceilingValue)
            .accepting(isFinite)
            .userDefault(defaults::kZScaleCeiling)
            .onChange(act([](Window& w) { w.ceilingValueTextFieldAction(); }));
        // Has no action, so a change here only sets the value.
        state(kShowGrid, &Settings::showGrid).userDefault(defaults::kDrawGrid);
        t.member(kColorScheme, FieldType::Int32, &Window::settings_, &Settings::colorScheme)
            .within(0, lastItem(Menu::ColorScheme))
            .userDefault(defaults::kColorScheme, ownTitle(Menu::ColorScheme))
            .onChange(act([](Window& w) { w.colorSchemePopupAction(); }));
        state(kShowColorScale, &Settings::showColorScale)
            .userDefault(defaults::kShowColorScale)
            .onChange(act([](Window& w) { w.showColorScaleButtonAction(); }));
        // Declared without a user default, unlike the colour settings before it.
        t.member(kDrawRate, FieldType::Int32, &Window::settings_, &Settings::drawRate)
            .within(0, lastItem(Menu::DrawRate))
            .onChange(act([](Window& w) { w.drawRatePopupAction(); }));
        // Older archives wrote 2 for the surface (see decode()).
        t.member(kSurfaceType, FieldType::Int32, &Window::settings_, &Settings::surfaceType)
            .within(0, 2)
            .userDefault(defaults::kSurfaceType)
            .onChange(act([](Window& w) { w.surfaceTypeRadioButtonsAction(); }));
        state(kDrawSurface, &Settings::drawSurface).onChange(act([](Window& w) { w.drawSurfaceButtonAction(); }));
        // The null sender tells drawMeshButtonAction() that the change is a choice to be kept, not
        // the window's own temporary switching off.
        state(kDrawMesh, &Settings::drawMesh).userDefault(defaults::kDrawMesh).onChange(act([](Window& w) {
            w.drawMeshButtonAction(nullptr);
        }));
        t.member(kMeshType, FieldType::Int32, &Window::settings_, &Settings::meshType)
            .within(0, lastItem(Menu::MeshType))
            .userDefault(defaults::kMeshType)
            .onChange(act([](Window& w) { w.meshTypeRadioButtonsAction(); }));
        state(kDraw3DAxes, &Settings::draw3DAxes).userDefault(defaults::kDraw3DAxis).onChange(act([](Window& w) {
            w.draw3DAxesButtonAction();
        }));
        return t;
    }();
    return table;
}

void ZEVOSpectrogramWinController::encode(tsl::KeyedArchiver& archiver) const
{
    // The base's keys come first, then the channels, then the table; decode() reads them back in
    // this order.
    ZEVODataViewWinController::encode(archiver);
    encodeSingleLiveChannels(archiver);
    settingsTable().encode(archiver, *this);
}

void ZEVOSpectrogramWinController::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    // The channels are read before the settings, because a field's action, run when the window
    // already has controls, works on the live channel.
    decodeSingleLiveChannels(unarchiver);
    // A value out of its range keeps the window's own; the window still opens.
    settingsTable().decode(unarchiver, *this);
    // Must follow the table's decode, which lets an old 2 through because the field accepts 0 to
    // 2. The build that wrote the archive decides how the number is read. The result is assigned
    // directly, so the field's onChange does not run for this step.
    settings_.surfaceType =
        ZEVOSpectrogramMenus::surfaceRowFromArchive(settings_.surfaceType, settingsTable().archiveBuild(unarchiver));
}

void ZEVOSpectrogramWinController::setContainer(tsl::ScriptableObject* container)
{
    // The string names the group of script elements in the container that windows of this kind
    // belong to.
    ZEVODataViewWinController::setContainer(container, "spectrograms");
}
