/*
 * Keeps the oscilloscope picture as one image. Init resets it to the empty background, and
 * DrawDiagramValues draws a capture into it and remembers that capture. A language change redraws
 * the background and the remembered capture, so the labels inside the picture follow the new
 * language. Painting copies only the damaged rectangle of the image.
 */
#include "Oscillograf.h"

#include "LiveParamsPanel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

TfrOscillograf::TfrOscillograf(QWidget* AParent) : QWidget(AParent) {
    setObjectName("frOscillograf1");
    setFixedSize(kScopeWidth, kScopeHeight);
    // The image covers the whole fixed-size widget, so Qt does not need to clear the ground before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Init();
}

void TfrOscillograf::Init() {
    FPicture = ScopeBackground();
    FLast.reset();
    update();
}

void TfrOscillograf::DrawDiagramValues(const QByteArray& ACapture, TMyAction AAction,
                                       const TScopeCaptions& ACaptions) {
    DrawScopeValues(FPicture, ACapture, AAction, ACaptions);
    FLast = TCapture{ACapture, AAction, ACaptions};
    update();
}

void TfrOscillograf::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange) {
        FPicture = ScopeBackground();
        if (FLast)
            DrawScopeValues(FPicture, FLast->Data, FLast->Action, FLast->Captions);
        update();
    }
    QWidget::changeEvent(AEvent);
}

TScopeCaptions TfrOscillograf::CaptionsOf(const TLiveParamsPanel& APanel) {
    TScopeCaptions c;
    c.Input = APanel.edIn->text();
    c.Output = APanel.edOut->text();
    c.AdvOutput = APanel.edOutAdv->text();
    c.Yellow = APanel.edYellow->text();
    c.YellowPercent = APanel.edYellowPrc->text();
    c.Speed = APanel.edRoundPeriod->text();
    c.OutputPercent = APanel.FakeByte();
    return c;
}

void TfrOscillograf::paintEvent(QPaintEvent* AEvent) {
    QPainter painter(this);
    painter.drawImage(AEvent->rect(), FPicture, AEvent->rect());
}
