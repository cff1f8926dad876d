/*
 * Finds serial ports. Simulators register their device paths as small files in a per-user folder.
 * SimulatorPorts reads these back and removes the files of dead processes. MachinePorts asks the
 * system for its ports. SerialPortNames puts the machine ports first and the simulator ports after
 * them. PortNameLess sorts both lists in natural order.
 */
#include "PortList.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

QString SimulatorRegistryDir() {
    // The per-user runtime folder; without one (a bare session) a per-user folder in /tmp.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder counts only if it exists as a directory. The fallback in the temp folder
    // carries the user id, so users do not share it.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/tarvel-sim");
    return QDir::tempPath() + QStringLiteral("/tarvel-sim-%1").arg(::getuid());
}

QString RegisterSimulatorPort(const QString& ADevicePath) {
    const QString dir = SimulatorRegistryDir();
    if (!QDir().mkpath(dir))
        return {};
    // One process may host several simulated devices; the path makes the name unique.
    const QString name = QStringLiteral("%1/%2-%3.port")
                             .arg(dir)
                             .arg(QCoreApplication::applicationPid())
                             .arg(QFileInfo(ADevicePath).fileName());
    // QSaveFile writes a temporary file and renames it on commit, so a reader never sees a
    // half-written registration.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(ADevicePath.toUtf8());
    return file.commit() ? name : QString();
}

void UnregisterSimulatorPort(const QString& ARegistrationFile) {
    if (!ARegistrationFile.isEmpty())
        QFile::remove(ARegistrationFile);
}

namespace {
// A registration holds one device path.
constexpr qint64 kMaxRegistrationSize = 4096;

bool ProcessAlive(qint64 APid) {
    if (APid <= 0)
        return false;
    // Signal 0 only checks whether the process exists. EPERM means it exists but belongs to
    // someone else, so it still counts as alive.
    return ::kill(pid_t(APid), 0) == 0 || errno == EPERM;
}
} // namespace

QStringList SimulatorPorts() {
    QDir dir(SimulatorRegistryDir());
    QStringList ports;
    const QStringList entries = dir.entryList({QStringLiteral("*.port")}, QDir::Files, QDir::Name);
    for (const QString& entry : entries) {
        // A name with no number before the hyphen gives pid 0, which counts as dead, so its file
        // is removed.
        const qint64 pid = entry.section('-', 0, 0).toLongLong();
        const QString name = dir.filePath(entry);
        if (!ProcessAlive(pid)) {
            QFile::remove(name); // left behind by a simulator that was killed
            continue;
        }
        QFile file;
        if (OpenRegularForReading(file, name, kMaxRegistrationSize) != TRegularOpen::Ok)
            continue;
        const QString path = QString::fromUtf8(file.read(kMaxRegistrationSize)).trimmed();
        // A registered device that no longer exists is skipped. Two registrations of the same path
        // give one entry.
        if (!path.isEmpty() && QFileInfo::exists(path) && !ports.contains(path))
            ports << path;
    }
    std::sort(ports.begin(), ports.end(), PortNameLess);
    return ports;
}

bool PortNameLess(const QString& A, const QString& B) {
    int i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        // Runs of digits compare by value: in "ttyS2" against "ttyS10", 2 is less than 10. Runs of
        // equal value such as "01" and "1" count as equal and the scan goes on.
        if (A[i].isDigit() && B[j].isDigit()) {
            int endA = i, endB = j;
            while (endA < A.size() && A[endA].isDigit())
                ++endA;
            while (endB < B.size() && B[endB].isDigit())
                ++endB;
            const qulonglong a = A.mid(i, endA - i).toULongLong();
            const qulonglong b = B.mid(j, endB - j).toULongLong();
            if (a != b)
                return a < b;
            i = endA;
            j = endB;
            continue;
        }
        // Other characters compare by code unit, with case mattering.
        if (A[i] != B[j])
            return A[i] < B[j];
        ++i;
        ++j;
    }
    // When one name is used up, the one with fewer characters left sorts first, so "ttyS" comes
    // before "ttyS1". Equal remainders give false, as a strict ordering needs.
    return (A.size() - i) < (B.size() - j);
}

QStringList MachinePorts() {
    QStringList names;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        names << info.portName();
    std::sort(names.begin(), names.end(), PortNameLess);
    // std::unique only removes neighbours, so sorting has to come first; it drops a system name
    // that is listed twice.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList SerialPortNames(TPortScope AScope) {
    QStringList names;
    // With SimulatorsOnly the machine ports are skipped. Simulator ports are always added, after
    // any machine ports.
    if (AScope == TPortScope::All)
        names = MachinePorts();
    names += SimulatorPorts();
    return names;
}
