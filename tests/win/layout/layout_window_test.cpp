// The main window as each kind of processor identifies itself, at every DPI
// band: every control the layout places stands at the core's rectangle, is
// shown or hidden, enabled or disabled as the core decides, and the window
// has the skin's size. Each run leaves a screenshot beside the test.
#include <doctest/doctest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app_fixture.h"
#include "link/hid_fake.h"
#include "link/identify.h"
#include "loopback_emulator.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "view/layout.h"
#include "view/model_layout.h"
#include "window_pixels.h"

using kestra::CKestraDlg;
using kestra::test::ItemText;
using kestra::test::LoopbackEmulator;
using kestra::test::UiScript;
namespace res = kestra::res;

namespace {

std::string First(const std::vector<std::string>& list) { return list.empty() ? std::string() : list.front(); }

bool IsCombo(int id)
{
    for (int combo : res::COMBO_BOX_IDS)
        if (combo == id)
            return true;
    return false;
}

// What one laid-out window shows, read on its own thread.
struct Seen {
    kestra::LayoutSnapshot layout;
    std::vector<std::string> misplaced;
    std::vector<std::string> wrongState;
    kestra::LayoutSize window;
    int sourceCount = -1;
    int sourceSelection = -2;
    std::string modelName;
};

void Read(HWND hwnd, const CKestraDlg& dlg, Seen& seen)
{
    seen.layout = dlg.LastLayout();
    kestra::LayoutInput in;
    in.deviceType = seen.layout.deviceType;
    in.firmwareDate = seen.layout.firmwareDate;
    in.dpi = kestra::g_dpiX;
    in.langId = kestra::g_langId;
    in.bitmapSize = kestra::ResourceBitmapSize;
    for (const kestra::Placement& p : kestra::PlaceAll(in)) {
        HWND control = ::GetDlgItem(hwnd, p.id);
        RECT r{};
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        const bool position = p.move != kestra::Move::SizeOnly;
        const bool size = p.move != kestra::Move::PositionOnly;
        bool ok = control != nullptr;
        if (position)
            ok = ok && r.left == p.rect.x && r.top == p.rect.y;
        // A combo box's window is as high as its closed field, whatever the
        // height it was given for its list.
        if (size)
            ok = ok && r.right - r.left == p.rect.w && (IsCombo(p.id) || r.bottom - r.top == p.rect.h);
        if (!ok)
            seen.misplaced.push_back(std::to_string(p.id) + " at " + std::to_string(r.left) + "," +
                                     std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
                                     std::to_string(r.bottom - r.top) + ", wanted " + std::to_string(p.rect.x) + "," +
                                     std::to_string(p.rect.y) + " " + std::to_string(p.rect.w) + "x" +
                                     std::to_string(p.rect.h));
    }
    const kestra::ModelLayout l = kestra::DecideModelLayout(seen.layout);
    for (const auto& [id, shown] : l.show) {
        const bool visible = (::GetWindowLongW(::GetDlgItem(hwnd, id), GWL_STYLE) & WS_VISIBLE) != 0;
        if (visible != shown)
            seen.wrongState.push_back(std::to_string(id) + (shown ? " hidden" : " shown"));
    }
    // The link row's caption stands only where the routing grid leaves it room.
    const bool linkCaption = (::GetWindowLongW(::GetDlgItem(hwnd, IDC_LINK_CAPTION), GWL_STYLE) & WS_VISIBLE) != 0;
    if (linkCaption != kestra::LinkCaptionFits(seen.layout.deviceType, kestra::g_dpiX))
        seen.wrongState.push_back(std::string("link caption ") + (linkCaption ? "shown" : "hidden"));
    for (const auto& [id, enabled] : l.enable)
        if ((::IsWindowEnabled(::GetDlgItem(hwnd, id)) != FALSE) != enabled)
            seen.wrongState.push_back(std::to_string(id) + (enabled ? " disabled" : " enabled"));
    RECT w{};
    ::GetWindowRect(hwnd, &w);
    seen.window = {w.right - w.left, w.bottom - w.top};
    HWND source = ::GetDlgItem(hwnd, IDC_INPUT_SOURCE);
    seen.sourceCount = static_cast<int>(::SendMessageW(source, CB_GETCOUNT, 0, 0));
    seen.sourceSelection = static_cast<int>(::SendMessageW(source, CB_GETCURSEL, 0, 0));
    seen.modelName = ItemText(hwnd, IDC_MODEL_NAME);
}

// The window as it shows itself, saved as a PNG beside the test.
void SaveScreenshot(HWND hwnd, const std::string& name)
{
    kestra::test::CaptureClient(hwnd).SavePng(std::string("Z:") + KESTRA_SCREENSHOT_DIR + "/" + name + ".png");
}

}  // namespace

TEST_CASE("each processor kind at each DPI band: places, visibility, source list, skin size and model name")
{
    kestra::test::PrepareProcess();
    const int dpis[] = {96, 120, 144, 168, 192};
    for (const kestra::emu::DeviceKind& kind : kestra::emu::kDeviceKinds)
        for (int dpi : dpis) {
            const std::string name = std::string(kind.name) + "-" + std::to_string(dpi);
            CAPTURE(name);
            kestra::test::FreshModel();
            // The window starts as another type, so the identification lays it out again.
            kestra::g_model.deviceType = kind.deviceType == kestra::DEVICE_16CH ? kestra::DEVICE_6CH : kestra::DEVICE_16CH;
            kestra::g_model.currentChannel = 13;
            kestra::g_model.inputSource = 4;
            // The 6-output kind runs firmware without the group tools.
            const int date = kind.deviceType == kestra::DEVICE_6CH ? 201006 : 220905;
            LoopbackEmulator emulator({}, 1);
            emulator.WithProcessor([&](kestra::emu::Processor& p) { p.SetDevice(kind, date, true); });
            kestra::FakeHidTransport hid;
            kestra::KestraDlgOptions options = kestra::test::OptionsFor(emulator.Port(), hid);
            options.screenDpi = dpi;
            auto dlg = std::make_unique<CKestraDlg>(nullptr, options);
            HWND hwnd = nullptr;
            Seen seen;
            UiScript script(&hwnd, {
                [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
                // The layout the identification starts: it runs whole inside
                // one message, so once its snapshot names the kind it is
                // done. The read-back that follows moves nothing.
                [&] { return dlg->LastLayout().deviceType == kind.deviceType; },
                [&] {
                    Read(hwnd, *dlg, seen);
                    SaveScreenshot(hwnd, name);
                    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
                    return true;
                },
            }, 20000);
            dlg->DoModal();
            dlg.reset();
            emulator.Stop();

            REQUIRE_FALSE(script.TimedOut());
            CHECK(seen.layout.deviceType == kind.deviceType);
            CHECK(seen.layout.deviceVariant == kind.deviceVariant);
            CHECK(seen.layout.firmwareDate == date);
            CHECK_MESSAGE(seen.misplaced.empty(), seen.misplaced.size() << " misplaced, first: " << First(seen.misplaced));
            CHECK_MESSAGE(seen.wrongState.empty(), seen.wrongState.size() << " wrong, first: " << First(seen.wrongState));
            const kestra::ModelLayout l = kestra::DecideModelLayout(seen.layout);
            CHECK(seen.sourceCount == static_cast<int>(l.sourceItems.size()));
            CHECK(seen.sourceSelection == l.sourceSelection);
            const int skin = kestra::SkinBitmap(kind.deviceType, dpi);
            CHECK(seen.window == kestra::WindowSize(kind.deviceType, dpi, kestra::ResourceBitmapSize(skin)));
            CHECK(seen.modelName == kestra::ModelName(kind.deviceType, kind.deviceVariant, 1));
        }
}
