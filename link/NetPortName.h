// Names of ports reached through the network: "rfc2217://HOST:PORT" (a serial port served by an
// RFC 2217 server such as ser2net) and "socket://HOST:PORT" (a raw TCP byte stream, as Wi-Fi
// serial bridges give). Any other name is a local serial port.
#pragma once

#include <QString>
#include <QStringList>

enum class TNetPortKind { Rfc2217, Raw };

struct TNetPortAddress {
    TNetPortKind Kind = TNetPortKind::Rfc2217;
    QString Host; // a name, an IPv4 address or an IPv6 address without brackets
    quint16 Port = 0;
};

// The name has a scheme ("xxx://", or one of ours with a slash missing): it means a network
// port, well formed or not.
bool IsNetPortName(const QString& AName);
// A well-formed network port name; the scheme is case-insensitive, the host and port required.
bool ParseNetPortName(const QString& AName, TNetPortAddress* AAddress);
// The name as the tool writes it: lower-case scheme, IPv6 host in brackets.
QString NetPortName(const TNetPortAddress& AAddress);
// The forms accepted, for usage messages.
QString NetPortNameForms();
// Empty for a usable port name (local, or a well-formed network name); otherwise the message
// for the installer, naming the name and the forms expected.
QString PortNameProblem(const QString& AName);
// The same name written two ways ("RFC2217://Host:3333" and "rfc2217://host:3333") comes out
// the same; local names are left as they are.
QString CanonicalPortName(const QString& AName);
