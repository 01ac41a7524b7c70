// The main window as each kind of processor identifies itself, at every DPI
// band: every control the layout places stands at the core's rectangle, is
// shown or hidden, enabled or disabled as the core decides, and the window
// has the skin's size. Each kind at each band leaves a screenshot beside the
// test.
#include <doctest/doctest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app_fixture.h"
#include "link/hid_fake.h"
#include "link/identify.h"
#include "link/tcp_client.h"
#include "link/hid_transport.h"
#include "tools/emulator/processor.h"
#include "tools/emulator/session.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "res/string_ids.h"
#include "ui_script.h"
#include "view/layout.h"
#include "view/model_layout.h"
#include "window_pixels.h"

using kestra::CKestraDlg;
using kestra::test::CutText;
using kestra::test::ItemText;
using kestra::test::UiScript;
using kestra::test::WaitFor;
using kestra::test::WrongLinkIndicators;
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
    std::vector<std::string> cutBoxes;
    std::vector<std::string> cutInAnyOrder;
    std::vector<std::string> usbIndicators;     // wrong while the processor is on USB
    std::vector<std::string> noLinkIndicators;  // wrong once it is pulled out
};


// Every entry box the window shows, whose text must stand whole in it.
std::vector<int> EntryBoxIds()
{
    std::vector<int> ids;
    for (const auto* row : {&res::BAND_FREQ_EDIT_IDS, &res::BAND_Q_EDIT_IDS, &res::BAND_GAIN_EDIT_IDS})
        ids.insert(ids.end(), row->begin(), row->end());
    ids.insert(ids.end(), res::GAIN_EDIT_IDS.begin(), res::GAIN_EDIT_IDS.end());
    ids.insert(ids.end(), res::DELAY_EDIT_IDS.begin(), res::DELAY_EDIT_IDS.end());
    ids.insert(ids.end(), {IDC_MASTER_EDIT, IDC_HPF_FREQ, IDC_LPF_FREQ});
    return ids;
}

// The shown entry boxes whose text is not whole.
std::vector<std::string> CutEntryBoxes(HWND hwnd)
{
    std::vector<std::string> cut;
    for (int id : EntryBoxIds()) {
        HWND box = ::GetDlgItem(hwnd, id);
        if (box && ::IsWindowVisible(box))
            if (std::string c = kestra::test::CutEditText(box); !c.empty())
                cut.push_back(c);
    }
    return cut;
}

// The size of each bitmap, loaded once: the skins are large.
kestra::LayoutSize CachedBitmapSize(int id)
{
    static std::map<int, kestra::LayoutSize> sizes;
    const auto it = sizes.find(id);
    return it != sizes.end() ? it->second : sizes[id] = kestra::ResourceBitmapSize(id);
}

void Read(HWND hwnd, const CKestraDlg& dlg, Seen& seen)
{
    seen.layout = dlg.LastLayout();
    kestra::LayoutInput in;
    in.deviceType = seen.layout.deviceType;
    in.firmwareDate = seen.layout.firmwareDate;
    in.dpi = kestra::g_dpiX;
    in.langId = kestra::g_langId;
    in.bitmapSize = CachedBitmapSize;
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
    seen.cutBoxes = CutEntryBoxes(hwnd);
}

// The band boxes put through what may happen to a box in any order: its text
// set while it is narrower and scrolled to its end, then its final width; its
// font given again after its text; the user selecting all of it. After each,
// the boxes whose text is not whole, named by what was done.
std::vector<std::string> CutBandBoxesInAnyOrder(HWND hwnd)
{
    std::vector<std::string> cut;
    const auto check = [&](const char* what, HWND box) {
        if (std::string c = kestra::test::CutEditText(box); !c.empty())
            cut.push_back(std::string(what) + ": " + c);
    };
    for (const auto* row : {&res::BAND_FREQ_EDIT_IDS, &res::BAND_Q_EDIT_IDS, &res::BAND_GAIN_EDIT_IDS})
        for (int id : *row) {
            HWND box = ::GetDlgItem(hwnd, id);
            const RECT r = kestra::test::ChildRect(hwnd, id);
            const int w = r.right - r.left, h = r.bottom - r.top;
            std::wstring text(32, L'\0');
            text.resize(static_cast<size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
            ::SetWindowPos(box, nullptr, 0, 0, w / 2, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::SetWindowTextW(box, text.c_str());
            ::SendMessageW(box, EM_SETSEL, 0, -1);
            ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
            ::SetWindowPos(box, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            check("text set while narrower", box);
            ::SendMessageW(box, WM_SETFONT, ::SendMessageW(box, WM_GETFONT, 0, 0), TRUE);
            check("font given again", box);
            ::SetFocus(box);
            ::SendMessageW(box, EM_SETSEL, 0, -1);
            ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
            check("all selected", box);
        }
    ::SetFocus(::GetDlgItem(hwnd, IDC_FREQ_CAPTION));
    return cut;
}

// The window as it shows itself, saved as a PNG beside the test.
void SaveScreenshot(HWND hwnd, const std::string& name)
{
    kestra::test::CaptureClientAsPainted(hwnd).SavePng(std::string("Z:") + KESTRA_SCREENSHOT_DIR + "/" + name + ".png");
}

}  // namespace

// One window per DPI band: each kind of processor is plugged in over USB in
// turn, identifies itself and is read back, then pulled out again, as an
// installer going from car to car would do. The window lays itself out for
// each one and again after each has gone.
TEST_CASE("each processor kind at each DPI band: places, visibility, source list, skin size and model name")
{
    kestra::test::PrepareProcess();
    const auto& kinds = kestra::emu::kDeviceKinds;
    // The 6-output kind runs firmware without the group tools.
    const auto dateOf = [](const kestra::emu::DeviceKind& kind) {
        return kind.deviceType == kestra::DEVICE_6CH ? 201006 : 220905;
    };
    for (int dpi : {96, 120, 144, 168, 192}) {
        CAPTURE(dpi);
        kestra::test::FreshModel();
        // A current channel and a source that the first kinds do not have.
        kestra::g_model.deviceType = kestra::DEVICE_16CH;
        kestra::g_model.currentChannel = 13;
        kestra::g_model.inputSource = 4;
        kestra::FakeHidTransport hid;
        kestra::KestraDlgOptions options = kestra::test::OptionsFor(kestra::test::DeadPort(), hid);
        options.screenDpi = dpi;
        auto dlg = std::make_unique<CKestraDlg>(nullptr, options);
        // Each processor lives until the window has gone: the link's pump
        // thread may still be answering through it when it is pulled out.
        std::vector<std::unique_ptr<kestra::emu::Processor>> processors;
        std::vector<std::unique_ptr<kestra::emu::Session>> sessions;
        std::vector<Seen> seen(kinds.size());
        const std::string connected = kestra::test::StringIn(IDS_CONNECTED, 1033);
        const size_t band = static_cast<size_t>(kestra::DpiBand(dpi));
        const int usbPicture = res::LINK_TYPE_USB_BITMAPS[band];
        const int networkPicture = res::LINK_TYPE_TCP_BITMAPS[band];
        const int closedPicture = res::TCP_STATE_BITMAPS[kestra::TCP_STATE_CLOSED];
        HWND hwnd = nullptr;
        std::vector<UiScript::Step> steps = {
            [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        };
        for (size_t i = 0; i < kinds.size(); ++i) {
            const std::string path = std::string("dsp-") + kinds[i].name;
            steps.push_back([&, i, path] {
                processors.push_back(std::make_unique<kestra::emu::Processor>());
                processors.back()->SetDevice(kinds[i], dateOf(kinds[i]), true);
                sessions.push_back(std::make_unique<kestra::emu::Session>(*processors.back(), kestra::LinkKind::Hid));
                kestra::emu::Session* session = sessions.back().get();
                hid.Plug(path, kestra::HID_VENDOR_ID, kestra::HID_PRODUCT_ID)
                    ->SetResponder([session](const kestra::HidReport& report, kestra::FakeHidPort& port) {
                        session->FeedReport(report);
                        while (session->Pump(1) > 0)
                            while (auto reply = session->TakeReport())
                                port.PushInput(*reply);
                    });
                return true;
            });
            // The layout the identification starts runs whole inside one
            // message, and the flag it clears says it has run.
            steps.push_back([&] { return dlg->RelayoutOnInfo() == 0; });
            // On USB, the TCP link closed: the status tick shows both.
            steps.push_back(WaitFor([&] { return WrongLinkIndicators(hwnd, usbPicture, closedPicture).empty(); }, 3000));
            steps.push_back([&, i] {
                seen[i].usbIndicators = WrongLinkIndicators(hwnd, usbPicture, closedPicture);
                Read(hwnd, *dlg, seen[i]);
                SaveScreenshot(hwnd, std::string(kinds[i].name) + "-" + std::to_string(dpi));
                if (dpi == 96)
                    seen[i].cutInAnyOrder = CutBandBoxesInAnyOrder(hwnd);
                return true;
            });
            // Pulled out once the window has seen the USB link up: the status
            // tick that notices it gone is what lays the window out again.
            steps.push_back([&, path] {
                if (ItemText(hwnd, IDC_CONNECTION_TEXT) != connected)
                    return false;
                hid.Unplug(path);
                return true;
            });
            // Gone: laid out again for the type in force, waiting for the next.
            steps.push_back([&] { return dlg->RelayoutOnInfo() == 1; });
            // No link at all: the network's picture, its link closed.
            steps.push_back(WaitFor([&] { return WrongLinkIndicators(hwnd, networkPicture, closedPicture).empty(); }, 3000));
            steps.push_back([&, i] {
                seen[i].noLinkIndicators = WrongLinkIndicators(hwnd, networkPicture, closedPicture);
                if (i + 1 == kinds.size())
                    SaveScreenshot(hwnd, "no-link-" + std::to_string(dpi));
                return true;
            });
        }
        steps.push_back([&] {
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        });
        UiScript script(&hwnd, steps, 60000);
        dlg->DoModal();
        dlg.reset();

        // Eight steps per kind after the first: plug in, laid out, the
        // indicators shown, read, pull out, laid out again, the indicators
        // shown, read.
        REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
        for (size_t i = 0; i < kinds.size(); ++i) {
            const kestra::emu::DeviceKind& kind = kinds[i];
            CAPTURE(kind.name);
            const Seen& s = seen[i];
            CHECK(s.layout.deviceType == kind.deviceType);
            CHECK(s.layout.deviceVariant == kind.deviceVariant);
            CHECK(s.layout.firmwareDate == dateOf(kind));
            CHECK_MESSAGE(s.misplaced.empty(), s.misplaced.size() << " misplaced, first: " << First(s.misplaced));
            CHECK_MESSAGE(s.wrongState.empty(), s.wrongState.size() << " wrong, first: " << First(s.wrongState));
            const kestra::ModelLayout l = kestra::DecideModelLayout(s.layout);
            CHECK(s.sourceCount == static_cast<int>(l.sourceItems.size()));
            CHECK(s.sourceSelection == l.sourceSelection);
            const int skin = kestra::SkinBitmap(kind.deviceType, dpi);
            CHECK(s.window == kestra::WindowSize(kind.deviceType, dpi, kestra::ResourceBitmapSize(skin)));
            CHECK(s.modelName == kestra::ModelName(kind.deviceType, kind.deviceVariant, 1));
            CHECK_MESSAGE(s.cutBoxes.empty(), s.cutBoxes.size() << " cut, first: " << First(s.cutBoxes));
            CHECK_MESSAGE(s.cutInAnyOrder.empty(), s.cutInAnyOrder.size() << " cut, first: " << First(s.cutInAnyOrder));
            CHECK_MESSAGE(s.usbIndicators.empty(), "on USB: " << First(s.usbIndicators));
            CHECK_MESSAGE(s.noLinkIndicators.empty(), "without a link: " << First(s.noLinkIndicators));
        }
    }
}

namespace {

// Captions whose text the window takes from the string table.
constexpr std::pair<int, UINT> LANGUAGE_CAPTIONS[] = {
    {IDC_MASTER_CAPTION, IDS_MASTER_VOLUME},
    {IDC_BYPASS_CAPTION, IDS_CAPTION_BYPASS},
    {IDC_HPF_TITLE, IDS_HIGHPASS_FILTER},
    {IDC_LPF_TITLE, IDS_LOWPASS_FILTER},
    {IDC_INPUT_ROW_TITLE, IDS_INPUT_ROW_TITLE},
    {res::DELAY_LABEL_IDS[0], IDS_CAPTION_DELAY},
};

// Captions whose room the layout chooses itself: each must hold its text
// on one line in its own font, whatever the language.
constexpr int SIZED_BY_LAYOUT[] = {IDC_ID_CAPTION,   IDC_FREQ_CAPTION, IDC_Q_CAPTION,     IDC_GAIN_CAPTION,
                                   IDC_SCALE_TOP,    IDC_SCALE_BOTTOM, IDC_BYPASS_CAPTION, IDC_BTL_CAPTION,
                                   IDC_MASTER_CAPTION};

}  // namespace

// The fullest processor in every other language the program speaks, at the
// lowest and the highest band: the captions speak that language, and every
// control still stands where the core puts it for that language, and the
// captions the layout sizes hold their texts whole.
TEST_CASE("16 outputs in each other interface language at 96 and 192 dpi: texts, places and whole captions")
{
    const kestra::emu::DeviceKind& kind = kestra::emu::kDeviceKinds.back();
    REQUIRE(kind.deviceType == kestra::DEVICE_16CH);
    for (LANGID language : {2052, 1031, 1036, 1040}) {
        CAPTURE(language);
        kestra::test::PrepareProcess(language);
        for (int dpi : {96, 192}) {
            CAPTURE(dpi);
            kestra::test::FreshModel();
            kestra::FakeHidTransport hid;
            kestra::KestraDlgOptions options = kestra::test::OptionsFor(kestra::test::DeadPort(), hid);
            options.screenDpi = dpi;
            auto dlg = std::make_unique<CKestraDlg>(nullptr, options);
            kestra::emu::Processor processor;
            processor.SetDevice(kind, 220905, true);
            kestra::emu::Session session(processor, kestra::LinkKind::Hid);
            Seen seen;
            std::vector<std::pair<int, std::string>> texts;
            std::vector<std::string> cut;
            HWND hwnd = nullptr;
            UiScript script(&hwnd,
                            {
                                [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
                                [&] {
                                    hid.Plug("dsp-16ch", kestra::HID_VENDOR_ID, kestra::HID_PRODUCT_ID)
                                        ->SetResponder([&session](const kestra::HidReport& report, kestra::FakeHidPort& port) {
                                            session.FeedReport(report);
                                            while (session.Pump(1) > 0)
                                                while (auto reply = session.TakeReport())
                                                    port.PushInput(*reply);
                                        });
                                    return true;
                                },
                                [&] { return dlg->RelayoutOnInfo() == 0; },
                                [&] {
                                    Read(hwnd, *dlg, seen);
                                    for (const auto& [id, text] : LANGUAGE_CAPTIONS)
                                        texts.emplace_back(id, ItemText(hwnd, id));
                                    for (int id : SIZED_BY_LAYOUT)
                                        if (std::string c = CutText(hwnd, id); !c.empty())
                                            cut.push_back(c);
                                    SaveScreenshot(hwnd, "16ch-" + std::to_string(language) + "-" + std::to_string(dpi));
                                    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
                                    return true;
                                },
                            },
                            60000);
            dlg->DoModal();
            dlg.reset();
            hid.Unplug("dsp-16ch");

            REQUIRE_MESSAGE(!script.TimedOut(), "stopped at step " << script.StepReached());
            CHECK(seen.layout.deviceType == kestra::DEVICE_16CH);
            CHECK_MESSAGE(seen.misplaced.empty(), seen.misplaced.size() << " misplaced, first: " << First(seen.misplaced));
            CHECK_MESSAGE(seen.wrongState.empty(), seen.wrongState.size() << " wrong, first: " << First(seen.wrongState));
            CHECK_MESSAGE(cut.empty(), cut.size() << " cut, first: " << First(cut));
            REQUIRE(texts.size() == std::size(LANGUAGE_CAPTIONS));
            for (size_t i = 0; i < texts.size(); ++i) {
                CAPTURE(texts[i].first);
                CHECK(texts[i].second == kestra::test::StringIn(LANGUAGE_CAPTIONS[i].second, language));
            }
        }
    }
    kestra::test::PrepareProcess();
}
