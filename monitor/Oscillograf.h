// The oscilloscope frame: shows the picture of the last capture. The picture is drawn once
// per capture into an image; painting only copies it.
#pragma once

#include "Oscillogram.h"

#include <QImage>
#include <QWidget>
#include <optional>

class TLiveParamsPanel;

class TfrOscillograf : public QWidget {
    Q_OBJECT
public:
    explicit TfrOscillograf(QWidget* AParent = nullptr);

    // The empty picture; a capture starts with it, so a failed one leaves it.
    void Init();
    // The traces of a capture (plain bytes) with the time base and the captions.
    void DrawDiagramValues(const QByteArray& ACapture, TMyAction AAction, const TScopeCaptions& ACaptions);
    // imgDiagram's picture, 778 x 259.
    const QImage& Picture() const { return FPicture; }

    // The captions as the live-parameter fields read now.
    static TScopeCaptions CaptionsOf(const TLiveParamsPanel& APanel);

    QSize sizeHint() const override { return {kScopeWidth, kScopeHeight}; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    // The labels are drawn into the picture: it is drawn again in the new language.
    void changeEvent(QEvent* AEvent) override;

private:
    struct TCapture {
        QByteArray Data;
        TMyAction Action;
        TScopeCaptions Captions;
    };
    QImage FPicture;
    std::optional<TCapture> FLast; // the capture drawn since the last Init
};
