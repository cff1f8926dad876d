// The oscilloscope capture of the device's engine-speed circuit and its picture. Widget-free,
// so that the window and the command-line program draw exactly the same picture.
#pragma once

#include "Actions.h"
#include "CurrentParams.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

struct TExchangeBuffer;

constexpr int kScopeCaptureBytes = 384;
constexpr int kScopeSampleCount = 2 * kScopeCaptureBytes;
constexpr int kScopeChannelCount = 4;
constexpr int kScopeWidth = 778;
constexpr int kScopeHeight = 259;

// The inner rectangle of the picture, as left/top and the first column/row past it.
constexpr int kScopeLeft = 5;
constexpr int kScopeTop = 5;
constexpr int kScopeRight = kScopeWidth - 5;
constexpr int kScopeBottom = kScopeHeight - 5;
constexpr int kScopeGridStep = 24; // samples (and pixels) per grid division
constexpr int kScopeChannelStep = 50;
constexpr int kScopeLevelOffset = 15; // a level lies this far above or below its baseline

// The values written along the top of the picture: the live-parameter fields as they read
// when the capture finished.
struct TScopeCaptions {
    QString Input;
    QString Output;
    QString AdvOutput;
    QString Yellow;
    QString YellowPercent;
    QString Speed;
    QString OutputPercent;
};

// The same texts as the live-parameter panel shows for one record.
TScopeCaptions ScopeCaptions(const TCurrentParams& AParams);

// The capture operation of a time base ("0.25", "1", "5"); aNone for anything else.
TMyAction ScopeActionForBase(const QString& ABase);
// "0,25мС", "1мС" or "5мС"; empty for an action that is not a capture.
QString ScopeTimeBaseLabel(TMyAction AAction);

// Descrambles the capture in place in the exchange buffer (bytes 0..BufferLength) and returns
// its 384 plain bytes.
QByteArray TakeScopeCapture(TExchangeBuffer& ABuffer);

// Level (true high) of channel AChannel (1..4) at sample ASample (0..767); low past the data.
bool ScopeLevel(const QByteArray& ACapture, int ASample, int AChannel);

// The font of every text in the picture.
QFont ScopeFont();

// The empty picture: black, the green frame and grid, the channel baselines and the channel
// names in the current interface language.
QImage ScopeBackground();
void DrawScopeBackground(QImage& AImage);
// Draws the four traces, the time-base label and the captions over a background.
void DrawScopeValues(QImage& AImage, const QByteArray& ACapture, TMyAction AAction,
                     const TScopeCaptions& ACaptions);
// Background and values: the picture the window shows after a capture.
QImage ScopePicture(const QByteArray& ACapture, TMyAction AAction, const TScopeCaptions& ACaptions);

// "sample,ch1,ch2,ch3,ch4" and one line of 0/1 levels per sample.
QByteArray ScopeCsv(const QByteArray& ACapture);
