/*
 * Turns the device's 384-byte scope capture into the window's picture and into CSV text. Each
 * capture byte holds two samples of all four channels, which ScopeLevel picks out for the drawing
 * and the CSV alike. DrawScopeBackground paints the frame, grid, baselines and channel names, and
 * DrawScopeValues paints traces and captions over it without clearing first, so each picture needs
 * a fresh background underneath; ScopePicture runs the two in that order. TakeScopeCapture
 * descrambles the exchange buffer in place before copying the capture out.
 */
#include "Oscillogram.h"

#include "Dictionary.h"
#include "ExchangeBuffer.h"
#include "Scramble.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <array>

namespace {
const QColor kGridColour(0, 128, 0);
const QColor kTraceColour(255, 255, 0);

// Text placed by the top-left corner of its line, as the picture's numbers give it.
void TextAt(QPainter& APainter, int AX, int AY, const QString& AText) {
    // The rectangle only anchors the top-left corner; it is as large as the whole picture, and
    // with TextSingleLine a caption stays on one line.
    APainter.drawText(QRect(AX, AY, kScopeWidth, kScopeHeight),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, AText);
}

// Channels 1 to 4 get baselines at rows 55, 105, 155 and 205; with the level offset of 15, channel
// 4 spans rows 190 to 220, inside the frame.
int Baseline(int AChannel) {
    return kScopeTop + kScopeChannelStep * AChannel;
}
} // namespace

QFont ScopeFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // A pixel size keeps the text the same number of pixels on any screen; the style hint picks a
    // sans-serif face where Liberation Sans is missing.
    font.setPixelSize(11);
    return font;
}

TScopeCaptions ScopeCaptions(const TCurrentParams& AParams) {
    TScopeCaptions c;
    c.Input = FormatVolts(AParams.InputRaw);
    c.Output = FormatVolts(AParams.OutputRaw);
    c.AdvOutput = FormatVolts(AParams.AdvOutRaw);
    c.Yellow = FormatVolts(AParams.YellowRaw);
    c.YellowPercent = QString::number(AParams.YellowPercent);
    c.Speed = FormatSpeed(EngineSpeed(AParams.RpmPeriod));
    c.OutputPercent = FormatPercent3(AParams.OutputPercent);
    return c;
}

TMyAction ScopeActionForBase(const QString& ABase) {
    // Only the exact text matches, so "0,25" or "0.250" give aNone.
    if (ABase == QLatin1String("0.25"))
        return aXReadSlow;
    if (ABase == QLatin1String("1"))
        return aXReadQuick;
    if (ABase == QLatin1String("5"))
        return aXReadVeryQuick;
    return aNone;
}

QString ScopeTimeBaseLabel(TMyAction AAction) {
    switch (AAction) {
    case aXReadSlow:
        return QString::fromUtf8("0,25мС");
    case aXReadQuick:
        return QString::fromUtf8("1мС");
    case aXReadVeryQuick:
        return QString::fromUtf8("5мС");
    default:
        return {};
    }
}

QByteArray TakeScopeCapture(TExchangeBuffer& ABuffer) {
    // BufferLength is the index of the last byte, hence the +1, and the clamp keeps the descramble
    // inside the buffer: BufferLength 383 descrambles 384 bytes.
    const int length = std::clamp(ABuffer.BufferLength + 1, 0, TExchangeBuffer::kSize);
    DescrambleBuffer(ABuffer.Data(), length);
    return QByteArray(reinterpret_cast<const char*>(ABuffer.Data()), kScopeCaptureBytes);
}

bool ScopeLevel(const QByteArray& ACapture, int ASample, int AChannel) {
    const int index = ASample / 2;
    if (ASample < 0 || index >= ACapture.size() || AChannel < 1 || AChannel > kScopeChannelCount)
        return false;
    // The even sample is in the low nibble and the odd one in the high nibble, with channel k at
    // bit k-1 of its nibble: sample 5 of channel 3 is bit 6 of byte 2.
    const int bit = AChannel - 1 + 4 * (ASample % 2);
    return (uint8_t(ACapture[index]) >> bit) & 1;
}

QImage ScopeBackground() {
    QImage image(kScopeWidth, kScopeHeight, QImage::Format_RGB32);
    DrawScopeBackground(image);
    return image;
}

// Rectangles and lines end one pixel short of their far corner, so that the frame sits
// 5 pixels inside every edge; the traces alone reach their end point (see DrawScopeValues).
void DrawScopeBackground(QImage& AImage) {
    // An image of another size is replaced rather than scaled, so a null image can be passed in.
    if (AImage.size() != QSize(kScopeWidth, kScopeHeight))
        AImage = QImage(kScopeWidth, kScopeHeight, QImage::Format_RGB32);
    AImage.fill(Qt::black);
    QPainter painter(&AImage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kGridColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(kScopeLeft, kScopeTop, kScopeRight - kScopeLeft - 1, kScopeBottom - kScopeTop - 1);
    // The 31 inner lines at x 29 to 749 split the 768 samples into 32 divisions of 24; the 32nd
    // boundary falls on the frame's right edge.
    for (int i = 1; i <= 31; ++i) {
        const int x = kScopeLeft + kScopeGridStep * i;
        painter.drawLine(x, kScopeTop, x, kScopeBottom - 1);
    }
    for (int k = 1; k <= kScopeChannelCount; ++k)
        painter.drawLine(kScopeLeft, Baseline(k), kScopeRight - 1, Baseline(k));
    painter.setPen(Qt::white);
    painter.setFont(ScopeFont());
    static constexpr std::array<TTextId, kScopeChannelCount> kLabels{dtCamshaft, dtCamOut, dtCrankshaft,
                                                                     dtCrankOut};
    // Each name sits 30 pixels above its channel's baseline, so channel 1's name is at y 25.
    for (int k = 1; k <= kScopeChannelCount; ++k)
        TextAt(painter, kScopeLeft + 3, kScopeTop + 20 + kScopeChannelStep * (k - 1),
               Dict(kLabels[size_t(k - 1)]));
}

void DrawScopeValues(QImage& AImage, const QByteArray& ACapture, TMyAction AAction,
                     const TScopeCaptions& ACaptions) {
    QPainter painter(&AImage);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kTraceColour, 1));
    auto offset = [&](int ASample, int AChannel) {
        return ScopeLevel(ACapture, ASample, AChannel) ? kScopeLevelOffset : -kScopeLevelOffset;
    };
    // prev holds each channel's offset at the previous sample and starts from sample 0.
    std::array<int, kScopeChannelCount> prev{};
    for (int k = 1; k <= kScopeChannelCount; ++k)
        prev[size_t(k - 1)] = offset(0, k);
    for (int s = 1; s < kScopeSampleCount; ++s) {
        // Each segment joins sample s-1 at x to sample s at 5 + s, so sample 767 ends on column
        // 772, the frame's last one, and a level change shows as a slope one pixel wide.
        const int x = kScopeLeft + s - 1;
        for (int k = 1; k <= kScopeChannelCount; ++k) {
            const int cur = offset(s, k);
            // Rows grow downward, so a high level is drawn above the baseline.
            painter.drawLine(x, Baseline(k) - prev[size_t(k - 1)], x + 1, Baseline(k) - cur);
            prev[size_t(k - 1)] = cur;
        }
    }
    painter.setPen(Qt::white);
    painter.setFont(ScopeFont());
    const int y = kScopeTop + 5;
    TextAt(painter, kScopeLeft + 36, y, ScopeTimeBaseLabel(AAction));
    // These labels are Russian in every interface language, unlike the channel names.
    const std::array<std::pair<const char*, QString>, 7> captions{{
        {"Вход, В: ", ACaptions.Input},
        {"Выход, В: ", ACaptions.Output},
        {"Доп.Вых, В: ", ACaptions.AdvOutput},
        {"Желтый, В: ", ACaptions.Yellow},
        {"Желтый, %: ", ACaptions.YellowPercent},
        {"Обороты: ", ACaptions.Speed},
        {"%: ", ACaptions.OutputPercent},
    }};
    // Captions start at x 101 and step 100 pixels, so the seventh starts at 701.
    for (size_t i = 0; i < captions.size(); ++i)
        TextAt(painter, kScopeLeft + 96 + 100 * int(i), y,
               QString::fromUtf8(captions[i].first) + captions[i].second);
}

QImage ScopePicture(const QByteArray& ACapture, TMyAction AAction, const TScopeCaptions& ACaptions) {
    QImage image = ScopeBackground();
    DrawScopeValues(image, ACapture, AAction, ACaptions);
    return image;
}

QByteArray ScopeCsv(const QByteArray& ACapture) {
    // Every one of the 768 samples gets a line, and a short capture reads as low; a line is at
    // most 12 bytes ("767,1,1,1,1" and its line end), so reserving 16 per line avoids regrowth.
    QByteArray csv("sample,ch1,ch2,ch3,ch4\n");
    csv.reserve(csv.size() + kScopeSampleCount * 16);
    for (int s = 0; s < kScopeSampleCount; ++s) {
        csv += QByteArray::number(s);
        for (int k = 1; k <= kScopeChannelCount; ++k)
            csv += ScopeLevel(ACapture, s, k) ? ",1" : ",0";
        csv += '\n';
    }
    return csv;
}
