// The speed at which the far end of the pseudo-terminal set the line, as its serial port
// configured it.
#pragma once

struct TLineSpeed {
    int In = -1;  // baud; 0 means "the same as Out"
    int Out = -1; // baud; -1 when the system cannot tell
};

// AFd is either side of the pseudo-terminal: Linux answers termios requests on the master with
// the slave's settings.
TLineSpeed LineSpeedOf(int AFd);
