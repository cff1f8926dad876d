// One window per data folder. The first start holds a lock file in the data folder and listens
// on a local socket named after the folder; a second start finds the lock held, asks the
// running window through the socket to come to the front and ends, saying why. A lock left by a
// window that was killed is taken over.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QWidget;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& ADataFolder, QObject* AParent = nullptr);
    ~TSingleInstance() override;

    // True when this start owns the folder; otherwise Problem() says why.
    bool Claim();
    // Asks the window that owns the folder to come to the front; false when it does not answer.
    bool BringRunningToFront(int ATimeoutMs = 3000);
    QString Problem() const { return FProblem; }
    // What a second start says: the tool runs there and was brought to the front, or why this
    // start cannot go on.
    QString RefusalText(bool ABroughtToFront) const;

    // The local socket's name for a data folder.
    static QString ServerName(const QString& ADataFolder);
    // Shows AWindow in front of the others (restored when minimised).
    static void BringToFront(QWidget* AWindow);

Q_SIGNALS:
    // Another start asked for this window.
    void ActivateRequested();

private:
    QString FFolder;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    QString FProblem;
};
