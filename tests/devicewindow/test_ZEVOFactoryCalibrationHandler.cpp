#include "TempDir.h"
#include "WindowFixture.h"

#include "UserDefaults.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOFactoryCalibrationHandler.h"
#include "ZEVOSerialNumberPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <deque>
#include <functional>
#include <limits>

namespace {

using tsl::test::WindowFixture;

// Serves a folder over HTTP on the loopback interface only; stopped by its
// process id.
class LocalServer {
public:
    // With `silent`, a listener that accepts and never answers; with a
    // `status`, a server that answers every request with it (and, for a
    // redirect, a location on itself).
    explicit LocalServer(const QString& folder, bool silent = false, int status = 0)
    {
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        if (status != 0)
            process_.setArguments({QStringLiteral("-u"), QStringLiteral("-c"),
                                   QStringLiteral("import http.server, sys\n"
                                                  "status = int(sys.argv[1])\n"
                                                  "class H(http.server.BaseHTTPRequestHandler):\n"
                                                  "    def do_GET(self):\n"
                                                  "        self.send_response(status)\n"
                                                  "        self.send_header('Location', '/elsewhere.txt')\n"
                                                  "        self.send_header('Content-Length', '2')\n"
                                                  "        self.end_headers()\n"
                                                  "        self.wfile.write(b'no')\n"
                                                  "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
                                                  "print('port', s.server_address[1])\n"
                                                  "s.serve_forever()\n"),
                                   QString::number(status)});
        else if (silent)
            process_.setArguments({QStringLiteral("-u"), QStringLiteral("-c"),
                                   QStringLiteral("import socket, time\n"
                                                  "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(8)\n"
                                                  "print('port', s.getsockname()[1])\n"
                                                  "held = []\n"
                                                  "while True: held.append(s.accept())\n")});
        else
            process_.setArguments({QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                   QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--directory"), folder});
        process_.start();
        process_.waitForStarted();
        QElapsedTimer clock;
        clock.start();
        const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
        while (port_ == 0 && clock.elapsed() < 60000 && process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
            stdout_ += process_.readAllStandardOutput();
            const auto match = portPattern.match(QString::fromUtf8(stdout_));
            if (match.hasMatch())
                port_ = match.captured(1).toInt();
        }
    }
    ~LocalServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            process_.waitForFinished(10000);
        }
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request lines the server logged so far.
    QString log()
    {
        log_ += process_.readAllStandardError();
        return QString::fromUtf8(log_);
    }
    // The server logs a request after answering it, so the line may still
    // be on its way when the client has its answer.
    bool logged(const QString& line)
    {
        QElapsedTimer clock;
        clock.start();
        while (!log().contains(line) && clock.elapsed() < 60000 && process_.state() == QProcess::Running)
            process_.waitForReadyRead(100);
        return log().contains(line);
    }

private:
    QProcess process_;
    QByteArray stdout_, log_;
    int port_ = 0;
};

class ScriptedSerialPrompt : public ZEVOSerialNumberPrompt {
public:
    ScriptedSerialPrompt() : previous_(setShared(this)) {}
    ~ScriptedSerialPrompt() override { setShared(previous_); }
    std::optional<std::string> askForSerialNumber(const std::string& message, const std::string&) override
    {
        messages.push_back(message);
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> messages;

private:
    ZEVOSerialNumberPrompt* previous_;
};

bool runUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class FactoryCalibrationTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        previous_ = ZEVODeviceFactoryCalibration::setShared(&handler);
        QDir(QString::fromStdString(files.path())).mkpath(QStringLiteral("images/umik"));
        QDir(QString::fromStdString(files.path())).mkpath(QStringLiteral("uMM6_Lookup_Tool/uMM_Text"));
        auto& defaults = tsl::UserDefaults::standard();
        defaults.setDouble(10.0, ZEVOCalibrationInactivityTimeoutKey);
        defaults.setDouble(30.0, ZEVOCalibrationOverallTimeoutKey);
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        ZEVODeviceFactoryCalibration::setShared(previous_);
        auto& defaults = tsl::UserDefaults::standard();
        defaults.setString("", ZEVOUMIK1CalibrationServerKey);
        defaults.setString("", ZEVOUMM6CalibrationServerKey);
    }

    void writeFile(const std::string& path, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(files / path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void serve(LocalServer& server)
    {
        ASSERT_NE(server.port(), 0);
        tsl::UserDefaults::standard().setString(server.url(), ZEVOUMIK1CalibrationServerKey);
        tsl::UserDefaults::standard().setString(server.url(), ZEVOUMM6CalibrationServerKey);
    }
    // Downloads and waits for the end; answers whether it applied.
    bool download(ZEVODeviceChannelSetup* device, const std::optional<std::string>& serial)
    {
        std::optional<bool> applied;
        const auto connection = QObject::connect(&handler, &ZEVOFactoryCalibrationHandler::downloadFinished,
                                                 [&](const QString&, bool ok) { applied = ok; });
        handler.downloadCalibration(*device, serial);
        EXPECT_TRUE(runUntil([&] { return applied.has_value(); }));
        QObject::disconnect(connection);
        return applied.value_or(false);
    }
    std::vector<std::string> alertTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& alert : presenter.alerts)
            titles.push_back(alert.title);
        return titles;
    }
    std::string lastAlertMessage() const { return presenter.alerts.empty() ? "" : presenter.alerts.back().message; }

    ZEVOFactoryCalibrationHandler handler;
    ScriptedSerialPrompt prompt;
    tsl::test::TempDir files;

private:
    ZEVODeviceFactoryCalibration* previous_ = nullptr;
};

constexpr const char* kGoodText = "\"Sens Factor =-1.5dB, SERNO: 700 3869\"\n"
                                  "* measured at 94 dB SPL\n"
                                  "20.0\t-1.25\t0\n100.0\t-0.25\t0\n1000.0\t0.0\t0\n20000.0\t1.5\t0\n";

TEST_F(FactoryCalibrationTest, GoodTextCalibratesEveryInputChannel)
{
    writeFile("images/umik/7003869.txt", kGoodText);
    LocalServer server(QString::fromStdString(files.path()));
    serve(server);
    plug("Umik-1  Gain: 18dB", 2, 0);
    makeController();
    ZEVODeviceChannelSetup* mic = device("Umik-1  Gain: 18dB");
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->deviceName(), "UMIK-1");
    EXPECT_EQ(mic->deviceInputTransducerType(), "Microphone");
    // The new microphone asks for its serial number from the main loop.
    runUntil([&] { return !prompt.messages.empty(); }, 5000);
    EXPECT_EQ(prompt.messages, std::vector<std::string> {"UMIK-1 Connected"});

    ASSERT_TRUE(download(mic, "700-3869"));
    EXPECT_EQ(mic->deviceSerialNumber(), "7003869");
    const double pa = std::pow(10.0, -19.5 / 20.0);
    for (ZEVODeviceChannel* channel : mic->inputChannels()) {
        EXPECT_EQ(channel->channelUnitLabel(), "Pa");
        EXPECT_NEAR(channel->sensitivities().at("Pa"), pa, 1e-12);
        EXPECT_NEAR(channel->channelVolume(), 0.75f, 1e-6);
        EXPECT_TRUE(channel->loadedFRD());
        EXPECT_EQ(channel->loadedSerialNumber(), "7003869");
        EXPECT_EQ(channel->loadedOverallSensitivity(), -1.5);
        EXPECT_EQ(channel->loadedFrequencyValues(), (std::vector<float> {20, 100, 1000, 20000}));
        EXPECT_EQ(channel->loadedMagnitudeValues(), (std::vector<float> {-1.25f, -0.25f, 0, 1.5f}));
    }
    EXPECT_EQ(alertTitles(), std::vector<std::string> {"Sensitivity Data Loaded"});
    EXPECT_TRUE(server.logged(QStringLiteral("GET /images/umik/7003869.txt"))) << server.log().toStdString();

    // Saved: the stored configuration brings the unit back.
    mic->getChannelAtIndex(0, true)->setChannelUnitLabel("FS");
    mic->restoreDefaultConfiguration();
    EXPECT_EQ(mic->getChannelAtIndex(0, true)->channelUnitLabel(), "Pa");
}

TEST_F(FactoryCalibrationTest, UnusableAnswersLeaveTheChannelsAlone)
{
    writeFile("images/umik/1111111.txt", QByteArray("20 1\n100 \xff\xfe 2\n1000 3\n"));
    writeFile("images/umik/2222222.txt", "<html><body>Calibration not found</body></html>\n");
    // Well formed, but no microphone's numbers.
    writeFile("images/umik/4444444.txt", "\"Sens Factor =1e308dB, SERNO: 444 4444\"\n20 0\n1000 0\n");
    writeFile("images/umik/5555555.txt", "20 0\n1000 1e300\n20000 -1e300\n");
    writeFile("images/umik/6666666.txt", "20 0\n1000 0\n1000 0\n500 0\n");
    writeFile("images/umik/7777777.txt", QByteArray(ZEVOFactoryCalibrationHandler::kMaximumTextBytes + 10, '1'));
    LocalServer server(QString::fromStdString(files.path()));
    serve(server);
    plug("UMIK-1", 1, 0);
    makeController();
    ZEVODeviceChannelSetup* mic = device("UMIK-1");
    ZEVODeviceChannel* channel = mic->getChannelAtIndex(0, true);

    struct Case {
        const char* serial;
        const char* alert;
        const char* cause = nullptr;
    };
    const Case cases[] {
        {"3333333", "Invalid Serial Number"}, // 404
        {"1111111", "Invalid Serial Number"}, // not UTF-8
        {"2222222", "Download Failed"},
        {"4444444", "Download Failed"},
        {"5555555", "Download Failed"},
        {"6666666", "Download Failed"},
        {"7777777", "Download Failed", "The calibration server's answer is longer than 1024 KB."},
    };
    for (const Case& c : cases) {
        presenter.alerts.clear();
        EXPECT_FALSE(download(mic, std::string(c.serial))) << c.serial;
        EXPECT_EQ(alertTitles(), std::vector<std::string> {c.alert}) << c.serial;
        if (c.cause) {
            EXPECT_NE(lastAlertMessage().find(c.cause), std::string::npos) << lastAlertMessage();
        }
        EXPECT_EQ(mic->deviceSerialNumber(), "") << c.serial;
        EXPECT_EQ(channel->channelUnitLabel(), "FS") << c.serial;
        EXPECT_FALSE(channel->loadedFRD()) << c.serial;
    }
}

TEST_F(FactoryCalibrationTest, BadSerialNumbersSendNoRequest)
{
    LocalServer server(QString::fromStdString(files.path()));
    serve(server);
    plug("UMM-6", 1, 0);
    makeController();
    ZEVODeviceChannelSetup* mic = device("UMM-6");
    for (const char* typed : {"138210", "138210199", "13821O1", "%2F38210", "1382/01", "       ", "../1382"}) {
        presenter.alerts.clear();
        EXPECT_FALSE(download(mic, std::string(typed))) << typed;
        EXPECT_EQ(alertTitles(), std::vector<std::string> {"Invalid Serial Number"}) << typed;
    }
    EXPECT_FALSE(download(mic, std::nullopt));
    EXPECT_FALSE(server.log().contains(QStringLiteral("GET"))) << server.log().toStdString();

    // "YES" asks again, from the main loop.
    presenter.answers = {0};
    prompt.messages.clear();
    download(mic, std::string("12"));
    runUntil([&] { return !prompt.messages.empty(); }, 5000);
    EXPECT_EQ(prompt.messages, std::vector<std::string> {"UMM-6 Connected"});
}

TEST_F(FactoryCalibrationTest, ServerSettingsNameOnlySchemeHostAndPort)
{
    struct Case {
        const char* setting;
        std::optional<std::string> base;
    };
    const Case cases[] {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://calibration.example", "https://calibration.example"},
        {"https://calibration.example/", "https://calibration.example"},
        {"", std::nullopt},
        {"ftp://calibration.example", std::nullopt},
        {"file:///etc", std::nullopt},
        {"http://user:secret@calibration.example", std::nullopt},
        {"http://calibration.example/other/path", std::nullopt},
        {"http://calibration.example/?q=1", std::nullopt},
        {"calibration.example", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto url = ZEVOFactoryCalibrationHandler::serverURL(c.setting);
        EXPECT_EQ(url ? std::optional(url->toString().toStdString()) : std::nullopt, c.base) << c.setting;
    }
}

TEST_F(FactoryCalibrationTest, SilentServerTimesOutWithoutBlockingTheLoop)
{
    LocalServer server(QString(), true);
    serve(server);
    tsl::UserDefaults::standard().setDouble(0.5, ZEVOCalibrationInactivityTimeoutKey);
    tsl::UserDefaults::standard().setDouble(1.0, ZEVOCalibrationOverallTimeoutKey);
    plug("UMM-6", 1, 0);
    makeController();
    ZEVODeviceChannelSetup* mic = device("UMM-6");

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_FALSE(download(mic, std::string("1382101")));
    EXPECT_GT(ticks, 10) << "the main loop kept running while the request waited";
    EXPECT_EQ(alertTitles(), std::vector<std::string> {"Download Failed"});
    EXPECT_NE(lastAlertMessage().find("did not answer in time"), std::string::npos) << lastAlertMessage();
    EXPECT_EQ(mic->deviceSerialNumber(), "");
}

TEST_F(FactoryCalibrationTest, TimeOutsStayPositiveAndBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double seconds;
        int milliseconds;
    };
    // A time-out of none, of the past or of ages is the default's 10 s.
    const Case cases[] = {{0.5, 500},   {600, 600000},  {0, 10000},     {-1, 10000},
                          {nan, 10000}, {1e308, 10000}, {600.5, 10000}, {-1e308, 10000}};
    for (const Case& c : cases)
        EXPECT_EQ(ZEVOFactoryCalibrationHandler::timeoutMilliseconds(c.seconds, 10.0), c.milliseconds) << c.seconds;
}

TEST_F(FactoryCalibrationTest, FailuresNameTheirCause)
{
    plug("UMM-6", 1, 0);
    makeController();
    ZEVODeviceChannelSetup* mic = device("UMM-6");
    EXPECT_FALSE(download(mic, std::string("1382101")));
    EXPECT_EQ(alertTitles(), std::vector<std::string> {"Download Failed"});
    EXPECT_NE(lastAlertMessage().find("No calibration server is set"), std::string::npos) << lastAlertMessage();

    for (const int status : {500, 302, 403}) {
        LocalServer server(QString(), false, status);
        serve(server);
        presenter.alerts.clear();
        EXPECT_FALSE(download(mic, std::string("1382101"))) << status;
        EXPECT_EQ(alertTitles(), std::vector<std::string> {"Download Failed"}) << status;
        EXPECT_NE(lastAlertMessage().find("HTTP status " + std::to_string(status)), std::string::npos)
            << lastAlertMessage();
        EXPECT_EQ(mic->deviceSerialNumber(), "");
        EXPECT_FALSE(mic->getChannelAtIndex(0, true)->loadedFRD());
    }
}

TEST_F(FactoryCalibrationTest, MeasurementMicrophoneVolumeByModel)
{
    writeFile("uMM6_Lookup_Tool/uMM_Text/1382101.txt", "20 0\n1000 0\n20000 0\n");
    LocalServer server(QString::fromStdString(files.path()));
    serve(server);
    plug("UMM-6 USB", 1, 0);
    makeController();
    ZEVODeviceChannelSetup* mic = device("UMM-6 USB");
    ASSERT_TRUE(download(mic, std::string("1382101")));
    ZEVODeviceChannel* channel = mic->getChannelAtIndex(0, true);
    EXPECT_NEAR(channel->channelVolume(), 0.4f, 1e-6);
    // No header: 0 dB overall, so 94 dB SPL reads 18 dB below full scale.
    EXPECT_NEAR(channel->sensitivities().at("Pa"), 0.12589254117941673, 1e-12);
    EXPECT_TRUE(server.logged(QStringLiteral("GET /uMM6_Lookup_Tool/uMM_Text/1382101.txt")))
        << server.log().toStdString();
}

TEST_F(FactoryCalibrationTest, AccelerometerFromItsDeviceName)
{
    plug("333D01 A0123453600070000240305", 3, 0);
    plug("333d01 A0123453600070000240305", 1, 0);
    makeController();
    ZEVODeviceChannelSetup* accelerometer = device("333D01 A0123453600070000240305");
    EXPECT_EQ(accelerometer->deviceName(), "333D01");
    EXPECT_EQ(accelerometer->deviceInputTransducerType(), "Accelerometer");
    EXPECT_EQ(accelerometer->deviceSerialNumber(), "012345");
    EXPECT_EQ(accelerometer->supportedUnits(), (std::vector<std::string> {"FS", "g", "m/s^2"}));
    const double expected[] {36000.0 / 8388608.0, 70000.0 / 8388608.0, 70000.0 / 8388608.0};
    for (std::uint32_t k = 0; k < 3; ++k) {
        ZEVODeviceChannel* channel = accelerometer->getChannelAtIndex(k, true);
        EXPECT_DOUBLE_EQ(channel->sensitivities().at("m/s^2"), expected[k]) << k;
        EXPECT_EQ(channel->channelUnitLabel(), "g");
    }
    // The record is kept on the device, and recordings carry its identification text.
    const auto& record = accelerometer->embeddedCalibrationRecord();
    EXPECT_EQ(record.dataFormat, "A");
    EXPECT_EQ(record.sensitivities[0], "36000");
    EXPECT_EQ(record.sensitivities[1], "70000");
    EXPECT_EQ(record.dateString, "Tue, Mar 5, 2024");
    EXPECT_EQ(accelerometer->getTMS333D01WaveChunkData(),
              "333D01  012345    1012345360007000024"
              "0305   ");
    // A device rebound from a project reads its record again and keeps its channels' sensitivities.
    accelerometer->setEmbeddedCalibrationRecord({});
    accelerometer->getChannelAtIndex(1, true)->setSensitivities({{"FS", 1.0}, {"m/s^2", 7.0}});
    handler.recognizeDevice(*accelerometer, true);
    EXPECT_EQ(accelerometer->embeddedCalibrationRecord().serialNumber, "012345");
    EXPECT_EQ(accelerometer->getChannelAtIndex(1, true)->sensitivities().at("m/s^2"), 7.0);

    // Restore brings the record's map back.
    accelerometer->getChannelAtIndex(0, true)->setSensitivities({{"FS", 1.0}, {"m/s^2", 5.0}});
    handler.restoreFactoryCalibration(*accelerometer);
    EXPECT_DOUBLE_EQ(accelerometer->getChannelAtIndex(0, true)->sensitivities().at("m/s^2"), expected[0]);

    ZEVODeviceChannelSetup* lower = device("333d01 A0123453600070000240305");
    EXPECT_FALSE(lower->supportsFactoryCalibration());
    EXPECT_EQ(lower->getTMS333D01WaveChunkData(), "") << "only the accelerometer has a record";
    EXPECT_TRUE(prompt.messages.empty());
}

} // namespace
