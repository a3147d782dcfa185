/*
 * Runs alerts and file panels as blocking Qt dialogs and turns the answers into plain values: a
 * button index, or a path that is empty when cancelled. An alert lives on the stack of runAlert.
 * The two file panels share one path: makeDialog builds a heap dialog from the panel description,
 * and runDialog runs it, reads the selection and deletes it.
 */
#include "ZEVOMessageBoxPresenter.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

// Each extension becomes a pattern and the patterns are joined with spaces, so "a" and "b" give
// "*.a *.b" inside the brackets.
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
    auto* dialog = new QFileDialog(panel.window, QString::fromStdString(panel.title),
                                   QString::fromStdString(panel.directory));
    // runDialog reads the selection after the dialog has closed and then deletes it, so closing
    // must not destroy it as well.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setNameFilter(nameFilter(panel.extensions));
    // The first extension is the one added to a name typed without any.
    if (!panel.extensions.empty())
        dialog->setDefaultSuffix(QString::fromStdString(panel.extensions.front()));
    if (!panel.fileName.empty())
        dialog->selectFile(QString::fromStdString(panel.fileName));
    if (panel.window)
        dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

// Takes ownership of the dialog, so the caller must not use the pointer afterwards.
std::optional<std::string> runDialog(QFileDialog* dialog)
{
    std::optional<std::string> path;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().front().toStdString();
    delete dialog;
    return path;
}

} // namespace

int ZEVOMessageBoxPresenter::runAlert(const ZEVOAlert& alert)
{
    QMessageBox box(alert.window);
    switch (alert.style) {
    case ZEVOAlert::Style::Informational: box.setIcon(QMessageBox::Information); break;
    case ZEVOAlert::Style::Warning: box.setIcon(QMessageBox::Warning); break;
    case ZEVOAlert::Style::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    box.setText(QString::fromStdString(alert.title));
    box.setInformativeText(QString::fromStdString(alert.message));
    if (alert.window)
        box.setWindowModality(Qt::WindowModal);
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        // Three buttons get accept, destructive and reject; with two, the second is destructive,
        // because the reject role needs more than two.
        const QMessageBox::ButtonRole role = i == 0 ? QMessageBox::AcceptRole
            : i + 1 == alert.buttons.size() && alert.buttons.size() > 2 ? QMessageBox::RejectRole
                                                                      : QMessageBox::DestructiveRole;
        buttons.push_back(box.addButton(QString::fromStdString(alert.buttons[i]), role));
    }
    if (!buttons.empty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // Reached when no listed button was clicked: three buttons give 2, an empty list gives -1.
    return static_cast<int>(buttons.size()) - 1;
}

std::optional<std::string> ZEVOMessageBoxPresenter::runSavePanel(const ZEVOFilePanel& panel)
{
    return runDialog(makeDialog(panel, QFileDialog::AcceptSave));
}

std::optional<std::string> ZEVOMessageBoxPresenter::runOpenPanel(const ZEVOFilePanel& panel)
{
    QFileDialog* dialog = makeDialog(panel, QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return runDialog(dialog);
}
