// The channel strip of the connected main window under wine64: mute, master
// mute, phase, bridge and link buttons and the level and master sliders,
// driven by posted notifications and by a real pointer, read back from the
// controls, from the processor's blocks and from its log; the bridge and
// link questions answered through the prompt seam and through the real box,
// photographed with the strip after them at 96 and 192 dpi.
#include <doctest/doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_globals.h"
#include "app_fixture.h"
#include "bitmap_marks.h"
#include "connected_window.h"
#include "framework/prompts.h"
#include "model/blocks.h"
#include "res/control_ids.h"
#include "tools/emulator/device_kind.h"
#include "res/resource.h"
#include "ui_script.h"
#include "window_pixels.h"

using namespace kestra;
using namespace kestra::test;

namespace {

constexpr int CH1 = 0, CH2 = 1, CH3 = 2, CH4 = 3, CH9 = 8;
// A renamed CH4, as the processor keeps it: ANSI (code page 1252), "Tür R".
const char RENAMED_CH4[] = "T\xFCr R";

size_t At(int c) { return static_cast<size_t>(c); }

// A notification a control sends its parent, posted so it goes through the queue.
void PostNotify(HWND parent, int id, WORD code)
{
    ::PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(parent, id)));
}

// A slider put at `position`, then the scroll it would report, posted.
void PostSlide(HWND parent, int id, int position, WORD code = SB_THUMBTRACK)
{
    HWND slider = ::GetDlgItem(parent, id);
    ::SendMessageW(slider, TBM_SETPOS, TRUE, position);
    ::PostMessageW(parent, WM_VSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(slider));
}

int SliderPos(HWND parent, int id) { return static_cast<int>(::SendDlgItemMessageW(parent, id, TBM_GETPOS, 0, 0)); }

bool Focused(HWND parent, int id) { return ::GetFocus() == ::GetDlgItem(parent, id); }

// Whether the whole text of a box is selected.
bool AllSelected(HWND parent, int id)
{
    DWORD from = 0, to = 0;
    ::SendDlgItemMessageW(parent, id, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return from == 0 && to == static_cast<DWORD>(::GetWindowTextLengthW(::GetDlgItem(parent, id)));
}

// The questions the program asks through the seam, answered from a queue
// (No when it runs dry). While `real` holds, the program's own box shows.
struct Questions {
    std::mutex mutex;
    std::vector<fw::MessageBoxRequest> asked;
    std::deque<int> answers;
    fw::ScopedPrompts seam{fw::Prompts{[this](const fw::MessageBoxRequest& r) {
                                            std::lock_guard lock(mutex);
                                            asked.push_back(r);
                                            if (answers.empty()) return IDNO;
                                            const int a = answers.front();
                                            answers.pop_front();
                                            return a;
                                        },
                                        {}}};
    std::optional<fw::ScopedPrompts> real;
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return asked.size();
    }
};

// The connected window with what the strip's tests read of the processor.
struct Strip : ConnectedWindow {
    explicit Strip(int dpi, LANGID language = 1033) : ConnectedWindow(dpi, language)
    {
        emulator.WithProcessor([](emu::Processor& p) {
            // A "B" model: its bridge buttons are enabled.
            p.SetDevice(emu::kDeviceKinds[5], emu::kDefaultFirmwareDate, true);
            std::copy(std::begin(RENAMED_CH4), std::end(RENAMED_CH4) - 1, p.ChannelNames()[CH4].begin());
        });
    }
    HWND box = nullptr;  // the real question box while it is up

    uint8_t EqUser(int i)
    {
        uint8_t b = 0;
        emulator.WithProcessor([&](emu::Processor& p) { b = p.EqUser()[At(i)]; });
        return b;
    }
    uint8_t EqUser2(int i)
    {
        uint8_t b = 0;
        emulator.WithProcessor([&](emu::Processor& p) { b = p.EqUser2()[At(i)]; });
        return b;
    }
    // The equaliser and crossover record of CH1 to CH6 in EqUser, as the processor holds it.
    std::vector<uint8_t> Record(int c)
    {
        const int from = EqUserLayoutOf(c).freq;
        std::vector<uint8_t> r;
        emulator.WithProcessor([&](emu::Processor& p) {
            r.assign(p.EqUser().begin() + from, p.EqUser().begin() + from + EQ_USER_CHANNEL_LEN);
        });
        return r;
    }
    std::array<uint8_t, 3> Routing(int c) { return {EqUser2(3 * c), EqUser2(3 * c + 1), EqUser2(3 * c + 2)}; }
    bool Shows(int id, int bitmap)
    {
        return ShowsInMiddle(CaptureClientAsPainted(hwnd), ChildRect(hwnd, id), BitmapCentre(bitmap));
    }
    // A real press on a strip button whose question the real box asks; the
    // box is photographed, its text kept, and Yes pressed on it.
    std::vector<UiScript::Step> AskForReal(Questions& q, int button, const std::string& shot, std::string& text,
                                           std::string& title)
    {
        return {Do([this, &q, button] {
                    box = nullptr;
                    q.real.emplace(fw::Prompts{});
                    PostClick(hwnd, button);
                }),
                [this] {
                    const auto others = OtherVisibleDialogs(hwnd);
                    if (others.empty()) return false;
                    box = others.front();
                    return true;
                },
                Pause(150),
                Do([this, shot, &text, &title] {
                    CaptureClientAsPainted(box).SavePng(ShotPath(shot));
                    text = ItemText(box, 0xFFFF);
                    title = WindowTextUtf8(box);
                    PostClick(box, IDYES);
                }),
                [this] { return OtherVisibleDialogs(hwnd).empty(); },
                Do([&q] { q.real.reset(); }),
                Pause(100)};
    }
};

}  // namespace

TEST_CASE("channel strip at 96 dpi: buttons and sliders on the controls and on the wire, both questions")
{
    Strip w(96);
    Questions q;
    struct Seen {
        // mute
        std::string muteBox, muteCaption, unmuteBox, unmuteCaption;
        int muteSlider = -1, unmuteSlider = -1;
        std::array<uint8_t, 2> ch1Muted{}, ch1Unmuted{0xFF, 0xFF}, ch9Muted{}, ch9Unmuted{0xFF, 0xFF};
        // phase, master
        std::string phaseCaption;
        uint8_t ch2Byte = 0, masterByte = 0, masterBack = 0xFF;
        std::string masterBox, masterCaption;
        int masterSlider = -1;
        // sliders
        std::string ch4Box600, ch4Caption600, ch4Box100, ch4Caption100;
        bool ch4Focused = false, ch4Selected = false, ch4Muted600 = false, ch4Muted100 = true;
        int ch4Saved = -1, ch4AfterFinal = -1;
        std::string masterSlid, masterLeft;
        bool masterFocused = false, masterSelected = false;
        int masterAfterLeave = -1;
        // hidden boxes
        std::array<bool, 5> hiddenShown{};
        size_t askedByBox = 0;
        int quad = -1, bridgeAfterBox = -1;
        // questions per language
        std::vector<std::string> texts;
        // real questions, the buttons after them, the wire
        std::string bridgeText, bridgeTitle, linkText, linkTitle;
        bool bridgedShown = false, ch1Group = false, ch3Group = false;
        int bridgeMode = -1, current = -1;
        uint8_t bridges = 0;
        std::array<uint8_t, 3> ch3Routing{}, ch4Routing{};
        bool recordsEqual = false, recordsDifferedBefore = false;
        std::array<uint8_t, 2> linkBytes{};
        int loadedMember = -1, loadedFree = -1;
        // leaving and switching off, seen at once
        bool leftShown = false, offShown = false;
        std::array<uint8_t, 2> leftBytes{};
        uint8_t bridgesOff = 0xFF;
        // the drag
        bool dragStarted = false;
        int dragEnd = -1;
        std::string dragBox, dragCaption;
        bool dragFocused = false;
    } s;

    std::vector<UiScript::Step> steps = w.UntilReadBack();
    const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add({WaitFor([&] { return w.dlg->Link().ChannelName(CH4) == RENAMED_CH4; }, 5000), w.RecordLog()});
    const HWND& h = w.hwnd;

    // Mute CH1 and CH9 and back: their delay-high and level bytes carry 600.
    const auto muteRound = [&](int c, std::array<uint8_t, 2>& muted, std::array<uint8_t, 2>& unmuted, bool look) {
        const EqUserChannelLayout l = EqUserLayoutOf(c);
        const int button = res::MUTE_BUTTON_IDS[At(c)], box = res::GAIN_EDIT_IDS[At(c)];
        add({Do([&, button] { PostNotify(h, button, BN_CLICKED); }), Pause(60),
             Do([&, look, c, button, box] {
                 if (!look) return;
                 s.muteBox = ItemText(h, box);
                 s.muteCaption = ItemText(h, button);
                 s.muteSlider = SliderPos(h, res::LEVEL_SLIDER_IDS[At(c)]);
             }),
             WaitFor([&, l] { return w.EqUser(l.delayHigh) == 0x40 && w.EqUser(l.level) == 0x58; }, 5000),
             Do([&, l] { muted = {w.EqUser(l.delayHigh), w.EqUser(l.level)}; }),
             Do([&, button] { PostNotify(h, button, BN_CLICKED); }), Pause(60),
             Do([&, look, c, button, box] {
                 if (!look) return;
                 s.unmuteBox = ItemText(h, box);
                 s.unmuteCaption = ItemText(h, button);
                 s.unmuteSlider = SliderPos(h, res::LEVEL_SLIDER_IDS[At(c)]);
             }),
             WaitFor([&, l] { return w.EqUser(l.delayHigh) == 0 && w.EqUser(l.level) == 0; }, 5000),
             Do([&, l] { unmuted = {w.EqUser(l.delayHigh), w.EqUser(l.level)}; })});
    };
    muteRound(CH1, s.ch1Muted, s.ch1Unmuted, true);
    muteRound(CH9, s.ch9Muted, s.ch9Unmuted, false);

    // CH2 inverted at 0 dB; the master muted and back.
    add({Do([&] { PostNotify(h, res::PHASE_BUTTON_IDS[CH2], BN_CLICKED); }), Pause(60),
         Do([&] { s.phaseCaption = ItemText(h, res::PHASE_BUTTON_IDS[CH2]); }),
         WaitFor([&] { return w.EqUser(13) == 0x80; }, 5000), Do([&] { s.ch2Byte = w.EqUser(13); }),
         Do([&] { PostNotify(h, IDC_MASTER_MUTE, BN_CLICKED); }), Pause(60),
         Do([&] {
             s.masterBox = ItemText(h, IDC_MASTER_EDIT);
             s.masterCaption = ItemText(h, IDC_MASTER_MUTE);
             s.masterSlider = SliderPos(h, IDC_MASTER_SLIDER);
         }),
         WaitFor([&] { return w.EqUser(18) == 60; }, 5000), Do([&] { s.masterByte = w.EqUser(18); }),
         Do([&] { PostNotify(h, IDC_MASTER_MUTE, BN_CLICKED); }),
         WaitFor([&] { return w.EqUser(18) == 0; }, 5000), Do([&] { s.masterBack = w.EqUser(18); })});

    // Slider 1195 moves CH4: to the bottom it mutes, up again it unmutes,
    // the box takes the focus with its text selected; the final notification
    // changes nothing more.
    const int ch4Box = res::GAIN_EDIT_IDS[CH4], ch4Mute = res::MUTE_BUTTON_IDS[CH4];
    add({Do([&] { EditModel(*w.dlg, [](Model& m) { m.mutedGain[CH4] = 77; }); PostSlide(h, 1195, 600); }), Pause(60),
         Do([&] {
             s.ch4Box600 = ItemText(h, ch4Box);
             s.ch4Caption600 = ItemText(h, ch4Mute);
             s.ch4Muted600 = (g_model.muteMask & ChannelMuteBit(CH4)) != 0;
             PostSlide(h, 1195, 100);
         }),
         Pause(60),
         Do([&] {
             s.ch4Box100 = ItemText(h, ch4Box);
             s.ch4Caption100 = ItemText(h, ch4Mute);
             s.ch4Muted100 = (g_model.muteMask & ChannelMuteBit(CH4)) != 0;
             s.ch4Focused = Focused(h, ch4Box);
             s.ch4Selected = AllSelected(h, ch4Box);
             s.ch4Saved = g_model.mutedGain[CH4];
             ::PostMessageW(h, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(::GetDlgItem(h, 1195)));
         }),
         Pause(60), Do([&] { s.ch4AfterFinal = g_model.channelGain[CH4]; })});
    // The master slider to 20: box 1059 shows it and takes the focus; leaving it changes nothing.
    add({Do([&] { PostSlide(h, IDC_MASTER_SLIDER, 20); }), Pause(60),
         Do([&] {
             s.masterSlid = ItemText(h, IDC_MASTER_EDIT);
             s.masterFocused = Focused(h, IDC_MASTER_EDIT);
             s.masterSelected = AllSelected(h, IDC_MASTER_EDIT);
             ::SetFocus(::GetDlgItem(h, ch4Box));
         }),
         Pause(60),
         Do([&] {
             s.masterLeft = ItemText(h, IDC_MASTER_EDIT);
             s.masterAfterLeave = g_model.masterVolume;
             PostSlide(h, IDC_MASTER_SLIDER, 0);
         }),
         Pause(60)});

    // The hidden boxes: never shown; 1198 runs CH3/CH4's toggle (asked, No),
    // 1199 only stores its choice.
    add({Do([&] {
             for (size_t i = 0; i < 5; ++i) s.hiddenShown[i] = ::IsWindowVisible(::GetDlgItem(h, res::COMBO_BOX_IDS[i])) != 0;
             PostNotify(h, res::PAIR_COMBO_IDS[1], CBN_SELCHANGE);
         }),
         Pause(60),
         Do([&] {
             s.askedByBox = q.Count();
             s.bridgeAfterBox = g_model.bridgeMode[1];
             ::SendDlgItemMessageW(h, IDC_QUAD_MODE, CB_SETCURSEL, 3, 0);
             PostNotify(h, IDC_QUAD_MODE, CBN_SELCHANGE);
         }),
         Pause(60),
         Do([&] {
             s.quad = g_model.quadBridgeMode;
             EditModel(*w.dlg, [](Model& m) { m.quadBridgeMode = 0; });
         })});

    // Both questions in every language through the seam, answered No; the
    // renamed CH4 by its name.
    for (LANGID language : {2052, 1033, 1031, 1036, 1040}) {
        add({Do([language] { g_langId = language; }),
             Do([&] { PostNotify(h, res::BRIDGE_BUTTON_IDS[1], BN_CLICKED); }), Pause(40),
             Do([&] { PostNotify(h, res::LINK_BUTTON_IDS[CH3], BN_CLICKED); }), Pause(40)});
    }
    add({Do([&] { g_langId = 1033; })});

    // CH3 apart from CH4 first, so the copy shows on the wire; then bridged
    // after Yes in the real box, and the button shows it at once.
    add({Do([&] {
             EditModel(*w.dlg, [](Model& m) {
                 m.eqGain[CH3][5] = 120;
                 m.hpfFreq[CH3] = 80;
                 m.lpfSlope[CH3] = 5;
             });
         }),
         WaitFor([&] { return w.Record(CH3) != w.Record(CH4); }, 5000),
         Do([&] { s.recordsDifferedBefore = w.Record(CH3) != w.Record(CH4); })});
    add(w.AskForReal(q, res::BRIDGE_BUTTON_IDS[1], "strip_bridge_question_96", s.bridgeText, s.bridgeTitle));
    add({Do([&] {
             s.bridgedShown = w.Shows(res::BRIDGE_BUTTON_IDS[1], 846);
             s.bridgeMode = g_model.bridgeMode[1];
             s.current = g_model.currentChannel;
         }),
         WaitFor([&] { return (w.EqUser2(EQ_USER2_BRIDGES) & 0x02) && w.Record(CH3) == w.Record(CH4) &&
                              w.Routing(CH3) == w.Routing(CH4); }, 5000),
         Do([&] {
             s.bridges = w.EqUser2(EQ_USER2_BRIDGES);
             s.ch3Routing = w.Routing(CH3);
             s.ch4Routing = w.Routing(CH4);
             s.recordsEqual = w.Record(CH3) == w.Record(CH4);
         })});
    // CH1 current, CH3's link button: the real box names CH1 and CH3; Yes links them.
    add({Do([&] { PostNotify(h, res::CHANNEL_BUTTON_IDS[CH1], BN_CLICKED); }), Pause(60)});
    add(w.AskForReal(q, res::LINK_BUTTON_IDS[CH3], "strip_link_question_96", s.linkText, s.linkTitle));
    add({Do([&] {
             s.ch1Group = w.Shows(res::LINK_BUTTON_IDS[CH1], 240);
             s.ch3Group = w.Shows(res::LINK_BUTTON_IDS[CH3], 240);
             CBitmap bitmap;
             s.loadedMember = w.dlg->LoadLinkButtonBitmap(0x0004, bitmap);
             CaptureClientAsPainted(h).SavePng(ShotPath("strip_after_questions_96"));
         }),
         WaitFor([&] { return w.EqUser2(EQ_USER2_LINK_GROUPS + 1) == 0x05; }, 5000),
         Do([&] { s.linkBytes = {w.EqUser2(EQ_USER2_LINK_GROUPS), w.EqUser2(EQ_USER2_LINK_GROUPS + 1)}; })});
    // CH3 leaves and CH3/CH4 is switched off, no question either time: each
    // clicked button shows its new state at once. The clicks are notified
    // without a press, so no repaint of a release hides a missing one.
    add({Do([&] { PostNotify(h, res::LINK_BUTTON_IDS[CH3], BN_CLICKED); }), Pause(80),
         Do([&] {
             s.leftShown = w.Shows(res::LINK_BUTTON_IDS[CH3], 268);
             CBitmap bitmap;
             s.loadedFree = w.dlg->LoadLinkButtonBitmap(0x0004, bitmap);
             PostNotify(h, res::BRIDGE_BUTTON_IDS[1], BN_CLICKED);
         }),
         Pause(80), Do([&] { s.offShown = w.Shows(res::BRIDGE_BUTTON_IDS[1], 856); }),
         WaitFor([&] { return w.EqUser2(EQ_USER2_LINK_GROUPS + 1) == 0x01 && w.EqUser2(EQ_USER2_BRIDGES) == 0; }, 5000),
         Do([&] {
             s.leftBytes = {w.EqUser2(EQ_USER2_LINK_GROUPS), w.EqUser2(EQ_USER2_LINK_GROUPS + 1)};
             s.bridgesOff = w.EqUser2(EQ_USER2_BRIDGES);
         })});

    // A real drag of CH2's slider thumb past the bottom of its track.
    ScrollLog scrolls([] { return g_model.channelGain[CH2]; });
    const int ch2Slider = res::LEVEL_SLIDER_IDS[CH2], ch2Box = res::GAIN_EDIT_IDS[CH2];
    add({Do([&] {
             HWND slider = ::GetDlgItem(h, ch2Slider);
             scrolls.slider = slider;
             RECT thumb{}, client{};
             ::SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
             ::GetClientRect(slider, &client);
             POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
             POINT to{from.x, client.bottom + 40};
             ::ClientToScreen(slider, &from);
             ::ClientToScreen(slider, &to);
             const auto at = [](POINT p) { return std::to_wstring(p.x) + L" " + std::to_wstring(p.y); };
             const POINT mid{from.x, (from.y + to.y) / 2};
             s.dragStarted = StartXdotool(L"mousemove --sync " + at(from) + L" mousedown 1 sleep 0.2 mousemove --sync " +
                                          at(mid) + L" sleep 0.2 mousemove --sync " + at(to) + L" sleep 0.2 mouseup 1");
         }),
         WaitFor([&] { return g_model.channelGain[CH2] == 600 && ::GetCapture() == nullptr; }, 5000), Pause(200),
         Do([&] {
             s.dragEnd = SliderPos(h, ch2Slider);
             s.dragBox = ItemText(h, ch2Box);
             s.dragCaption = ItemText(h, res::MUTE_BUTTON_IDS[CH2]);
             s.dragFocused = Focused(h, ch2Box);
         })});
    steps.push_back([&] { ::PostMessageW(h, WM_CLOSE, 0, 0); return true; });

    UiScript script(&w.hwnd, std::move(steps), 90000);
    w.dlg->DoModal();
    const std::vector<std::string> told = w.StopLog();
    CHECK_FALSE(script.TimedOut());
    CAPTURE(script.StepReached());

    // Mute: the box, the slider and the caption together, then the wire.
    CHECK(s.muteBox == "OFF");
    CHECK(s.muteSlider == 600);
    CHECK(s.muteCaption == "静音");
    CHECK(s.unmuteBox == "0.0dB");
    CHECK(s.unmuteSlider == 0);
    CHECK(s.unmuteCaption == "非静音");
    CHECK(s.ch1Muted == std::array<uint8_t, 2>{0x40, 0x58});
    CHECK(s.ch1Unmuted == std::array<uint8_t, 2>{0x00, 0x00});
    CHECK(s.ch9Muted == std::array<uint8_t, 2>{0x40, 0x58});
    CHECK(s.ch9Unmuted == std::array<uint8_t, 2>{0x00, 0x00});

    CHECK(s.phaseCaption == " 180°");
    CHECK(s.ch2Byte == 0x80);
    CHECK(s.masterBox == "OFF");
    CHECK(s.masterCaption == "静音");
    CHECK(s.masterSlider == 60);
    CHECK(s.masterByte == 60);
    CHECK(s.masterBack == 0);

    CHECK(s.ch4Box600 == "OFF");
    CHECK(s.ch4Caption600 == "静音");
    CHECK(s.ch4Muted600);
    CHECK(s.ch4Box100 == "-10.0dB");
    CHECK(s.ch4Caption100 == "非静音");
    CHECK_FALSE(s.ch4Muted100);
    CHECK(s.ch4Focused);
    CHECK(s.ch4Selected);
    CHECK(s.ch4Saved == 77);
    CHECK(s.ch4AfterFinal == 100);
    CHECK(s.masterSlid == "-20dB");
    CHECK(s.masterFocused);
    CHECK(s.masterSelected);
    CHECK(s.masterLeft == "-20dB");
    CHECK(s.masterAfterLeave == 20);

    CHECK(s.hiddenShown == std::array<bool, 5>{});
    CHECK(s.askedByBox == 1);
    CHECK(s.bridgeAfterBox == BRIDGE_OFF);
    CHECK(s.quad == 3);

    // The seam: the box hidden 1198 asked first, then two per language.
    {
        std::lock_guard lock(q.mutex);
        REQUIRE(q.asked.size() == 11);
        const std::array<std::pair<const char*, const char*>, 5> expected = {{
            {"确定要将CH3和Tür R设置为桥接模式?", "确定要将CH1的EQ和滤波器设置复制给CH3吗？"},
            {"Are you sure you want to set CH3 and Tür R to bridge mode?",
             "Are you sure to copy CH1 setting of EQ and Filter to CH3？"},
            {"Möchten Sie CH3 und Tür R wirklich in den Brückenmodus schalten?",
             "Sind Sie sicher das Sie die CH1 Einstellung von EQ und Filter nach CH3 kopieren?"},
            {"Voulez-vous vraiment passer CH3 et Tür R en mode pont ?",
             "Voulez-vous vraiment copier les réglages d'EQ et de filtre de CH1 vers CH3 ?"},
            {"Impostare davvero CH3 e Tür R in modalità ponte?",
             "Copiare davvero le impostazioni di EQ e filtro di CH1 su CH3?"},
        }};
        const std::array<LANGID, 5> languages = {2052, 1033, 1031, 1036, 1040};
        for (size_t i = 0; i < q.asked.size(); ++i) {
            const fw::MessageBoxRequest& r = q.asked[i];
            CAPTURE(i);
            CHECK(r.owner == w.hwnd);
            CHECK(Narrow(r.caption.GetString()) == Narrow(g_appTitle.GetString()));
            CHECK(r.type == (MB_YESNO | MB_ICONEXCLAMATION));
            if (i == 0) {
                CHECK(Narrow(r.text.GetString()) == expected[1].first);
                continue;
            }
            const size_t l = (i - 1) / 2;
            CHECK(r.language == languages[l]);
            CHECK(Narrow(r.text.GetString()) == ((i - 1) % 2 == 0 ? expected[l].first : expected[l].second));
        }
    }

    // The real boxes, the strip after them and the wire.
    CHECK(s.bridgeText == "Are you sure you want to set CH3 and Tür R to bridge mode?");
    CHECK(s.bridgeTitle == Narrow(g_appTitle.GetString()));
    CHECK(s.linkText == "Are you sure to copy CH1 setting of EQ and Filter to CH3？");
    CHECK(s.bridgedShown);
    CHECK(s.bridgeMode == BRIDGE_BASIS_FIRST);
    CHECK(s.current == CH3);
    CHECK(s.recordsDifferedBefore);
    CHECK((s.bridges & 0x02) != 0);
    CHECK(s.ch4Routing == s.ch3Routing);
    CHECK(s.recordsEqual);
    CHECK(s.ch1Group);
    CHECK(s.ch3Group);
    CHECK(s.loadedMember == 1);
    CHECK(s.linkBytes == std::array<uint8_t, 2>{0x00, 0x05});
    CHECK(s.leftShown);
    CHECK(s.loadedFree == 0);
    CHECK(s.offShown);
    CHECK(s.leftBytes == std::array<uint8_t, 2>{0x00, 0x01});
    CHECK(s.bridgesOff == 0);

    // The drag: every notification stored the position it reported, and it
    // ended at the bottom, muted, its box focused.
    REQUIRE(s.dragStarted);
    MESSAGE(scrolls.seen.size(), " notifications during the drag");
    CHECK(scrolls.seen.size() >= 2);
    for (const auto& [pos, level] : scrolls.seen) {
        CAPTURE(pos);
        CHECK(level == pos);
    }
    CHECK(s.dragEnd == 600);
    CHECK(s.dragBox == "OFF");
    CHECK(s.dragCaption == "静音");
    CHECK(s.dragFocused);

    // The processor's log names what changed.
    const auto logged = [&](const std::string& line) {
        return std::find(told.begin(), told.end(), "-- " + line) != told.end();
    };
    for (const char* line : {"CH1 delay high byte 64", "CH1 level byte 88", "CH9 level byte 88", "CH2 level byte 128",
                             "byte 18 60", "bridges 0x02", "link group 1 mask 0x0005"}) {
        CAPTURE(line);
        CHECK(logged(line));
    }
}

TEST_CASE("channel strip at 192 dpi in Chinese: both questions in the real box and the strip after them")
{
    Strip w(192, 2052);
    Questions q;
    std::string bridgeText, bridgeTitle, linkText, linkTitle;
    std::string phaseCaption;
    bool bridged = false, ch1Group = false, ch2Group = false;
    std::vector<UiScript::Step> steps = w.UntilReadBack();
    const auto add = [&](std::vector<UiScript::Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    add({Pause(200)});
    add(w.AskForReal(q, res::BRIDGE_BUTTON_IDS[0], "strip_bridge_question_192", bridgeText, bridgeTitle));
    add(w.AskForReal(q, res::LINK_BUTTON_IDS[CH2], "strip_link_question_192", linkText, linkTitle));
    add({Do([&] {
        bridged = w.Shows(res::BRIDGE_BUTTON_IDS[0], 850);
        ch1Group = w.Shows(res::LINK_BUTTON_IDS[CH1], 519);
        ch2Group = w.Shows(res::LINK_BUTTON_IDS[CH2], 519);
        phaseCaption = ItemText(w.hwnd, res::PHASE_BUTTON_IDS[CH2]);
        CaptureClientAsPainted(w.hwnd).SavePng(ShotPath("strip_after_questions_192"));
        ::PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
    })});
    UiScript script(&w.hwnd, std::move(steps), 60000);
    w.dlg->DoModal();
    CHECK_FALSE(script.TimedOut());
    CAPTURE(script.StepReached());
    CHECK(q.Count() == 0);
    CHECK(bridgeText == "确定要将CH1和CH2设置为桥接模式?");
    CHECK(linkText == "确定要将CH1的EQ和滤波器设置复制给CH2吗？");
    CHECK(phaseCaption == "正相");
    CHECK(bridged);
    CHECK(ch1Group);
    CHECK(ch2Group);
    CHECK(g_model.linkGroups[0] == 0x0003);
    PrepareProcess(1033);
}
