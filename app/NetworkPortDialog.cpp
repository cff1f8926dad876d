/*
 * Lets the user type a network port (kind, host and TCP port) and remembers recent network port
 * names in the preferences. TRememberedNetPorts keeps the names newest first, at most kMax, in the
 * keys NetworkPort1 to NetworkPort8, and checks and canonicalises each name both on load and on
 * remember. The dialog builds a name from its three fields on every edit and enables OK only while
 * that name parses back. AskNetworkPort runs the dialog through the UI services and returns that
 * name, or an empty string.
 */
#include "NetworkPortDialog.h"

#include "NetPortName.h"
#include "Preferences.h"
#include "UiServices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// ser2net's usual port in its examples; any other is typed over it.
constexpr int kDefaultTcpPort = 3333;

// Keys are 1-based: index 0 gives "NetworkPort1".
QString Key(int AIndex) {
    return QStringLiteral("NetworkPort%1").arg(AIndex + 1);
}
} // namespace

void TRememberedNetPorts::Load(const TPreferences& APreferences) {
    FNames.clear();
    // Every slot is read, even after an empty one. Names that do not parse, and names that repeat
    // once canonicalised, are skipped, so the list may hold fewer than kMax.
    for (int i = 0; i < kMax; ++i) {
        const QString name = APreferences.ReadString(Key(i)).trimmed();
        if (ParseNetPortName(name, nullptr) && !FNames.contains(CanonicalPortName(name)))
            FNames << CanonicalPortName(name);
    }
}

void TRememberedNetPorts::Save(TPreferences& APreferences) const {
    // All kMax slots are written; value(i) gives an empty string past the end of the list, so
    // slots beyond the remembered names are overwritten rather than left holding older names.
    for (int i = 0; i < kMax; ++i)
        APreferences.Write(Key(i), FNames.value(i));
}

void TRememberedNetPorts::Remember(const QString& AName) {
    if (!ParseNetPortName(AName, nullptr))
        return;
    const QString name = CanonicalPortName(AName);
    // Removing any earlier copy before prepending keeps each name once and moves a name typed
    // again to the front.
    FNames.removeAll(name);
    FNames.prepend(name);
    while (FNames.size() > kMax)
        FNames.removeLast();
}

TNetworkPortDialog::TNetworkPortDialog(const QString& AInitial, QWidget* AParent) : QDialog(AParent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    cbKind = new QComboBox(this);
    cbKind->setObjectName("cbKind");
    // Both items get their texts in RetranslateUi. Index 0 means RFC 2217 and index 1 means a raw
    // TCP stream, the same mapping that the initial parse and PortName use.
    cbKind->addItems({QString(), QString()});
    edHost = new QLineEdit(this);
    edHost->setObjectName("edHost");
    sePort = new QSpinBox(this);
    sePort->setObjectName("sePort");
    // The range fits a quint16, so the cast in PortName keeps the value.
    sePort->setRange(1, 65535);
    sePort->setValue(kDefaultTcpPort);
    lbKind = new QLabel(this);
    lbHost = new QLabel(this);
    lbPort = new QLabel(this);
    lbName = new QLabel(this);
    lbName->setObjectName("lbName");
    lbName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbSafety = new QLabel(this);
    lbSafety->setWordWrap(true);
    bbButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(bbButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bbButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(lbKind, cbKind);
    form->addRow(lbHost, edHost);
    form->addRow(lbPort, sePort);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbName);
    layout->addWidget(lbSafety);
    layout->addWidget(bbButtons);

    TNetPortAddress address;
    // Only an initial name that parses fills the fields; otherwise the first kind, an empty host
    // and port 3333 stay.
    if (ParseNetPortName(AInitial, &address)) {
        cbKind->setCurrentIndex(address.Kind == TNetPortKind::Rfc2217 ? 0 : 1);
        edHost->setText(address.Host);
        sePort->setValue(address.Port);
    }
    // The signals are connected after the fields are filled, so Check does not run for each field
    // set here; it runs once, after RetranslateUi.
    connect(cbKind, &QComboBox::currentIndexChanged, this, &TNetworkPortDialog::Check);
    connect(edHost, &QLineEdit::textChanged, this, &TNetworkPortDialog::Check);
    connect(sePort, &QSpinBox::valueChanged, this, &TNetworkPortDialog::Check);
    RetranslateUi();
    Check();
    edHost->setFocus();
}

QString TNetworkPortDialog::PortName() const {
    TNetPortAddress address;
    address.Kind = cbKind->currentIndex() == 1 ? TNetPortKind::Raw : TNetPortKind::Rfc2217;
    address.Host = edHost->text().trimmed();
    // Brackets around the host are stripped before NetPortName builds the name: "[::1]" becomes
    // "::1".
    if (address.Host.startsWith(QLatin1Char('[')) && address.Host.endsWith(QLatin1Char(']')))
        address.Host = address.Host.mid(1, address.Host.size() - 2);
    address.Port = quint16(sePort->value());
    const QString name = NetPortName(address);
    // The built name is parsed back, and a name that does not parse gives an empty string, which
    // Check turns into a disabled OK.
    return ParseNetPortName(name, nullptr) ? name : QString();
}

void TNetworkPortDialog::Check() {
    const QString name = PortName();
    // The name as the port list will show it; nothing to accept while the host is unusable.
    lbName->setText(name);
    bbButtons->button(QDialogButtonBox::Ok)->setEnabled(!name.isEmpty());
}

void TNetworkPortDialog::RetranslateUi() {
    setWindowTitle(tr("Сетевой порт"));
    cbKind->setItemText(0, tr("RFC 2217 (ser2net, сетевой сервер COM-портов)"));
    cbKind->setItemText(1, tr("Поток TCP (Wi-Fi мост)"));
    lbKind->setText(tr("Вид"));
    lbHost->setText(tr("Узел"));
    lbPort->setText(tr("Порт TCP"));
    lbSafety->setText(tr("Соединение не защищено и не требует пароля: к удалённому устройству подключайтесь "
                         "через туннель SSH (ssh -L 3333:localhost:3333 …), а ser2net пусть слушает "
                         "только localhost."));
}

void TNetworkPortDialog::changeEvent(QEvent* AEvent) {
    // Only texts change; the chosen kind, the host and the port stay.
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(AEvent);
}

QString AskNetworkPort(TUiServices& AUi, QWidget* AParent, const QString& AInitial) {
    TNetworkPortDialog dialog(AInitial, AParent);
    // Any result other than Accepted, such as Cancel or closing the box, gives an empty name.
    if (AUi.RunDialog(&dialog) != QDialog::Accepted)
        return {};
    return dialog.PortName();
}
