/*
 * Answers the presenter's calls with Qt's own widgets. Alerts, save, open and export panels block
 * in exec() and return the user's answer, while a notice is shown without waiting and deletes
 * itself on closing. Save and open panels pass through makeDialog and runDialog. The export panel
 * builds its own dialog, because it adds rows to the dialog's layout and may borrow a widget from
 * the caller.
 */
#include "ZEVOMessageBoxPresenter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

// The extensions carry no dot, so "*." is put before each: "a" and "b" give "*.a *.b".
QString nameFilter(const std::vector<std::string>& extensions)
{
    if (extensions.empty())
        return QObject::tr("All files (*)");
    QStringList patterns;
    for (const std::string& e : extensions)
        patterns << QStringLiteral("*.") + QString::fromStdString(e);
    return QObject::tr("Tessaline projects (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QFileDialog* makeDialog(const ZEVOFilePanel& panel, QFileDialog::AcceptMode mode)
{
    auto* dialog =
        new QFileDialog(panel.window, QString::fromStdString(panel.title), QString::fromStdString(panel.directory));
    // The selection is read after closing and runDialog does the deleting, so the dialog must
    // outlive its own close.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setNameFilter(nameFilter(panel.extensions));
    if (!panel.extensions.empty())
        dialog->setDefaultSuffix(QString::fromStdString(panel.extensions.front()));
    if (!panel.fileName.empty())
        dialog->selectFile(QString::fromStdString(panel.fileName));
    if (panel.window)
        dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

// Deletes the dialog on both outcomes, so its pointer is dead once this returns.
std::optional<std::string> runDialog(QFileDialog* dialog)
{
    std::optional<std::string> path;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().front().toStdString();
    delete dialog;
    return path;
}

} // namespace

namespace {

// Shared by notices and alerts. It copies the texts into the box, so a notice does not need the
// caller's alert after showNotice() returns.
void showText(QMessageBox& box, const ZEVOAlert& alert)
{
    switch (alert.style) {
    case ZEVOAlert::Style::Informational: box.setIcon(QMessageBox::Information); break;
    case ZEVOAlert::Style::Warning: box.setIcon(QMessageBox::Warning); break;
    case ZEVOAlert::Style::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.setText(QString::fromStdString(alert.title));
    box.setInformativeText(QString::fromStdString(alert.message));
}

} // namespace

void ZEVOMessageBoxPresenter::showNotice(const ZEVOAlert& alert)
{
    auto* box = new QMessageBox(alert.window);
    // Nothing here keeps a pointer to the box, so it has to free itself when the user closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    showText(*box, alert);
    // The roles are all alike because the choice is not read.
    for (const std::string& title : alert.buttons)
        box->addButton(QString::fromStdString(title), QMessageBox::AcceptRole);
    box->show();
}

int ZEVOMessageBoxPresenter::runAlert(const ZEVOAlert& alert)
{
    QMessageBox box(alert.window);
    showText(box, alert);
    if (alert.window)
        box.setWindowModality(Qt::WindowModal);
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        // One button is accept. Two are accept and destructive. With three or more the last is
        // reject and those between are destructive.
        const QMessageBox::ButtonRole role = i == 0                     ? QMessageBox::AcceptRole
            : i + 1 == alert.buttons.size() && alert.buttons.size() > 2 ? QMessageBox::RejectRole
                                                                        : QMessageBox::DestructiveRole;
        buttons.push_back(box.addButton(QString::fromStdString(alert.buttons[i]), role));
    }
    if (!buttons.empty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        // Escape and closing the window count as the last button, which the loop below then finds.
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // Without a match the last index is returned, or -1 when the alert has no buttons.
    return static_cast<int>(buttons.size()) - 1;
}

std::optional<std::string> ZEVOMessageBoxPresenter::runSavePanel(const ZEVOFilePanel& panel)
{
    return runDialog(makeDialog(panel, QFileDialog::AcceptSave));
}

std::optional<std::string> ZEVOMessageBoxPresenter::runOpenPanel(const ZEVOFilePanel& panel)
{
    QFileDialog* dialog = makeDialog(panel, QFileDialog::AcceptOpen);
    // Set after makeDialog because the save panel shares that function and must accept names that
    // do not exist yet.
    dialog->setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog);
}

std::optional<ZEVOExportChoice> ZEVOMessageBoxPresenter::runExportPanel(const ZEVOExportPanel& panel)
{
    QFileDialog dialog(panel.window, QString::fromStdString(panel.title));
    // Rows can only be added to the dialog's layout when Qt draws the dialog itself; a native one
    // has no such grid.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user name a file or folder that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (panel.window)
        dialog.setWindowModality(Qt::WindowModal);
    if (!panel.fileName.empty())
        dialog.selectFile(QString::fromStdString(panel.fileName));

    // The cast gives null if the layout is not a grid, so each addition below checks it first.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid && !panel.message.empty())
        grid->addWidget(new QLabel(QString::fromStdString(panel.message), &dialog), grid->rowCount(), 0, 1, -1);
    QComboBox* format = nullptr;
    if (panel.accessoryView) {
        if (grid)
            grid->addWidget(panel.accessoryView, grid->rowCount(), 0, 1, -1);
    } else {
        format = new QComboBox(&dialog);
        format->addItems({QObject::tr("Text files (txt)"), QObject::tr("MAT-files (mat)")});
        // Any index other than 1 selects text files.
        format->setCurrentIndex(panel.formatIndex == 1 ? 1 : 0);
        if (grid) {
            grid->addWidget(new QLabel(QObject::tr("Format:"), &dialog), grid->rowCount(), 0);
            // Adding the label has already made the new row, hence the minus one: with 4 rows
            // before, the label goes to row 4, the count becomes 5 and the pop-up joins row 4.
            grid->addWidget(format, grid->rowCount() - 1, 1, 1, -1);
        }
    }
    // A file's type follows the pop-up; a folder has none.
    const auto followFormat = [&dialog, format, &panel] {
        // With a folder or the tool's own view, neither filter nor suffix is set here.
        if (panel.savingDir || !format)
            return;
        const bool mat = format->currentIndex() == 1;
        dialog.setNameFilter(mat ? QObject::tr("MAT-files (*.mat)") : QObject::tr("Text files (*.txt)"));
        dialog.setDefaultSuffix(mat ? QStringLiteral("mat") : QStringLiteral("txt"));
    };
    // Run once by hand, since the starting index was set before the signal is connected.
    followFormat();
    if (format)
        QObject::connect(format, &QComboBox::currentIndexChanged, &dialog, followFormat);
    // Comes after the rows and format are set up and before exec(), so the callback gets a
    // finished dialog that is not yet running.
    if (panel.panelOpened)
        panel.panelOpened(&dialog);

    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The tool's view stays the tool's.
    if (panel.accessoryView)
        panel.accessoryView->setParent(nullptr);
    // Checked only after the view has been detached, so cancelling returns it too and the dialog's
    // destructor cannot delete it.
    if (!accepted)
        return std::nullopt;
    // Without a pop-up the format index is reported as 1. The pop-up is a child of the dialog and
    // is still alive while this value is built.
    return ZEVOExportChoice {dialog.selectedFiles().front().toStdString(), format ? format->currentIndex() : 1};
}
