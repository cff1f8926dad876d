// Page "3D Интерполяция": the draft table as a 3D surface, cell by cell or interpolated from
// the set cells, and the commands of its bar "3D График": "Интерполяция", "Перенос в
// загружаемый график" and "Масштаб". The bar itself belongs to the window; the frame owns
// what is put on it.
#pragma once

#include "NumberField.h"

#include "Interpolation.h"

#include <QDoubleSpinBox>
#include <QWidget>

class QAction;
class TConfiguration;
class TSurfacePlot;

// A number field that takes "." and "," alike as the decimal separator.
class TDecimalSpinBox : public TNumberField<QDoubleSpinBox> {
    Q_OBJECT
public:
    using TNumberField::TNumberField;
};

class TfrSurface : public QWidget {
    Q_OBJECT
public:
    explicit TfrSurface(TConfiguration& AConfiguration, QWidget* AParent = nullptr);

    TSurfacePlot* Plot() const { return Plot3D1; }
    QAction* InterpolAction() const { return mnuInterpol; }
    QAction* MoveToConfAction() const { return mnuMoveToConf; }
    QDoubleSpinBox* MagnificationBox() const { return mnuMagnific; }
    bool Interpolating() const;
    // The draft changed while the page was hidden; showing the page recomputes the surface.
    bool Dirty() const { return FDirty; }

    // Recomputes the surface from the draft by the current mode and repaints it.
    void RefreshSurface();
    // "Перенос в загружаемый график".
    void MoveSurfaceToLoadable();
    // A number still being typed into "Масштаб" is taken (held at a limit, with the message).
    void SettleEntry();

Q_SIGNALS:
    void StatusMessage(const QString& AMessage);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void RetranslateUi();
    // The surface of the current mode; none when interpolating without a set cell.
    std::optional<TSurfaceGrid> CurrentSurface() const;
    void DraftChanged();
    void InterpolationClicked();
    void MagnificationZoomed(double AValue);

    TConfiguration& FConfiguration;
    TSurfacePlot* Plot3D1 = nullptr;
    QAction* mnuInterpol = nullptr;
    QAction* mnuMoveToConf = nullptr;
    TDecimalSpinBox* mnuMagnific = nullptr;
    // The draft changed while the page was hidden: recompute when it is shown.
    bool FDirty = false;
};

QString NoSetCellText();
QString NothingMovedText();
QString SurfaceMovedText();
