/*
 * Builds and tears down the connected-window fixture and reads the emulated processor's state. The
 * constructor first prepares the process and a fresh model, then starts the emulator, then creates
 * the main dialog on its port; this order comes from the members' declaration order. The script
 * steps wait for the window and the read-back, and the log steps keep and hand over the
 * processor's log lines under the emulator's lock.
 */
#include "connected_window.h"

#include <algorithm>

#include "app_fixture.h"
#include "model/blocks.h"

namespace kestra::test {

namespace {

// Returns true only so it can initialise the first member, making the setup run before the
// emulator and the dialog exist.
bool Prepare(LANGID language)
{
    PrepareProcess(language);
    FreshModel();
    return true;
}

}  // namespace

ConnectedWindow::ConnectedWindow(int screenDpi, LANGID language, std::vector<emu::FaultRule> faults)
    : prepared(Prepare(language)), emulator(std::move(faults), 1)
{
    KestraDlgOptions options = OptionsFor(emulator.Port(), hid);
    options.screenDpi = screenDpi;
    dlg = std::make_unique<CKestraDlg>(nullptr, options);
    // The cleared pointer in the destructor's body leaves app no pointer to the dialog; app is
    // destroyed before dlg, in reverse declaration order.
    app.m_pMainWnd = dlg.get();
}

ConnectedWindow::~ConnectedWindow() { app.m_pMainWnd = nullptr; }

std::vector<UiScript::Step> ConnectedWindow::UntilReadBack()
{
    return {
        [this] {
            hwnd = dlg->GetSafeHwnd();
            return hwnd && ::IsWindowVisible(hwnd);
        },
        [this] { return g_model.eqUser3Valid == 1 && OtherVisibleDialogs(hwnd).empty(); },
    };
}

UiScript::Step ConnectedWindow::RecordLog()
{
    // The callback runs on the emulator's server thread and appends each line to m_log.
    return Do([this] { emulator.SetLog([this](std::string_view line) { m_log.emplace_back(line); }); });
}

std::vector<std::string> ConnectedWindow::StopLog()
{
    emulator.SetLog({});
    std::vector<std::string> kept;
    // The move happens inside WithProcessor, under the same lock the log callback writes under.
    emulator.WithProcessor([&](emu::Processor&) { kept = std::move(m_log); });
    return kept;
}

std::unique_ptr<Model> ProcessorModel(LoopbackEmulator& emulator)
{
    auto m = std::make_unique<Model>();
    emulator.WithProcessor([&](emu::Processor& p) {
        m->deviceType = p.DeviceType();
        m->deviceVariant = p.DeviceVariant();
        m->firmwareDate = p.FirmwareDate();
        std::copy(p.EqUser().begin(), p.EqUser().end(), m->eqUser);
        std::copy(p.EqUser2().begin(), p.EqUser2().end(), m->eqUser2);
        std::copy(p.EqUser3().begin(), p.EqUser3().end(), m->eqUser3);
    });
    // The raw blocks are copied first, then decoded into the model's fields, so the result can be
    // compared with the window's model.
    DecodeEqUser(*m);
    DecodeEqUser2(*m);
    DecodeEqUser3(*m);
    return m;
}

std::vector<uint8_t> ProcessorBlocks(LoopbackEmulator& emulator)
{
    std::vector<uint8_t> bytes;
    emulator.WithProcessor([&](emu::Processor& p) {
        // Blocks are appended in the order EqUser, EqUser2, EqUser3.
        for (auto block : {p.EqUser(), p.EqUser2(), p.EqUser3()}) bytes.insert(bytes.end(), block.begin(), block.end());
    });
    return bytes;
}

}  // namespace kestra::test
