#pragma once
// The FFT option controls that the FFT analyzer, the dual-channel FFT
// analyzer and the spectrogram share: span (decimation), spectral lines
// (which fix the FFT length), frequency weighting with its sample-rate
// check, guard-banding, anti-aliasing, data window, averaging and its
// count, overlap, vertical scale type, level type and horizontal scale type.
// Each action hands the control's value to the host's live channels; the
// controls only choose and check values (the rules: ZEVOFFTOptionRules).
// Item indexes are those the channel's setters take. Main thread.

#include "Value.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class ZEVOFFTDataChannel;
class ZEVOFFTToolControlsHost;
struct ZEVOSpectrumSettings;

class ZEVOFFTToolControls : public QWidget {
    Q_OBJECT
public:
    ZEVOFFTToolControls(ZEVOFFTToolControlsHost* host, QWidget* parent = nullptr);

    // A new window's line count from the default line spacing stored under
    // resolutionKey (the tool's own), else the list's third item.
    void chooseSpectralLinesFromResolution(const char* resolutionKey);
    // A restored window's line count: the stored count (or text), else the
    // place older archives kept in the list; one the rules refuse keeps the
    // list's. Shown, the lists relisted; answers the text taken.
    std::string restoreSpectralLines(const tsl::Value& stored, std::int32_t legacySelection, bool guardband);

    // ---- actions (fromWindow: the window runs it, not the user) ---------
    void updateFrequencySpanPopup();
    void frequencySpanPopupAction();
    void updateSpectralLinesComboBox();
    void spectralLinesComboBoxAction();
    void frequencyWeightingPopupAction(bool fromWindow);
    void guardbandingButtonAction();
    void antialiasingButtonAction();
    void windowingPopupAction();
    void averagingPopupAction();
    void averagesTextFieldAction();
    void overlapTextFieldAction();
    void verticalScaleTypePopupAction();
    void levelTypePopupAction();
    void horizontalScaleTypePopupAction();
    // The options a new live channel takes from the controls.
    void applyOptionsToNewChannel(ZEVOFFTDataChannel* channel) const;
    // What the option controls show, into a window's settings value: span,
    // lines (a count when the entry reads as one, else the text as typed),
    // data window, averaging and its count, overlap, guard-banding and
    // anti-aliasing.
    void noteOptions(ZEVOSpectrumSettings& settings) const;

    // ---- values -----------------------------------------------------------
    std::uint32_t FFTLength() const { return FFTLength_; }
    // The FFT lengths of the line counts the list offers, in its order.
    std::vector<std::uint32_t> listedFFTLengths() const;
    std::int64_t spectralLines() const;
    std::string spectralLinesText() const;
    void setSpectralLinesText(const std::string& text);
    bool guardbanding() const;
    void setGuardbanding(bool on);
    bool antialiasing() const;
    void setAntialiasing(bool on);
    std::int32_t numberOfAverages() const { return numAverages_; }
    void setNumberOfAverages(std::int64_t averages);
    double overlap() const { return percentOverlap_; }
    void setOverlap(double percent);
    // Item indexes of the pop-ups; an index outside a pop-up is ignored.
    QComboBox* frequencySpanPopup() const { return frequencySpanPopup_; }
    QComboBox* spectralLinesComboBox() const { return spectralLinesComboBox_; }
    QComboBox* frequencyWeightingPopup() const { return frequencyWeightingPopup_; }
    QComboBox* windowingPopup() const { return windowingPopup_; }
    QComboBox* averagingPopup() const { return averagingPopup_; }
    QComboBox* verticalScaleTypePopup() const { return verticalScaleTypePopup_; }
    QComboBox* levelTypePopup() const { return levelTypePopup_; }
    QComboBox* horizontalScaleTypePopup() const { return horizontalScaleTypePopup_; }
    QCheckBox* guardbandingCheckbox() const { return guardbandingCheckbox_; }
    QCheckBox* antialiasingCheckbox() const { return antialiasingCheckbox_; }
    QLineEdit* averagesTextField() const { return averagesTextField_; }
    QLineEdit* overlapTextField() const { return overlapTextField_; }
    static void selectIndex(QComboBox* popup, int index);
    // A titled column of labelled controls, added to columns; the tools lay
    // out their own controls beside these the same way.
    static QFormLayout* addColumn(QBoxLayout* columns, const QString& title);

private:
    void recomputeFFTLength();
    void forEachShown(const std::function<void(ZEVOFFTDataChannel*)>& f) const;

    ZEVOFFTToolControlsHost* host_;
    std::uint32_t FFTLength_ = 0;
    std::int32_t numAverages_ = 1;
    double percentOverlap_ = 0.0;
    // The last line count taken, put back for one that gives no FFT.
    std::string acceptedLinesText_;

    QComboBox* frequencySpanPopup_ = nullptr;
    QComboBox* spectralLinesComboBox_ = nullptr;
    QComboBox* frequencyWeightingPopup_ = nullptr;
    QComboBox* windowingPopup_ = nullptr;
    QComboBox* averagingPopup_ = nullptr;
    QComboBox* verticalScaleTypePopup_ = nullptr;
    QComboBox* levelTypePopup_ = nullptr;
    QComboBox* horizontalScaleTypePopup_ = nullptr;
    QCheckBox* guardbandingCheckbox_ = nullptr;
    QCheckBox* antialiasingCheckbox_ = nullptr;
    QLineEdit* averagesTextField_ = nullptr;
    QLineEdit* overlapTextField_ = nullptr;
};
