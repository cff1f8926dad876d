/*
 * Draws the device's block and wiring diagram in fixed units of 1000 by 620, which SchemaTransform
 * scales to any view size while keeping proportions. PaintSchema draws the title, the box, the
 * blocks and links inside it, and then every wire from SchemaWires as casing, colour, optional
 * shield, terminal and label. TSchemaView repaints the whole diagram on each paint event, and
 * TSchemaPage stacks a fixed-height strip above it.
 */
#include "SchemaPage.h"

#include <QCoreApplication>
#include <QEvent>

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// All coordinates below are diagram units, not pixels; the transform maps them to the view.
constexpr double kWidth = 1000;
constexpr double kHeight = 620;
constexpr double kMargin = 8;    // pixels around the diagram
constexpr double kWireWidth = 7; // coloured core of a wire
// The black casing is 12 wide under a 7-wide colour, leaving a 2.5-unit black edge on each side,
// which keeps white wires visible on the white page.
constexpr double kCasingWidth = 12;
constexpr double kShieldGap = 12; // shield lines on either side of a shielded wire
constexpr double kLeftEnd = 20;   // outer ends of the wires
constexpr double kRightEnd = 980;
constexpr double kBoxLeft = 300;
constexpr double kBoxRight = 720;

const QRectF kBox(kBoxLeft, 40, kBoxRight - kBoxLeft, 550);
const QRectF kAdc(340, 120, 100, 180);
const QRectF kMcu(480, 120, 120, 350);
const QRectF kDac(630, 305, 70, 50);
const QRectF kPower(340, 480, 120, 90);
const QPointF kTransistor(665, 430);
constexpr double kTransistorRadius = 18;

QColor Rgb(int AR, int AG, int AB) {
    return QColor(AR, AG, AB);
}

// Every text the diagram draws is in the text table, under the view's context.
QString SchemaText(const char* ARussian) {
    // QT_TRANSLATE_NOOP only marks the Russian strings for extraction; the lookup in the current
    // language happens here, at each paint.
    return QCoreApplication::translate("TSchemaView", ARussian);
}

TSchemaWireInfo LeftWire(TSchemaWire AWire, QColor AColour, bool AShielded, const char* ALabel, double AY) {
    return {AWire, AColour, AShielded, SchemaText(ALabel), QPolygonF{{kLeftEnd, AY}, {kBoxLeft, AY}}};
}

TSchemaWireInfo RightWire(TSchemaWire AWire, QColor AColour, bool AShielded, const char* ALabel, double AY) {
    return {AWire, AColour, AShielded, SchemaText(ALabel), QPolygonF{{kBoxRight, AY}, {kRightEnd, AY}}};
}

QFont DiagramFont(double APixels, bool ABold = false) {
    QFont font;
    font.setPixelSize(int(APixels));
    font.setBold(ABold);
    return font;
}

void DrawWire(QPainter& APainter, const TSchemaWireInfo& AWire) {
    APainter.setBrush(Qt::NoBrush);
    // The casing is drawn first so the narrower coloured line covers its middle; flat caps make
    // both end exactly at the path's end points.
    APainter.setPen(QPen(Qt::black, kCasingWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    APainter.drawPolyline(AWire.Path);
    APainter.setPen(QPen(AWire.Colour, kWireWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    APainter.drawPolyline(AWire.Path);
    if (AWire.Shielded) {
        APainter.setPen(QPen(Rgb(96, 96, 96), 1.5, Qt::DashLine));
        // Shield lines run 12 units above and below the wire, 6 beyond the casing's edge.
        APainter.drawPolyline(AWire.Path.translated(0, -kShieldGap));
        APainter.drawPolyline(AWire.Path.translated(0, kShieldGap));
    }
    // The wire's end at the box is a terminal.
    const bool leftSide = AWire.Path.last().x() <= kBoxLeft;
    // A left wire ends at x = 300, the box's left edge, so its last point is the terminal; a right
    // wire's last point is at 980, so its first point, at 720, is.
    const QPointF terminal = leftSide ? AWire.Path.last() : AWire.Path.first();
    APainter.setPen(QPen(Qt::black, 1.5));
    APainter.setBrush(Qt::white);
    APainter.drawEllipse(terminal, 5, 5);
    // The label sits above the wire, clear of it.
    const QPointF start = AWire.Path.first();
    // The label box is 274 units wide and ends 14 units above the wire, just above the upper
    // shield line; for a wire at y = 200 it spans y 146 to 186.
    const QRectF labelRect(start.x() + 2, start.y() - kShieldGap - 42, kBoxLeft - kLeftEnd - 6, 40);
    APainter.setPen(Qt::black);
    APainter.setFont(DiagramFont(14));
    APainter.drawText(labelRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, AWire.Label);
}

void DrawBlock(QPainter& APainter, const QRectF& ARect, const char* ACaption) {
    APainter.setPen(QPen(Qt::black, 2));
    APainter.setBrush(Rgb(232, 240, 255));
    APainter.drawRect(ARect);
    APainter.setFont(DiagramFont(15, true));
    APainter.drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, SchemaText(ACaption));
}

// A thin connection inside the box, with an arrow head at its end.
void DrawLink(QPainter& APainter, const QPolygonF& APath, bool AArrow = true) {
    // Arrow head: a triangle 9 units long and 9 wide at the path's last point, pointing along its
    // last segment.
    APainter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    APainter.setBrush(Qt::NoBrush);
    APainter.drawPolyline(APath);
    if (!AArrow || APath.size() < 2)
        return;
    const QPointF tip = APath.last();
    QPointF dir = tip - APath[APath.size() - 2];
    const double length = std::hypot(dir.x(), dir.y());
    // A last segment of zero length has no direction, so no head is drawn rather than dividing by
    // zero.
    if (length <= 0)
        return;
    dir /= length;
    const QPointF normal(-dir.y(), dir.x());
    // For a segment from (300, 200) to (340, 200) the direction is (1, 0) and the head's corners
    // are (340, 200), (331, 204.5) and (331, 195.5).
    const QPointF back = tip - dir * 9;
    APainter.setBrush(Qt::black);
    APainter.drawPolygon(QPolygonF{tip, back + normal * 4.5, back - normal * 4.5});
}

void DrawTransistor(QPainter& APainter) {
    APainter.setPen(QPen(Qt::black, 2));
    APainter.setBrush(Qt::white);
    APainter.drawEllipse(kTransistor, kTransistorRadius, kTransistorRadius);
    // Base, collector and emitter of an n-p-n switch.
    const double x = kTransistor.x() - 5;
    const double y = kTransistor.y();
    APainter.drawLine(QPointF(x, y - 10), QPointF(x, y + 10));
    APainter.drawLine(QPointF(x, y - 4), QPointF(x + 12, y - 12));
    APainter.drawLine(QPointF(x, y + 4), QPointF(x + 12, y + 12));
    APainter.setFont(DiagramFont(13));
    APainter.drawText(QRectF(kTransistor.x() - 40, y + kTransistorRadius + 2, 80, 18), Qt::AlignCenter,
                      SchemaText(QT_TRANSLATE_NOOP("TSchemaView", "транзистор")));
}

void DrawBox(QPainter& APainter) {
    APainter.setPen(QPen(Qt::black, 3));
    APainter.setBrush(Rgb(248, 248, 248));
    APainter.drawRoundedRect(kBox, 10, 10);
    APainter.setFont(DiagramFont(20, true));
    APainter.drawText(QRectF(kBox.left(), kBox.top() + 6, kBox.width(), 28), Qt::AlignCenter,
                      QString::fromUtf8("Tarvel"));
}

void DrawInside(QPainter& APainter) {
    DrawBlock(APainter, kAdc, QT_TRANSLATE_NOOP("TSchemaView", "АЦП"));
    DrawBlock(APainter, kMcu, QT_TRANSLATE_NOOP("TSchemaView", "Микро-\nконтроллер"));
    DrawBlock(APainter, kDac, QT_TRANSLATE_NOOP("TSchemaView", "ЦАП"));
    DrawBlock(APainter, kPower, QT_TRANSLATE_NOOP("TSchemaView", "Питание"));
    DrawTransistor(APainter);
    // The input passes straight through to the output and is measured on the way.
    DrawLink(APainter, {{kBoxLeft, 100}, {kBoxRight, 100}}, false);
    APainter.setFont(DiagramFont(12));
    APainter.drawText(QRectF(470, 80, 200, 18), Qt::AlignCenter,
                      SchemaText(QT_TRANSLATE_NOOP("TSchemaView", "сквозной канал")));
    // The pass-through at y = 100 joins the Input and Output wires, which SchemaWires places at
    // the same height; the ADC taps it at x = 390.
    DrawLink(APainter, {{390, 100}, {390, kAdc.top()}});
    // Each link's y matches a wire in SchemaWires: Yellow at 200 goes to the ADC, and Blue, Gray
    // and Hall at 330, 380 and 430 go to the microcontroller.
    DrawLink(APainter, {{kBoxLeft, 200}, {kAdc.left(), 200}});
    DrawLink(APainter, {{kAdc.right(), 210}, {kMcu.left(), 210}});
    for (double y : {330.0, 380.0, 430.0})
        DrawLink(APainter, {{kBoxLeft, y}, {kMcu.left(), y}});
    // Outputs: the DAC feeds ExtraOutput at 330, and the transistor drives Green at 430; the
    // transistor's circle interrupts the line at 430.
    DrawLink(APainter, {{kMcu.right(), 330}, {kDac.left(), 330}});
    DrawLink(APainter, {{kDac.right(), 330}, {kBoxRight, 330}});
    DrawLink(APainter, {{kMcu.right(), 430}, {kTransistor.x() - kTransistorRadius, 430}});
    DrawLink(APainter, {{kTransistor.x() + kTransistorRadius, 430}, {kBoxRight, 430}}, false);
    // Supply (505) and Ground (560) reach the power block, and power then goes up to the
    // microcontroller's bottom edge at y = 470.
    DrawLink(APainter, {{kBoxLeft, 505}, {kPower.left(), 505}});
    DrawLink(APainter, {{kBoxLeft, 560}, {kPower.left(), 560}}, false);
    DrawLink(APainter, {{kPower.right(), 520}, {540, 520}, {540, kMcu.bottom()}});
}
} // namespace

QSizeF SchemaDiagramSize() {
    return {kWidth, kHeight};
}

// Built anew at each call, so the labels follow the current interface language.
QVector<TSchemaWireInfo> SchemaWires() {
    return {
        LeftWire(TSchemaWire::Input, Rgb(255, 255, 255), true,
                 QT_TRANSLATE_NOOP("TSchemaView", "Вход: белый экранированный, 0–5 В"), 100),
        LeftWire(TSchemaWire::Yellow, Rgb(255, 214, 0), false,
                 QT_TRANSLATE_NOOP("TSchemaView", "Желтый, 0–10 В"), 200),
        LeftWire(TSchemaWire::Blue, Rgb(0, 80, 255), false, QT_TRANSLATE_NOOP("TSchemaView", "Синий, 0–24 В"),
                 330),
        LeftWire(TSchemaWire::Gray, Rgb(144, 144, 144), false,
                 QT_TRANSLATE_NOOP("TSchemaView", "Серый, 0–24 В"), 380),
        LeftWire(TSchemaWire::Hall, Rgb(255, 255, 255), false,
                 QT_TRANSLATE_NOOP("TSchemaView", "Белый: датчик Холла, импульсы"), 430),
        LeftWire(TSchemaWire::Supply, Rgb(224, 0, 0), false,
                 QT_TRANSLATE_NOOP("TSchemaView", "Красный: питание +"), 505),
        LeftWire(TSchemaWire::Ground, Rgb(0, 0, 0), false, QT_TRANSLATE_NOOP("TSchemaView", "Черный: масса"),
                 560),
        RightWire(TSchemaWire::Output, Rgb(139, 69, 19), true,
                  QT_TRANSLATE_NOOP("TSchemaView", "Выход: коричневый экранированный, 0–5 В"), 100),
        RightWire(TSchemaWire::ExtraOutput, Rgb(139, 69, 19), false,
                  QT_TRANSLATE_NOOP("TSchemaView", "Доп. выход: коричневый, 0–5 В"), 330),
        RightWire(TSchemaWire::Green, Rgb(0, 160, 0), false,
                  QT_TRANSLATE_NOOP("TSchemaView", "Зеленый: выход транзисторного ключа"), 430),
    };
}

QTransform SchemaTransform(const QSizeF& ASize) {
    // The smaller ratio fits the diagram into the view less an 8-unit margin on each side, and
    // 0.01 keeps the scale positive in a tiny view. A 516 by 636 view gives min(0.5, 1) = 0.5 and
    // an offset of (8, 163), centring a 500 by 310 drawing.
    const double scale = std::max(
        0.01, std::min((ASize.width() - 2 * kMargin) / kWidth, (ASize.height() - 2 * kMargin) / kHeight));
    QTransform t;
    t.translate((ASize.width() - kWidth * scale) / 2, (ASize.height() - kHeight * scale) / 2);
    t.scale(scale, scale);
    return t;
}

void PaintSchema(QPainter& APainter, const QSizeF& ASize) {
    // save and restore leave the caller's painter, transform and render hints as they were.
    APainter.save();
    // The fill is in view pixels, before the transform, so the margins are white too; the view's
    // WA_OpaquePaintEvent relies on this fill covering every pixel.
    APainter.fillRect(QRectF(QPointF(0, 0), ASize), Qt::white);
    APainter.setRenderHint(QPainter::Antialiasing, true);
    APainter.setRenderHint(QPainter::TextAntialiasing, true);
    APainter.setTransform(SchemaTransform(ASize));
    APainter.setPen(Qt::black);
    APainter.setFont(DiagramFont(18, true));
    APainter.drawText(
        QRectF(0, 0, kWidth, 34), Qt::AlignCenter,
        SchemaText(QT_TRANSLATE_NOOP("TSchemaView", "Блок-схема устройства и подключение проводов")));
    DrawBox(APainter);
    DrawInside(APainter);
    for (const TSchemaWireInfo& wire : SchemaWires())
        DrawWire(APainter, wire);
    APainter.restore();
}

TSchemaView::TSchemaView(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("imSchema"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 124);
}

QSize TSchemaView::sizeHint() const {
    return SchemaDiagramSize().toSize();
}

// Texts are looked up at paint time, so scheduling a repaint is enough to show a new language.
void TSchemaView::changeEvent(QEvent* AEvent) {
    // The labels are drawn in the interface language.
    if (AEvent->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(AEvent);
}

void TSchemaView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintSchema(painter, size());
}

TSchemaPage::TSchemaPage(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("tsSchema"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FStrip = new QWidget(this);
    FStrip->setObjectName(QStringLiteral("pnSchemaTop"));
    FStrip->setFixedHeight(kStripHeight);
    layout->addWidget(FStrip);
    FView = new TSchemaView(this);
    // The strip keeps its fixed height, and the view's stretch of 1 gives it all the remaining
    // height.
    layout->addWidget(FView, 1);
}
