// "Сетевой порт…" in the window: the dialog's fields and keys, the port typed used at once and
// found on the simulated device behind its TCP port, the last 8 remembered across runs and
// listed after the local ports, and the automatic search probing them. Loopback only.
#include "NetPortName.h"
#include "NetworkPortDialog.h"
#include "Preferences.h"
#include "SimTcp.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// Types into the dialog as the installer would, then presses OK (or Esc).
class TNetPortUi : public TScriptedUi {
public:
    int Kind = 1; // socket://
    QString Host;
    int Port = 0;
    bool Cancel = false;
    int Dialogs = 0;

    int RunDialog(QDialog* ADialog) override {
        auto* dialog = qobject_cast<TNetworkPortDialog*>(ADialog);
        if (!dialog)
            return TScriptedUi::RunDialog(ADialog);
        ++Dialogs;
        dialog->show();
        dialog->findChild<QComboBox*>("cbKind")->setCurrentIndex(Kind);
        QLineEdit* host = dialog->findChild<QLineEdit*>("edHost");
        host->selectAll();
        QTest::keyClicks(host, Host);
        QSpinBox* port = dialog->findChild<QSpinBox*>("sePort");
        port->selectAll();
        QTest::keyClicks(port, QString::number(Port));
        QTest::keyClick(dialog, Cancel ? Qt::Key_Escape : Qt::Key_Return);
        return dialog->result();
    }
};

QString TcpName(quint16 APort) {
    return QStringLiteral("socket://127.0.0.1:%1").arg(APort);
}
} // namespace

class TestNetworkPortWindow : public QObject {
    Q_OBJECT

private:
    TWindowCases FCases;

    std::unique_ptr<TfmMain> NewWindow(TNetPortUi& AUi, const QStringList& ALocalPorts) {
        TMainWindowOptions options;
        options.PortScope = TPortScope::SimulatorsOnly;
        options.PreferencesFile = FCases.Prefs();
        options.Ui = &AUi;
        auto window = std::make_unique<TfmMain>(options);
        window->Connection().SetSearchPorts(ALocalPorts);
        window->Connection().SetTimeoutSeconds(1);
        window->show();
        return window;
    }
    static QStringList ComboItems(TfmMain& AWindow) {
        auto* combo = AWindow.findChild<QComboBox*>("mnuComPort");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(FCases.Start()); }
    void init() { FCases.Next(); }

    void dialogNamesWhatIsTyped_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("name");
        QTest::newRow("rfc2217") << 0 << "Bench-Server.local" << 4001 << "rfc2217://bench-server.local:4001";
        QTest::newRow("socket") << 1 << "192.168.4.1" << 23 << "socket://192.168.4.1:23";
        QTest::newRow("ipv6 in brackets") << 0 << "[::1]" << 3333 << "rfc2217://[::1]:3333";
        QTest::newRow("empty host") << 0 << "" << 3333 << "";
        QTest::newRow("space in host") << 1 << "my host" << 23 << "";
    }
    void dialogNamesWhatIsTyped() {
        QFETCH(int, kind);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, name);
        TNetworkPortDialog dialog({});
        dialog.show();
        dialog.findChild<QComboBox*>("cbKind")->setCurrentIndex(kind);
        QTest::keyClicks(dialog.findChild<QLineEdit*>("edHost"), host);
        QSpinBox* spin = dialog.findChild<QSpinBox*>("sePort");
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(port));
        QCOMPARE(dialog.PortName(), name);
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QCOMPARE(ok->isEnabled(), !name.isEmpty());
        // Opened on a port in use, the dialog shows it.
        if (!name.isEmpty())
            QCOMPARE(TNetworkPortDialog(name).PortName(), name);
    }

    // Typed in the menu, the port is used at once, found, listed and kept.
    void typedPortIsUsedAndRemembered() {
        TSimHost host;
        QVERIFY(host.Start());
        TSimTcp bridge(&host);
        QVERIFY(bridge.Listen(QHostAddress::LocalHost, 0));
        TNetPortUi ui;
        ui.Host = "127.0.0.1";
        ui.Port = bridge.Port();
        auto window = NewWindow(ui, {"/dev/tarvel-no-such-port"});
        window->NetworkPortAction()->trigger();
        QCOMPARE(ui.Dialogs, 1);
        const QString name = TcpName(bridge.Port());
        QTRY_VERIFY_WITH_TIMEOUT(window->Connection().IsFoundDevice(), 5000);
        QCOMPARE(window->Connection().Port().PortName(), name);
        QCOMPARE(window->findChild<QComboBox*>("mnuComPort")->currentText(), name);
        QCOMPARE(window->RememberedNetworkPorts(), QStringList{name});
        QCOMPARE(TPreferences(FCases.Prefs()).ReadString("NetworkPort1"), name);

        // Esc changes nothing.
        ui.Cancel = true;
        ui.Port = 1;
        window->NetworkPortAction()->trigger();
        QCOMPARE(window->RememberedNetworkPorts(), QStringList{name});
        QCOMPARE(window->Connection().Port().PortName(), name);
    }

    // The last 8 typed, newest first; a new run lists them after the local ports and its
    // automatic search finds the device on one of them.
    void lastEightListedAndSearched() {
        TSimHost host;
        QVERIFY(host.Start());
        TSimTcp bridge(&host);
        QVERIFY(bridge.Listen(QHostAddress::LocalHost, 0));
        TSimHost local; // a local device that answers nothing
        QVERIFY(local.Start());
        TSimFaults silent;
        silent.Silent = true;
        local.SetFaults(silent);
        TRememberedNetPorts remembered;
        for (int i = 0; i < 9; ++i)
            remembered.Remember(QStringLiteral("rfc2217://192.0.2.%1:3333").arg(i));
        remembered.Remember("RFC2217://192.0.2.5:3333"); // the same port written another way
        QCOMPARE(remembered.Names().size(), TRememberedNetPorts::kMax);
        QCOMPARE(remembered.Names().first(), "rfc2217://192.0.2.5:3333");
        QVERIFY(!remembered.Names().contains("rfc2217://192.0.2.0:3333"));
        QCOMPARE(remembered.Names().last(), "rfc2217://192.0.2.1:3333");
        {
            // What the window kept last time (no unreachable address is dialled from a test),
            // and an entry edited by hand that is no network port.
            TRememberedNetPorts kept;
            kept.Remember("socket://127.0.0.1:1");
            kept.Remember(TcpName(bridge.Port()));
            TPreferences prefs(FCases.Prefs());
            kept.Save(prefs);
            prefs.Write("NetworkPort3", "/dev/ttyUSB0");
            prefs.Sync();
        }
        TNetPortUi ui;
        auto window = NewWindow(ui, {local.DevicePath()});
        const QStringList expected{local.DevicePath(), TcpName(bridge.Port()), "socket://127.0.0.1:1"};
        QCOMPARE(window->RememberedNetworkPorts(), expected.mid(1));
        QCOMPARE(window->Connection().SearchPortList(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(window->Connection().IsFoundDevice(), 5000);
        QCOMPARE(window->Connection().Port().PortName(), TcpName(bridge.Port()));
        QCOMPARE(ComboItems(*window).mid(0, 3), expected);
    }
};

QTEST_MAIN(TestNetworkPortWindow)
#include "test_network_port_window.moc"
