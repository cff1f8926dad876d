/*
 * Reads and writes the configuration's files: projects, table files and the last-state file.
 * Writing builds each block in memory through a TByteWriter. It then hands the bytes to
 * WriteReplacing, compressing them first for a table file. Reading opens the file with a size cap
 * and walks it with TBlockReader, which checks each block's length word against the rest of the
 * file. Each block is applied to the configuration as far as its contents reach. Every error and
 * warning is collected in a TModelResult. The table file skips blocks: it is one zlib stream of
 * draft records, inflated with a cap and copied into the draft only when complete.
 */
#include "ConfigFiles.h"

#include "AppPaths.h"
#include "ByteIo.h"
#include "Configuration.h"
#include "Dictionary.h"
#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <optional>

namespace {

// A bare name; LastStatePath places it through DataFileInUse.
constexpr const char* kLastStateName = "values.dat";
constexpr const char* kProjectFolderName = "Project";
// A table file holds 4608 bytes compressed; anything this large is not one, and its stream is
// not inflated beyond this either.
constexpr qint64 kMaxTableFileSize = 1 << 20;
// Caps what Inflate produces in 16 KiB rounds, so a small file that expands without end stops near
// 1 MiB.
constexpr int kMaxTableContents = 1 << 20;
// Projects and last-state files are under 7 KiB; blocks longer than their contents are
// skipped, so only a generous cap is needed against a file that is plainly something else.
constexpr qint64 kMaxProjectFileSize = 16 << 20;

QString NativePath(const QString& APath) {
    return QDir::toNativeSeparators(APath);
}

// ---- names of the blocks in messages ----

QString LoadableBlockName() {
    return LocalText("Загружаемый график 3D", "Loadable 3D table");
}
QString SettingsBlockName() {
    return LocalText("Установки", "Settings");
}
QString DraftBlockName() {
    return LocalText("Черновик", "Draft");
}

QString CurveBlockName(TCurveKind AKind) {
    switch (AKind) {
    case ck1D:
        return LocalText("Загружаемый график 1D", "Loadable 1D curve");
    case ck2DYelow:
        return LocalText("Загружаемый график 2D Желтый", "Loadable 2D yellow curve");
    default:
        return LocalText("Загружаемый график 2D Обороты", "Loadable 2D engine-speed curve");
    }
}

// ---- writing ----

QByteArray LoadableBlock(const TTable& ATable) {
    // Row 11 is written first, then row 10 and so on down to row 0, each row by column.
    // ApplyLoadableBlock undoes exactly this order. 384 cells of 4 bytes make the 1536 bytes of
    // kLoadableBlockSize.
    TByteWriter Writer;
    for (int Row = kTableRows - 1; Row >= 0; --Row)
        for (int Col = 0; Col < kTableCols; ++Col)
            Writer.Write<int32_t>(ATable.Cell(Col, Row).DTConf);
    return Writer.Data();
}

// SettingsToBytes already lays out the record; this only copies it into a QByteArray.
QByteArray SettingsBlock(const TSettings& ASettings) {
    const auto Bytes = SettingsToBytes(ASettings);
    return QByteArray(reinterpret_cast<const char*>(Bytes.data()), int(Bytes.size()));
}

QByteArray CurveBlock(const TLimitCurve& ACurve) {
    // Each point takes 8 bytes, X then Y, in the curve's own order.
    TByteWriter Writer;
    for (const TCurvePoint& Point : ACurve.Mas()) {
        Writer.Write<int32_t>(Point.X);
        Writer.Write<int32_t>(Point.Y);
    }
    return Writer.Data();
}

void WriteDraftRecord(TByteWriter& AWriter, const TValueRecord& ARecord) {
    // A record is 4 + 4 + 1 + 3 = 12 bytes, so 384 records fill the 4608 bytes of kDraftBlockSize.
    // The three zero bytes keep that width and are skipped on reading.
    AWriter.Write<int32_t>(ARecord.DTConf);
    AWriter.Write<int32_t>(ARecord.DTConfCount);
    AWriter.Write<uint8_t>(ARecord.IsSet ? 1 : 0);
    const uint8_t Reserved[3] = {0, 0, 0};
    AWriter.WriteBytes(Reserved, 3);
}

// The table file stores rows 11 down to 0, the last-state file rows 0 up to 11.
int DraftRow(int ARecord, bool ARowsDescending) {
    // With ARowsDescending, record 0 goes to row 11 and the last row of records to row 0; without
    // it, record 0 is in row 0.
    const int Row = ARecord / kTableCols;
    return ARowsDescending ? kTableRows - 1 - Row : Row;
}

// Shared by the table file (descending) and the last-state file (ascending), so the same draft
// gives two different byte orders.
QByteArray DraftRecords(const TTable& ADraft, bool ARowsDescending) {
    TByteWriter Writer;
    for (int I = 0; I < kTableCells; ++I)
        WriteDraftRecord(Writer, ADraft.Cell(I % kTableCols, DraftRow(I, ARowsDescending)));
    return Writer.Data();
}

// The block order here is the order ReadProjectBody expects: loadable table, settings, then the
// curves 1D, 2D yellow, 2D engine speed.
void WriteProjectBody(TByteWriter& AWriter, const TConfiguration& AConfiguration) {
    AWriter.WriteBlock(LoadableBlock(AConfiguration.Table(tidLoadable)));
    AWriter.WriteBlock(SettingsBlock(AConfiguration.Settings()));
    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound})
        AWriter.WriteBlock(CurveBlock(AConfiguration.Curve(Kind)));
}

TModelResult WriteFileReplacing(const QString& APath, const QByteArray& AData, bool AOwnerOnly = false) {
    TModelResult Result;
    // An empty text from WriteReplacing means success; any other text becomes the result's only
    // error.
    const QString Error = WriteReplacing(APath, AData, AOwnerOnly);
    if (!Error.isEmpty())
        Result.Errors << Error;
    return Result;
}

bool OpenForReading(QFile& AFile, const QString& APath, TModelResult& AResult,
                    qint64 AMaxSize = kMaxProjectFileSize) {
    // Projects and last-state files share the 16 MiB cap; only ReadTableFile passes the smaller
    // table cap.
    return OpenRegularFile(AFile, APath, AMaxSize, AResult);
}

// ---- reading blocks ----

// Reads the version word and the blocks of a project or last-state file. A block's contents
// are read only as far as they are needed, so a huge length allocates nothing huge.
class TBlockReader {
public:
    TBlockReader(QFile& AFile, const QString& APath, TModelResult& AResult)
        : FFile(AFile), FPath(NativePath(APath)), FResult(AResult) {}

    bool ReadVersion() {
        // The version is stored in the result but not compared here; any value lets reading go on.
        int32_t Version = 0;
        if (!ReadInt32(Version, LocalText("версия", "version")))
            return false;
        FResult.LoadedVersion = Version;
        return true;
    }

    // The block's contents up to ANeeded bytes, or nothing when the file cannot go on.
    std::optional<QByteArray> ReadBlock(const QString& AName, int ANeeded) {
        int32_t Length = 0;
        if (!ReadInt32(Length, AName))
            return std::nullopt;
        // Rest counts only the bytes after the length word. A length of -1, or 5000 with 100 bytes
        // left, stops the whole file instead of being trusted.
        const qint64 Rest = FFile.size() - FFile.pos();
        if (Length < 0 || Length > Rest) {
            FResult.Errors << LocalText(
                                  "Файл «%1» повреждён: длина блока «%2» (%3) не помещается в остаток "
                                  "файла (%4 байт); чтение прекращено.",
                                  "The file \"%1\" is damaged: the length of the block \"%2\" (%3) does "
                                  "not fit the rest of the file (%4 bytes); reading stopped.")
                                  .arg(FPath, AName, QString::number(Length), QString::number(Rest));
            return std::nullopt;
        }
        // Example: a settings block claiming 5000 bytes with ANeeded 23 reads 23 bytes and seeks
        // past the other 4977, so the next block is still found at the right place.
        const int Taken = std::min(Length, ANeeded);
        const QByteArray Contents = FFile.read(Taken);
        // A short read or a failed seek here is an I/O fault, since the length already fitted the
        // file size.
        if (Contents.size() != Taken || !FFile.seek(FFile.pos() + (Length - Taken))) {
            ReportIoError();
            return std::nullopt;
        }
        return Contents;
    }

    // A block shorter than its contents: what it covers was applied, the rest kept.
    void ReportShort(const QString& AName, qsizetype AGot, int ANeeded) {
        // Only records the error; the caller has already applied what the block held and goes on
        // to the next block.
        FResult.Errors << LocalText("Блок «%1» в файле «%2» короче своего содержимого (%3 байт из %4): "
                                    "применено только то, что в нём есть.",
                                    "The block \"%1\" in the file \"%2\" is shorter than its contents (%3 "
                                    "of %4 bytes): only what it holds was applied.")
                              .arg(AName, FPath, QString::number(AGot), QString::number(ANeeded));
    }

private:
    bool ReadInt32(int32_t& AValue, const QString& AName) {
        const QByteArray Bytes = FFile.read(4);
        // Fewer than four bytes is either a device error or the end of the file. The two get
        // different messages, and both stop reading.
        if (Bytes.size() == 4) {
            AValue = qFromLittleEndian<int32_t>(Bytes.constData());
            return true;
        }
        if (FFile.error() != QFileDevice::NoError) {
            ReportIoError();
            return false;
        }
        FResult.Errors << LocalText("Файл «%1» обрывается перед блоком «%2»; чтение прекращено.",
                                    "The file \"%1\" ends before the block \"%2\"; reading stopped.")
                              .arg(FPath, AName);
        return false;
    }

    void ReportIoError() {
        FResult.Errors << LocalText("Ошибка чтения файла «%1»: %2", "Error reading the file \"%1\": %2")
                              .arg(FPath, FFile.errorString());
    }

    QFile& FFile;
    QString FPath; // a file opened from its descriptor has no name of its own
    TModelResult& FResult;
};

// ---- applying block contents ----

bool ApplyLoadableBlock(const QByteArray& AContents, TTable& ATable) {
    // Reads little more than 1536 bytes at most, since ReadBlock never takes more than
    // kLoadableBlockSize.
    TByteReader Reader(AsBytes(AContents));
    // BeginUpdate and EndUpdate bracket the cell writes. They are paired on every path, including
    // the early break.
    ATable.BeginUpdate();
    // When the contents end early, the remaining cells keep their current values, and only DTConf
    // of each cell is changed.
    for (int I = 0; I < kTableCells; ++I) {
        int32_t Value = 0;
        if (!Reader.Read(Value))
            break;
        const int Col = I % kTableCols;
        // The inverse of LoadableBlock's order: value 0 lands in row 11, the first row stored.
        const int Row = kTableRows - 1 - I / kTableCols;
        TValueRecord Cell = ATable.Cell(Col, Row);
        Cell.DTConf = Value;
        ATable.SetCell(Col, Row, Cell);
    }
    ATable.EndUpdate();
    // False tells ReadProjectBody to report the block as short.
    return Reader.Ok();
}

// Kind and scale follow the block even when it covers only part of the record.
bool ApplySettingsBlock(const QByteArray& AContents, TConfiguration& AConfiguration) {
    TSettings Settings = AConfiguration.Settings();
    // Unread fields keep the values the configuration already had, since Settings starts as a copy
    // of them.
    const bool Complete = ReadSettingsFields(AsBytes(AContents), Settings);
    AConfiguration.ConfigDataSource().SetSettings(Settings);
    AConfiguration.SetChartKind(Settings.SetChart);
    AConfiguration.SetChartAxis(Settings.AxisType);
    return Complete;
}

bool ApplyCurveBlock(const QByteArray& AContents, TLimitCurve& ACurve, TModelResult& AResult) {
    TByteReader Reader(AsBytes(AContents));
    // Starts from the current points, so a short block replaces only the leading points it covers.
    TCurvePoints Points = ACurve.Mas();
    for (TCurvePoint& Point : Points)
        if (!Reader.Read(Point.X) || !Reader.Read(Point.Y))
            break;
    // When SetMas reports that it had to repair the points, a warning is added; the repaired curve
    // is kept either way.
    if (ACurve.SetMas(Points))
        AResult.Warnings << CurveRepairedText(ACurve, false);
    return Reader.Ok();
}

bool ReadDraftRecord(TByteReader& AReader, TValueRecord& ARecord) {
    uint8_t IsSet = 0;
    // Reading into a local record means a record cut off midway leaves the stored one untouched.
    TValueRecord Record;
    if (!AReader.Read(Record.DTConf) || !AReader.Read(Record.DTConfCount) || !AReader.Read(IsSet) ||
        !AReader.Skip(3))
        return false;
    Record.IsSet = IsSet != 0;
    ARecord = Record;
    return true;
}

// Records stored whole, in file order, as far as the contents cover them.
bool ReadDraftRecords(const QByteArray& AContents, bool ARowsDescending, TTableValues& AValues) {
    TByteReader Reader(AsBytes(AContents));
    // Stops at the first incomplete record; records before it are already in AValues, and later
    // ones keep their old values.
    for (int I = 0; I < kTableCells; ++I)
        if (!ReadDraftRecord(Reader, AValues[CellIndex(I % kTableCols, DraftRow(I, ARowsDescending))]))
            return false;
    return true;
}

// Each block on its own: a short block is reported and the next one read; a block that does
// not fit the file ends the reading (false).
bool ReadProjectBody(TBlockReader& AReader, TConfiguration& AConfiguration, TModelResult& AResult) {
    // ReadBlock returning nothing means the file cannot be followed any further. A short block, in
    // contrast, is only reported, and reading goes on.
    const auto Loadable = AReader.ReadBlock(LoadableBlockName(), kLoadableBlockSize);
    if (!Loadable)
        return false;
    if (!ApplyLoadableBlock(*Loadable, AConfiguration.Loadable()))
        AReader.ReportShort(LoadableBlockName(), Loadable->size(), kLoadableBlockSize);

    const auto Settings = AReader.ReadBlock(SettingsBlockName(), kSettingsBlockSize);
    if (!Settings)
        return false;
    if (!ApplySettingsBlock(*Settings, AConfiguration))
        AReader.ReportShort(SettingsBlockName(), Settings->size(), kSettingsBlockSize);

    for (TCurveKind Kind : {ck1D, ck2DYelow, ck2DRound}) {
        const auto Curve = AReader.ReadBlock(CurveBlockName(Kind), kCurveBlockSize);
        if (!Curve)
            return false;
        if (!ApplyCurveBlock(*Curve, AConfiguration.Curve(Kind), AResult))
            AReader.ReportShort(CurveBlockName(Kind), Curve->size(), kCurveBlockSize);
    }
    return true;
}

// ---- zlib ----

QByteArray Compress(const QByteArray& AData, QString* AError) {
    // compressBound gives the worst-case size, so one compress2 call always has room; the buffer
    // is cut to the real length afterwards.
    uLongf Length = compressBound(uLong(AData.size()));
    QByteArray Packed(qsizetype(Length), Qt::Uninitialized);
    const int Code = compress2(reinterpret_cast<Bytef*>(Packed.data()), &Length,
                               reinterpret_cast<const Bytef*>(AData.constData()), uLong(AData.size()),
                               Z_DEFAULT_COMPRESSION);
    if (Code != Z_OK) {
        *AError = QString::fromLatin1(zError(Code));
        // An empty array is what SaveTableFile checks for failure, with the reason in *AError.
        return {};
    }
    Packed.truncate(qsizetype(Length));
    return Packed;
}

// The whole stream, or nothing with the reason in *AError.
std::optional<QByteArray> Inflate(const QByteArray& AData, QString* AError) {
    z_stream Stream{};
    if (inflateInit(&Stream) != Z_OK) {
        *AError = QString::fromLatin1(Stream.msg ? Stream.msg : zError(Z_MEM_ERROR));
        return std::nullopt;
    }
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.constData()));
    Stream.avail_in = uInt(AData.size());
    QByteArray Out;
    int Code = Z_OK;
    constexpr int kChunk = 16384;
    // The loop ends when the stream ends or an error appears. It also ends once Out has passed
    // kMaxTableContents; at most one extra 16 KiB chunk is added beyond the cap.
    while (Code == Z_OK && Out.size() <= kMaxTableContents) {
        const qsizetype Used = Out.size();
        Out.resize(Used + kChunk);
        Stream.next_out = reinterpret_cast<Bytef*>(Out.data() + Used);
        Stream.avail_out = kChunk;
        Code = inflate(&Stream, Z_NO_FLUSH);
        // Shrinks Out back to what inflate actually wrote in this round.
        Out.resize(Used + kChunk - qsizetype(Stream.avail_out));
    }
    if (Code != Z_STREAM_END) {
        // Code still Z_OK means the loop stopped on the size cap, not on the end of the stream.
        if (Code == Z_OK)
            *AError = LocalText("распакованные данные слишком велики", "the unpacked data are too large");
        else if (Code == Z_BUF_ERROR)
            *AError = LocalText("сжатые данные обрываются", "the compressed data are truncated");
        else
            *AError = QString::fromLatin1(Stream.msg ? Stream.msg : zError(Code));
        // Called on every exit after inflateInit succeeded, so zlib's state is always released.
        inflateEnd(&Stream);
        return std::nullopt;
    }
    inflateEnd(&Stream);
    return Out;
}

QString TableLoadError(const QString& APath, const QString& AReason) {
    return LocalText("Таблица не загружена из файла «%1»: %2. Черновик не изменён.",
                     "The table was not loaded from the file \"%1\": %2. The draft is unchanged.")
        .arg(NativePath(APath), AReason);
}

} // namespace

QByteArray ProjectFileBytes(const TConfiguration& AConfiguration) {
    TByteWriter Writer;
    Writer.Write<int32_t>(kSettingsVersion);
    WriteProjectBody(Writer, AConfiguration);
    return Writer.Data();
}

QByteArray LastStateFileBytes(const TConfiguration& AConfiguration) {
    TByteWriter Writer;
    // The same version and body as a project, followed by the draft in ascending row order.
    Writer.Write<int32_t>(kSettingsVersion);
    WriteProjectBody(Writer, AConfiguration);
    Writer.WriteBlock(DraftRecords(AConfiguration.Table(tidDraft), false));
    return Writer.Data();
}

QByteArray TableFileContents(const TTable& ADraft) {
    return DraftRecords(ADraft, true);
}

TModelResult SaveProjectFile(const TConfiguration& AConfiguration, const QString& APath) {
    return WriteFileReplacing(APath, ProjectFileBytes(AConfiguration));
}

TModelResult OpenProjectFile(TConfiguration& AConfiguration, const QString& APath) {
    TModelResult Result;
    QFile File;
    if (!OpenForReading(File, APath, Result))
        return Result;
    TBlockReader Reader(File, APath, Result);
    if (!Reader.ReadVersion())
        return Result;
    // The project does not hold the draft: it starts empty.
    AConfiguration.Draft().NewTable(false);
    // Its false return needs no handling: the error is already in Result and every block read
    // before it stays applied.
    ReadProjectBody(Reader, AConfiguration, Result);
    return Result;
}

QByteArray TableFileBytes(const TTable& ADraft, QString* AError) {
    return Compress(TableFileContents(ADraft), AError);
}

TModelResult SaveTableFile(const TTable& ADraft, const QString& APath) {
    QString Error;
    const QByteArray Packed = TableFileBytes(ADraft, &Error);
    // Compress returns empty only on failure, so nothing is written and the old file stays in
    // place.
    if (Packed.isEmpty()) {
        TModelResult Result;
        Result.Errors
            << LocalText("Не удалось сжать таблицу: %1", "Cannot compress the table: %1").arg(Error);
        return Result;
    }
    return WriteFileReplacing(APath, Packed);
}

QString ReadTableFile(const QString& APath, TTableValues& AValues, TModelResult& AOpenResult) {
    QFile File;
    if (!OpenForReading(File, APath, AOpenResult, kMaxTableFileSize))
        return {};
    // Read with the cap as well: the size checked on opening is all that is taken.
    const QByteArray Packed = File.read(kMaxTableFileSize + 1);
    if (Packed.size() != File.size() || Packed.size() > kMaxTableFileSize)
        return File.errorString();
    // A file the compressor did not write (a CSV, a picture) is named as such, not by the
    // decompressor's own English words.
    QString Error;
    const auto Contents = Inflate(Packed, &Error);
    if (!Contents)
        return LocalText("это не файл таблицы", "it is not a table file");
    // The records go into a copy, so AValues changes only when all 384 records were read.
    TTableValues Values = AValues;
    if (!ReadDraftRecords(*Contents, true, Values))
        return LocalText("в нём %1 байт таблицы из %2", "it holds %1 of the %2 bytes of a table")
            .arg(Contents->size())
            .arg(kDraftBlockSize);
    AValues = Values;
    return {};
}

TModelResult LoadTableFile(TTable& ADraft, const QString& APath) {
    TModelResult Result;
    TTableValues Values = ADraft.TableValues();
    const QString Reason = ReadTableFile(APath, Values, Result);
    // A failed open has its message in Result already; Reason is then empty and adds nothing.
    if (!Result.Ok())
        return Result;
    if (!Reason.isEmpty()) {
        Result.Errors << TableLoadError(APath, Reason);
        return Result;
    }
    // Reached only with a complete table, so the draft is replaced in one step.
    ADraft.SetTableValues(Values);
    return Result;
}

QString LastStatePath() {
    return DataFileInUse(QString::fromLatin1(kLastStateName));
}

QString LastStateWritePath() {
    return LastStatePath();
}

QString LastStateReadPath() {
    return LastStatePath();
}

TModelResult SaveLastState(const TConfiguration& AConfiguration, const QString& APath) {
    // It holds the device's password.
    return WriteFileReplacing(APath, LastStateFileBytes(AConfiguration), true);
}

TModelResult LoadLastState(TConfiguration& AConfiguration, const QString& APath) {
    TModelResult Result;
    // A first start without the file returns an Ok result and leaves the configuration as it is.
    if (!QFileInfo::exists(APath))
        return Result;
    QFile File;
    if (!OpenForReading(File, APath, Result))
        return Result;
    TBlockReader Reader(File, APath, Result);
    // A body cut off before the draft stops here with the blocks read so far applied and the draft
    // untouched.
    if (!Reader.ReadVersion() || !ReadProjectBody(Reader, AConfiguration, Result))
        return Result;
    const auto Draft = Reader.ReadBlock(DraftBlockName(), kDraftBlockSize);
    if (!Draft)
        return Result;
    TTableValues Values = AConfiguration.Draft().TableValues();
    const bool Complete = ReadDraftRecords(*Draft, false, Values);
    // Unlike a table file, a partial draft block is applied. The records read are kept, the rest
    // keep their old values, and the block is reported as short.
    AConfiguration.Draft().SetTableValues(Values);
    if (!Complete)
        Reader.ReportShort(DraftBlockName(), Draft->size(), kDraftBlockSize);
    return Result;
}

QString EnsureProjectFolder() {
    const QString Folder = DataFilePath(QString::fromLatin1(kProjectFolderName));
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // gives the empty result.
    return QDir().mkpath(Folder) ? Folder : QString();
}

QString ProposedTableFileName(const QDateTime& ANow) {
    // Two digits each for year, month, day, hour, minute and second, in the local time of ANow.
    return ANow.toString(QStringLiteral("yyMMddHHmmss")) + QStringLiteral(".val");
}

QString ProjectWindowTitle(const QString& AVersion, const QString& AProjectPath) {
    QString Title = Dict(dtWindowTitle);
    const QString FileName = AProjectPath.isEmpty() ? QString() : QFileInfo(AProjectPath).fileName();
    // The first "%s" in the dictionary's title takes the version and the second the file name. A
    // title with fewer placeholders stops the loop early, and any extra placeholders stay as they
    // are.
    for (const QString& Value : {AVersion, FileName}) {
        const qsizetype At = Title.indexOf(QLatin1String("%s"));
        if (At < 0)
            break;
        Title.replace(At, 2, Value);
    }
    return Title;
}
