/*
 * Simulates the serial device. Process takes incoming bytes, assembles frames, drops them on
 * timeouts and during restarts, and hands each whole frame to HandleFrame. HandleFrame gets the
 * answer from the running program or from the loader and applies reply faults to it. The model
 * keeps two image areas, each with a plain copy and a pending write buffer, as well as labels,
 * program name, journal, clock and program memory, which the answers read and change. TSimFaults
 * and an optional fault plan bend the answers. Mode, Engine and the getters let HoldingOf and
 * tests inspect the state without moving the model on.
 */
#include "DeviceModel.h"

#include "FaultPlan.h"

#include <QStringEncoder>

#include <algorithm>
#include <utility>

namespace {
constexpr int kBlockSize = 128;
constexpr int kPasswordSize = 8;
constexpr qint64 kInterByteTimeoutMs = 200; // a request broken off this long is given up
constexpr size_t kCodeLogSize = 256;
constexpr uint8_t kRefused = 0x30;
constexpr uint8_t kNoDataLength = 5;  // L of a frame without data
constexpr int kProgramPadLimit = 127; // trailing 0xFF bytes of the last block the sum may leave out
const char kProgramMarker[] = "TARVEL:";

const char* const kFactoryLabels[TDeviceModel::kLabelCount] = {
    "Другое синий", "Другое серый", "Другое доп.выход", "Параметр 1", "Параметр 2, В"};
const char kFactoryProgramName[] = "Tarvel 3.2 sim";
// Texts whose Windows-1251 form is full of 0xD1 ('С'), for the 0xD1-in-data fault.
const char* const kD1Labels[TDeviceModel::kLabelCount] = {"Свой синий СС", "Свой серый СС",
                                                          "Свой доп.выход С", "Сдвиг 1", "Смещение 2, В"};
const char kD1ProgramName[] = "Tarvel СИМ С";
constexpr uint16_t kD1InputRaw = 0x01D1;
constexpr int kD1Rpm = 614; // period 977 = 0x03D1

// Encodes to Windows-1251, one byte per character, then cuts or pads with spaces to exactly ASize
// bytes: abc with size 5 becomes abc and two spaces.
QByteArray ToDeviceText(const QString& AText, int ASize) {
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(AText);
    bytes.truncate(ASize);
    return bytes.leftJustified(ASize, ' ');
}

QByteArray LabelBlock(const char* const* ALabels) {
    QByteArray labels;
    for (int i = 0; i < TDeviceModel::kLabelCount; ++i)
        labels += ToDeviceText(QString::fromUtf8(ALabels[i]), TDeviceModel::kLabelSize);
    return labels;
}

// The characteristic a new device carries for a kind: 100 % everywhere; a curve kind with
// the raster followed by its seven points.
void PutFactoryCharacteristic(QByteArray* AImage, uint8_t AKind) {
    // Kind 3 gets 100 everywhere. Any kind above 3 keeps 0xFF throughout, and kinds 0 to 2 keep
    // 0xFF past their points.
    std::fill(AImage->begin() + ImageOffset::Characteristic, AImage->end(), char(AKind == 3 ? 100 : 0xFF));
    if (AKind > 2)
        return;
    // Kind 2 has a raster of 129 bytes (x from 0 to 128) and kinds 0 and 1 have one of 101 bytes.
    // The seven points follow at once as little-endian word pairs (x, 100), 28 bytes in all.
    const int xMax = AKind == 2 ? 128 : 100;
    const int pointsX[2][7] = {{0, 16, 34, 50, 66, 84, 100}, {0, 16, 32, 64, 80, 96, 128}};
    std::fill_n(AImage->begin() + ImageOffset::Characteristic, xMax + 1, char(100));
    int at = ImageOffset::Characteristic + xMax + 1;
    for (int x : pointsX[AKind == 2 ? 1 : 0]) {
        for (int word : {x, 100}) {
            (*AImage)[at++] = char(word & 0xFF);
            (*AImage)[at++] = char(word >> 8);
        }
    }
}

QByteArray FactoryImage() {
    // Bytes past the 23 settings start as 0xFF until the characteristic is laid in.
    QByteArray image(kDeviceImageSize, char(0xFF));
    const uint8_t settings[23] = {0x00, 0x00, 0x00, 0x02, 0,   0,   0,   0,   0,   0, 0, 0,
                                  0,    ' ',  ' ',  ' ',  ' ', ' ', ' ', ' ', ' ', 3, 0};
    std::copy(std::begin(settings), std::end(settings), image.begin());
    PutFactoryCharacteristic(&image, 3);
    return image;
}

QByteArray Fitted(const QByteArray& ABytes, int ASize, char AFill) {
    return ABytes.left(ASize).leftJustified(ASize, AFill);
}

QByteArray Reply(const TPacket& ARequest, uint8_t ACode, uint16_t AAddr, const QByteArray& AData = {}) {
    // Every reply carries the request's FNumberUnit.
    return PacketToData(MakePacket(ACode, AAddr, AData, ARequest.FNumberUnit));
}

QByteArray Ack(const TPacket& ARequest) {
    // Confirms with the request's own code and address and no data.
    return Reply(ARequest, ARequest.FCode, ARequest.FAddrTo);
}

// 128 bytes of a memory from an address; what lies beyond it reads as 0xFF.
QByteArray BlockAt(const QByteArray& AMemory, int AOffset) {
    QByteArray block(kBlockSize, char(0xFF));
    for (int i = 0; i < kBlockSize; ++i) {
        const int at = AOffset + i;
        if (at >= 0 && at < AMemory.size())
            block[i] = AMemory[at];
    }
    return block;
}

// Wraps at 16 bits. Both the image checksum and the program checksum use it.
uint16_t WordSum(const QByteArray& ABytes) {
    unsigned sum = 0;
    for (char c : ABytes)
        sum += uint8_t(c);
    return uint16_t(sum);
}

uint16_t DataWord(const TPacket& APacket) {
    // Little-endian, low byte first. Callers check that two data bytes exist.
    return uint16_t(uint8_t(APacket.FData[0]) | (uint8_t(APacket.FData[1]) << 8));
}

bool IsPasswordChecked(uint8_t ACode) {
    switch (ACode) {
    case 0x10:
    case 0x11:
    case 0x13:
    case 0x17:
    case 0x18:
    case 0x20:
    case 0x23:
    case 0x33:
        return true;
    default:
        return false;
    }
}

// 0x21..0x24 work on the configuration image, 0x31..0x34 on the second area.
int AreaOf(uint8_t ACode) {
    // Only the code decides: 0x30 and above pick area 1.
    return ACode >= 0x30 ? 1 : 0;
}

QString NameFromMarker(const QByteArray& AProgram) {
    const int at = AProgram.indexOf(kProgramMarker);
    if (at < 0)
        return {};
    QString name;
    // sizeof counts the terminating NUL, hence the minus one. The name stops at the first
    // non-printable or non-ASCII byte, or after kProgramNameSize characters, so a marker followed
    // directly by such a byte gives an empty name.
    for (int i = at + int(sizeof(kProgramMarker)) - 1; i < AProgram.size(); ++i) {
        const uint8_t c = uint8_t(AProgram[i]);
        if (c < 0x20 || c > 0x7E || name.size() == TDeviceModel::kProgramNameSize)
            break;
        name += QChar(c);
    }
    return name;
}
} // namespace

// FKey scrambles image and scope blocks on the way out and unscrambles written images; the stored
// images stay plain.
TDeviceModel::TDeviceModel() : FKey(ActiveScrambleKey()) {
    ResetToFactory();
}

void TDeviceModel::ResetToFactory() {
    // Both areas start from the same factory image, with a pending buffer that is all 0xFF.
    FAreas[0] = {FactoryImage(), QByteArray(kDeviceImageSize, char(0xFF))};
    FAreas[1] = FAreas[0];
    FLabels = LabelBlock(kFactoryLabels);
    FProgramName = ToDeviceText(QString::fromUtf8(kFactoryProgramName), kProgramNameSize);
    FJournal = QByteArray(kJournalSize, char(0xFF));
    const QDate day(2024, 5, 14);
    AddJournalRecord(0x56, QDateTime(day, QTime(7, 58, 12)));
    AddJournalRecord(0x4D, QDateTime(day, QTime(8, 3, 40)));
    AddJournalRecord(0x20, QDateTime(day, QTime(8, 47, 5)));
    AddJournalRecord(0x4E, QDateTime(day, QTime(9, 15, 22)));
    AddJournalRecord(0x57, QDateTime(day, QTime(9, 16, 1)));
    FClockBytes.clear();
    FScopePlain.clear();
    FScopeScrambled.clear();
    // A device set to stay in its loader restarts into the loader.
    FMode = FFaults.LoaderOnly ? TDeviceMode::Loader : TDeviceMode::Program;
    ResetProgramMemory();
    // An empty accepted program stands for the factory one.
    FAcceptedProgram.clear();
}

std::vector<QByteArray> TDeviceModel::Feed(const QByteArray& ABytes, qint64 ANowMs) {
    std::vector<QByteArray> replies;
    // Exchanges without a reply are dropped here, while Process keeps them.
    for (TExchange& exchange : Process(ABytes, ANowMs))
        if (!exchange.Reply.isEmpty())
            replies.push_back(std::move(exchange.Reply));
    return replies;
}

std::vector<TExchange> TDeviceModel::Process(const QByteArray& ABytes, qint64 ANowMs) {
    std::vector<TExchange> out;
    // A gap of more than 200 ms since the previous call abandons a half-received frame. The time
    // of this call then counts as the last byte time for the whole chunk.
    if (!FFrame.isEmpty() && ANowMs - FLastByteMs > kInterByteTimeoutMs)
        FFrame.clear();
    FLastByteMs = ANowMs;
    for (char byte : ABytes) {
        // The mode is refreshed before each byte, so when a reboot ends partway through a chunk,
        // the later bytes get through.
        UpdateMode(ANowMs);
        if (FMode == TDeviceMode::Rebooting || FMode == TDeviceMode::Starting) {
            FFrame.clear(); // nobody listens while the device restarts
            continue;
        }
        // Bytes before a frame start are skipped, which also brings the stream back in step after
        // garbage.
        if (FFrame.isEmpty() && uint8_t(byte) != kFrameStart)
            continue;
        FFrame += byte;
        // Byte 1 is L, the count of bytes after the first two: an L of 5 completes the frame at 7
        // bytes.
        if (FFrame.size() >= 2 && FFrame.size() == uint8_t(FFrame[1]) + 2) {
            // The buffer is emptied before handling, so the next byte starts a new frame.
            const QByteArray frame = FFrame;
            FFrame.clear();
            HandleFrame(frame, ANowMs, &out);
        }
    }
    return out;
}

void TDeviceModel::HandleFrame(const QByteArray& AFrame, qint64 ANowMs, std::vector<TExchange>* AOut) {
    // A frame that is too short or fails its sum is ignored, with no exchange and no logged code.
    if (AFrame.size() < kMinFrameLength || !CheckPacketSum(AFrame))
        return;
    // A fault plan can swallow whole requests, and they are not logged.
    if (FPlan && !FPlan->TakeRequest())
        return;
    const TPacket packet = DataToPacket(AFrame);
    RememberCode(packet.FCode);
    // The mode chooses the handler, not the code: in loader mode even program codes go to
    // AnswerLoader.
    QByteArray reply =
        FMode == TDeviceMode::Loader ? AnswerLoader(packet, ANowMs) : AnswerProgram(packet, ANowMs);
    // The exchange is kept even when the reply ends up empty.
    AOut->push_back({AFrame, ApplyReplyFaults(packet.FCode, std::move(reply))});
}

QByteArray TDeviceModel::ApplyReplyFaults(uint8_t ACode, QByteArray AReply) {
    if (AReply.isEmpty() || FFaults.Silent || FFaults.Drop.Hit(ACode))
        return {};
    // Changes the last byte by one, with 0xFF wrapping to 0x00.
    if (FFaults.BadSum.Hit(ACode))
        AReply.back() = char(uint8_t(AReply.back()) + 1);
    return AReply;
}

void TDeviceModel::RememberCode(uint8_t ACode) {
    // Keeps the latest 256 codes and drops the oldest first.
    if (FRequestCodes.size() == kCodeLogSize)
        FRequestCodes.erase(FRequestCodes.begin());
    FRequestCodes.push_back(ACode);
}

void TDeviceModel::UpdateMode(qint64 ANowMs) {
    FMode = Mode(ANowMs);
}

TDeviceMode TDeviceModel::Mode(qint64 ANowMs) const {
    // Until FRebootUntilMs the stored mode holds; after it, Rebooting ends in Loader and Starting
    // ends in Program. Because Mode is const, callers such as HoldingOf can ask without moving the
    // model on.
    if (ANowMs < FRebootUntilMs)
        return FMode;
    if (FMode == TDeviceMode::Rebooting)
        return TDeviceMode::Loader;
    if (FMode == TDeviceMode::Starting)
        return TDeviceMode::Program;
    return FMode;
}

// ---- the running program ----

QByteArray TDeviceModel::AnswerProgram(const TPacket& APacket, qint64 ANowMs) {
    // A wrong password gets code 0x30 with address 0 instead of the data.
    if (IsPasswordChecked(APacket.FCode))
        return PasswordAccepted(APacket) ? AnswerChecked(APacket, ANowMs) : Reply(APacket, kRefused, 0);
    switch (APacket.FCode) {
    case 0x01:
        return EnterLoader(ANowMs);
    case 0x03:
        return ClearJournal(APacket);
    case 0x04:
        return JournalBlock(APacket);
    case 0x12:
        return SetClock(APacket, ANowMs);
    case 0x21:
    case 0x31:
        return WriteStart(APacket);
    case 0x22:
    case 0x32:
        return WriteBlock(APacket);
    case 0x24:
    case 0x34:
        return WriteCheckSum(APacket);
    // Any other code gets no reply.
    default:
        return {};
    }
}

// The journal clear carries no data; the loader's checksum frame (L 7) shares its code and is
// no clear when it reaches a careful program.
QByteArray TDeviceModel::ClearJournal(const TPacket& APacket) {
    // With ClearOnAnyCode3 set, the journal is cleared whatever the length.
    if (APacket.FDataSize != kNoDataLength && !FFaults.ClearOnAnyCode3)
        return {};
    FJournal.fill(char(0xFF));
    return Ack(APacket);
}

QByteArray TDeviceModel::AnswerChecked(const TPacket& APacket, qint64 ANowMs) {
    switch (APacket.FCode) {
    case 0x20:
        // Only one params request is lost after a new program, because exchange clears the flag as
        // it reads it.
        if (std::exchange(FLoseNextParams, false))
            return {};
        return Reply(APacket, 0x20, 0, CurrentParams(ANowMs));
    case 0x23:
    case 0x33:
        return ImageBlock(APacket);
    case 0x18:
        return Reply(APacket, 0x18, 0, LabelsData());
    case 0x17:
        return Reply(APacket, 0x17, 0, ProgramNameData());
    default: // 0x10, 0x11, 0x13
        return ScopeBlock(APacket, ANowMs);
    }
}

bool TDeviceModel::PasswordAccepted(const TPacket& APacket) const {
    if (FFaults.RefusePassword)
        return false;
    // A request without the field (the port-search probe) offers the empty password.
    const QByteArray offered = APacket.FData.size() >= kPasswordSize ? APacket.FData.left(kPasswordSize)
                                                                     : QByteArray(kPasswordSize, ' ');
    // The stored password is padded with spaces to 8 bytes. A password of 12 matches only 12
    // followed by six spaces, and the probe's eight spaces match only an empty or all-space
    // password.
    return offered == Password().leftJustified(kPasswordSize, ' ');
}

QByteArray TDeviceModel::ImageBlock(const TPacket& APacket) const {
    QByteArray scrambled = FAreas[AreaOf(APacket.FCode)].Plain;
    // The whole plain area is scrambled afresh for each block, so the stored images never hold
    // scrambled bytes.
    ScrambleBuffer(reinterpret_cast<uint8_t*>(scrambled.data()), kDeviceImageSize, FKey);
    return Reply(APacket, APacket.FCode, APacket.FAddrTo, BlockAt(scrambled, APacket.FAddrTo));
}

QByteArray TDeviceModel::ScopeBlock(const TPacket& APacket, qint64 ANowMs) {
    // A request for address 0, or the first request, takes a new capture. Later addresses read the
    // same capture, so the blocks of one transfer fit together.
    if (APacket.FAddrTo == 0 || FScopeScrambled.isEmpty()) {
        TScopeSetup setup;
        setup.Rpm = Engine(ANowMs).Rpm;
        const int teeth = uint8_t(FAreas[0].Plain[ImageOffset::ZubCount]);
        // A tooth count of 0 counts as 60.
        setup.Teeth = teeth == 0 ? 60 : teeth;
        setup.SamplePeriodUs = ScopeSamplePeriodUs(APacket.FCode);
        setup.StartUs = ANowMs * 1000;
        FScopePlain = MakeScopeCapture(setup);
        FScopeScrambled = FScopePlain;
        ScrambleBuffer(reinterpret_cast<uint8_t*>(FScopeScrambled.data()), kScopeBytes, FKey);
    }
    return Reply(APacket, APacket.FCode, APacket.FAddrTo, BlockAt(FScopeScrambled, APacket.FAddrTo));
}

QByteArray TDeviceModel::JournalBlock(const TPacket& APacket) const {
    // Addresses are mapped from kJournalBase. Addresses below it or past the journal read as 0xFF.
    return Reply(APacket, 0x04, APacket.FAddrTo, BlockAt(FJournal, APacket.FAddrTo - kJournalBase));
}

QByteArray TDeviceModel::WriteStart(const TPacket& APacket) {
    // Starts a write by clearing the pending buffer. Plain stays untouched until the checksum
    // matches.
    FAreas[AreaOf(APacket.FCode)].Pending.fill(char(0xFF));
    return Ack(APacket);
}

QByteArray TDeviceModel::WriteBlock(const TPacket& APacket) {
    QByteArray& pending = FAreas[AreaOf(APacket.FCode)].Pending;
    // Data past the end of the image is dropped.
    for (int i = 0; i < APacket.FData.size() && APacket.FAddrTo + i < kDeviceImageSize; ++i)
        pending[APacket.FAddrTo + i] = APacket.FData[i];
    return Ack(APacket);
}

QByteArray TDeviceModel::WriteCheckSum(const TPacket& APacket) {
    TImageArea& area = FAreas[AreaOf(APacket.FCode)];
    // The sum covers all of Pending, the untouched 0xFF bytes included. On a mismatch, Pending
    // stays as written.
    if (APacket.FData.size() < 2 || WordSum(area.Pending) != DataWord(APacket))
        return {}; // the tool hears nothing and repeats
    // Pending holds the bytes as sent, scrambled; they become Plain only after descrambling.
    area.Plain = area.Pending;
    DescrambleBuffer(reinterpret_cast<uint8_t*>(area.Plain.data()), kDeviceImageSize, FKey);
    area.Pending.fill(char(0xFF));
    return Ack(APacket);
}

QByteArray TDeviceModel::SetClock(const TPacket& APacket, qint64 ANowMs) {
    if (APacket.FData.size() < 7)
        return {};
    // The bytes are seconds, minutes, hours, an unused byte, day, month and year since 2000, in
    // the order DeviceTime reads them.
    FClockBytes = APacket.FData.left(7);
    FClockSetMs = ANowMs;
    return Ack(APacket);
}

QByteArray TDeviceModel::EnterLoader(qint64 ANowMs) {
    ResetProgramMemory();
    // With FRebootMs at 0 the loader answers at once; otherwise the device hears nothing until
    // FRebootUntilMs.
    FMode = FRebootMs > 0 ? TDeviceMode::Rebooting : TDeviceMode::Loader;
    FRebootUntilMs = ANowMs + FRebootMs;
    return {}; // the program restarts instead of answering
}

// ---- the loader ----

QByteArray TDeviceModel::AnswerLoader(const TPacket& APacket, qint64 ANowMs) {
    switch (APacket.FCode) {
    case 0x01:
        ResetProgramMemory(); // every entry starts a fresh transfer
        return Reply(APacket, 0x01, 0);
    case 0x02:
        // Blocks addressed to any other unit get no reply.
        return APacket.FNumberUnit == 0 ? LoaderBlock(APacket) : QByteArray();
    case 0x03:
        return LoaderCheckSum(APacket, ANowMs);
    default:
        return {};
    }
}

QByteArray TDeviceModel::LoaderBlock(const TPacket& APacket) {
    const int start = APacket.FAddrTo;
    // Writes past kProgramMemorySize are clipped. FProgramEnd keeps the highest end written, so
    // blocks may arrive in any order.
    const int end = std::min<int>(kProgramMemorySize, start + int(APacket.FData.size()));
    std::copy(APacket.FData.begin(), APacket.FData.begin() + (end - start), FProgram.begin() + start);
    FProgramEnd = std::max(FProgramEnd, end);
    return Reply(APacket, 0x02, APacket.FAddrTo);
}

QByteArray TDeviceModel::LoaderCheckSum(const TPacket& APacket, qint64 ANowMs) {
    // A wrong checksum gets no answer; so does every checksum of a loader told to refuse them.
    if (APacket.FData.size() < 2 || FFaults.RefuseCheckSum)
        return {};
    const uint16_t wanted = DataWord(APacket);
    const uint16_t total = WordSum(ProgramMemory());
    // The tool sums the file only, not the 0xFF that fill its last block.
    for (int pad = 0; pad <= kProgramPadLimit && pad <= FProgramEnd; ++pad) {
        if (pad > 0 && uint8_t(FProgram[FProgramEnd - pad]) != 0xFF)
            break;
        if (uint16_t(total - 255 * pad) == wanted) {
            RunNewProgram(FProgramEnd - pad, wanted, ANowMs);
            return Reply(APacket, 0x03, 0);
        }
    }
    // With no match within 127 pad bytes, the loader stays silent.
    return {};
}

void TDeviceModel::ResetProgramMemory() {
    // Erased memory is 0xFF, and an FProgramEnd of 0 means nothing has been loaded.
    FProgram = QByteArray(kProgramMemorySize, char(0xFF));
    FProgramEnd = 0;
}

void TDeviceModel::RunNewProgram(int ASize, uint16_t ASum, qint64 ANowMs) {
    FAcceptedProgram = FProgram.left(ASize);
    QString name = NameFromMarker(FAcceptedProgram);
    if (name.isEmpty())
        name = QStringLiteral("Tarvel %1 bytes %2")
                   .arg(ASize)
                   .arg(QString::number(ASum, 16).toUpper().rightJustified(4, QChar('0')));
    SetProgramName(name);
    FFaults.LoaderOnly = false; // a good program cures a device stuck in its loader
    // A start delay makes the device deaf for ProgramStartMs before the program answers.
    FMode = FFaults.ProgramStartMs > 0 ? TDeviceMode::Starting : TDeviceMode::Program;
    FRebootUntilMs = ANowMs + FFaults.ProgramStartMs;
    // LoseFirstParams is armed for the first params request of the new program.
    FLoseNextParams = FFaults.LoseFirstParams;
}

// ---- state access ----

void TDeviceModel::SetImage(const QByteArray& AImage) {
    // Cut or padded with 0xFF to kDeviceImageSize.
    FAreas[0].Plain = Fitted(AImage, kDeviceImageSize, char(0xFF));
}

void TDeviceModel::SetCfgImage(const QByteArray& AImage) {
    FAreas[1].Plain = Fitted(AImage, kDeviceImageSize, char(0xFF));
}

QByteArray TDeviceModel::Password() const {
    const QByteArray& image = FAreas[0].Plain;
    // A length byte comes before up to 8 characters, and a length above 8 is capped at 8.
    const int length = std::min<int>(kPasswordSize, uint8_t(image[ImageOffset::Password]));
    return image.mid(ImageOffset::Password + 1, length);
}

void TDeviceModel::SetPassword(const QByteArray& APassword) {
    const QByteArray chars = APassword.left(kPasswordSize);
    QByteArray& image = FAreas[0].Plain;
    image[ImageOffset::Password] = char(chars.size());
    // Example: abc stores a length of 3 and abc followed by five spaces.
    image.replace(ImageOffset::Password + 1, kPasswordSize, chars.leftJustified(kPasswordSize, ' '));
}

void TDeviceModel::SetKind(uint8_t ASetChart) {
    FAreas[0].Plain[ImageOffset::SetChart] = char(ASetChart);
    // Changing the kind also rewrites the characteristic to that kind's factory form.
    PutFactoryCharacteristic(&FAreas[0].Plain, ASetChart);
}

QByteArray TDeviceModel::LabelsData() const {
    const QByteArray labels = FFaults.D1InData ? LabelBlock(kD1Labels) : FLabels;
    // The labels fill the front of a 128-byte block, and 0xFF fills the rest.
    return labels + QByteArray(kBlockSize - labels.size(), char(0xFF));
}

// An index outside 0 to kLabelCount - 1 is ignored.
void TDeviceModel::SetLabel(int AIndex, const QString& AText) {
    if (AIndex >= 0 && AIndex < kLabelCount)
        FLabels.replace(AIndex * kLabelSize, kLabelSize, ToDeviceText(AText, kLabelSize));
}

QByteArray TDeviceModel::ProgramNameData() const {
    if (FFaults.D1InData)
        return ToDeviceText(QString::fromUtf8(kD1ProgramName), kProgramNameSize);
    return FProgramName;
}

void TDeviceModel::SetProgramName(const QString& AName) {
    FProgramName = ToDeviceText(AName, kProgramNameSize);
}

void TDeviceModel::SetJournal(const QByteArray& AJournal) {
    FJournal = Fitted(AJournal, kJournalSize, char(0xFF));
}

bool TDeviceModel::AddJournalRecord(uint8_t ACode, const QDateTime& ATime) {
    for (int at = 0; at < kJournalSize; at += kJournalRecordSize) {
        // A slot counts as free only when all its bytes are 0xFF. A full journal takes no more
        // records and returns false.
        if (FJournal.mid(at, kJournalRecordSize) == QByteArray(kJournalRecordSize, char(0xFF))) {
            FJournal.replace(at, kJournalRecordSize, JournalRecord(ACode, ATime));
            return true;
        }
    }
    return false;
}

QByteArray TDeviceModel::JournalRecord(uint8_t ACode, const QDateTime& ATime) {
    const QDate d = ATime.date();
    const QTime t = ATime.time();
    // Code, two-digit year, month, day, hour, minute, second, then 0xFF.
    const char record[kJournalRecordSize] = {
        char(ACode),    char(d.year() % 100), char(d.month()),  char(d.day()),
        char(t.hour()), char(t.minute()),     char(t.second()), char(0xFF)};
    return QByteArray(record, kJournalRecordSize);
}

QDateTime TDeviceModel::DeviceTime(qint64 ANowMs) const {
    // Before any clock request there is no device time.
    if (FClockBytes.size() < 7)
        return {};
    const auto b = [this](int i) { return int(uint8_t(FClockBytes[i])); };
    const QDateTime set(QDate(2000 + b(6), b(5), b(4)), QTime(b(2), b(1), b(0)));
    // The time set plus the time passed since. Bytes that make no valid date give a null
    // QDateTime.
    return set.isValid() ? set.addMSecs(ANowMs - FClockSetMs) : QDateTime();
}

void TDeviceModel::PowerCycle() {
    // A power cycle loses pending image writes and any partial frame, and in the loader it also
    // loses program memory. The mode and the stored images stay as they are.
    for (TImageArea& area : FAreas)
        area.Pending.fill(char(0xFF));
    FFrame.clear();
    if (FMode == TDeviceMode::Loader)
        ResetProgramMemory();
}

void TDeviceModel::SetFaults(const TSimFaults& AFaults) {
    const bool wasStuck = FFaults.LoaderOnly;
    FFaults = AFaults;
    // Setting LoaderOnly puts a running device into its loader at once with empty memory. Clearing
    // it, when it was set, returns the device to Program.
    if (AFaults.LoaderOnly && FMode != TDeviceMode::Loader) {
        ResetProgramMemory();
        FMode = TDeviceMode::Loader;
    } else if (wasStuck && !AFaults.LoaderOnly) {
        FMode = TDeviceMode::Program;
    }
}

TEngineState TDeviceModel::Engine(qint64 ANowMs) const {
    // A held engine state replaces the time-based one, and the D1 fault then overrides the voltage
    // and the speed.
    TEngineState state = FHeldEngine ? *FHeldEngine : EngineAt(ANowMs);
    if (FFaults.D1InData) {
        state.InputVolts = kD1InputRaw / kVoltUnit;
        state.Rpm = kD1Rpm;
    }
    return state;
}

QByteArray TDeviceModel::CurrentParams(qint64 ANowMs) const {
    return CurrentParamsRecord(FAreas[0].Plain, Engine(ANowMs));
}
