/*
 * Renders a window's display frame through drawDisplay() into a PDF, an image or a printer page.
 * EPS is made from the finished PDF; the file and clipboard exports pick one form and pass its
 * bytes on, taking an empty byte array as failure. Printing goes through paintOnPrinter(), either
 * at once or from the print dialog's accepted signal. The printer and the vertical placement are
 * shared, so a change made for one window holds for the next.
 */
#include "ZEVODisplayImaging.h"

#include "PdfToEps.h"
#include "ZEVOBoxView.h"
#include "ZEVOWindowAlertPresenter.h"
#include "ZEVOWriteFailureAlert.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr int kPointsPerInch = 72;

// The frame's area in points, whole points.
QSize displaySize(const QWidget* display) { return display ? display->size() : QSize(); }

// Forms that draw their own page are given the target directly; other widgets go through the
// generic drawing.
void drawDisplay(QWidget& display, QPainter& painter, const QRectF& target)
{
    if (auto* form = dynamic_cast<ZEVOPageForm*>(&display))
        form->drawPageForm(painter, target);
    else
        ZEVOBoxView::drawWidget(display, painter, target);
}

std::string fileName(const std::string& path)
{
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    // A path ending in a slash has no file name, so the alert shows the whole path.
    return name.isEmpty() ? path : name.toStdString();
}

bool writeFailed(QWidget* window, const std::string& path, const std::string& reason)
{
    ZEVOWriteFailureAlert::show(window, "The display could not be saved as \"" + fileName(path) + "\".", reason);
    return false;
}

} // namespace

ZEVODisplayImaging::PrintSettings::PrintSettings() : printer(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    printer->setResolution(kPointsPerInch);
    // The print system's objects go while the application still exists,
    // not among the static destructors after it.
    qAddPostRoutine([] { sharedPrintSettings().printer.reset(); });
}

ZEVODisplayImaging::PrintSettings::~PrintSettings() = default;

ZEVODisplayImaging::PrintSettings& ZEVODisplayImaging::sharedPrintSettings()
{
    // Built on the first call. Its post routine runs as the application object is destroyed, after
    // which sharedPrinter() has no printer to refer to.
    static PrintSettings settings;
    return settings;
}

QPrinter& ZEVODisplayImaging::sharedPrinter() { return *sharedPrintSettings().printer; }

ZEVODisplayImaging::ZEVODisplayImaging(QWidget* display, QWidget* window) : display_(display), window_(window) {}

QByteArray ZEVODisplayImaging::pdfData() const
{
    const QSize size = displaySize(display_);
    // QSize() is invalid and counts as empty, so this also covers a missing display, and display_
    // can be dereferenced below.
    if (size.isEmpty())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPointsPerInch);
        writer.setCreator(QStringLiteral("Tessaline"));
        writer.setTitle(window_ ? window_->windowTitle() : QString());
        // ExactMatch keeps Qt from taking a standard size within a few points of this one. A 400 ×
        // 300 frame gives a page of 400 × 300 points, and Portrait leaves the sides unswapped even
        // though it is wider than tall.
        const QPageSize page(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        drawDisplay(*display_, painter, QRectF(QPointF(0, 0), QSizeF(size)));
        // Ending the painter completes the PDF, so it must come before data is returned.
        painter.end();
    }
    return data;
}

QByteArray ZEVODisplayImaging::epsData() const
{
    const QByteArray pdf = pdfData();
    // The view only points into pdf, which therefore has to stay alive through the conversion.
    const tsl::EpsConversion eps = tsl::pdfPageToEps(std::string_view(pdf.constData(), std::size_t(pdf.size())));
    return QByteArray::fromStdString(eps.eps);
}

QByteArray ZEVODisplayImaging::tiffData() const
{
    const QSize size = displaySize(display_);
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    // 72 / 0.0254 + 0.5 is about 2835.1, cut to 2835 dots per metre, which marks one pixel as one
    // point.
    image.setDotsPerMeterX(int(kPointsPerInch / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(kPointsPerInch / 0.0254 + 0.5));
    // A new QImage has undefined contents, which would show wherever the display paints nothing.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawDisplay(*display_, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1); // LZW
    if (!writer.write(image))
        return {};
    return data;
}

bool ZEVODisplayImaging::copyDisplayToFile(const std::string& path) const
{
    const QString extension = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    const QByteArray data = extension == QLatin1String("eps") ? epsData()
        : extension == QLatin1String("tif")                   ? tiffData()
                                                              : pdfData();
    if (data.isEmpty())
        return writeFailed(window_, path, "No image of the display could be made.");
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return writeFailed(window_, path, file.errorString().toStdString());
    // QSaveFile writes beside the target and replaces it only in commit(). A short write skips
    // commit(), and the old file stays as it was.
    if (file.write(data) != data.size() || !file.commit())
        return writeFailed(window_, path, file.errorString().toStdString());
    return true;
}

bool ZEVODisplayImaging::copyDisplayToClipboard(const std::string& type) const
{
    const bool tiff = QString::fromStdString(type).compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0;
    const QByteArray data = tiff ? tiffData() : pdfData();
    if (data.isEmpty())
        return false;
    auto* mime = new QMimeData;
    mime->setData(tiff ? QStringLiteral("image/tiff") : QStringLiteral("application/pdf"), data);
    // The clipboard takes ownership of mime. It is built only once data exists, so a failure
    // leaves the clipboard's contents alone.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

bool ZEVODisplayImaging::paintOnPrinter(QWidget& display, QPrinter& printer, bool verticallyCentred)
{
    const QSizeF size(display.size());
    if (size.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The painter starts at the printable area's corner, in device units.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double unit = printer.resolution() / double(kPointsPerInch);
    const QSizeF natural = size * unit;
    // The 1.0 means a small display is never enlarged. At 72 dpi a 1080 × 720 display on a 540 ×
    // 720 area gets fit 0.5, so it is placed at 540 × 360, with y 180 when centred.
    const double fit = std::min({1.0, page.width() / natural.width(), page.height() / natural.height()});
    const QSizeF placed = natural * fit;
    const double x = (page.width() - placed.width()) / 2.0;
    const double y = verticallyCentred ? (page.height() - placed.height()) / 2.0 : 0.0;
    drawDisplay(display, painter, QRectF(QPointF(x, y), placed));
    if (auto* box = qobject_cast<ZEVOBoxView*>(&display)) {
        // The header stands in the top margin: drawn in whole-page units.
        const QRectF whole = printer.pageLayout().fullRectPixels(printer.resolution());
        painter.save();
        // With a left and top margin of 28 units this shifts the origin by (-28, -28), to the
        // corner of the sheet.
        painter.translate(whole.topLeft() - page.topLeft());
        box->drawPageBorder(painter, whole.size(), page.top() - whole.top(), box->pageBorderFont());
        painter.restore();
    }
    return painter.end();
}

void ZEVODisplayImaging::openPrintDialog() const
{
    auto* dialog = new QPrintDialog(&sharedPrinter(), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
    // The display or this object may go while the dialog is open: the QPointer becomes null with
    // the widget, and this is not captured.
    QPointer<QWidget> display = display_;
    QObject::connect(dialog, &QDialog::accepted, dialog, [display] {
        if (display)
            paintOnPrinter(*display, sharedPrinter(), sharedPrintSettings().verticallyCentred);
    });
    dialog->open();
}

void ZEVODisplayImaging::printToolDisplay() const
{
    if (!display_) {
        ZEVOWindowAlert alert;
        alert.style = ZEVOWindowAlert::Style::Critical;
        alert.title = "Print Error";
        alert.message = "Could not generate image data for printing.";
        alert.buttons = {"OK"};
        alert.window = window_;
        ZEVOWindowAlertPresenter::shared().beginSheet(alert, nullptr);
        return;
    }
    // Stays set in the shared settings, so a later printDisplay() also prints at the top until it
    // is changed again.
    sharedPrintSettings().verticallyCentred = false;
    openPrintDialog();
}

bool ZEVODisplayImaging::printDisplay(bool showDialog) const
{
    if (!display_)
        return false;
    if (showDialog) {
        openPrintDialog();
        // True means only that the dialog was opened; a later cancel is not reported.
        return true;
    }
    return paintOnPrinter(*display_, sharedPrinter(), sharedPrintSettings().verticallyCentred);
}

void ZEVODisplayImaging::runPageLayout() const
{
    // The dialog changes the shared printer only when it ends with OK.
    auto* dialog = new QPageSetupDialog(&sharedPrinter(), window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
}
