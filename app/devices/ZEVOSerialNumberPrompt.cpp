/*
 * Asks for a serial number in a modal message box, or through whichever presenter setShared
 * installed. gInstalled is not owned: its owner must put the previous one back before destroying
 * it.
 */
#include "ZEVOSerialNumberPrompt.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
ZEVOSerialNumberPrompt* gInstalled = nullptr;
}

ZEVOSerialNumberPrompt& ZEVOSerialNumberPrompt::shared()
{
    // Built on the first call, even when another presenter is installed.
    static ZEVOSerialNumberDialog dialog;
    return gInstalled ? *gInstalled : dialog;
}

ZEVOSerialNumberPrompt* ZEVOSerialNumberPrompt::setShared(ZEVOSerialNumberPrompt* prompt)
{
    ZEVOSerialNumberPrompt* previous = gInstalled;
    gInstalled = prompt;
    return previous;
}

std::optional<std::string> ZEVOSerialNumberDialog::askForSerialNumber(const std::string& message,
                                                                      const std::string& informative)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informative));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    auto* field = new QLineEdit(&box);
    field->setMinimumSize(160, 20);
    field->setObjectName(QStringLiteral("SerialNumber"));
    // Adds the field as a new last row across all columns of the message box's grid layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addWidget(field, grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // Escape or closing the box also counts as Cancel. An empty field on "OK" still gives a value.
    if (box.clickedButton() != ok)
        return std::nullopt;
    return field->text().toStdString();
}
