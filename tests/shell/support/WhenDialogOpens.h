#pragma once
// Answers a dialog of the application the way a user does: once a visible
// top-level dialog of type D is open, answer runs on it (from the event
// loop that the dialog's exec() runs).

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <class D> void whenDialogOpens(std::function<void(D*)> answer)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<D*>(w); dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(dialog);
                return;
            }
    });
    poll->start(20);
}
