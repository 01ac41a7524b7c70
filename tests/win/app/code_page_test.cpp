// Names and the version text come from the processor in the system's ANSI
// code page. This case runs on its own, in a Wine prefix with a Chinese
// system locale (code page 936), where a GBK name must read as Chinese.
#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "app/kestradlg.h"
#include "app_fixture.h"
#include "loopback_emulator.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using kestra::CKestraDlg;
using kestra::test::ItemText;
using kestra::test::LoopbackEmulator;
using kestra::test::UiScript;
namespace res = kestra::res;

TEST_CASE("code page 936: a GBK channel name shows as Chinese on its button, the version text on static 1275")
{
    REQUIRE(::GetACP() == 936);
    kestra::test::PrepareProcess(2052);
    kestra::test::FreshModel();
    LoopbackEmulator emulator({}, 1);
    std::string versionText;
    emulator.WithProcessor([&](kestra::emu::Processor& p) {
        // "低音左" and "前左高音" in GBK; channel 3 keeps its default name.
        const uint8_t bass[] = {0xB5, 0xCD, 0xD2, 0xF4, 0xD7, 0xF3};
        const uint8_t front[] = {0xC7, 0xB0, 0xD7, 0xF3, 0xB8, 0xDF, 0xD2, 0xF4};
        std::copy(std::begin(bass), std::end(bass), p.ChannelNames()[0].begin());
        std::copy(std::begin(front), std::end(front), p.ChannelNames()[1].begin());
        versionText = p.VersionText();
    });

    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(emulator.Port(), hid));
    HWND hwnd = nullptr;
    std::string names[3], version;
    UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] { return ItemText(hwnd, res::CHANNEL_BUTTON_IDS[1]) != "CH2"; },
        [&] {
            for (size_t c = 0; c < 3; ++c) names[c] = ItemText(hwnd, res::CHANNEL_BUTTON_IDS[c]);
            version = ItemText(hwnd, IDC_DEVICE_VERSION_TEXT);
            kestra::test::CaptureClient(hwnd).SavePng("code_page_936.png");
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 20000);
    dlg->DoModal();
    emulator.Stop();

    CHECK_FALSE(script.TimedOut());
    MESSAGE("screenshot code_page_936.png");
    CHECK(names[0] == "低音左");
    CHECK(names[1] == "前左高音");
    CHECK(names[2] == "CH3");
    REQUIRE_FALSE(versionText.empty());
    CHECK(version == versionText.substr(0, 14));
}
