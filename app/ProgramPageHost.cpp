// The program page's host in the main window: the window's services, nothing of its widgets.
#include "MainWindow.h"
#include "MessageHistory.h"
#include "ProgramPage.h"

#include <QLabel>

namespace {
// Forwards every call to the window it was made for and keeps no state of its own beyond that
// reference, so the window must outlive the host. The lasting variants pass true to keep the
// outcome in sight, and the failure variant also files it as an error.
class TWindowProgramHost final : public TProgramPageHost {
public:
    explicit TWindowProgramHost(TfmMain& AWindow) : FWindow(AWindow) {}
    TUiServices& Ui() override { return FWindow.Ui(); }
    TDeviceConnection& Connection() override { return FWindow.Connection(); }
    TConfiguration& Configuration() override { return FWindow.Configuration(); }
    void ShowOutcome(const QString& AText) override { FWindow.ShowOutcome(AText); }
    void ShowLastingOutcome(const QString& AText) override { FWindow.ShowOutcome(AText, true); }
    void ShowLastingFailure(const QString& AText) override {
        FWindow.ShowOutcome(AText, true, TMessageHistory::mkError);
    }
    void StatusMessage(const QString& AText) override { FWindow.StatusMessage(AText); }
    void HidePageBars() override { FWindow.HidePageBars(); }
    // The loader's port goes straight into the window's port panel, overwriting whatever port it
    // showed.
    void ShowPort(const QString& APort) override { FWindow.PortPanel()->setText(APort); }
    // Unlike the default this never returns null, so the page's epoch checks are always active in
    // the window.
    TDeviceEpoch* Epoch() override { return &FWindow.Epoch(); }

private:
    TfmMain& FWindow;
};
} // namespace

// The caller receives sole ownership of the host, which is normally handed on to the page's
// constructor.
std::unique_ptr<TProgramPageHost> MakeWindowProgramHost(TfmMain& AWindow) {
    return std::make_unique<TWindowProgramHost>(AWindow);
}
