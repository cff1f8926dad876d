// Units the device speaks in.
#pragma once

// Voltages travel as unsigned words of volts x 102.4 (512 is 5.00 V).
constexpr double kVoltScale = 102.4;
