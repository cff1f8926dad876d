// The 512-byte configuration image: settings, then the characteristic of the current kind,
// scrambled for the device; and the decoding of a read image with the labels and program
// name the device sends behind it.
#include "Configuration.h"

#include "AnsiText.h"
#include "Scramble.h"

#include <algorithm>

namespace {

int TableImageOffset(int ACol, int ARow) {
    return kCharacteristicOffset + (kTableRows - 1 - ARow) * kTableCols + ACol;
}

// Windows controls end a text at its first NUL; keep the same text here.
QString CutAtNul(QString AText) {
    const qsizetype Nul = AText.indexOf(QChar(0));
    if (Nul >= 0)
        AText.truncate(Nul);
    return AText;
}

QString AnsiField(const uint8_t* AData, int ASize) {
    return CutAtNul(FromAnsi(QByteArrayView(AData, ASize)));
}

bool IsTrimmed(QChar AChar) {
    return AChar.unicode() <= 0x20 || AChar.category() == QChar::Other_Control;
}

QString TrimControls(const QString& AText) {
    qsizetype First = 0;
    qsizetype Last = AText.size();
    while (First < Last && IsTrimmed(AText[First]))
        ++First;
    while (Last > First && IsTrimmed(AText[Last - 1]))
        --Last;
    return AText.mid(First, Last - First);
}

// Leading NULs are control characters to trim like the rest, not the end of the text.
QString ProgramNameText(const uint8_t* AData, int ASize) {
    return TrimControls(CutAtNul(TrimControls(FromAnsi(QByteArrayView(AData, ASize)))));
}

} // namespace

// Returns false and writes nothing when the buffer is null or shorter than kImageSize; otherwise
// it fills exactly kImageSize bytes and leaves anything past them alone.
bool TConfiguration::BuildPlainConfigImage(uint8_t* ABuffer, int ASize) const {
    if (!ABuffer || ASize < kImageSize)
        return false;
    const std::span<uint8_t> Image(ABuffer, kImageSize);
    // Every byte that neither the settings nor the characteristic of the current kind covers stays
    // 0xFF.
    std::fill(Image.begin(), Image.end(), uint8_t(0xFF));

    TSettings Settings = FConfigDataSource.Settings();
    // The image carries the password in its padded form, so the record's own password is not what
    // is sent.
    Settings.Password = PaddedPassword(Settings);
    const auto Bytes = SettingsToBytes(Settings);
    // The settings bytes open the image, ahead of the characteristic at kCharacteristicOffset.
    std::copy(Bytes.begin(), Bytes.end(), Image.begin());

    switch (Settings.SetChart) {
    case kd1D:
    case kd2DYelow:
    case kd2DRound: {
        const TLimitCurve& Chart = Curve(TCurveKind(Settings.SetChart));
        // WriteLimits starts at kCharacteristicOffset and its return value is the offset that
        // WritePoints writes the points from.
        Chart.WritePoints(Image, Chart.WriteLimits(Image, kCharacteristicOffset));
        break;
    }
    case kd3D:
        // Only the low byte of each cell's DTConf is stored. The table rows go in from the top row
        // down, in the layout TableImageOffset gives.
        for (int Row = kTableRows - 1; Row >= 0; --Row)
            for (int Col = 0; Col < kTableCols; ++Col)
                Image[TableImageOffset(Col, Row)] = uint8_t(FLoadable.Cell(Col, Row).DTConf & 0xFF);
        break;
    // A kind outside 0..3 leaves the whole characteristic area at 0xFF.
    default:
        break;
    }
    return true;
}

bool TConfiguration::BuildConfigImage(uint8_t* ABuffer, int ASize) const {
    if (!BuildPlainConfigImage(ABuffer, ASize))
        return false;
    // Only the first kImageSize bytes are scrambled; any labels or program name after them in the
    // buffer are left as they are.
    ScrambleBuffer(ABuffer, kImageSize);
    return true;
}

// Descrambles in place, so after the call the caller's buffer holds the plain bytes. A null or
// short buffer is not descrambled, and ApplyPlainConfigImage reports it as incomplete.
TModelResult TConfiguration::DecodeConfigImage(uint8_t* ABuffer, int ASize) {
    if (ABuffer && ASize >= kImageSize)
        DescrambleBuffer(ABuffer, kImageSize);
    TModelResult Result;
    // Settings, table and curve changes made by the read become one undoable step named after the
    // read.
    RecordAsOneStep(LocalText("Чтение из устройства", "Read from the device"),
                    [&] { Result = ApplyPlainConfigImage(ABuffer, ASize); });
    // The state left by the read becomes the device baseline, and with it the reference for the
    // change marks and for "discard changes".
    MarkDeviceBaseline();
    return Result;
}

TModelResult TConfiguration::ApplyPlainConfigImage(const uint8_t* ABuffer, int ASize) {
    TModelResult Result;
    // The error text gives 0 as the size for a null buffer and leaves the model untouched.
    if (!ABuffer || ASize < kImageSize) {
        Result.Errors << LocalText("Образ конфигурации неполон: %1 байт вместо %2; ничего не изменено.",
                                   "The configuration image is incomplete: %1 bytes instead of %2; nothing "
                                   "was changed.")
                             .arg(ABuffer ? ASize : 0)
                             .arg(kImageSize);
        return Result;
    }
    const std::span<const uint8_t> Image(ABuffer, kImageSize);
    // The settings come from the first TSettings::kSize bytes. The kind in them chooses how the
    // characteristic is read.
    const TSettings Settings = SettingsFromBytes(Image.first<TSettings::kSize>());
    FConfigDataSource.SetSettings(Settings);
    ApplyCharacteristic(Image, Settings.SetChart, Result);

    if (ASize >= kLabelsOffset + TConfigDataSource::kLabelCount * kLabelSize) {
        QStringList Labels;
        for (int I = 0; I < TConfigDataSource::kLabelCount; ++I)
            Labels << AnsiField(ABuffer + kLabelsOffset + I * kLabelSize, kLabelSize);
        SetDeviceLabels(Labels);
    }
    // The program name is read only when the buffer reaches kReadSize, which is its own end.
    if (ASize >= kReadSize)
        SetProgramName(ProgramNameText(ABuffer + kProgramNameOffset, kProgramNameSize));

    // The kind and axis are applied again so their signals fire and both grids take the scale.
    // SetChartKind ignores a kind outside 0..3.
    SetChartKind(Settings.SetChart);
    SetChartAxis(Settings.AxisType);
    return Result;
}

void TConfiguration::ApplyCharacteristic(std::span<const uint8_t> AImage, int AKind, TModelResult& AResult) {
    switch (AKind) {
    case kd1D:
    case kd2DYelow:
    case kd2DRound: {
        TLimitCurve& Chart = Curve(TCurveKind(AKind));
        bool Repaired = false;
        // ReadLimits returns the offset where the points begin. ReadPoints sets Repaired when it
        // had to put out-of-order points right, and that adds a warning rather than an error.
        Chart.ReadPoints(AImage, Chart.ReadLimits(AImage, kCharacteristicOffset), &Repaired);
        if (Repaired)
            AResult.Warnings << CurveRepairedText(Chart, true);
        break;
    }
    case kd3D:
        FLoadable.BeginUpdate();
        for (int Row = kTableRows - 1; Row >= 0; --Row)
            for (int Col = 0; Col < kTableCols; ++Col) {
                // Each cell keeps all its other fields; only DTConf is replaced, by the byte at
                // that cell's image offset.
                TValueRecord Cell = FLoadable.Cell(Col, Row);
                Cell.DTConf = AImage[TableImageOffset(Col, Row)];
                FLoadable.SetCell(Col, Row, Cell);
            }
        FLoadable.EndUpdate();
        break;
    default:
        break;
    }
}
