// What scripts see of a room analyzer window ("roomAnalyzers"): every
// setter goes through the control's own action, so a script's change redraws
// and marks the project changed as a user's does; every failure is -1708
// with its message.

#include "ZEVORoomAnalyzerWinController.h"

#include "FourCharCodeLiteral.h"
#include "ScriptCommand.h"
#include "ScriptErrors.h"
#include "ScriptFieldProperties.h"
#include "ZEVOCapturedDataOutlineViewDataSource.h"
#include "ZEVODataChannel.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVOExtAudioFile.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVORoomDisplayRules.h"
#include "ZEVOScriptTargetPath.h"
#include "ZEVOSegmentedControl.h"

#include <QComboBox>
#include <QLineEdit>

#include <array>
#include <filesystem>

using namespace tsl::room;
using tsl::fourCharCode;

namespace {

using Window = ZEVORoomAnalyzerWinController;

// Reports the error but does not leave the caller, so each setter returns by itself afterwards and
// each getter still has to hand back some value.
void refuse(const char* message) { tsl::reportInvalidValue(message); }

// Positions are the rows of the frequency band pop-up in whole octave mode, with full bandwidth at
// row 0. Row 6 is 'O 1k', for example. The order must follow the pop-up, and the spaces pad the
// codes to four characters.
const std::array<std::uint32_t, 11> kOctaveCodes {fourCharCode("OFBw"), fourCharCode("O 31"), fourCharCode("O 63"),
                                                  fourCharCode("O125"), fourCharCode("O250"), fourCharCode("O500"),
                                                  fourCharCode("O 1k"), fourCharCode("O 2k"), fourCharCode("O 4k"),
                                                  fourCharCode("O 8k"), fourCharCode("O16k")};
// The same scheme for third-octave mode. The same code sits on another row here: 'O 1k' is row 18
// instead of 6, so a row number means nothing without the bandwidth.
const std::array<std::uint32_t, 32> kThirdOctaveCodes {
    fourCharCode("OFBw"), fourCharCode("O 20"), fourCharCode("O 25"), fourCharCode("O 31"), fourCharCode("O 40"),
    fourCharCode("O 50"), fourCharCode("O 63"), fourCharCode("O 80"), fourCharCode("O100"), fourCharCode("O125"),
    fourCharCode("O160"), fourCharCode("O200"), fourCharCode("O250"), fourCharCode("O315"), fourCharCode("O400"),
    fourCharCode("O500"), fourCharCode("O630"), fourCharCode("O800"), fourCharCode("O 1k"), fourCharCode("O1k2"),
    fourCharCode("O1k6"), fourCharCode("O 2k"), fourCharCode("O2k5"), fourCharCode("O3k1"), fourCharCode("O 4k"),
    fourCharCode("O 5k"), fourCharCode("O6k3"), fourCharCode("O 8k"), fourCharCode("O10k"), fourCharCode("O12k"),
    fourCharCode("O16k"), fourCharCode("O20k")};
// Positions match both the rows of the function pop-up and the entries of displayFunctions(), as
// the "curve" setter uses one index for both.
const std::array<std::uint32_t, 3> kCurveCodes {fourCharCode("SqIR"), fourCharCode("IRsp"), fourCharCode("RPrm")};
const std::array<std::uint32_t, 5> kLineCodes {fourCharCode("Rnon"), fourCharCode("Rl20"), fourCharCode("Rl30"),
                                               fourCharCode("Rl60"), fourCharCode("RlED")};
constexpr std::uint32_t kOctave = fourCharCode("OBWh");
constexpr std::uint32_t kThirdOctave = fourCharCode("OBTh");

// Turns a script's code into a pop-up row. An unknown code gives -1, which callers must test
// before they use the result as an index.
template <std::size_t N> int indexOf(const std::array<std::uint32_t, N>& codes, std::uint32_t code)
{
    for (std::size_t i = 0; i < N; ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

// The reverse of indexOf(). A combo box without a selection reports -1, so the sign is tested
// before the cast to an unsigned type; otherwise -1 would become a huge index. Rows past the table
// give no code either.
template <std::size_t N> std::optional<std::uint32_t> codeAt(const std::array<std::uint32_t, N>& codes, int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= N)
        return std::nullopt;
    return codes[static_cast<std::size_t>(i)];
}

tsl::ScriptParameter numbers(const std::vector<double>& values)
{
    tsl::Array list;
    for (double v : values)
        list.emplace_back(v);
    return tsl::ScriptParameter(tsl::Value(std::move(list)));
}

tsl::ScriptParameter flags(const std::vector<bool>& values)
{
    tsl::Array list;
    for (bool v : values)
        list.emplace_back(v);
    return tsl::ScriptParameter(tsl::Value(std::move(list)));
}

} // namespace

// Registers the properties and the export command as closures over this window. Most getters read
// the controls or the engine at the time of the call, so a script sees the present state and
// nothing has to be kept in step. The properties that come from the settings table are added
// first, the hand-written ones after them.
void Window::buildScripting()
{
    tsl::ScriptProperties& p = scriptPropertiesToExtend();
    tsl::addFieldProperties(p, settingsTable(), *this, fields_.pusher());

    p.addProperty("currentIRSource",
                  {tsl::ScriptType::Any,
                   [this]() -> tsl::ScriptParameter {
                       // A channel source is returned as the object itself and an audio file as
                       // its path. An unset channel gives an empty value without an error, whereas
                       // a missing audio file is refused.
                       switch (settings_.sourceSelection) {
                       case 0: return dfftItem_ ? tsl::ScriptParameter(dfftItem_) : tsl::ScriptParameter();
                       case 1: return oscopeItem_ ? tsl::ScriptParameter(oscopeItem_) : tsl::ScriptParameter();
                       default:
                           if (loadedAudioFile_)
                               return tsl::ScriptParameter(tsl::Value(settings_.audioFilePath));
                           refuse("The room analyzer tool has no current IR source.");
                           return {};
                       }
                   },
                   [this](const tsl::ScriptParameter& value) {
                       // Text does not evaluate to an object, so a null here sends the value on to
                       // the path branch below. An object of another type matches none of the
                       // casts and ends in the refusal.
                       tsl::ScriptableObject* object = value.isObject() ? value.evaluatedObject() : nullptr;
                       if (auto* dfft = dynamic_cast<ZEVODualFFTDataChannel*>(object)) {
                           // The item is stored before selectSource(), because that method takes
                           // whatever item is remembered for the segment. In the other order the
                           // previous channel would be copied into the engine.
                           dfftItem_ = dfft;
                           selectSource(0);
                           dfftDataSource_->reloadData();
                       } else if (auto* scope = dynamic_cast<ZEVODataChannel*>(object)) {
                           oscopeItem_ = scope;
                           selectSource(1);
                           oscopeDataSource_->reloadData();
                       } else if (!object && value.value().string()) {
                           const std::string path = *value.value().string();
                           std::error_code error;
                           // The error_code form returns false instead of throwing when the path
                           // cannot be examined. The check comes before any setting is touched, so
                           // a missing file or a folder leaves the current source as it is.
                           if (!std::filesystem::is_regular_file(path, error)) {
                               refuse("The specified audio file does not exist.");
                               return;
                           }
                           sourceControl_->setSelectedSegment(2);
                           settings_.sourceSelection = 2;
                           // A channel chosen for an earlier file must not carry over:
                           // loadIRFromAudioFile() reads this setting to preselect a channel, and
                           // 0 means the first.
                           settings_.audioFileChannel = 0;
                           selectSource(2);
                           // selectSource() has already loaded the remembered path if there was
                           // one. A second load is needed only when that failed or when the script
                           // names a different file.
                           if (!loadedAudioFile_ || settings_.audioFilePath != path)
                               loadIRFromAudioFile(path);
                       } else {
                           refuse("The room analyzer tool could not set the current IR source.");
                           return;
                       }
                       // Reached only from the accepted branches, since the refusals return
                       // earlier and so leave the project unmarked.
                       markProjectChanged();
                   }});
    // Answers false instead of refusing, so a script can ask this first and avoid the errors that
    // the value properties raise without a source.
    p.addBoolean("hasIRSource", [this] {
        switch (settings_.sourceSelection) {
        case 0: return dfftItem_ != nullptr;
        case 1: return oscopeItem_ != nullptr;
        case 2: return loadedAudioFile_ != nullptr;
        default: return false;
        }
    });
    p.addInteger("audioFileChannelCount", [this]() -> std::int64_t {
        return settings_.sourceSelection == 2 && loadedAudioFile_ ? loadedAudioFile_->fileChannelCount() : 0;
    });
    // Scripts count channels from 1 and the pop-up counts rows from 0, hence the + 1 here and the
    // n - 1 in the setter. 0 stands for no audio file in use.
    p.addInteger(
        "audioFileChannel",
        [this]() -> std::int64_t {
            return settings_.sourceSelection == 2 && loadedAudioFile_ ? audioFileChannelPopUp_->currentIndex() + 1 : 0;
        },
        [this](std::int64_t n) {
            if (settings_.sourceSelection != 2 || !loadedAudioFile_) {
                refuse("The audio file channel cannot be set. First, set the IR source property to a valid audio "
                       "file path.");
                return;
            }
            // The pop-up holds one row per channel, so its count is the upper limit: with a stereo
            // file 1 and 2 pass, 0 and 3 are refused.
            if (n < 1 || n > audioFileChannelPopUp_->count()) {
                refuse("The channel number was invalid. Please set the channel to a number from 1 to the audio "
                       "file channel count property value.");
                return;
            }
            // takeAudioFile() reads the channel from the pop-up, so the row has to be set first.
            // Channel 2 becomes row 1 and is then copied into the engine.
            audioFileChannelPopUp_->setCurrentIndex(static_cast<int>(n - 1));
            takeAudioFile();
            markProjectChanged();
        });

    p.addText(
        "parameterAS", [this] { return parametersPopUp_->currentText().toStdString(); },
        [this](const std::string& v) {
            // findText() compares the whole text and its case by default, so a script must pass a
            // title exactly as the pop-up shows it.
            if (parametersPopUp_->findText(QString::fromStdString(v)) < 0) {
                refuse("The room analyzer tool failed to set the current parameter. Make sure the parameter "
                       "property is set with a value from the available parameters property.");
                return;
            }
            setParameterTitle(v);
        });
    // This list fixes the order of "parameterValues" and "parametersValid": all three walk
    // availableParameters(), so item i in one belongs to item i in the others. It needs no source
    // and has no setter.
    p.addProperty("availableRoomParameters",
                  {tsl::ScriptType::List,
                   [] {
                       tsl::Array list;
                       for (const std::string& k : ZEVORoomCalculator::availableParameters())
                           list.emplace_back(k);
                       return tsl::ScriptParameter(tsl::Value(std::move(list)));
                   },
                   {}});
    // Every parameter for the one band now selected. Numbers and validity flags come from the same
    // pass, and the argument picks which list goes out, so the two always have the same length and
    // order.
    const auto bandValues = [this](bool validity) -> tsl::ScriptParameter {
        // The calculator is looked up by the band's key on each call and is null when that band
        // has no calculation. That case is refused with an empty result.
        const ZEVORoomCalculator* c = roomAnalyzer_->roomCalculationForKey(settings_.frequencyBand);
        if (!c) {
            refuse("The room analyzer tool failed to get the current parameter values. Make sure the has IR source "
                   "property is true.");
            return {};
        }
        std::vector<double> values;
        std::vector<bool> valid;
        for (const std::string& k : ZEVORoomCalculator::availableParameters()) {
            values.push_back(c->valueForParameter(k));
            valid.push_back(c->parameterIsValid(k));
        }
        return validity ? flags(valid) : numbers(values);
    };
    // The helper is captured by value, because the local lambda is gone once buildScripting()
    // returns while the properties live on.
    p.addProperty("parameterValues", {tsl::ScriptType::List, [bandValues] { return bandValues(false); }, {}});
    p.addProperty("parametersValid", {tsl::ScriptType::List, [bandValues] { return bandValues(true); }, {}});
    // The other direction from bandValues: one parameter, the selected one, across all bands. Full
    // bandwidth comes first in both lists and the filter bands follow.
    const auto overBands = [this](bool validity) -> tsl::ScriptParameter {
        const ZEVORoomCalculator* full = roomAnalyzer_->roomCalculationForKey("Full Bandwidth");
        if (!full) {
            refuse("The room analyzer tool failed to get the frequency band parameter values. Make sure the has IR "
                   "source property is true.");
            return {};
        }
        const std::string& parameter = settings_.parameter;
        if (!validity) {
            // The engine's band data is appended after the full bandwidth value, so the first item
            // of the list is always the unfiltered result.
            std::vector<double> values {full->valueForParameter(parameter)};
            for (float v : roomAnalyzer_->octaveBandDataForParameter(parameter))
                values.push_back(v);
            return numbers(values);
        }
        std::vector<bool> valid {full->parameterIsValid(parameter)};
        // The key list must be the one for the bandwidth the engine is filtering with, 1 being
        // third octaves; keys of the other list would name other bands.
        const auto& keys =
            roomAnalyzer_->filterBandwidth() == 1 ? roomAnalyzer_->filterBandKeysN3() : roomAnalyzer_->filterBandKeys();
        // Starts at 1 because the entry for full bandwidth was already pushed above, and the first
        // key is taken to be that one.
        for (std::size_t i = 1; i < keys.size(); ++i) {
            const ZEVORoomCalculator* c = roomAnalyzer_->roomCalculationForKey(keys[i]);
            // A band without a calculator counts as not valid. Leaving it out would shift every
            // later flag to the wrong band.
            valid.push_back(c && c->parameterIsValid(parameter));
        }
        return flags(valid);
    };
    p.addProperty("frequencyBandParameterValues",
                  {tsl::ScriptType::List, [overBands] { return overBands(false); }, {}});
    p.addProperty("frequencyBandParametersValid", {tsl::ScriptType::List, [overBands] { return overBands(true); }, {}});

    p.addCode(
        "octaveBandwidth",
        [this]() -> std::optional<std::uint32_t> {
            const int s = filterBandwidthSegControl_->selectedSegment();
            // With neither segment selected the getter returns no code instead of guessing one of
            // the two.
            return s == 0 ? kOctave : s == 1 ? std::optional<std::uint32_t>(kThirdOctave) : std::nullopt;
        },
        [this](std::uint32_t code) {
            if (code != kOctave && code != kThirdOctave) {
                refuse("Invalid value for filter bandwidth.");
                return;
            }
            // Segment 0 is whole octaves and 1 third octaves, the same numbering the getter and
            // the band properties test.
            setFilterBandwidth(code == kThirdOctave ? 1 : 0);
        },
        {kOctave, kThirdOctave});
    // Read from the engine but written through the window's own setter, so that the controls
    // follow the change.
    p.addReal(
        "earlyTime", [this] { return static_cast<double>(roomAnalyzer_->teCutoff()); },
        [this](double t) { setEarlyTime(t); });
    p.addCode(
        "curve",
        [this]() -> std::optional<std::uint32_t> {
            const auto code = codeAt(kCurveCodes, functionPopUp_->currentIndex());
            if (!code)
                refuse("Unknown selection for curve.");
            return code;
        },
        [this](std::uint32_t code) {
            const int i = indexOf(kCurveCodes, code);
            if (i < 0) {
                refuse("Invalid value for curve.");
                return;
            }
            // Setting the curve that is already shown does nothing at all, neither a redraw nor a
            // change mark. The same test guards the band and regression line setters.
            if (i != functionPopUp_->currentIndex())
                setDisplayFunction(displayFunctions()[static_cast<std::size_t>(i)]);
        },
        {kCurveCodes.begin(), kCurveCodes.end()});
    // Builds both band properties, which differ only in their code table, messages and the
    // bandwidth they belong to. The closures hold a reference to the table, which is sound only
    // because the tables are constants of the file; a local array passed here would dangle.
    const auto band = [this, &p](const char* key, bool third, const auto& codes, const char* unknown,
                                 const char* wrongBandwidth, const char* invalid) {
        p.addCode(
            key,
            [this, third, &codes, unknown]() -> std::optional<std::uint32_t> {
                // Reading the property of the bandwidth not in use gives full bandwidth without an
                // error. With third octaves selected, "octaveFrequencyBand" therefore reads 'OFBw'
                // whatever row the pop-up is on.
                if ((filterBandwidthSegControl_->selectedSegment() == 1) != third)
                    return fourCharCode("OFBw");
                const auto code = codeAt(codes, frequencyBandPopUp_->currentIndex());
                if (!code)
                    refuse(unknown);
                return code;
            },
            [this, third, &codes, wrongBandwidth, invalid](std::uint32_t code) {
                // Writing is stricter than reading. The pop-up rows belong to the other table in
                // this case, so an index found in this one would select the wrong band.
                if ((filterBandwidthSegControl_->selectedSegment() == 1) != third) {
                    refuse(wrongBandwidth);
                    return;
                }
                // The row depends on the table passed in: 'O125' is row 3 for whole octaves and
                // row 9 for third octaves.
                const int i = indexOf(codes, code);
                if (i < 0) {
                    refuse(invalid);
                    return;
                }
                if (i != frequencyBandPopUp_->currentIndex())
                    setFrequencyBandIndex(i);
            },
            {codes.begin(), codes.end()});
    };
    band("octaveFrequencyBand", false, kOctaveCodes, "Unknown selection for octave band.",
         "The tool is currently configured with third-octave bandwidth. Use the 'third octave band' property "
         "instead.",
         "Invalid value for octave band.");
    band("thirdOctaveFrequencyBand", true, kThirdOctaveCodes, "Unknown selection for third octave band.",
         "The tool is currently configured with whole octave bandwidth. Use the 'octave band' property instead.",
         "Invalid value for third octave band.");
    // Code and row correspond through kLineCodes, with 'Rnon' at row 0. A pop-up without a
    // selection refuses on reading.
    p.addCode(
        "regressionLineAS",
        [this]() -> std::optional<std::uint32_t> {
            const auto code = codeAt(kLineCodes, regressionLinePopUp_->currentIndex());
            if (!code)
                refuse("Unknown selection for regression line.");
            return code;
        },
        [this](std::uint32_t code) {
            const int i = indexOf(kLineCodes, code);
            if (i < 0) {
                refuse("Invalid value for regression line.");
                return;
            }
            if (i != regressionLinePopUp_->currentIndex())
                setRegressionLineIndex(i);
        },
        {kLineCodes.begin(), kLineCodes.end()});

    p.addProperty("availableScales",
                  {tsl::ScriptType::List,
                   [this] {
                       // The numbers are parsed back from the pop-up's own texts, so the list has
                       // one value per row, in row order, and follows the pop-up when its entries
                       // change.
                       std::vector<double> values;
                       for (int i = 0; i < verticalScalePopup_->count(); ++i)
                           values.push_back(
                               valueFormatter_.valueForFormattedString(verticalScalePopup_->itemText(i).toStdString()));
                       return numbers(values);
                   },
                   {}});
    p.addReal(
        "verticalScale",
        [this] {
            return static_cast<double>(
                valueFormatter_.valueForFormattedString(verticalScalePopup_->currentText().toStdString()));
        },
        [this](double x) {
            // Looks for the row whose text parses to the requested number and selects that row, as
            // the scale can only be one the pop-up offers. The first match wins, and a number
            // matching no row is refused.
            for (int i = 0; i < verticalScalePopup_->count(); ++i) {
                const double v =
                    valueFormatter_.valueForFormattedString(verticalScalePopup_->itemText(i).toStdString());
                // Allows a tenth of a percent either way, since a script's number need not equal
                // the parsed text bit for bit. For a row worth 60, anything between 59.94 and
                // 60.06 selects it.
                if (0.999 * v < x && x < 1.001 * v) {
                    setVerticalScaleIndex(i);
                    return;
                }
            }
            refuse("Invalid value for vertical scale.");
        });
    // Reads what the text field shows, so a script gets the value as formatted there, with
    // whatever rounding the text has. The two selection edges below work the same way.
    p.addReal(
        "maxDisplayValue",
        [this] {
            return static_cast<double>(
                valueFormatter_.valueForFormattedString(maxValueTextField_->text().toStdString()));
        },
        [this](double x) { setMaxDisplayValue(static_cast<float>(x)); });
    p.addReal(
        "selectionLeftEdge",
        [this] {
            return static_cast<double>(
                valueFormatter_.valueForFormattedString(dataSelectionLeftEdgeTextField_->text().toStdString()));
        },
        [this](double t) { setDataSelectionLeftEdgeTime(t); });
    // Each edge has its own setter on the window, so a script that moves both does it in two steps
    // and the selection passes through a state between them.
    p.addReal(
        "selectionRightEdge",
        [this] {
            return static_cast<double>(
                valueFormatter_.valueForFormattedString(dataSelectionRightEdgeTextField_->text().toStdString()));
        },
        [this](double t) { setDataSelectionRightEdgeTime(t); });
    // Makes cursor1Index, cursor1Value, cursor2Index and cursor2Value. Names count from 1 and the
    // window's cursors from 0. The closures copy c, because the loop variable is gone by the time
    // a script calls them.
    for (int c = 0; c < 2; ++c) {
        const std::string n = std::to_string(c + 1);
        p.addInteger(
            "cursor" + n + "Index", [this, c] { return cursorIndex(c); },
            [this, c](std::int64_t i) { setCursorIndex(c, i); });
        p.addReal("cursor" + n + "Value", [this, c] {
            const std::optional<double> v = cursorValue(c);
            if (!v)
                refuse("The room analyzer tool failed to return a cursor value.");
            // A real property must return some number, so 0.0 goes with the error. A script should
            // rely on the error, not on the zero, as 0.0 can also be a true reading.
            return v.value_or(0.0);
        });
    }
    // Writes the room data into a folder without showing a panel. The result is true only if the
    // file was written.
    p.addCommand(
        "export",
        {[this](tsl::ScriptCommand& command) {
             const tsl::Value target = command.valueArgument("ToDirectory");
             const std::string* path = target.string();
             // A missing argument, one that is not text and a relative path are all refused here,
             // before anything is created on disk. Relative paths would depend on the process's
             // working directory.
             if (!path || !std::filesystem::path(*path).is_absolute()) {
                 command.setScriptError(tsl::kScriptErrorInvalidValue, "The 'to' parameter was not an absolute path.");
                 command.setResult(tsl::Value(false));
                 return;
             }
             // The target names a folder, so an extension on it is removed and serves only to help
             // choose the format.
             const std::string folder = ZEVOScriptTargetPath::withoutExtension(*path);
             std::error_code error;
             // Creates missing parents as well; a folder that already exists is no error. If it
             // cannot be made, the write that follows has nowhere to go and its result reports
             // that.
             std::filesystem::create_directories(folder, error);
             // Only text and MAT are written from scripts. Whatever is not "txt" becomes "mat",
             // and the format selected in the save panel plays no part.
             const std::string type = ZEVOScriptTargetPath::exportExtension(command, *path) == "txt" ? "txt" : "mat";
             // Shares the panel's path to the engine, so the file is RoomAnalyzer.txt or
             // RoomAnalyzer.mat and the raw response is included according to the check box.
             const bool written = exportInto(folder, type);
             command.setResult(tsl::Value(written));
         },
         tsl::ScriptArgumentDefinition {},
         {{"ToDirectory", {tsl::ScriptType::Text, false}}, {"Format", {tsl::ScriptType::Code, false}}},
         tsl::ScriptType::Boolean});
}
