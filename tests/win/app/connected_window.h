// The main window of the program as the user finds it, connected to an
// emulated processor on loopback: what the window tests of the entry boxes
// and of the response graph share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "framework/app.h"
#include "link/hid_fake.h"
#include "loopback_emulator.h"
#include "model/model.h"
#include "ui_script.h"

namespace kestra::test {

struct ConnectedWindow {
    // screenDpi 0 keeps the screen's own; texts in `language`; the
    // emulator's faults apply to each connection afresh.
    explicit ConnectedWindow(int screenDpi = 0, LANGID language = 1033, std::vector<emu::FaultRule> faults = {});
    ~ConnectedWindow();
    ConnectedWindow(const ConnectedWindow&) = delete;
    ConnectedWindow& operator=(const ConnectedWindow&) = delete;

    // The first steps of every script: the window shown, the processor
    // identified and read back, and no progress dialog left.
    std::vector<UiScript::Step> UntilReadBack();
    // A step from which on the processor's log lines are kept.
    UiScript::Step RecordLog();
    // Stops keeping them and hands over what was kept.
    std::vector<std::string> StopLog();

    bool prepared;
    LoopbackEmulator emulator;
    FakeHidTransport hid;
    std::unique_ptr<CKestraDlg> dlg;
    CWinApp app;
    HWND hwnd = nullptr;

private:
    std::vector<std::string> m_log;  // written on the server thread under its lock
};

// The processor's blocks read into a model, as the program decodes them.
std::unique_ptr<Model> ProcessorModel(LoopbackEmulator& emulator);
// The processor's three blocks, one after the other.
std::vector<uint8_t> ProcessorBlocks(LoopbackEmulator& emulator);

}  // namespace kestra::test
