// The 3D surface plot: the 32 x 12 surface grid as a coloured mesh inside its bounding box,
// painted back to front with QPainter (no OpenGL: it must draw in tests and on remote
// desktops alike). The mouse turns the view and the wheel zooms it.
#pragma once

#include "Interpolation.h"
#include "SurfaceGeometry.h"

#include <QPoint>
#include <QWidget>

class TSurfacePlot : public QWidget {
    Q_OBJECT
public:
    // Colours of the bounding box and the mesh.
    static constexpr QRgb kBackground = 0xC0C0C0;
    static constexpr QRgb kLowFace = 0xC0C0C0;
    static constexpr QRgb kHighFace = 0xEEEEFE;
    static constexpr QRgb kFrame = 0x404040;
    static constexpr QRgb kHiddenLine = 0xB0B0B0;
    static constexpr QRgb kMesh = 0x808080;
    // Degrees of turn per pixel of a drag and per arrow key.
    static constexpr double kDragDegrees = 0.5;
    static constexpr double kKeyDegrees = 5;

    explicit TSurfacePlot(QWidget* AParent = nullptr);

    void SetSurface(const TSurfaceGrid& AGrid);
    const TSurfaceGrid& Surface() const { return FGrid; }
    // The engine-speed axis runs from 600 to ARpmHigh.
    void SetRpmHigh(int ARpmHigh);
    int RpmHigh() const { return FRpmHigh; }

    double Magnification() const { return FView.Magnification; }
    // Set from outside (the "Масштаб" field): not announced back.
    void SetMagnification(double AValue);
    void SetAngles(double AAngleX, double AAngleZ);
    double AngleX() const { return FView.AngleX; }
    double AngleZ() const { return FView.AngleZ; }
    // The view as painted now (size included), for hit positions in tests and the benchmark.
    TSurfaceView View() const;

    QSize sizeHint() const override { return {640, 420}; }
    // The title of the yellow axis, in the interface language.
    static QString YellowAxisTitle() { return tr("Желтый"); }

Q_SIGNALS:
    // The installer zoomed on the plot itself (wheel or keys).
    void MagnificationZoomed(double AValue);

protected:
    void changeEvent(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void ZoomTo(double AValue);
    void PaintBox(class QPainter& APainter, const TSurfaceProjection& AProjection, bool ABackFaces) const;
    void PaintMesh(QPainter& APainter, const TSurfaceProjection& AProjection) const;
    void PaintAxes(QPainter& APainter, const TSurfaceProjection& AProjection) const;
    double HeightOf(double AValue) const;

    TSurfaceGrid FGrid;
    std::vector<double> FHeights; // w (0..1) of each grid point, column-major
    int FRpmHigh = 2200;
    TSurfaceView FView;
    bool FDragging = false;
    QPoint FDragFrom;
};
