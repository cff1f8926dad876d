// "Сетевой порт…": a port reached through the network, typed by the installer (its kind, host
// and port), and the last ports typed, newest first, kept in the preferences so that the port
// list and the automatic search offer them with the local ports.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TPreferences;
class TUiServices;

// The network ports typed, newest first, at most kMax.
class TRememberedNetPorts {
public:
    static constexpr int kMax = 8;

    // Names that are not well-formed network ports (a hand-edited file) are left out.
    void Load(const TPreferences& APreferences);
    void Save(TPreferences& APreferences) const;
    // Puts the name first (once), the oldest beyond kMax going.
    void Remember(const QString& AName);
    QStringList Names() const { return FNames; }

private:
    QStringList FNames;
};

class TNetworkPortDialog : public QDialog {
    Q_OBJECT
public:
    // AInitial: a network port name to start from (the one in use), or empty.
    explicit TNetworkPortDialog(const QString& AInitial, QWidget* AParent = nullptr);

    // The name typed, in the tool's spelling; empty while the host is not a usable name.
    QString PortName() const;

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void RetranslateUi();
    void Check();

    QComboBox* cbKind = nullptr;
    QLineEdit* edHost = nullptr;
    QSpinBox* sePort = nullptr;
    QLabel* lbKind = nullptr;
    QLabel* lbHost = nullptr;
    QLabel* lbPort = nullptr;
    QLabel* lbName = nullptr;
    QLabel* lbSafety = nullptr;
    QDialogButtonBox* bbButtons = nullptr;
};

// Runs the dialog through the UI services; the name typed, empty when cancelled.
QString AskNetworkPort(TUiServices& AUi, QWidget* AParent, const QString& AInitial);
