/*
 * Lays the installation report out on a paged device, top to bottom, through one TReportPainter
 * that holds the vertical cursor, the page number and the footer text. Each section asks it for
 * room through Text, Pair or Block and draws at the position it gets back; a request that does not
 * fit closes the page with its footer and starts the next. PaintInstallReport sets the A4 layout,
 * runs the sections in a fixed order and calls Finish for the last footer, and InstallReportPdf
 * runs the same painting into a PDF held in memory.
 */
#include "InstallReport.h"

#include "ChartKind.h"
#include "ConfigDataSource.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "GridGeometry.h"
#include "LimitCurve.h"
#include "TableValues.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// At this resolution a millimetre is 300 / 25.4, about 11.8 device pixels.
constexpr int kPdfDpi = 300;
constexpr double kMarginMm = 15;

QString TimeText(const QDateTime& ATime) {
    return ATime.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString DurationText(double ASeconds) {
    // Negative times count as zero; 3725.4 s rounds to 3725 and reads "1:02:05", with the hours
    // unpadded.
    const qint64 total = qint64(std::nearbyint(std::max(0.0, ASeconds)));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// Lays the report out from top to bottom, page after page; every size in device pixels.
class TReportPainter {
public:
    TReportPainter(QPainter& APainter, QPagedPaintDevice& ADevice, const QString& AFooter)
        : FPainter(APainter), FDevice(ADevice), FFooter(AFooter) {
        // Millimetres use the vertical logical dpi; at 300 dpi, 8 mm is int(94.5) = 94 pixels.
        const double dpi = ADevice.logicalDpiY();
        FMm = dpi / 25.4;
        FPage = QRect(0, 0, ADevice.width(), ADevice.height());
        // Content stops 8 mm above the page bottom, leaving room for the 5 mm footer line drawn
        // there.
        FBottom = FPage.bottom() - int(8 * FMm);
        FY = FPage.top();
    }

    int Width() const { return FPage.width(); }
    double Mm() const { return FMm; }
    QPainter& Painter() { return FPainter; }

    // A paragraph in the font of APointSize, wrapped to the width from AIndent.
    void Text(const QString& AText, double APointSize, bool ABold = false, int AIndent = 0) {
        SetFont(APointSize, ABold);
        // The area starts at y 0 and is nearly endlessly tall only so that the wrapped height can
        // be measured; the text is then drawn at the cursor.
        const QRect area(FPage.left() + AIndent, 0, FPage.width() - AIndent, 1 << 20);
        const QRect needed = FPainter.boundingRect(area, Qt::TextWordWrap, AText);
        Room(needed.height());
        FPainter.drawText(QRect(area.left(), FY, area.width(), needed.height()), Qt::TextWordWrap, AText);
        FY += needed.height();
    }

    void Heading(const QString& AText) {
        // Four millimetres go above the heading, and 18 mm are reserved so that some content fits
        // under it on the same page.
        Space(4);
        // A heading never stands alone at the foot of a page.
        Room(int(18 * FMm));
        Text(AText, 12, true);
        FPainter.setPen(QPen(Qt::black, std::max(1.0, FMm / 4)));
        // The rule lies half a millimetre under the heading text, and the cursor moves 2 mm past
        // the text to clear it.
        FPainter.drawLine(FPage.left(), FY + int(FMm / 2), FPage.right(), FY + int(FMm / 2));
        FY += int(2 * FMm);
    }

    // "label: value" with the labels in a column of their own.
    void Pair(const QString& ALabel, const QString& AValue, double APointSize = 9.5, bool ABold = false) {
        SetFont(APointSize, ABold);
        // Labels get 60 % of the width, less a 2 mm gap, and values get the rest; only the value
        // is measured, and a row is at least one line of the font tall.
        const int labelWidth = int(Width() * 0.6);
        const QRect valueArea(FPage.left() + labelWidth, 0, Width() - labelWidth, 1 << 20);
        const int height = std::max(FPainter.boundingRect(valueArea, Qt::TextWordWrap, AValue).height(),
                                    FPainter.fontMetrics().height());
        Room(height);
        FPainter.drawText(QRect(FPage.left(), FY, labelWidth - int(2 * FMm), height), Qt::TextWordWrap,
                          ALabel);
        FPainter.drawText(QRect(valueArea.left(), FY, valueArea.width(), height), Qt::TextWordWrap, AValue);
        // Half a millimetre separates consecutive rows.
        FY += height + int(FMm / 2);
    }

    void Space(double AMm) { FY += int(AMm * FMm); }
    // What follows needs AHeight on one page.
    void KeepTogether(int AHeight) { Room(AHeight); }

    // A block AHeight tall: starts a new page when it does not fit on this one; its top.
    int Block(int AHeight) {
        Room(AHeight);
        const int top = FY;
        FY += AHeight;
        return top;
    }

    void SetFont(double APointSize, bool ABold = false) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setStyleHint(QFont::SansSerif);
        // Points of the device: the painter scales them to its resolution.
        font.setPointSizeF(APointSize);
        font.setBold(ABold);
        FPainter.setFont(font);
    }

    // The last page gets its footer here, because Room writes footers only for the pages it
    // closes.
    void Finish() { Footer(); }

private:
    void Room(int AHeight) {
        // No break happens when the request fits or when the cursor already sits at a page top, so
        // a block taller than a page is drawn there instead of starting empty page after empty
        // page.
        if (FY + AHeight <= FBottom || FY == FPage.top())
            return;
        // The footer of the page being closed goes on before the break, with the number that page
        // still has.
        Footer();
        FDevice.newPage();
        ++FPageNumber;
        FY = FPage.top();
    }

    void Footer() {
        SetFont(7.5);
        const QRect line(FPage.left(), FPage.bottom() - int(5 * FMm), Width(), int(5 * FMm));
        FPainter.drawText(line, Qt::AlignLeft | Qt::AlignBottom, FFooter);
        FPainter.drawText(line, Qt::AlignRight | Qt::AlignBottom, Dict(dtReportPage).arg(FPageNumber));
    }

    QPainter& FPainter;
    QPagedPaintDevice& FDevice;
    QString FFooter;
    QRect FPage;
    double FMm = 1;
    int FBottom = 0;
    int FY = 0;
    int FPageNumber = 1;
};

void PaintHeading(TReportPainter& APainter, const TInstallReport& AReport) {
    APainter.Text(Dict(dtReportTitle), 18, true);
    APainter.Space(3);
    APainter.Pair(Dict(dtReportDate), TimeText(AReport.Time));
    APainter.Pair(Dict(dtReportVersion), AReport.Version);
    // Date and version always appear; source, port and program appear only when they are known.
    if (!AReport.Source.isEmpty())
        APainter.Pair(Dict(dtReportSource), AReport.Source);
    if (!AReport.Port.isEmpty())
        APainter.Pair(Dict(dtReportPort), AReport.Port);
    if (!AReport.ProgramName.isEmpty())
        APainter.Pair(Dict(dtReportProgram), AReport.ProgramName);
}

void PaintFields(TReportPainter& APainter, const TReportFields& AFields) {
    const std::pair<TTextId, QString> rows[] = {
        {dtReportVehicle, AFields.Vehicle},    {dtReportVin, AFields.Vin},
        {dtReportPlate, AFields.Plate},        {dtReportOdometer, AFields.Odometer},
        {dtReportCustomer, AFields.Customer},  {dtReportWorkshop, AFields.Workshop},
        {dtReportInstaller, AFields.Installer}};
    APainter.Space(2);
    for (const auto& [label, value] : rows)
        APainter.Pair(Dict(label), value.isEmpty() ? QStringLiteral("—") : value);
    if (!AFields.Note.isEmpty())
        APainter.Pair(Dict(dtReportNote), AFields.Note);
}

void PaintSettings(TReportPainter& APainter, const TConfiguration& AConfiguration) {
    APainter.Heading(Dict(dtReportSettings));
    for (const TReportSetting& setting : ReportSettings(AConfiguration)) {
        // Category rows become bold subheads with 1 mm above them; settings sit under them,
        // indented by three spaces.
        if (setting.Category) {
            APainter.Space(1);
            APainter.Text(setting.Name, 10, true);
        } else {
            APainter.Pair(QStringLiteral("   ") + setting.Name, setting.Value);
        }
    }
}

// The loadable 3D table as the grid colours it, row 0 (the highest yellow level) at the top,
// each cell with its number.
void Paint3DPicture(TReportPainter& APainter, const TConfiguration& AConfiguration) {
    const TTableValues& values = AConfiguration.Table(tidLoadable).TableValues();
    const int axis = AConfiguration.Settings().AxisType;
    const double mm = APainter.Mm();
    const int left = int(8 * mm);
    // Cells share the width to the right of an 8 mm label strip: about 2126 pixels of A4 printable
    // width at 300 dpi give (2126 - 94) / 32 = 63 pixels per cell and int(63 * 0.85) = 53 pixels
    // of height.
    const int cellWidth = (APainter.Width() - left) / kTableCols;
    const int cellHeight = int(cellWidth * 0.85);
    const int bottomAxis = int(9 * mm);
    // One block holds the whole table and its axis, so the picture never splits across pages.
    const int top = APainter.Block(cellHeight * kTableRows + bottomAxis);
    QPainter& painter = APainter.Painter();
    APainter.SetFont(4.6);
    for (int row = 0; row < kTableRows; ++row) {
        const int y = top + row * cellHeight;
        painter.drawText(QRect(0, y, left - int(mm), cellHeight), Qt::AlignRight | Qt::AlignBottom,
                         QString::number(RowLowerLabel(row)));
        for (int col = 0; col < kTableCols; ++col) {
            const QRect cell(left + col * cellWidth, y, cellWidth, cellHeight);
            const int value = values[size_t(CellIndex(col, row))].DTConf;
            painter.fillRect(cell, CellColour(value));
            // A pen width of 0 draws a one-pixel cosmetic frame; the pen goes back to black for
            // the number.
            painter.setPen(QPen(Qt::gray, 0));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell, Qt::AlignCenter, QString::number(value));
        }
    }
    // Engine speed under every other column, turned to fit.
    const int axisTop = top + kTableRows * cellHeight;
    // Only every other column gets a label, so each label may span two column widths.
    for (int col = 0; col < kTableCols; col += 2) {
        painter.save();
        // The origin moves to the column centre 1 mm below the cells and the painter turns 90°, so
        // the label's rectangle runs downward for the axis height and reaches one cell width to
        // either side of the centre.
        painter.translate(left + col * cellWidth + cellWidth / 2, axisTop + int(mm));
        painter.rotate(90);
        painter.drawText(QRect(0, -cellWidth, bottomAxis, 2 * cellWidth), Qt::AlignLeft | Qt::AlignVCenter,
                         ColumnLabel(axis, col));
        painter.restore();
    }
}

// The numbers of the 3D table: one line per row in the grid's order, under their engine speeds.
void Paint3DNumbers(TReportPainter& APainter, const TConfiguration& AConfiguration) {
    const TTableValues& values = AConfiguration.Table(tidLoadable).TableValues();
    const int axis = AConfiguration.Settings().AxisType;
    const double mm = APainter.Mm();
    const int left = int(8 * mm);
    const int cellWidth = (APainter.Width() - left) / kTableCols;
    const int lineHeight = int(3.4 * mm);
    QPainter& painter = APainter.Painter();
    // The rotated speed labels take a 7 mm strip; then each row claims its own line, so the rows
    // can carry on over to the next page.
    const int headerTop = APainter.Block(int(7 * mm));
    APainter.SetFont(4.2);
    for (int col = 0; col < kTableCols; ++col) {
        painter.save();
        painter.translate(left + col * cellWidth + cellWidth / 2, headerTop);
        painter.rotate(90);
        painter.drawText(QRect(0, -cellWidth, int(7 * mm), 2 * cellWidth), Qt::AlignLeft | Qt::AlignVCenter,
                         ColumnLabel(axis, col));
        painter.restore();
    }
    APainter.SetFont(5);
    for (int row = 0; row < kTableRows; ++row) {
        const int y = APainter.Block(lineHeight);
        painter.drawText(QRect(0, y, left - int(mm), lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(RowLowerLabel(row)));
        for (int col = 0; col < kTableCols; ++col)
            painter.drawText(QRect(left + col * cellWidth, y, cellWidth, lineHeight), Qt::AlignCenter,
                             QString::number(values[size_t(CellIndex(col, row))].DTConf));
    }
}

// The curve of the active kind: its seven points joined, the value axis in %.
void PaintCurvePicture(TReportPainter& APainter, const TLimitCurve& ACurve) {
    const TCurvePoints& points = ACurve.Mas();
    const double mm = APainter.Mm();
    // The value axis shows at least 0..200 % and is raised to the highest point.
    int yMax = 200;
    for (const TCurvePoint& point : points)
        yMax = std::max(yMax, point.Y);
    const QRect plot(int(14 * mm), 0, APainter.Width() - int(20 * mm), int(60 * mm));
    const int top = APainter.Block(plot.height() + int(12 * mm));
    const QRect area = plot.translated(0, top + int(2 * mm));
    QPainter& painter = APainter.Painter();
    // At least 1, so an X range of zero cannot divide by zero.
    const double xMax = std::max(1, ACurve.XMax());
    auto at = [&](double AX, double AY) {
        // Maps curve values to device points, with Y growing upward from the plot's bottom edge;
        // with yMax 200, a Y of 100 lands at mid-height.
        return QPointF(area.left() + AX / xMax * area.width(), area.bottom() - AY / yMax * area.height());
    };
    APainter.SetFont(6.5);
    painter.setPen(QPen(Qt::lightGray, 0));
    // A grey line and a % label every 50; the pen switches to black for each label and back to
    // grey.
    for (int y = 0; y <= yMax; y += 50) {
        painter.drawLine(at(0, y), at(xMax, y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, at(0, y).y() - 2 * mm, area.left() - mm, 4 * mm),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(y));
        painter.setPen(QPen(Qt::lightGray, 0));
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(area);
    for (const TCurvePoint& point : points)
        painter.drawText(QRectF(at(point.X, 0).x() - 8 * mm, area.bottom() + mm, 16 * mm, 5 * mm),
                         Qt::AlignCenter, ACurve.XText(point.X));
    QPainterPath path;
    path.moveTo(at(points[0].X, points[0].Y));
    for (const TCurvePoint& point : points)
        path.lineTo(at(point.X, point.Y));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 200), 0.5 * mm));
    painter.drawPath(path);
    painter.setBrush(QColor(0, 0, 200));
    for (const TCurvePoint& point : points)
        painter.drawEllipse(at(point.X, point.Y), 0.9 * mm, 0.9 * mm);
    // Brush and antialiasing are reset because the same painter goes on to draw the following
    // sections.
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void PaintCurveNumbers(TReportPainter& APainter, const TLimitCurve& ACurve) {
    const TCurvePoints& points = ACurve.Mas();
    // Points are numbered from 1 and read "position; value %", with the position in the curve's
    // own text.
    for (int i = 0; i < kCurvePointCount; ++i)
        APainter.Pair(
            QStringLiteral("%1").arg(i + 1),
            QStringLiteral("%1; %2 %").arg(ACurve.XText(points[size_t(i)].X)).arg(points[size_t(i)].Y));
}

void PaintCharacteristic(TReportPainter& APainter, const TConfiguration& AConfiguration) {
    const int kind = AConfiguration.ChartKind();
    // The heading goes with its picture.
    const double mm = APainter.Mm();
    // This is the same cell width as Paint3DPicture, so the reserved height matches the 3D grid
    // plus 30 mm for heading, caption and axis; curves reserve 90 mm.
    const int cellWidth = (APainter.Width() - int(8 * mm)) / kTableCols;
    APainter.KeepTogether(kind == kd3D ? int(cellWidth * 0.85) * kTableRows + int(30 * mm) : int(90 * mm));
    APainter.Heading(Dict(dtReportCharacteristic));
    if (kind == kd3D) {
        APainter.Text(QStringLiteral("3D, %1").arg(AxisCaption(AConfiguration.Settings().AxisType)), 9.5);
        APainter.Space(1);
        Paint3DPicture(APainter, AConfiguration);
        APainter.Space(3);
        Paint3DNumbers(APainter, AConfiguration);
        return;
    }
    // A kind that is neither 3D nor a curve leaves only the heading.
    if (kind < 0 || kind >= kCurveCount)
        return;
    const TLimitCurve& curve = AConfiguration.Curve(TCurveKind(kind));
    APainter.Text(curve.PageCaption(), 9.5);
    PaintCurvePicture(APainter, curve);
    PaintCurveNumbers(APainter, curve);
}

void PaintJournal(TReportPainter& APainter, const QStringList& ALines) {
    APainter.Heading(Dict(dtReportJournal));
    // An empty journal prints one line saying so, and the loop that follows draws nothing.
    if (ALines.isEmpty())
        APainter.Text(Dict(dtReportJournalEmpty), 9.5);
    for (const QString& line : ALines)
        APainter.Text(line, 8.5);
}

void PaintRecording(TReportPainter& APainter, const TReportRecording& ARecording) {
    APainter.Heading(Dict(dtReportRecording));
    APainter.Pair(Dict(dtReportDuration), DurationText(ARecording.Seconds));
    // Without a coverage picture, only the duration is printed.
    if (ARecording.Coverage.isNull())
        return;
    const QImage& picture = ARecording.Coverage;
    const int width = APainter.Width();
    // The picture is scaled to the page width and keeps its aspect ratio; a zero width counts as
    // 1.
    const int height = int(double(picture.height()) * width / std::max(1, picture.width()));
    const int top = APainter.Block(height);
    APainter.Painter().drawImage(QRect(0, top, width, height), picture);
}

void PaintSignature(TReportPainter& APainter) {
    APainter.Space(10);
    APainter.Pair(Dict(dtReportSignature), QStringLiteral("______________________________"));
}

} // namespace

QString ToolVersion() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TARVEL_VERSION_MAJOR)
        .arg(TARVEL_VERSION_MINOR)
        .arg(TARVEL_VERSION_PATCH)
        .arg(TARVEL_VERSION_TWEAK);
}

QList<TReportSetting> ReportSettings(const TConfiguration& AConfiguration) {
    const TConfigDataSource& model = AConfiguration.ConfigDataSource();
    QList<TReportSetting> settings;
    for (int category = 0; category < model.rowCount(); ++category) {
        const QModelIndex parent = model.index(category, 0);
        // Walks the two-level settings model: each top-level row is a category, and each of its
        // children gives its name from column 0 and its text from column 1.
        settings << TReportSetting{model.data(parent).toString(), {}, true};
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex value = model.index(row, 1, parent);
            QString text = model.data(value).toString();
            // A check box shows no text, only its mark.
            if (model.data(value, srEditorKind).toInt() == ekCheckBox)
                text = model.data(value, Qt::CheckStateRole).toInt() == Qt::Checked ? Dict(dtReportYes)
                                                                                    : Dict(dtReportNo);
            settings << TReportSetting{model.data(model.index(row, 0, parent)).toString(), text, false};
        }
    }
    return settings;
}

void PaintInstallReport(const TInstallReport& AReport, QPagedPaintDevice& ADevice) {
    // The layout is set before the painter opens the device, so the first page already has A4 with
    // 15 mm margins.
    ADevice.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
    QPainter painter(&ADevice);
    TReportPainter report(painter, ADevice, QStringLiteral("tarvel %1").arg(AReport.Version));
    PaintHeading(report, AReport);
    PaintFields(report, AReport.Fields);
    // Settings and characteristic need a configuration; without one, the report keeps only the
    // header, fields, journal, recording and signature.
    if (AReport.Configuration) {
        PaintSettings(report, *AReport.Configuration);
        PaintCharacteristic(report, *AReport.Configuration);
    }
    if (AReport.Journal)
        PaintJournal(report, *AReport.Journal);
    if (AReport.Recording)
        PaintRecording(report, *AReport.Recording);
    PaintSignature(report);
    report.Finish();
}

QByteArray InstallReportPdf(const TInstallReport& AReport) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setCreator(QStringLiteral("tarvel %1").arg(AReport.Version));
        writer.setTitle(Dict(dtReportTitle));
        PaintInstallReport(AReport, writer);
    }
    return bytes;
}
