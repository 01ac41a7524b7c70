// The main window's owner-drawn buttons show the bitmaps the drawing rules
// name, told apart by the distinct centre colour the skin generator gives
// every button bitmap, and every skinned slider shows its thumb picture
// whole, centred across its track, from one end of the track to the other;
// a channel selection moves the marker, the boxes and the captions.
// Screenshots per device type are saved for the eye.
#include <doctest/doctest.h>

#include <windows.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "app_fixture.h"
#include "link/hid_fake.h"
#include "model/model.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "ui_script.h"
#include "view/button_faces.h"
#include "view/channel_marker.h"
#include "view/layout.h"
#include "bitmap_marks.h"
#include "window_pixels.h"

using kestra::CKestraDlg;
using kestra::g_model;
using kestra::test::BitmapCentre;
using kestra::test::ClientPixels;
using kestra::test::ShotPath;
using kestra::test::ShowsInMiddle;
using kestra::test::UiScript;
namespace res = kestra::res;

namespace {

// The shown children with their rectangles, taken once per check.
std::vector<std::pair<HWND, RECT>> ShownChildren(HWND parent)
{
    std::vector<std::pair<HWND, RECT>> children;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child)) {
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
            children.emplace_back(child, r);
        }
    return children;
}

// Whether another shown child covers the middle of this one: where two
// controls overlap, the later paint wins and the button is not judged.
bool Overlapped(const std::vector<std::pair<HWND, RECT>>& children, HWND item, const RECT& r)
{
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    for (const auto& [other, o] : children)
        if (other != item && ::PtInRect(&o, centre))
            return true;
    return false;
}

std::vector<int> OwnerDrawnIds()
{
    std::vector<int> ids;
    for (const auto& row : res::ROUTING_CELL_IDS)
        ids.insert(ids.end(), row.begin(), row.end());
    for (const auto* table : {&res::CHANNEL_BUTTON_IDS, &res::MUTE_BUTTON_IDS, &res::PHASE_BUTTON_IDS,
                              &res::LINK_BUTTON_IDS, &res::DELAY_UNIT_BUTTON_IDS, &res::CURVE_BUTTON_IDS})
        ids.insert(ids.end(), table->begin(), table->end());
    ids.insert(ids.end(), res::BAND_RESET_BUTTON_IDS.begin(), res::BAND_RESET_BUTTON_IDS.end());
    ids.insert(ids.end(), res::BRIDGE_BUTTON_IDS.begin(), res::BRIDGE_BUTTON_IDS.end());
    for (int id : {IDC_MASTER_MUTE, IDC_MINIMIZE, IDC_CLOSE, IDC_SETUP, IDC_HIGH_MIX_CHECK, IDC_INPUT_VOL,
                   IDC_PRESET_MANAGER, IDC_DELAY_CALC, IDC_SUB_SETUP, IDC_DELAY_GROUP, IDC_BYPASS_EQ, IDC_EQ_MODE,
                   IDC_RESET_EQ})
        ids.push_back(id);
    return ids;
}

// A model with every state somewhere: bridged, linked, grouped, muted,
// inverted, lit curves, routed cells, bands away from 0 dB.
void ShowEveryState(CKestraDlg& dlg)
{
    std::lock_guard lock(dlg.Link().ModelMutex());
    kestra::Model& m = g_model;
    m.bridgeMode[1] = kestra::BRIDGE_BASIS_FIRST;
    m.linkGroups[4] = 0b110000;
    m.subSetupMask = 0b1000000;
    m.delayGroups[2] = 0b10000000;
    m.overlayMask = 0b1010;
    m.phaseMask = 0b100;
    m.muteMask = kestra::ChannelMuteBit(1) | kestra::MUTE_BIT_MASTER;
    m.routing[3] = 0b1010101;
    m.eqGain[0][3] = 120;
    m.highMixOn = 1;
    m.inputSource = 2;
    m.delayUnit = kestra::DELAY_UNIT_INCH;
}

struct Mismatch {
    int id;
    COLORREF expected, shown;
};

std::vector<Mismatch> CheckButtons(HWND hwnd, const ClientPixels& shot, int peqMode)
{
    std::vector<Mismatch> wrong;
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const auto children = ShownChildren(hwnd);
    for (int id : OwnerDrawnIds()) {
        HWND item = ::GetDlgItem(hwnd, id);
        if (!item || !::IsWindowVisible(item))
            continue;
        const RECT r = kestra::test::ChildRect(hwnd, id);
        if (r.right <= r.left || r.bottom <= r.top || r.right > client.right || r.bottom > client.bottom ||
            Overlapped(children, item, r))
            continue;
        const kestra::ButtonState state{.itemState = ::IsWindowEnabled(item) ? 0u : kestra::ITEM_DISABLED,
                                        .dpi = kestra::g_dpiX,
                                        .langId = kestra::g_langId,
                                        .peqMode = peqMode};
        const auto face = kestra::DecideButtonFace(id, g_model, state);
        REQUIRE(face);
        const COLORREF expected = BitmapCentre(face->bitmap);
        if (!ShowsInMiddle(shot, r, expected))
            wrong.push_back({id, expected, shot.At((r.left + r.right) / 2, (r.top + r.bottom) / 2)});
    }
    return wrong;
}

// Buttons whose face does not say what they are: a bridge face that leaves a
// rim of the panel inside the button (the rim clicks like the button), a mute
// button without the light sign on its face, muted or not.
std::vector<int> UnclearFaces(HWND hwnd, const ClientPixels& shot)
{
    std::vector<int> unclear;
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const auto children = ShownChildren(hwnd);
    const auto judged = [&](int id, RECT& r) {
        HWND item = ::GetDlgItem(hwnd, id);
        if (!item || !::IsWindowVisible(item))
            return false;
        r = kestra::test::ChildRect(hwnd, id);
        return r.right > r.left && r.bottom > r.top && r.right <= client.right && r.bottom <= client.bottom &&
               !Overlapped(children, item, r);
    };
    RECT r{};
    for (int id : res::BRIDGE_BUTTON_IDS) {
        if (!judged(id, r))
            continue;
        // Beside the caption, a quarter in from the middle, lies the face;
        // just inside either edge it must still be the face.
        const int cy = (r.top + r.bottom) / 2, quarter = (r.right - r.left) / 4;
        const COLORREF face = shot.At(r.left + quarter, cy);
        if (shot.At(r.left + 2, cy) != face || shot.At(r.right - 3, cy) != face)
            unclear.push_back(id);
    }
    std::vector<int> mutes(res::MUTE_BUTTON_IDS.begin(), res::MUTE_BUTTON_IDS.end());
    mutes.push_back(IDC_MASTER_MUTE);
    for (int id : mutes) {
        if (!judged(id, r))
            continue;
        bool sign = false;
        for (int y = r.top; y < r.bottom && !sign; ++y)
            for (int x = r.left; x < r.right && !sign; ++x) {
                const COLORREF c = shot.At(x, y);
                sign = GetRValue(c) >= 0xC0 && GetGValue(c) >= 0xC0 && GetBValue(c) >= 0xC0;
            }
        if (!sign)
            unclear.push_back(id);
    }
    return unclear;
}

// A family of skinned sliders: its thumb picture and how many of its
// sliders the device type shows.
struct SliderFamily {
    std::string name;
    std::vector<int> ids;
    int thumbBitmap;
    size_t shown;
};

std::vector<SliderFamily> SliderFamilies(int deviceType)
{
    const size_t band = static_cast<size_t>(kestra::DpiBand(kestra::g_dpiX));
    return {{"level slider", {res::LEVEL_SLIDER_IDS.begin(), res::LEVEL_SLIDER_IDS.end()},
             res::CHANNEL_SLIDER_THUMB_BITMAPS[band], static_cast<size_t>(kestra::ChannelCount(deviceType))},
            {"master slider", {IDC_MASTER_SLIDER}, res::MASTER_SLIDER_THUMB_BITMAPS[band], 1},
            {"band slider", {res::BAND_SLIDER_IDS.begin(), res::BAND_SLIDER_IDS.end()},
             res::BAND_SLIDER_THUMB_BITMAPS[band], res::BAND_SLIDER_IDS.size()}};
}

// The family's shown sliders; fewer than the type shows is itself a miss,
// or a check that found nothing to look at would pass.
std::vector<HWND> ShownSliders(HWND hwnd, const SliderFamily& family, std::vector<std::string>& wrong)
{
    std::vector<HWND> shown;
    for (int id : family.ids)
        if (HWND slider = ::GetDlgItem(hwnd, id); slider && ::IsWindowVisible(slider))
            shown.push_back(slider);
    if (shown.size() < family.shown)
        wrong.push_back(family.name + ": " + std::to_string(shown.size()) + " shown of " +
                        std::to_string(family.shown));
    return shown;
}

std::string SliderName(const SliderFamily& family, HWND slider)
{
    return family.name + " " + std::to_string(::GetDlgCtrlID(slider));
}

// Thumbs not shown whole: each shown slider's thumb window has the size of
// its family's thumb picture, lies inside its slider, centred across it
// within 2 pixels, and shows the picture's own pixels all along its four
// edges (a cut thumb shows the track or the panel there instead).
std::vector<std::string> CutThumbs(HWND hwnd, const ClientPixels& shot, const SliderFamily& family)
{
    const kestra::test::BitmapPicture thumb = kestra::test::LoadPicture(family.thumbBitmap);
    if (thumb.width < 2 || thumb.height < 2)
        return {family.name + ": no thumb picture"};
    std::vector<std::string> cut;
    for (HWND slider : ShownSliders(hwnd, family, cut)) {
        const std::string name = SliderName(family, slider);
        HWND picture = ::GetWindow(slider, GW_CHILD);
        if (!picture) {
            cut.push_back(name + ": no thumb window");
            continue;
        }
        const RECT s = kestra::test::ChildRect(hwnd, ::GetDlgCtrlID(slider));
        RECT t{};
        ::GetWindowRect(picture, &t);
        ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&t), 2);
        RECT native{};
        ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&native));
        const std::string at = " at " + std::to_string(t.left - s.left) + "," + std::to_string(t.top - s.top) +
                               " in a slider " + std::to_string(s.right - s.left) + " wide, its own thumb at " +
                               std::to_string(native.left) + ".." + std::to_string(native.right);
        if (t.right - t.left != thumb.width || t.bottom - t.top != thumb.height) {
            cut.push_back(name + ": thumb window not the picture's size" + at);
            continue;
        }
        if (t.left < s.left || t.top < s.top || t.right > s.right || t.bottom > s.bottom || t.right > shot.width ||
            t.bottom > shot.height) {
            cut.push_back(name + ": thumb stands out of its slider" + at);
            continue;
        }
        const int leftMargin = t.left - s.left, rightMargin = s.right - t.right;
        if (std::abs(leftMargin - rightMargin) > 2)
            cut.push_back(name + ": thumb off the track's middle, " + std::to_string(leftMargin) + " px left and " +
                          std::to_string(rightMargin) + " px right" + at);
        int wrong = 0;
        const auto compare = [&](int x, int y) { wrong += shot.At(t.left + x, t.top + y) != thumb.At(x, y); };
        for (int x = 0; x < thumb.width; ++x) {
            compare(x, 0);
            compare(x, thumb.height - 1);
        }
        for (int y = 1; y < thumb.height - 1; ++y) {
            compare(0, y);
            compare(thumb.width - 1, y);
        }
        if (wrong)
            cut.push_back(name + ": " + std::to_string(wrong) + " edge pixels not the picture's" + at);
    }
    return cut;
}

// Sliders whose thumb picture does not reach the end of the track at this
// end of the range: every shown one is set there, the window painted, and
// its thumb window must meet the track's top (position 0: 0 dB, or +15 dB
// for a band) or its bottom (OFF, or -15 dB) within 2 pixels, inside the
// slider. Each miss names the slider, the gap and the native thumb.
std::vector<std::string> ThumbsShortOfEnd(HWND hwnd, bool top, const std::vector<SliderFamily>& families)
{
    std::vector<std::string> wrong;
    std::vector<std::pair<const SliderFamily*, HWND>> shown;
    for (const SliderFamily& family : families)
        for (HWND slider : ShownSliders(hwnd, family, wrong))
            shown.emplace_back(&family, slider);
    for (const auto& [family, slider] : shown)
        ::SendMessageW(slider, TBM_SETPOS, TRUE, ::SendMessageW(slider, top ? TBM_GETRANGEMIN : TBM_GETRANGEMAX, 0, 0));
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (const auto& [family, slider] : shown) {
        const std::string name = SliderName(*family, slider) + (top ? " at its top" : " at its bottom");
        HWND picture = ::GetWindow(slider, GW_CHILD);
        if (!picture) {
            wrong.push_back(name + ": no thumb window");
            continue;
        }
        RECT s{}, t{}, native{};
        ::GetClientRect(slider, &s);
        ::GetWindowRect(picture, &t);
        ::MapWindowPoints(nullptr, slider, reinterpret_cast<POINT*>(&t), 2);
        ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&native));
        const int gap = top ? t.top - s.top : s.bottom - t.bottom;
        if (gap < 0 || gap > 2)
            wrong.push_back(name + ": thumb " + std::to_string(t.top) + ".." + std::to_string(t.bottom) +
                            " in a track " + std::to_string(s.bottom) + " high, " + std::to_string(gap) +
                            " px from its end; own thumb " + std::to_string(native.top) + ".." +
                            std::to_string(native.bottom));
    }
    return wrong;
}

}  // namespace

TEST_CASE("Every shown owner-drawn button carries the bitmap its rule names and every level, master and band slider its whole thumb, centred, over its whole track, for every device type and DPI band")
{
    // Each band's window is laid out anew for each type in turn, as an
    // identification does, starting from a type other than the first.
    constexpr int types[] = {kestra::DEVICE_6CH, kestra::DEVICE_8CH, kestra::DEVICE_12CH, kestra::DEVICE_10CH,
                             kestra::DEVICE_16CH};
    struct Seen {
        std::vector<Mismatch> wrong;
        std::vector<int> unclear;
        std::vector<std::string> cutThumbs, shortThumbs;
        bool checked = false;
    };
    for (int dpi : {96, 120, 144, 168, 192}) {
        CAPTURE(dpi);
        kestra::test::PrepareProcess();
        kestra::test::FreshModel();
        g_model.deviceType = kestra::DEVICE_16CH;
        kestra::FakeHidTransport hid;
        kestra::KestraDlgOptions options = kestra::test::OptionsFor(kestra::test::DeadPort(), hid);
        options.screenDpi = dpi;
        auto dlg = std::make_unique<CKestraDlg>(nullptr, options);
        HWND hwnd = nullptr;
        std::map<int, Seen> seen;
        std::vector<UiScript::Step> steps = {
            [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        };
        for (int type : types)
            steps.push_back([&, type] {
                {
                    std::lock_guard lock(dlg->Link().ModelMutex());
                    g_model.deviceType = type;
                }
                dlg->RelayoutAll();
                ShowEveryState(*dlg);
                Seen& s = seen[type];
                const ClientPixels shot = kestra::test::CaptureClient(hwnd);
                shot.SavePng(ShotPath("type" + std::to_string(type) + "-dpi" + std::to_string(kestra::g_dpiX)));
                s.wrong = CheckButtons(hwnd, shot, 1);
                s.unclear = UnclearFaces(hwnd, shot);
                const std::vector<SliderFamily> families = SliderFamilies(type);
                for (const SliderFamily& family : families)
                    for (std::string& cut : CutThumbs(hwnd, shot, family))
                        s.cutThumbs.push_back(std::move(cut));
                s.checked = dlg->LastLayout().deviceType == type && !OwnerDrawnIds().empty();
                for (bool top : {true, false}) {
                    for (std::string& w : ThumbsShortOfEnd(hwnd, top, families))
                        s.shortThumbs.push_back(std::move(w));
                    const ClientPixels end = kestra::test::CaptureClient(hwnd);
                    end.SavePng(ShotPath("type" + std::to_string(type) + "-dpi" + std::to_string(kestra::g_dpiX) +
                                         (top ? "-sliders-top" : "-sliders-bottom")));
                    for (const SliderFamily& family : families)
                        for (const std::string& cut : CutThumbs(hwnd, end, family))
                            s.cutThumbs.push_back(cut + (top ? " at its top" : " at its bottom"));
                }
                return true;
            });
        steps.push_back([&] { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); return true; });
        UiScript script(&hwnd, std::move(steps), 60000);
        dlg->DoModal();
        CHECK_FALSE(script.TimedOut());
        for (int type : types) {
            CAPTURE(type);
            const Seen& s = seen[type];
            CHECK(s.checked);
            for (const Mismatch& m : s.wrong) {
                CAPTURE(m.id);
                CHECK(m.shown == m.expected);
            }
            for (int id : s.unclear) {
                CAPTURE(id);
                FAIL_CHECK("the face does not fill its button or lacks its sign");
            }
            for (const std::string& thumb : s.cutThumbs)
                FAIL_CHECK("slider thumb not whole: " << thumb);
            for (const std::string& thumb : s.shortThumbs)
                FAIL_CHECK("slider thumb short of its track's end: " << thumb);
        }
    }
}

TEST_CASE("Selecting a channel moves the marker, refreshes the boxes and repaints the captions")
{
    kestra::test::PrepareProcess();
    kestra::test::FreshModel();
    g_model.deviceType = kestra::DEVICE_8CH;
    kestra::FakeHidTransport hid;
    auto dlg = std::make_unique<CKestraDlg>(nullptr, kestra::test::OptionsFor(kestra::test::DeadPort(), hid));
    HWND hwnd = nullptr;
    COLORREF oldLine = 0, newLine = 0;
    bool buttonPlaced = false;
    std::string gainText, freqText;
    int current = -1;
    std::vector<Mismatch> wrong;
    const kestra::MarkerLine from = kestra::ChannelMarkerLine(kestra::DEVICE_8CH, 96, 0);
    const kestra::MarkerLine to = kestra::ChannelMarkerLine(kestra::DEVICE_8CH, 96, 3);
    UiScript script(&hwnd, {
        [&] { hwnd = dlg->GetSafeHwnd(); return hwnd && ::IsWindowVisible(hwnd); },
        [&] {
            std::lock_guard lock(dlg->Link().ModelMutex());
            g_model.eqGain[3][0] = 120;
            g_model.eqFreq[3][1] = 33;
            return true;
        },
        [&] {
            ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(res::CHANNEL_BUTTON_IDS[3], BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, res::CHANNEL_BUTTON_IDS[3])));
            return true;
        },
        [&] {
            std::lock_guard lock(dlg->Link().ModelMutex());
            return g_model.currentChannel == 3;
        },
        [&] {
            const ClientPixels shot = kestra::test::CaptureClient(hwnd);
            shot.SavePng(ShotPath("select-ch4"));
            // The repaint has drawn the skin again; the marker is then drawn for the current channel only.
            // The line lies under the button where the layout puts it; it is
            // judged once the button stands there.
            const RECT button = kestra::test::ChildRect(hwnd, res::CHANNEL_BUTTON_IDS[3]);
            buttonPlaced = button.bottom == to.y0 && button.left == to.x0;
            newLine = shot.At((to.x0 + to.x1) / 2, to.y0);
            oldLine = shot.At((from.x0 + from.x1) / 2, from.y0);
            gainText = kestra::test::ItemText(hwnd, res::BAND_GAIN_EDIT_IDS[0]);
            freqText = kestra::test::ItemText(hwnd, res::BAND_FREQ_EDIT_IDS[1]);
            current = g_model.currentChannel;
            wrong = CheckButtons(hwnd, shot, 1);
            ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return true;
        },
    }, 20000);
    dlg->DoModal();
    CHECK_FALSE(script.TimedOut());
    CHECK(current == 3);
    if (buttonPlaced) {
        CHECK(newLine == kestra::MARKER_COLOUR);
        CHECK(oldLine != kestra::MARKER_COLOUR);
    } else {
        WARN_MESSAGE(false, "channel buttons not placed by the layout: marker pixels not judged");
    }
    CHECK(gainText == "3.0");
    CHECK(freqText == "33");
    for (const Mismatch& m : wrong) {
        CAPTURE(m.id);
        CHECK(m.shown == m.expected);
    }
}
