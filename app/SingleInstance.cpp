/*
 * Lets at most one running window own a data folder. Claim takes a lock file in the folder and,
 * once it holds it, serves a local socket whose name is derived from the folder. A later start
 * whose Claim fails calls BringRunningToFront, which writes the show request to that socket; the
 * owner's server emits ActivateRequested on reading it, and a receiver can then pass its window to
 * BringToFront.
 */
#include "SingleInstance.h"

#include "ModelResult.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QString kLockName = QStringLiteral("tarvel.lock");
} // namespace

TSingleInstance::TSingleInstance(const QString& ADataFolder, QObject* AParent)
    : QObject(AParent), FFolder(QDir(ADataFolder).absolutePath()) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName(const QString& ADataFolder) {
    // canonicalFilePath resolves links but is empty for a folder that does not exist; the absolute
    // path is used then, so both starts compute one name for one folder.
    const QString canonical = QFileInfo(ADataFolder).canonicalFilePath();
    const QString key = canonical.isEmpty() ? QDir(ADataFolder).absolutePath() : canonical;
    // The first 16 hex digits of the SHA-1 of the path, after a fixed prefix, give a short name
    // that is the same for every start pointed at the same folder.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("tarvel-%1").arg(QString::fromLatin1(hash));
}

bool TSingleInstance::Claim() {
    FProblem.clear();
    if (!QDir().mkpath(FFolder)) {
        FProblem = LocalText("не удаётся создать папку данных «%1»", "the data folder \"%1\" cannot be made")
                       .arg(QDir::toNativeSeparators(FFolder));
        return false;
    }
    FLock = std::make_unique<QLockFile>(QDir(FFolder).filePath(kLockName));
    // Only a lock whose process is gone is stale, however old it is.
    FLock->setStaleLockTime(0);
    // tryLock(0) does not wait; on success the lock stays in FLock for the object's lifetime and
    // is released when it is destroyed.
    if (!FLock->tryLock(0)) {
        const QLockFile::LockError error = FLock->error();
        FLock.reset();
        // LockFailedError means another process holds the lock; any other error means the lock
        // file itself could not be made.
        FProblem = error == QLockFile::LockFailedError
                       ? LocalText("программа уже работает с папкой данных «%1»",
                                   "the tool already runs with the data folder \"%1\"")
                             .arg(QDir::toNativeSeparators(FFolder))
                       : LocalText("файл блокировки в папке данных «%1» не создаётся",
                                   "the lock file in the data folder \"%1\" cannot be made")
                             .arg(QDir::toNativeSeparators(FFolder));
        return false;
    }
    // The lock is ours: a socket of that name is left over from a window that was killed.
    const QString name = ServerName(FFolder);
    QLocalServer::removeServer(name);
    FServer = new QLocalServer(this);
    // Only the same user may connect.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (FServer->listen(name)) {
        connect(FServer, &QLocalServer::newConnection, this, [this] {
            // Each pending connection is drained, and each socket deletes itself once
            // disconnected.
            while (QLocalSocket* socket = FServer->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    // The request is matched without its newline, and the connection is closed
                    // after the first read whether or not it matched.
                    if (socket->readAll().contains(kShowRequest.trimmed()))
                        Q_EMIT ActivateRequested();
                    socket->disconnectFromServer();
                });
            }
        });
    }
    // Without the socket the folder is still owned; a second start is then refused with the
    // reason instead of bringing this window to the front.
    return true;
}

bool TSingleInstance::BringRunningToFront(int ATimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(ServerName(FFolder));
    // Connecting and writing each wait up to ATimeoutMs, so the whole call can take twice that.
    if (!socket.waitForConnected(ATimeoutMs))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(ATimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

QString TSingleInstance::RefusalText(bool ABroughtToFront) const {
    if (ABroughtToFront)
        return LocalText(
                   "Программа уже работает с этой папкой данных; её окно выведено на передний план.\n%1",
                   "The tool already runs with this data folder; its window was brought to the "
                   "front.\n%1")
            .arg(QDir::toNativeSeparators(FFolder));
    return LocalText("Программа не запущена: %1.", "The tool was not started: %1.").arg(FProblem);
}

void TSingleInstance::BringToFront(QWidget* AWindow) {
    // raise alone would leave a minimised window minimised, so it is restored first.
    if (AWindow->isMinimized())
        AWindow->showNormal();
    AWindow->show();
    AWindow->raise();
    AWindow->activateWindow();
}
