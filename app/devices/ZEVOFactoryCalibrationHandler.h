#pragma once
// The factory calibration of the transducers the devices recognise by name:
// the two measurement microphones, whose calibration text is downloaded by
// serial number from their vendor's server, and the accelerometer, whose
// calibration record is part of its device name. Installed at launch as the
// device objects' ZEVODeviceFactoryCalibration.
//
// The download runs on the main loop and never blocks it: one request per
// device, dropped when the device leaves, ended by an inactivity and an
// overall time-out (both settings, kept positive and bounded). A failure's
// alert names its cause: no server, a time-out, an answer too long, an HTTP
// status; an answer whose numbers cannot be a microphone's is refused. A
// serial number is reduced to ASCII digits before it goes into a request
// path; the servers are settings that name only a scheme (http or https),
// a host and a port, empty until the user sets them.
//
// Main thread.

#include "ZEVODeviceFactoryCalibration.h"

#include <QObject>

#include <map>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// User defaults: the servers, "http[s]://host[:port]".
inline constexpr const char* ZEVOUMIK1CalibrationServerKey = "UMIK1CalibrationServerKey";
inline constexpr const char* ZEVOUMM6CalibrationServerKey = "UMM6CalibrationServerKey";
// Seconds without any data, and seconds in all, before a download fails.
inline constexpr const char* ZEVOCalibrationInactivityTimeoutKey = "CalibrationDownloadInactivityTimeoutKey";
inline constexpr const char* ZEVOCalibrationOverallTimeoutKey = "CalibrationDownloadTimeoutKey";

class ZEVOFactoryCalibrationHandler : public QObject, public ZEVODeviceFactoryCalibration {
    Q_OBJECT
public:
    static constexpr qint64 kMaximumTextBytes = 1 << 20;

    // Registers the four settings.
    static void setUserDefaults();
    // A server setting as a base URL; none unless it is http or https with a
    // host, and at most a port besides.
    static std::optional<QUrl> serverURL(const std::string& setting);
    // A time-out setting in milliseconds: the fallback unless it lies above
    // zero and within ten minutes.
    static int timeoutMilliseconds(double seconds, double fallbackSeconds);

    ZEVOFactoryCalibrationHandler();
    ~ZEVOFactoryCalibrationHandler() override;

    void recognizeDevice(ZEVODeviceChannelSetup& device, bool rebinding) override;
    void promptForSerialNumber(ZEVODeviceChannelSetup& device) override;
    void restoreFactoryCalibration(ZEVODeviceChannelSetup& device) override;

    // Checks the typed serial number and starts the download; a bad number
    // or server is answered at once.
    void downloadCalibration(ZEVODeviceChannelSetup& device, const std::optional<std::string>& typed);
    bool isDownloading(const ZEVODeviceChannelSetup& device) const;

signals:
    // A download ended: applied, or not.
    void downloadFinished(const QString& deviceUID, bool applied);

private:
    struct Download;
    // A download's text, or what kept it from one.
    struct Outcome {
        std::optional<std::string> text;
        std::string failure;
    };

    void finish(const std::string& uid, Outcome outcome);
    void applyCalibrationText(ZEVODeviceChannelSetup& device, const std::string& text);
    // "YES" on a failure dialog asks for the serial number again.
    void offerRetry(const std::string& uid, const char* title, const std::string& message);
    void promptLater(const std::string& uid);
    ZEVODeviceChannelSetup* deviceWithUID(const std::string& uid) const;

    QNetworkAccessManager* network_;
    std::map<std::string, Download*> downloads_;
};
