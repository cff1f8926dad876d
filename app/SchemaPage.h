// The page "Схема": the device's block and wiring diagram, drawn as vectors so that it
// scales with the page, under an empty strip 17 pixels high.
#pragma once

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>
#include <QWidget>

class QPainter;

enum class TSchemaWire {
    Input,       // shielded white, 0..5 V, from the pedal sensor
    Output,      // shielded brown, 0..5 V, to the engine controller
    Yellow,      // 0..10 V, measured
    Blue,        // 0..24 V, control input
    Gray,        // 0..24 V, control input
    Hall,        // plain white, pulses of the Hall sensor
    ExtraOutput, // plain brown, 0..5 V, from the digital-to-analogue converter
    Green,       // switched by a transistor
    Ground,      // black
    Supply       // red, positive supply
};

struct TSchemaWireInfo {
    TSchemaWire Wire;
    QColor Colour;
    bool Shielded = false;
    QString Label;  // shown beside the wire, in the interface language
    QPolygonF Path; // the wire outside the box, in diagram units
};

// The diagram is laid out in these units and scaled, keeping its proportions, to the view.
QSizeF SchemaDiagramSize();
// The wires as they are drawn, labelled in the interface language.
QVector<TSchemaWireInfo> SchemaWires();
// Diagram units to pixels of a view of ASize (centred, proportions kept, small margin).
QTransform SchemaTransform(const QSizeF& ASize);
// Paints the whole diagram into a view of ASize.
void PaintSchema(QPainter& APainter, const QSizeF& ASize);

// The drawing itself.
class TSchemaView : public QWidget {
    Q_OBJECT
public:
    explicit TSchemaView(QWidget* AParent = nullptr);
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
};

// The page: the empty strip and the drawing below it.
class TSchemaPage : public QWidget {
    Q_OBJECT
public:
    explicit TSchemaPage(QWidget* AParent = nullptr);
    TSchemaView* View() const { return FView; }
    QWidget* Strip() const { return FStrip; }

    static constexpr int kStripHeight = 17;

private:
    QWidget* FStrip = nullptr;
    TSchemaView* FView = nullptr;
};
