// The Help menu's commands: what address each hands to the desktop (caught
// by URL handlers, so no browser opens and nothing leaves the machine), and
// the addresses from user defaults that are refused.

#include "ShellFixture.h"

#include "ZEVOHelpCommands.h"
#include "ZEVOProjectWindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>

#include <gmock/gmock.h>

#include <filesystem>

using ::testing::HasSubstr;

namespace {

// Takes every address the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

class HelpCommands : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        book = path("Tessaline Help");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(book)));
    }

    void writeBook(const std::string& name)
    {
        QFile file(QString::fromStdString(book + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body>Help</body></html>");
    }

    void launchWithResources()
    {
        options = shellTestOptions(presenter);
        options.resourceFolders = {path("missing"), dir.path().toStdString()};
        delegate = std::make_unique<ZEVOApplicationDelegate>(std::move(options));
        delegate->applicationWillFinishLaunching();
    }

    QAction* helpItem(const QString& title)
    {
        for (QAction* menu : delegate->projectWindow().menuBar()->actions())
            if (menu->menu() && menu->text() == QStringLiteral("&Help"))
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == title)
                        return item;
        return nullptr;
    }

    std::string book;
    ZEVOLaunchOptions options;
    UrlCatcher desktop;
};

TEST_F(HelpCommands, TheHelpMenuOpensTheBookFromTheResourcesAndThePagesFromTheDefaults)
{
    writeBook("TessalineHelp.html");
    writeBook("TessalineHelp.pdf");
    launchWithResources();
    for (const char* title : {"Tessaline Help", "Tessaline Help (PDF)", "Send Feedback…", "Online Support…"}) {
        QAction* item = helpItem(QString::fromUtf8(title));
        ASSERT_NE(item, nullptr) << title;
        item->trigger();
    }
    ASSERT_EQ(desktop.opened.size(), 4u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString(book + "/TessalineHelp.html")));
    EXPECT_EQ(desktop.opened[1], QUrl::fromLocalFile(QString::fromStdString(book + "/TessalineHelp.pdf")));
    EXPECT_EQ(desktop.opened[2], QUrl(QLatin1String(ZEVOFeedbackAddress)));
    EXPECT_EQ(desktop.opened[3], QUrl(QLatin1String(ZEVOSupportAddress)));
    EXPECT_TRUE(presenter->alerts.empty());

    // An address the user set is the one opened.
    tsl::UserDefaults::standard().setString("http://lab.local/support", ZEVOSupportAddressKey);
    delegate->onlineSupport(nullptr);
    EXPECT_EQ(desktop.opened.back(), QUrl(QStringLiteral("http://lab.local/support")));
}

TEST_F(HelpCommands, AMissingBookIsToldAndNothingIsOpened)
{
    launchWithResources();
    presenter->answer("OK");
    delegate->localHelpPDF(nullptr);
    EXPECT_TRUE(desktop.opened.empty());
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].title, "The help is not installed");
}

TEST_F(HelpCommands, AnAddressThatIsNoWebPageOrDocumentIsNeverOpened)
{
    writeBook("TessalineHelp.html");
    const std::string program = path("run.sh");
    {
        QFile script(QString::fromStdString(program));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    launchWithResources();
    const std::vector<std::string> refused = {
        "",
        "javascript:alert(1)",
        "mailto:someone@example.org",
        "ftp://example.org/file",
        "https://",
        "file:///usr/bin/env",
        "file://" + program,
        "file://" + path("absent.html"),
        "/usr/bin/xterm",
    };
    for (const std::string& address : refused) {
        tsl::UserDefaults::standard().setString(address, ZEVOFeedbackAddressKey);
        presenter->answer("OK");
        EXPECT_FALSE(ZEVOHelpCommands::openableAddress(address)) << address;
        delegate->sendFeedback(nullptr);
        ASSERT_FALSE(presenter->alerts.empty());
        EXPECT_THAT(presenter->alerts.back().message, HasSubstr("FeedbackAddressKey")) << address;
    }
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(presenter->alerts.size(), refused.size());

    // A local document, as a user types its address, is a page the desktop
    // may show.
    const std::string document = "file://" + book + "/TessalineHelp.html";
    EXPECT_TRUE(ZEVOHelpCommands::openableAddress(document));
}

TEST(HelpBook, TheBuildMakesTheBookAsHTMLAndAsAPDFThatReadsTheSame)
{
    const std::string folder = std::string(TESSALINE_RESOURCE_BUILD_DIR) + "/Tessaline Help/";
    ASSERT_TRUE(std::filesystem::exists(folder + "TessalineHelp.html"));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QString::fromStdString(folder + "TessalineHelp.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Tessaline Help")));
    EXPECT_TRUE(text.contains(QStringLiteral("FFT Analyzer")));
}

} // namespace

#include "test_HelpCommands.moc"
