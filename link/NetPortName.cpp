/*
 * Parses and writes the names of network ports. IsNetPortName only decides whether a name is meant
 * as a network port. ParseNetPortName checks the scheme, host and port and fills a
 * TNetPortAddress. NetPortName writes an address back in one fixed form. PortNameProblem and
 * CanonicalPortName are built on these two.
 */
#include "NetPortName.h"

#include <QRegularExpression>

namespace {
const QLatin1String kRfc2217Scheme("rfc2217://");
const QLatin1String kRawScheme("socket://");

// A host name (letters, digits, dots, hyphens, underscores), an IPv4 address, or an IPv6
// address in brackets; then a colon and a port number.
const QRegularExpression& AddressPattern() {
    // The pattern is built once, on the first call. Capture 1 is the inside of a bracketed IPv6
    // address, capture 2 a plain host, and capture 3 the port: "[::1]:3333" gives "::1" and
    // "3333".
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:\[([0-9A-Fa-f:.]+)\]|([A-Za-z0-9._-]+)):([0-9]{1,5})$)"));
    return pattern;
}
} // namespace

bool IsNetPortName(const QString& AName) {
    // A scheme of ours written with one slash too few is still meant as a network port.
    return AName.contains(QLatin1String("://")) ||
           AName.startsWith(QLatin1String("rfc2217:"), Qt::CaseInsensitive) ||
           AName.startsWith(QLatin1String("socket:"), Qt::CaseInsensitive);
}

bool ParseNetPortName(const QString& AName, TNetPortAddress* AAddress) {
    TNetPortAddress address;
    QString rest;
    if (AName.startsWith(kRfc2217Scheme, Qt::CaseInsensitive)) {
        address.Kind = TNetPortKind::Rfc2217;
        rest = AName.mid(kRfc2217Scheme.size());
    } else if (AName.startsWith(kRawScheme, Qt::CaseInsensitive)) {
        address.Kind = TNetPortKind::Raw;
        rest = AName.mid(kRawScheme.size());
    } else {
        return false;
    }
    const QRegularExpressionMatch match = AddressPattern().match(rest);
    if (!match.hasMatch())
        return false;
    const QString ipv6 = match.captured(1);
    address.Host = ipv6.isEmpty() ? match.captured(2) : ipv6;
    const uint port = match.captured(3).toUInt();
    // The pattern lets through 0 and five-digit values such as 99999, and hosts that begin with a
    // dot or a hyphen, so these are rejected here.
    if (port < 1 || port > 65535 || address.Host.startsWith(QLatin1Char('.')) ||
        address.Host.startsWith(QLatin1Char('-')))
        return false;
    address.Port = quint16(port);
    // A null AAddress only validates the name; PortNameProblem calls it that way.
    if (AAddress)
        *AAddress = address;
    return true;
}

QString NetPortName(const TNetPortAddress& AAddress) {
    // Only an IPv6 host can hold a colon, since a plain host in the pattern cannot, so it gets its
    // brackets back. Other hosts are lower-cased: "Host" becomes "host".
    const QString host = AAddress.Host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(AAddress.Host)
                                                                  : AAddress.Host.toLower();
    const QLatin1String scheme = AAddress.Kind == TNetPortKind::Rfc2217 ? kRfc2217Scheme : kRawScheme;
    return scheme + host + QLatin1Char(':') + QString::number(AAddress.Port);
}

QString NetPortNameForms() {
    return QStringLiteral("rfc2217://HOST:PORT or socket://HOST:PORT (PORT 1-65535)");
}

QString PortNameProblem(const QString& AName) {
    if (!IsNetPortName(AName) || ParseNetPortName(AName, nullptr))
        return {};
    return QStringLiteral("%1 is not a port name: a network port is written %2")
        .arg(AName, NetPortNameForms());
}

QString CanonicalPortName(const QString& AName) {
    TNetPortAddress address;
    // A name that does not parse is returned unchanged.
    return ParseNetPortName(AName, &address) ? NetPortName(address) : AName;
}
