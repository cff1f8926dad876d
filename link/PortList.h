// The serial ports to search, in search order: the machine's ports in natural order of
// their names, then the pseudo-terminals of running device simulators.
#pragma once

#include <QString>
#include <QStringList>

// Folder where running simulators register their ports (one file per simulator process,
// named <pid>.port, holding the device path).
QString SimulatorRegistryDir();

// Registers a simulator port of this process; returns the registration file (empty on failure).
QString RegisterSimulatorPort(const QString& ADevicePath);
void UnregisterSimulatorPort(const QString& ARegistrationFile);

// Ports of live simulators; entries of dead processes or vanished devices are skipped.
QStringList SimulatorPorts();

// The machine's serial ports (system names), natural order ("ttyS2" before "ttyS10").
QStringList MachinePorts();

// Natural ordering of port names: numbers inside names compare by value.
bool PortNameLess(const QString& A, const QString& B);

enum class TPortScope { All, SimulatorsOnly };
QStringList SerialPortNames(TPortScope AScope = TPortScope::All);
