// UI services for window tests whose message boxes behave like real modal boxes: each one
// runs a nested event loop for a while before it returns, as a box does while the installer
// reads it. Timers, port reads and prober answers go on inside it, so a box opened from a
// port's ready-read, a link timer or a walk over a container shows up as a failure (a
// crash, replies held back, polls that time out) instead of passing unnoticed.
#pragma once

#include "UiServices.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>

class TNestedBoxUi : public TUiServices {
public:
    static constexpr int kDefaultBoxMs = 1000;

    // How long each box stays open.
    int BoxMs = kDefaultBoxMs;
    // The answer to every question.
    bool Answer = true;
    // What the dialogs return.
    QString FileName;
    // Every text shown, in order.
    QStringList Shown;
    // Called when a box opens and when it closes (tests take readings there).
    std::function<void()> OnBoxOpened;
    std::function<void()> OnBoxClosed;
    // Boxes open at this moment, and the most that were ever open at once.
    int OpenBoxes = 0;
    int MostOpenBoxes = 0;

    void Information(QWidget*, const QString&, const QString& AText) override { Box(AText); }
    void Critical(QWidget*, const QString&, const QString& AText) override { Box(AText); }
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Box(AText);
        return Answer;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return FileName;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return FileName;
    }
    bool OpenFolder(const QString&) override { return true; }

private:
    void Box(const QString& AText) {
        Shown << AText;
        ++OpenBoxes;
        MostOpenBoxes = std::max(MostOpenBoxes, OpenBoxes);
        if (OnBoxOpened)
            OnBoxOpened();
        QEventLoop loop;
        QTimer::singleShot(BoxMs, &loop, &QEventLoop::quit);
        loop.exec();
        --OpenBoxes;
        if (OnBoxClosed)
            OnBoxClosed();
    }
};
