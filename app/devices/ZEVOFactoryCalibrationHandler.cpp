/*
 * Sets up recognised transducers: default units and sensitivities first, then factory data, which
 * an accelerometer carries in its name and a microphone has to download. A microphone's path runs
 * from the prompt through downloadCalibration, the reply's finished handler and finish to
 * applyCalibrationText. downloads_ holds one entry per device UID while its request runs, and owns
 * it. After a download or a queued prompt the device is looked up again by UID, because it may
 * have left in the meantime. Failures pass through offerRetry, whose "YES" queues a new prompt
 * instead of opening it inside the failing call.
 */
#include "ZEVOFactoryCalibrationHandler.h"

#include "AudioHardwareError.h"
#include "CAHALAudioDevice.h"
#include "CheckedConversion.h"
#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOFRDParser.h"
#include "ZEVOFactoryCalibrationData.h"
#include "ZEVOPlugInHost.h"
#include "ZEVOSerialNumberPrompt.h"
#include "ZEVOWindowAlertPresenter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace calibration = ZEVOFactoryCalibrationData;

namespace {

constexpr const char* kInvalidTitle = "Invalid Serial Number";
// Also serves as a marker: the finished handler stores this text as the failure, and finish
// compares against it to choose the dialog's title. It already ends in the retry question, so it
// must not go through failureText.
constexpr const char* kInvalidText =
    "The serial number appears to be invalid. No data was loaded. Would you like to try again?";
constexpr const char* kFailedTitle = "Download Failed";
constexpr const char* kFailedText = "The serial number appears to valid, but the downloaded data was not. No data "
                                    "was loaded. Would you like to try again?";
constexpr const char* kNoServerText = "No calibration server is set for this microphone, so no data was loaded. "
                                      "Would you like to try again?";
constexpr double kDefaultInactivitySeconds = 10.0;
constexpr double kDefaultOverallSeconds = 30.0;
// A time-out setting beyond this, or not above zero, is taken as the default.
constexpr double kLongestTimeoutSeconds = 600.0;

// The cause has to be a complete sentence with its full stop, since the retry question is appended
// after a space.
std::string failureText(const std::string& cause)
{
    return cause + " No data was loaded. Would you like to try again?";
}

std::string informativeText(const std::string& model, const char* where, const char* example)
{
    return "If you would like to download factory calibration data for your " + model
        + " microphone, please enter its serial number in the text box. The serial number is printed " + where
        + " and should have seven digits (e.g. " + example + "). If you choose not to do so now, you can load the "
        + model + " data at any time in the I/O Device configuration window.";
}

// Returns the index of the button pressed, counted in the order of the buttons given, so
// offerRetry can test for 0 as its "YES".
int runAlert(const char* title, const std::string& message, std::vector<std::string> buttons)
{
    ZEVOWindowAlert alert;
    alert.style = ZEVOWindowAlert::Style::Informational;
    alert.title = title;
    alert.message = message;
    alert.buttons = std::move(buttons);
    return ZEVOWindowAlertPresenter::shared().runAlert(alert);
}

// Prefers the name the hardware reports, because the stored device name is replaced by the
// recognised model's name in recognizeDevice. An unbound device, or one whose query throws, falls
// back to the stored name.
std::string hardwareName(const ZEVODeviceChannelSetup& device)
{
    try {
        if (device.isBound())
            return tsl::CAHALAudioDevice(device.deviceID()).CopyName();
    } catch (const tsl::AudioHardwareError&) {
    }
    return device.deviceName();
}

// Stores the record read from the device's name on the device.
calibration::AccelerometerRecord readAccelerometerRecord(ZEVODeviceChannelSetup& device, const std::string& name)
{
    calibration::AccelerometerRecord record = calibration::accelerometerRecord(name);
    device.setEmbeddedCalibrationRecord(record);
    device.setDeviceSerialNumber(record.serialNumber);
    return record;
}

// Reads the record once and hands out its sensitivities by position: the first input channel takes
// index 0, the second index 1, and so on. The order of inputChannels() therefore decides which
// axis of the record a channel gets.
void applyAccelerometerRecord(ZEVODeviceChannelSetup& device, const std::string& name)
{
    const calibration::AccelerometerRecord record = readAccelerometerRecord(device, name);
    std::uint32_t k = 0;
    for (ZEVODeviceChannel* channel : device.inputChannels())
        channel->setSensitivities(calibration::accelerometerSensitivities(record, k++));
}

// Works on the device as a whole. Callers run it before they write the channels' own
// sensitivities, so that the channel values are the last ones set.
void setFullScaleDevice(ZEVODeviceChannelSetup& device)
{
    device.setUnitsByIndex(ZEVODeviceChannelSetup::kUnitsFullScale, "FS");
    device.setSensitivity(1.0, ZEVODeviceChannelSetup::kUnitsVolts, true);
}

} // namespace

// State of one running request, shared by the two reply handlers through a raw pointer. It is
// deleted in finish or in the destructor, in both cases with its map entry no longer used.
struct ZEVOFactoryCalibrationHandler::Download {
    QPointer<QNetworkReply> reply;
    QByteArray body;
    bool tooLong = false;
};

void ZEVOFactoryCalibrationHandler::setUserDefaults()
{
    tsl::UserDefaults::standard().registerDefaults({
        {ZEVOUMIK1CalibrationServerKey, tsl::Value(std::string())},
        {ZEVOUMM6CalibrationServerKey, tsl::Value(std::string())},
        {ZEVOCalibrationInactivityTimeoutKey, tsl::Value(kDefaultInactivitySeconds)},
        {ZEVOCalibrationOverallTimeoutKey, tsl::Value(kDefaultOverallSeconds)},
    });
}

int ZEVOFactoryCalibrationHandler::timeoutMilliseconds(double seconds, double fallbackSeconds)
{
    // A NaN fails both comparisons and so takes the fallback, as do 0, negative values and 601;
    // exactly 600 is still accepted.
    const double chosen = seconds > 0.0 && seconds <= kLongestTimeoutSeconds ? seconds : fallbackSeconds;
    // The lower bound of 1 matters because a transfer time-out of 0 would switch the limit off. 10
    // seconds give 10000 ms, while 0.0001 seconds round to 0 and become 1 ms.
    return std::max(1, tsl::checkedRoundedInteger<int>(chosen * 1000.0).value_or(1));
}

std::optional<QUrl> ZEVOFactoryCalibrationHandler::serverURL(const std::string& setting)
{
    // Strict parsing rejects malformed text instead of repairing it. A single "/" is tolerated as
    // the path, since people often type it; a user name, query or fragment makes the setting
    // unusable.
    const QUrl url(QString::fromStdString(setting), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != "/")
        || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(url.port());
    return base;
}

ZEVOFactoryCalibrationHandler::ZEVOFactoryCalibrationHandler() : network_(new QNetworkAccessManager(this))
{
    // Registered here so that the time-out keys have values before the first download reads them.
    setUserDefaults();
}

ZEVOFactoryCalibrationHandler::~ZEVOFactoryCalibrationHandler()
{
    for (auto& [uid, download] : downloads_) {
        if (download->reply) {
            // Disconnect before abort: abort emits finished at once, and the handler would call
            // finish, which deletes this download and erases the map entry the loop is standing
            // on.
            download->reply->disconnect(this);
            download->reply->abort();
        }
        delete download;
    }
}

void ZEVOFactoryCalibrationHandler::recognizeDevice(ZEVODeviceChannelSetup& device, bool rebinding)
{
    // Copied before setDeviceName below replaces the stored name, which hardwareName may have
    // fallen back to. The accelerometer's record is still read from this copy afterwards.
    const std::string name = hardwareName(device);
    const std::optional<calibration::Recognition> recognition = calibration::recognize(name);
    if (!recognition)
        return;
    // These four describe the hardware, not a user's choice, so they are set again on a rebind
    // too. Name, units and sensitivities come after the early return and stay as saved.
    device.setDeviceInputName(recognition->inputName);
    device.setDeviceInputTransducerType(recognition->transducerType);
    device.setSupportedUnits(recognition->supportedUnits);
    device.setSupportsFactoryCalibration(true);
    if (rebinding) {
        // The record is not archived; the recordings need it, while the
        // channels keep the sensitivities they were saved with.
        if (recognition->inputName == calibration::kAccelerometer)
            readAccelerometerRecord(device, name);
        return;
    }
    device.setDeviceName(recognition->inputName);
    setFullScaleDevice(device);
    // Microphones start on default sensitivities in "FS" until a download switches their channels
    // to "Pa"; an accelerometer has its record at hand and goes straight to "g".
    if (calibration::isMicrophone(recognition->inputName)) {
        for (ZEVODeviceChannel* channel : device.inputChannels()) {
            channel->setSensitivities(calibration::defaultMicrophoneSensitivities());
            channel->setChannelUnitLabel("FS");
        }
    } else {
        applyAccelerometerRecord(device, name);
        for (ZEVODeviceChannel* channel : device.inputChannels())
            channel->setChannelUnitLabel("g");
    }
}

void ZEVOFactoryCalibrationHandler::promptForSerialNumber(ZEVODeviceChannelSetup& device)
{
    const std::string model = device.deviceInputName();
    std::string informative;
    if (model == calibration::kUMIK1)
        informative = informativeText(model, "beneath the bar code on the UMIK-1", "700-3869");
    else if (model == calibration::kUMM6)
        informative = informativeText(model, "on the sticker on the UMM-6", "1382101");
    else
        return;
    // Waits for the answer. Cancel gives no value and ends here without any signal; "OK" passes
    // the text on unchecked, because downloadCalibration does the cleaning and reports a bad
    // number.
    const std::optional<std::string> typed =
        ZEVOSerialNumberPrompt::shared().askForSerialNumber(model + " Connected", informative);
    if (typed)
        downloadCalibration(device, typed);
}

void ZEVOFactoryCalibrationHandler::restoreFactoryCalibration(ZEVODeviceChannelSetup& device)
{
    const std::string& model = device.deviceInputName();
    if (calibration::isMicrophone(model)) {
        // A microphone's prompt is queued, so this returns before the dialog opens and nothing
        // changes on the device until a number is entered. The accelerometer branch needs no
        // dialog and finishes, including the save, within this call.
        promptLater(device.deviceUID());
    } else if (model == calibration::kAccelerometer) {
        device.setSupportedUnits({"FS", "g", "m/s^2"});
        setFullScaleDevice(device);
        applyAccelerometerRecord(device, hardwareName(device));
        device.saveDefaultConfiguration();
    }
}

bool ZEVOFactoryCalibrationHandler::isDownloading(const ZEVODeviceChannelSetup& device) const
{
    // True from the moment the request is entered in the map until finish erases it, which happens
    // before any result dialog is shown.
    return downloads_.count(device.deviceUID()) != 0;
}

void ZEVOFactoryCalibrationHandler::downloadCalibration(ZEVODeviceChannelSetup& device,
                                                        const std::optional<std::string>& typed)
{
    const std::string uid = device.deviceUID();
    // One request per device: a second call while the first runs is dropped without a dialog or a
    // signal, and the first one's serial number stays in place.
    if (downloads_.count(uid))
        return;
    // The path exists only if the typed text could be cleaned to a serial number and the model
    // accepts it, so a missing path stands for a bad number in the branch below.
    const std::optional<std::string> serial = calibration::cleanSerialNumber(typed);
    const std::string& model = device.deviceInputName();
    const std::optional<std::string> path = serial ? calibration::downloadPath(model, *serial) : std::nullopt;
    const std::optional<QUrl> server = serverURL(tsl::UserDefaults::standard().stringForKey(
        model == calibration::kUMM6 ? ZEVOUMM6CalibrationServerKey : ZEVOUMIK1CalibrationServerKey));
    // A bad number is reported ahead of a missing server: the server text appears only when the
    // path was good. The stored serial number is cleared in both cases, so the device does not
    // show a number whose data was not loaded.
    if (!path || !server) {
        device.setDeviceSerialNumber("");
        if (path)
            offerRetry(uid, kFailedTitle, kNoServerText);
        else
            offerRetry(uid, kInvalidTitle, kInvalidText);
        emit downloadFinished(QString::fromStdString(uid), false);
        return;
    }
    device.setDeviceSerialNumber(*serial);

    QUrl url = *server;
    url.setPath(QString::fromStdString(*path));
    QNetworkRequest request(url);
    const auto& defaults = tsl::UserDefaults::standard();
    // This limit restarts whenever data moves, so a server that keeps trickling bytes could
    // outlast it; the overall timer at the end of this method bounds the total.
    request.setTransferTimeout(
        timeoutMilliseconds(defaults.doubleForKey(ZEVOCalibrationInactivityTimeoutKey), kDefaultInactivitySeconds));
    // Redirects are not followed. A 302 reaches the finished handler as its status and is reported
    // as a failure, so the request stays with the host in the setting.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    auto* download = new Download;
    // Entered before the request starts, so that isDownloading and the duplicate check hold as
    // soon as a reply can exist.
    downloads_[uid] = download;
    QNetworkReply* reply = network_->get(request);
    download->reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, [download, reply] {
        // Asks for at most one byte beyond the limit, which is enough to tell a body of exactly
        // 1048576 bytes from a longer one without buffering the rest.
        download->body += reply->read(kMaximumTextBytes + 1 - download->body.size());
        if (download->body.size() > kMaximumTextBytes) {
            // Set before abort, which emits finished synchronously. The handler then reports the
            // length and not a time-out, and finish deletes the download, so nothing after the
            // abort may touch it.
            download->tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, uid, download, reply] {
        // Deferred, because this runs inside the reply's own signal and still reads from it below.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Takes bytes that arrived without a further readyRead, and checks the limit again because
        // readAll is not capped.
        if (!download->tooLong && reply->error() == QNetworkReply::NoError && status == 200) {
            download->body += reply->readAll();
            download->tooLong = download->body.size() > kMaximumTextBytes;
        }
        Outcome outcome;
        // The order decides which cause is named. Too long comes first, since that abort also
        // leaves a cancelled error. An HTTP status comes before the network error, since Qt sets
        // an error for a 404 as well. Status 0 means no answer arrived, so the error tells why.
        if (download->tooLong) {
            outcome.failure =
                "The calibration server's answer is longer than " + std::to_string(kMaximumTextBytes / 1024) + " KB.";
        } else if (status == 404) {
            outcome.failure = kInvalidText;
        } else if (status != 0 && status != 200) {
            // Covers the unfollowed redirects as well as server errors, and successes other than
            // 200, such as 204.
            outcome.failure = "The calibration server answered with HTTP status " + std::to_string(status) + ".";
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            // Both time-outs end as an abort, which Qt reports with this error, so the inactivity
            // and the overall limit share one message.
            outcome.failure = "The calibration server did not answer in time.";
        } else if (reply->error() != QNetworkReply::NoError) {
            outcome.failure = "The calibration server could not be reached: " + reply->errorString().toStdString();
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString decoded = utf8.decode(download->body);
            // Not text at all: nothing the serial number names.
            if (utf8.hasError())
                outcome.failure = kInvalidText;
            else
                outcome.text = decoded.toStdString();
        }
        // Called last: it deletes the download this handler has captured.
        finish(uid, std::move(outcome));
    });
    // Owned by the reply, so it outlives its own time-out signal.
    auto* overall = new QTimer(reply);
    // Aborting the reply sends a timed-out download through the same finished handler as any other
    // ending. If the reply finishes first, its deletion takes the timer along.
    overall->setSingleShot(true);
    connect(overall, &QTimer::timeout, reply, &QNetworkReply::abort);
    overall->start(
        timeoutMilliseconds(defaults.doubleForKey(ZEVOCalibrationOverallTimeoutKey), kDefaultOverallSeconds));
}

void ZEVOFactoryCalibrationHandler::finish(const std::string& uid, Outcome outcome)
{
    const auto found = downloads_.find(uid);
    if (found == downloads_.end())
        return;
    // Deleted and erased before any dialog, so that a retry for the same UID is not turned away as
    // a duplicate.
    delete found->second;
    downloads_.erase(found);
    ZEVODeviceChannelSetup* device = deviceWithUID(uid);
    // A device that left takes its download with it.
    if (!device)
        return;
    // The failure text is read only when there is no text. The invalid-number text is shown as it
    // is, while other causes get the retry question appended by failureText.
    if (!outcome.text) {
        device->setDeviceSerialNumber("");
        if (outcome.failure == kInvalidText)
            offerRetry(uid, kInvalidTitle, kInvalidText);
        else
            offerRetry(uid, kFailedTitle, failureText(outcome.failure));
        emit downloadFinished(QString::fromStdString(uid), false);
        return;
    }
    applyCalibrationText(*device, *outcome.text);
}

void ZEVOFactoryCalibrationHandler::applyCalibrationText(ZEVODeviceChannelSetup& device, const std::string& text)
{
    // Copied up front, so the signals after the dialogs do not read the device again.
    const std::string uid = device.deviceUID();
    ZEVOFRDParser parser;
    parser.setRawFRDString(text);
    // Parsing and the plausibility check both come before the first write to a channel, so a
    // refused file leaves the channels' present calibration alone and clears just the device's
    // serial number.
    if (!parser.parseFRD() || !parser.hasValidData()
        || !calibration::isPlausibleMicrophoneCalibration(parser.overallSensitivity(), parser.frequencyData(),
                                                          parser.magnitudeData())) {
        device.setDeviceSerialNumber("");
        offerRetry(uid, kFailedTitle, kFailedText);
        emit downloadFinished(QString::fromStdString(uid), false);
        return;
    }
    // Without input channels there is nothing to fill in: the download counts as applied, with no
    // save and no dialog.
    if (device.numInputChannels() == 0) {
        emit downloadFinished(QString::fromStdString(uid), true);
        return;
    }
    const double overall = parser.overallSensitivity();
    const auto sensitivities = calibration::microphoneSensitivities(overall);
    const float volume = calibration::microphoneVolume(device.deviceInputName());
    // Every input channel gets the same curve, volume and sensitivities, as the file describes one
    // microphone. A file without a serial number leaves the channel's loaded one unchanged.
    for (ZEVODeviceChannel* channel : device.inputChannels()) {
        channel->setChannelVolume(volume);
        channel->setLoadedFrequencyValues(parser.frequencyData());
        channel->setLoadedMagnitudeValues(parser.magnitudeData());
        channel->setLoadedOverallSensitivity(overall);
        if (parser.serialNumber())
            channel->setLoadedSerialNumber(*parser.serialNumber());
        channel->setLoadedFRD(true);
        channel->setSensitivities(sensitivities);
        channel->setChannelUnitLabel("Pa");
    }
    // Saved after the loop, so the stored configuration includes the values just loaded.
    device.saveDefaultConfiguration();
    runAlert("Sensitivity Data Loaded", "The Device Sensitivity Data was successfully loaded.", {"OK"});
    emit downloadFinished(QString::fromStdString(uid), true);
}

void ZEVOFactoryCalibrationHandler::offerRetry(const std::string& uid, const char* title, const std::string& message)
{
    // "YES" is the first button, index 0. The prompt is queued, so the caller can still emit
    // downloadFinished for the failed attempt before the next one begins.
    if (runAlert(title, message, {"YES", "NO"}) == 0)
        promptLater(uid);
}

void ZEVOFactoryCalibrationHandler::promptLater(const std::string& uid)
{
    // Captures the UID, not the device, and looks it up when the event loop runs the call; a
    // device gone by then gets no prompt. With this as context, the call is dropped if the handler
    // is destroyed first.
    QTimer::singleShot(0, this, [this, uid] {
        if (ZEVODeviceChannelSetup* device = deviceWithUID(uid))
            promptForSerialNumber(*device);
    });
}

ZEVODeviceChannelSetup* ZEVOFactoryCalibrationHandler::deviceWithUID(const std::string& uid) const
{
    // Answers null when there is no host, no set-up window controller or no such device, so
    // callers have one case to check. The pointer is meant for use at once and is not stored.
    ZEVOPlugInHost* host = ZEVOPlugInHost::shared();
    ZEVODeviceSetupWindowController* controller = host ? host->getDeviceSetupWinController() : nullptr;
    if (!controller)
        return nullptr;
    const auto list = controller->getDeviceList();
    const std::int32_t i = ZEVODeviceSetupWindowController::hasDeviceWithUID(uid, list);
    return i < 0 ? nullptr : list[std::size_t(i)];
}
