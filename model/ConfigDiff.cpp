/*
 * Reduces configurations to comparable contents (settings record, loadable table, three curves,
 * program name), compares only the parts both sides hold, and renders each difference as a short
 * text line or as a count. ProjectContent gathers every part, and DevicePart trims a content to
 * the characteristic named by its settings' kind. DeviceContent and BaselineDeviceContent build on
 * those two, and CompareImages first decodes raw images through a throwaway TConfiguration.
 * CompareConfigs fills a TConfigDiff, whose Lines and CountsText turn it into text. Setting names
 * come from a TConfigDataSource over a private record, so they match the settings grid's captions.
 */
#include "ConfigDiff.h"

#include "ConfigDataSource.h"
#include "Configuration.h"
#include "Dictionary.h"

#include <QLocale>

#include <cstdlib>
#include <memory>

namespace {

// For Russian, units 1 outside the teens picks the "one" form, and units 2..4 outside 12..14 picks
// "few". For example, 21 gives one, 22 gives few, and 12 and 111 give many. Other languages use
// "one" only for exactly 1. A negative count gives negative remainders and so falls to "many".
QString PluralText(int ACount, TTextId AOne, TTextId AFew, TTextId AMany) {
    TTextId Id = AMany;
    if (CurrentLang() == lRus) {
        const int Tens = ACount % 100;
        const int Units = ACount % 10;
        if (Units == 1 && Tens != 11)
            Id = AOne;
        else if (Units >= 2 && Units <= 4 && (Tens < 12 || Tens > 14))
            Id = AFew;
    } else if (ACount == 1) {
        Id = AOne;
    }
    return Dict(Id).arg(ACount);
}

// Converts the stored word to volts and shows two decimals in the default locale, the grid's
// "0.00" form.
QString VoltsText(uint16_t AWord) {
    return QLocale().toString(WordToVolts(AWord), 'f', 2);
}

// Only positive values get an explicit "+"; zero shows "0", and negatives keep their own minus
// sign.
QString SignedText(qint64 AValue) {
    return AValue > 0 ? QStringLiteral("+%1").arg(AValue) : QString::number(AValue);
}

// The settings grid's captions, with the device's labels where it named its rows.
class TCaptions {
public:
    // The data source is built on the first caption request, and CompareSettings returns before
    // that for equal records. FRecord is declared before FSource, so the record is destroyed after
    // the source that points at it. Labels are applied only when some were given; otherwise the
    // tool's own captions stay.
    explicit TCaptions(const QStringList& ALabels) : FLabels(ALabels) {}
    QString Item(int AItem) {
        if (!FSource) {
            FSource = std::make_unique<TConfigDataSource>(&FRecord);
            if (!FLabels.isEmpty())
                FSource->SetDeviceLabels(FLabels);
        }
        return FSource->ItemCaption(AItem);
    }
    static QString Category(int ACategory) { return TConfigDataSource::CategoryCaption(ACategory); }

private:
    QStringList FLabels;
    TConfigRecord FRecord;
    std::unique_ptr<TConfigDataSource> FSource;
};

// A radio group's field as the caption of its option, or the number a device or file holds
// outside the group's options.
struct TGroup {
    int Category;
    int FirstItem;
    int Options;
};

QString OptionText(TCaptions& ACaptions, const TGroup& AGroup, int AValue) {
    if (AValue >= 0 && AValue < AGroup.Options)
        return ACaptions.Item(AGroup.FirstItem + AValue);
    return QString::number(AValue);
}

// Appends one change per differing field, so equal records add nothing and never build the
// captions.
void CompareSettings(const TSettings& A, const TSettings& B, const QStringList& ALabels,
                     QList<TSettingChange>& AChanges) {
    if (A == B)
        return;
    TCaptions Captions(ALabels);
    auto Group = [&](const TGroup& AGroup, int ABefore, int AAfter) {
        if (ABefore != AAfter)
            AChanges << TSettingChange{TCaptions::Category(AGroup.Category),
                                       OptionText(Captions, AGroup, ABefore),
                                       OptionText(Captions, AGroup, AAfter)};
    };
    auto Volts = [&](int AItem, uint16_t ABefore, uint16_t AAfter) {
        if (ABefore != AAfter)
            AChanges << TSettingChange{Captions.Item(AItem), VoltsText(ABefore), VoltsText(AAfter)};
    };
    auto Number = [&](int AItem, int ABefore, int AAfter) {
        if (ABefore != AAfter)
            AChanges << TSettingChange{Captions.Item(AItem), QString::number(ABefore),
                                       QString::number(AAfter)};
    };
    // In the order of the settings grid.
    Group({0, 0, 4}, A.SetChart, B.SetChart);
    // The axis group is items 4..6, and the pedal voltages follow as items 7 and 8.
    Group({1, 4, 3}, A.AxisType, B.AxisType);
    Volts(7, A.SetupPedal0, B.SetupPedal0);
    Volts(8, A.SetupPedal100, B.SetupPedal100);
    Group({3, 9, 4}, A.BlueGroup, B.BlueGroup);
    Group({4, 13, 3}, A.GrayGroup, B.GrayGroup);
    Group({5, 16, 4}, A.AdvOut, B.AdvOut);
    // The list of item 20 has two texts: 0 takes the first, and every nonzero value takes the
    // second.
    if (A.Signal != B.Signal) {
        const QStringList Items = TConfigDataSource::SignalItems();
        AChanges << TSettingChange{Captions.Item(20), Items.at(A.Signal == 0 ? 0 : 1),
                                   Items.at(B.Signal == 0 ? 0 : 1)};
        // Two values that both show "с распредвала" still differ on the wire.
        if (A.Signal != 0 && B.Signal != 0) {
            AChanges.last().Before += QStringLiteral(" (%1)").arg(A.Signal);
            AChanges.last().After += QStringLiteral(" (%1)").arg(B.Signal);
        }
    }
    Number(21, A.ZubCount, B.ZubCount);
    Number(22, A.Any1, B.Any1);
    Volts(23, A.Any2, B.Any2);
    // The device pads the password with spaces to 8 and every write stores it so: "1234" and
    // "1234    " are one password to it.
    if (PaddedPassword(A).Chars != PaddedPassword(B).Chars)
        AChanges << TSettingChange{Captions.Item(TConfigDataSource::kPasswordItem), {}, {}, true};
}

// With set marks, an unset cell shows "—" whatever its DTConf holds; otherwise the raw number is
// shown.
QString CellValueText(const TValueRecord& ACell, bool AWithSetMarks) {
    if (AWithSetMarks && !ACell.IsSet)
        return QStringLiteral("—");
    return QString::number(ACell.DTConf);
}

// X is formatted by the curve itself, and Y is followed by a percent sign.
QString PointText(const TLimitCurve& ACurve, const TCurvePoint& APoint) {
    return QStringLiteral("%1; %2 %").arg(ACurve.XText(APoint.X)).arg(APoint.Y);
}

} // namespace

QString CellCountText(int ACount) {
    return PluralText(ACount, dtCells1, dtCells2, dtCells5);
}

QString SettingCountText(int ACount) {
    return PluralText(ACount, dtSettings1, dtSettings2, dtSettings5);
}

QString PointCountText(int ACount) {
    return PluralText(ACount, dtPoints1, dtPoints2, dtPoints5);
}

// One slot is kept for the "more" line, so folded output has exactly AMaxLines lines. For example,
// 10 lines with a maximum of 6 keep 5 lines plus "… и ещё 5". A limit below 1 turns folding off.
QStringList FoldLines(const QStringList& ALines, int AMaxLines) {
    if (AMaxLines < 1 || ALines.size() <= AMaxLines)
        return ALines;
    QStringList Kept = ALines.mid(0, AMaxLines - 1);
    Kept << Dict(dtDiffMore).arg(ALines.size() - Kept.size());
    return Kept;
}

// ---- contents ------------------------------------------------------------------------------

TConfigContent ProjectContent(const TConfiguration& AConfiguration) {
    TConfigContent Content;
    Content.Settings = AConfiguration.Settings();
    Content.Loadable = AConfiguration.Table(tidLoadable).TableValues();
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        Content.Curves[Kind] = AConfiguration.Curve(Kind).Mas();
    Content.DeviceLabels = AConfiguration.DeviceLabels();
    return Content;
}

// Without settings Kind is -1, so every part is removed. The table survives only for kd3D, and
// each curve only where its TCurveKind value equals the kind. The content is taken by value and
// the trimmed copy is returned.
TConfigContent DevicePart(TConfigContent AContent) {
    const int Kind = AContent.Settings ? AContent.Settings->SetChart : -1;
    if (Kind != kd3D)
        AContent.Loadable.reset();
    for (TCurveKind Curve : {ck1D, ck2DYelow, ck2DRound})
        if (Kind != int(Curve))
            AContent.Curves[Curve].reset();
    return AContent;
}

TConfigContent DeviceContent(const TConfiguration& AConfiguration) {
    TConfigContent Content = DevicePart(ProjectContent(AConfiguration));
    // An empty name leaves the optional unset, so the program name is not compared.
    if (!AConfiguration.ProgramName().isEmpty())
        Content.ProgramName = AConfiguration.ProgramName();
    return Content;
}

TConfigContent BaselineDeviceContent(const TConfiguration& AConfiguration) {
    TConfigContent Content;
    Content.Settings = AConfiguration.BaselineSettings();
    Content.Loadable = AConfiguration.BaselineTable(tidLoadable);
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        Content.Curves[Kind] = AConfiguration.BaselineCurve(Kind);
    // The current device labels are used, so both sides of a comparison get the same captions.
    Content.DeviceLabels = AConfiguration.DeviceLabels();
    return DevicePart(Content);
}

// ---- comparison ----------------------------------------------------------------------------

TTableDiff CompareTables(const TTableValues& ABefore, const TTableValues& AAfter, bool AWithSetMarks) {
    TTableDiff Diff;
    Diff.WithSetMarks = AWithSetMarks;
    for (int Col = 0; Col < kTableCols; ++Col)
        for (int Row = 0; Row < kTableRows; ++Row) {
            const TValueRecord& A = ABefore[CellIndex(Col, Row)];
            const TValueRecord& B = AAfter[CellIndex(Col, Row)];
            if (A.DTConf != B.DTConf || (AWithSetMarks && A.IsSet != B.IsSet))
                Diff.Cells << TCellChange{Col, Row, A, B};
        }
    return Diff;
}

TConfigDiff CompareConfigs(const TConfigContent& ABefore, const TConfigContent& AAfter) {
    TConfigDiff Diff;
    // The after side's labels are preferred, and the before side's labels are used when it has
    // none.
    if (ABefore.Settings && AAfter.Settings)
        CompareSettings(*ABefore.Settings, *AAfter.Settings,
                        AAfter.DeviceLabels.isEmpty() ? ABefore.DeviceLabels : AAfter.DeviceLabels,
                        Diff.Settings);
    if (ABefore.Loadable && AAfter.Loadable)
        Diff.Table = CompareTables(*ABefore.Loadable, *AAfter.Loadable, false);
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound}) {
        const auto& A = ABefore.Curves[Kind];
        const auto& B = AAfter.Curves[Kind];
        if (!A || !B)
            continue;
        // Each unequal point is recorded with its index; a curve missing on either side is
        // skipped.
        for (int I = 0; I < kCurvePointCount; ++I)
            if ((*A)[I] != (*B)[I])
                Diff.Points << TPointChange{Kind, I, (*A)[I], (*B)[I]};
    }
    if (ABefore.ProgramName && AAfter.ProgramName && *ABefore.ProgramName != *AAfter.ProgramName)
        Diff.ProgramName = std::make_pair(*ABefore.ProgramName, *AAfter.ProgramName);
    return Diff;
}

// ---- texts ---------------------------------------------------------------------------------

const TCellChange* TTableDiff::Largest() const {
    const TCellChange* Found = nullptr;
    // The strict ">" keeps the first of equal sizes. Delta is 64-bit, so std::abs cannot overflow
    // here.
    for (const TCellChange& Cell : Cells)
        if (!Found || std::abs(Cell.Delta()) > std::abs(Found->Delta()))
            Found = &Cell;
    return Found;
}

QString TTableDiff::FoldedText() const {
    const TCellChange* Cell = Largest();
    if (!Cell)
        return {};
    // When the largest change has size zero, every listed cell differs only in its set mark.
    if (Cell->Delta() == 0)
        return Dict(dtDiffTableMarksOnly).arg(CellCountText(int(Cells.size())));
    // The count and the signed delta fill the first two places, then the row, then the column.
    return Dict(dtDiffTableFolded)
        .arg(CellCountText(int(Cells.size())), SignedText(Cell->Delta()))
        .arg(Cell->Row)
        .arg(Cell->Col);
}

QStringList TTableDiff::CellTexts() const {
    QStringList Texts;
    Texts.reserve(Cells.size());
    for (const TCellChange& Cell : Cells)
        Texts << Dict(dtDiffCell)
                     .arg(Cell.Row)
                     .arg(Cell.Col)
                     .arg(CellValueText(Cell.Before, WithSetMarks), CellValueText(Cell.After, WithSetMarks));
    return Texts;
}

QString TSettingChange::Text() const {
    if (Secret)
        return Dict(dtDiffPasswordChanged).arg(Name);
    return Dict(dtDiffSetting).arg(Name, Before, After);
}

QString TPointChange::Text() const {
    const TLimitCurve Curve(this->Curve);
    return Dict(dtDiffPoint)
        .arg(Curve.PageCaption())
        .arg(Index + 1)
        .arg(PointText(Curve, Before), PointText(Curve, After));
}

QStringList TConfigDiff::Lines(bool AFoldTable) const {
    // Lines come in a fixed order: settings, the table, curve points, then the program name.
    QStringList Lines;
    for (const TSettingChange& Change : Settings)
        Lines << Change.Text();
    if (!Table.Empty()) {
        if (AFoldTable)
            Lines << Table.FoldedText();
        else
            Lines << Table.CellTexts();
    }
    for (const TPointChange& Change : Points)
        Lines << Change.Text();
    if (ProgramName)
        Lines << Dict(dtDiffProgram).arg(ProgramName->first, ProgramName->second);
    return Lines;
}

QString TConfigDiff::CountsText() const {
    QStringList Parts;
    if (!Settings.isEmpty())
        Parts << SettingCountText(int(Settings.size()));
    if (!Table.Empty())
        Parts << CellCountText(int(Table.Cells.size()));
    if (!Points.isEmpty())
        Parts << PointCountText(int(Points.size()));
    // The program name appears as its full before-and-after text, not as a count.
    if (ProgramName)
        Parts << Dict(dtDiffProgram).arg(ProgramName->first, ProgramName->second);
    return Parts.join(QStringLiteral(", "));
}

TConfigDiff CompareImages(const QByteArray& ABefore, const QByteArray& AAfter) {
    auto Content = [](const QByteArray& AImage) {
        // Each side is decoded in a fresh configuration, so nothing carries over between the two
        // images.
        TConfiguration Configuration;
        // A shorter image is padded with 0xFF up to kImageSize, and a longer one is cut to it.
        QByteArray Copy = AImage.leftJustified(kImageSize, char(0xFF), true);
        // The decode result is discarded; errors or warnings in an image do not stop the
        // comparison.
        Configuration.DecodeConfigImage(reinterpret_cast<uint8_t*>(Copy.data()), kImageSize);
        TConfigContent Held = DeviceContent(Configuration);
        // Decoding can set a program name, and dropping it keeps names out of image comparisons.
        Held.ProgramName.reset();
        return Held;
    };
    return CompareConfigs(Content(ABefore), Content(AAfter));
}
