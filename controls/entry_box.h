// The numeric entry boxes. One template, CEntryBox, carries every box's
// message handling: it turns each message into an event for the box's
// portable rules and carries the commands they answer with out, in order.
// PreTranslateMessage acts and always passes the message on. Each family
// below only says which rules it follows and which messages its map holds;
// the program's class names are aliases of the family templates.
#pragma once

#include <string>
#include <tuple>
#include <utility>

#include "channels/delay_boxes.h"
#include "channels/level_boxes.h"
#include "controls/model_lock.h"
#include "controls/newsliderctrl.h"
#include "eq/band_boxes.h"
#include "eq/eq_values.h"
#include "framework/controls.h"
#include "framework/msgmap.h"
#include "model/model.h"
#include "view/entry_box.h"

// The window that holds the equaliser grid and the crossover boxes: a box
// hands the focus to a neighbour through it.
class EntryBoxDirectory {
public:
    virtual CWnd* FindEntryBox(kestra::BoxRef box) = 0;

protected:
    ~EntryBoxDirectory() = default;
};

namespace kestra::controls {

std::string WindowTextUtf8(const CWnd& window);
CString Utf8ToWide(const std::string& text);

// Carries out a box's commands in their order: its text, selection and
// focus, its slider and mute button where it has them, its messages to the
// main window or its parent, and a focus request to a neighbour.
void ApplyBoxCommands(CEdit& box, const std::vector<BoxCommand>& commands, CNewSliderCtrl* slider = nullptr,
                      CWnd* muteButton = nullptr);

// Scrolls a box that no longer shows its first character back to it, then
// to its selection again: a text that fits stands whole, from its start; the
// selection is kept.
void ShowFromFirstCharacter(CEdit& box);

// Which messages a family's map holds besides WM_KEYDOWN, WM_KEYUP,
// WM_MOUSEWHEEL and WM_LBUTTONDOWN.
enum BoxMap : unsigned { MAP_EDIT_FOCUS = 1, MAP_KILL_FOCUS = 2 };

}  // namespace kestra::controls

// Derived provides `Rules()` (the family's BoxRules, by value) and may
// provide Slider() and MuteButton() for the controls its commands move.
template <class Derived, unsigned Map>
class CEntryBox : public CEdit {
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->hwnd == m_hWnd && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)) {
            kestra::BoxEvent e;
            e.input = msg->message == WM_KEYDOWN ? kestra::BoxInput::PreKeyDown : kestra::BoxInput::PreKeyUp;
            e.key = static_cast<int>(msg->wParam);
            if (e.input == kestra::BoxInput::PreKeyDown && e.key == VK_RETURN)
                e.text = kestra::controls::WindowTextUtf8(*this);
            Run(e);
        }
        return CEdit::PreTranslateMessage(msg);
    }

    static const MessageMap* ClassMessageMap() noexcept
    {
        using Self = CEntryBox;
        static constexpr MsgEntry rows[] = {
            Handle<WM_KEYDOWN, &Self::OnKeyDown>(),
            Handle<WM_KEYUP, &Self::OnKeyUp>(),
            Handle<WM_MOUSEWHEEL, &Self::OnMouseWheel>(),
            Handle<WM_LBUTTONDOWN, &Self::OnLButtonDown>(),
            HandleMessage<WM_SETFONT, &Self::OnSetFont>(),
            HandleMessage<WM_SIZE, &Self::OnSizeChanged>(),
            HandleMessage<kestra::MSG_EDIT_FOCUS, &Self::OnEditFocus>(),
            Handle<WM_KILLFOCUS, &Self::OnKillFocus>(),
        };
        // The last two rows are the variations: the focus request, the loss of the focus.
        constexpr std::size_t count = 6 + ((Map & kestra::controls::MAP_EDIT_FOCUS) ? 1 : 0);
        if constexpr ((Map & kestra::controls::MAP_KILL_FOCUS) == 0) {
            static constexpr MessageMap map{&CEdit::ClassMessageMap, rows, count};
            return &map;
        } else if constexpr ((Map & kestra::controls::MAP_EDIT_FOCUS) != 0) {
            static constexpr MessageMap map = MessageMap::Of<CEdit>(rows);
            return &map;
        } else {
            static constexpr MsgEntry withoutFocusRequest[] = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[7]};
            static constexpr MessageMap map = MessageMap::Of<CEdit>(withoutFocusRequest);
            return &map;
        }
    }
    const MessageMap* GetMessageMap() const noexcept override { return ClassMessageMap(); }

protected:
    void OnKeyDown(UINT key, UINT, UINT)
    {
        Run({kestra::BoxInput::KeyDown, static_cast<int>(key)});
        Default();
    }
    void OnKeyUp(UINT key, UINT, UINT)
    {
        Run({kestra::BoxInput::KeyUp, static_cast<int>(key)});
        Default();
    }
    BOOL OnMouseWheel(UINT, short delta, CPoint)
    {
        Run({kestra::BoxInput::Wheel, 0, delta, ::GetFocus() == m_hWnd});
        return static_cast<BOOL>(Default());
    }
    // Not passed on: a click never places the caret or starts a selection.
    void OnLButtonDown(UINT, CPoint) { Run({kestra::BoxInput::Click}); }
    // An edit takes its margins from each new font, a pixel or more a side:
    // the boxes are just wide enough for their longest value (20000 in a
    // 31-pixel band box at 96 dpi), so margins would leave the text wider
    // than the box, shown cut or scrolled. The text is centred: no margin
    // is needed to keep it off the edges.
    LRESULT OnSetFont(WPARAM, LPARAM)
    {
        const LRESULT result = Default();
        ::SendMessageW(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        kestra::controls::ShowFromFirstCharacter(*this);
        return result;
    }
    // A box keeps the scroll position it had when it was narrower: a text
    // set then and selected to its end would stay cut at its start.
    LRESULT OnSizeChanged(WPARAM, LPARAM)
    {
        const LRESULT result = Default();
        kestra::controls::ShowFromFirstCharacter(*this);
        return result;
    }
    LRESULT OnEditFocus(WPARAM, LPARAM)
    {
        Run({kestra::BoxInput::FocusRequest});
        return 0;
    }
    void OnKillFocus(CWnd*)
    {
        Default();
        Run({kestra::BoxInput::KillFocus});
    }

    CNewSliderCtrl* Slider() { return nullptr; }
    CWnd* MuteButton() { return nullptr; }

public:
    // Carries out what the rules answered, in their order.
    void Apply(const std::vector<kestra::BoxCommand>& commands)
    {
        Derived& self = static_cast<Derived&>(*this);
        kestra::controls::ApplyBoxCommands(*this, commands, self.Slider(), self.MuteButton());
    }

private:
    // The rules run under the model's lock (their values, such as the
    // largest delay, come from it too); the commands go out without it, since
    // they send messages to the main window.
    void Run(const kestra::BoxEvent& e)
    {
        std::vector<kestra::BoxCommand> commands;
        {
            const auto lock = kestra::controls::LockModel();
            auto rules = static_cast<Derived&>(*this).Rules();
            commands = kestra::React(rules, e).commands;
        }
        Apply(commands);
    }
};

// ---- The equaliser grid: band N (1..31) of the current channel ----------------

template <int N>
class CBandFreqEdit : public CEntryBox<CBandFreqEdit<N>, kestra::controls::MAP_EDIT_FOCUS> {
public:
    static constexpr int kBand = N - 1;
    kestra::BandFreqBoxRules Rules() { return {kestra::g_model, kBand}; }
};

template <int N>
class CBandGainEdit : public CEntryBox<CBandGainEdit<N>, kestra::controls::MAP_EDIT_FOCUS> {
public:
    static constexpr int kBand = N - 1;
    // The band's slider, owned by the main window; set before any input.
    void SetSlider(CNewSliderCtrl* slider) { m_slider = slider; }
    CNewSliderCtrl* Slider() { return m_slider; }
    kestra::BandGainBoxRules Rules() { return {kestra::g_model, kBand}; }

private:
    CNewSliderCtrl* m_slider = nullptr;
};

template <int N>
class CBandQEdit : public CEntryBox<CBandQEdit<N>, kestra::controls::MAP_EDIT_FOCUS> {
public:
    static constexpr int kBand = N - 1;
    kestra::BandQBoxRules Rules() { return {kestra::g_model, kBand}; }
};

// The program's names of the grid's boxes, band by band.
using CEditFre1 = CBandFreqEdit<1>;
using CEditFre2 = CBandFreqEdit<2>;
using CEditFre3 = CBandFreqEdit<3>;
using CEditFre4 = CBandFreqEdit<4>;
using CEditFre5 = CBandFreqEdit<5>;
using CEditFre6 = CBandFreqEdit<6>;
using CEditFre7 = CBandFreqEdit<7>;
using CEditFre8 = CBandFreqEdit<8>;
using CEditFre9 = CBandFreqEdit<9>;
using CEditFre10 = CBandFreqEdit<10>;
using CEditFre11 = CBandFreqEdit<11>;
using CEditFre12 = CBandFreqEdit<12>;
using CEditFre13 = CBandFreqEdit<13>;
using CEditFre14 = CBandFreqEdit<14>;
using CEditFre15 = CBandFreqEdit<15>;
using CEditFre16 = CBandFreqEdit<16>;
using CEditFre17 = CBandFreqEdit<17>;
using CEditFre18 = CBandFreqEdit<18>;
using CEditFre19 = CBandFreqEdit<19>;
using CEditFre20 = CBandFreqEdit<20>;
using CEditFre21 = CBandFreqEdit<21>;
using CEditFre22 = CBandFreqEdit<22>;
using CEditFre23 = CBandFreqEdit<23>;
using CEditFre24 = CBandFreqEdit<24>;
using CEditFre25 = CBandFreqEdit<25>;
using CEditFre26 = CBandFreqEdit<26>;
using CEditFre27 = CBandFreqEdit<27>;
using CEditFre28 = CBandFreqEdit<28>;
using CEditFre29 = CBandFreqEdit<29>;
using CEditFre30 = CBandFreqEdit<30>;
using CEditFre31 = CBandFreqEdit<31>;
using CEditFreqGain1 = CBandGainEdit<1>;
using CEditFreqGain2 = CBandGainEdit<2>;
using CEditFreqGain3 = CBandGainEdit<3>;
using CEditFreqGain4 = CBandGainEdit<4>;
using CEditFreqGain5 = CBandGainEdit<5>;
using CEditFreqGain6 = CBandGainEdit<6>;
using CEditFreqGain7 = CBandGainEdit<7>;
using CEditFreqGain8 = CBandGainEdit<8>;
using CEditFreqGain9 = CBandGainEdit<9>;
using CEditFreqGain10 = CBandGainEdit<10>;
using CEditFreqGain11 = CBandGainEdit<11>;
using CEditFreqGain12 = CBandGainEdit<12>;
using CEditFreqGain13 = CBandGainEdit<13>;
using CEditFreqGain14 = CBandGainEdit<14>;
using CEditFreqGain15 = CBandGainEdit<15>;
using CEditFreqGain16 = CBandGainEdit<16>;
using CEditFreqGain17 = CBandGainEdit<17>;
using CEditFreqGain18 = CBandGainEdit<18>;
using CEditFreqGain19 = CBandGainEdit<19>;
using CEditFreqGain20 = CBandGainEdit<20>;
using CEditFreqGain21 = CBandGainEdit<21>;
using CEditFreqGain22 = CBandGainEdit<22>;
using CEditFreqGain23 = CBandGainEdit<23>;
using CEditFreqGain24 = CBandGainEdit<24>;
using CEditFreqGain25 = CBandGainEdit<25>;
using CEditFreqGain26 = CBandGainEdit<26>;
using CEditFreqGain27 = CBandGainEdit<27>;
using CEditFreqGain28 = CBandGainEdit<28>;
using CEditFreqGain29 = CBandGainEdit<29>;
using CEditFreqGain30 = CBandGainEdit<30>;
using CEditFreqGain31 = CBandGainEdit<31>;
using CEditQ1 = CBandQEdit<1>;
using CEditQ2 = CBandQEdit<2>;
using CEditQ3 = CBandQEdit<3>;
using CEditQ4 = CBandQEdit<4>;
using CEditQ5 = CBandQEdit<5>;
using CEditQ6 = CBandQEdit<6>;
using CEditQ7 = CBandQEdit<7>;
using CEditQ8 = CBandQEdit<8>;
using CEditQ9 = CBandQEdit<9>;
using CEditQ10 = CBandQEdit<10>;
using CEditQ11 = CBandQEdit<11>;
using CEditQ12 = CBandQEdit<12>;
using CEditQ13 = CBandQEdit<13>;
using CEditQ14 = CBandQEdit<14>;
using CEditQ15 = CBandQEdit<15>;
using CEditQ16 = CBandQEdit<16>;
using CEditQ17 = CBandQEdit<17>;
using CEditQ18 = CBandQEdit<18>;
using CEditQ19 = CBandQEdit<19>;
using CEditQ20 = CBandQEdit<20>;
using CEditQ21 = CBandQEdit<21>;
using CEditQ22 = CBandQEdit<22>;
using CEditQ23 = CBandQEdit<23>;
using CEditQ24 = CBandQEdit<24>;
using CEditQ25 = CBandQEdit<25>;
using CEditQ26 = CBandQEdit<26>;
using CEditQ27 = CBandQEdit<27>;
using CEditQ28 = CBandQEdit<28>;
using CEditQ29 = CBandQEdit<29>;
using CEditQ30 = CBandQEdit<30>;
using CEditQ31 = CBandQEdit<31>;

// ---- Crossover frequencies -------------------------------------------------------

template <int Kind>
class CCrossoverFreqEdit : public CEntryBox<CCrossoverFreqEdit<Kind>, kestra::controls::MAP_EDIT_FOCUS> {
public:
    kestra::CrossoverBoxRules Rules() { return {kestra::g_model, Kind}; }
};
using CEidtLowCutFreq = CCrossoverFreqEdit<kestra::FREQ_KIND_HIGH_PASS>;
using CEditHighCutFreq = CCrossoverFreqEdit<kestra::FREQ_KIND_LOW_PASS>;

// ---- Delays ------------------------------------------------------------------

// A main-window delay box: a view of its channel's delay in the model.
class CEditDelayBox : public CEntryBox<CEditDelayBox, kestra::controls::MAP_EDIT_FOCUS> {
public:
    void SetChannel(int channel) { m_channel = channel; }
    int GetValue() const { return kestra::g_model.delay[m_channel].GetValue(); }
    int GetPrevValue() const { return kestra::g_model.delay[m_channel].GetPrevValue(); }
    int* GetValuePtr() { return kestra::g_model.delay[m_channel].GetValuePtr(); }
    void SetValue(int samples);
    void RefreshText();
    kestra::DelayBoxRules Rules()
    {
        return {kestra::g_model.delay[m_channel], kestra::g_model.delayUnit, kestra::g_model.maxDelay, true};
    }

private:
    int m_channel = 0;
};
using CEditDelayFL = CEditDelayBox;
using CEditDelayFR = CEditDelayBox;
using CEditDelayRL = CEditDelayBox;
using CEditDelayRR = CEditDelayBox;
using CEditDelayCenter = CEditDelayBox;
using CEditDelaySubwoofer = CEditDelayBox;
using CEditDelay = CEditDelayBox;

// A distance box of the delay calculator; it holds its distance itself.
class CEditDelayCale : public CEntryBox<CEditDelayCale, 0> {
public:
    int GetValue() const { return m_holder.GetValue(); }
    int* GetValuePtr() { return m_holder.GetValuePtr(); }
    void SetValue(int steps);
    kestra::DelayBoxRules Rules()
    {
        return {m_holder, kestra::g_model.delayUnit, kestra::g_model.maxDelay, false};
    }

private:
    kestra::DelayHolder m_holder;
};

// ---- Levels ------------------------------------------------------------------

// CH7 to CH16 in the main window (input mask 0) and the mix dialog's cells.
class CEditGain : public CEntryBox<CEditGain, kestra::controls::MAP_EDIT_FOCUS | kestra::controls::MAP_KILL_FOCUS> {
public:
    void SetChannel(int channel, int inputMask)
    {
        m_channel = channel;
        m_inputMask = inputMask;
    }
    kestra::LevelBoxRules Rules() { return {kestra::g_model, m_channel, m_inputMask, false}; }

private:
    int m_channel = 0;
    int m_inputMask = 0;
};

// CH1 to CH6 in the main window, the channel fixed in the class.
template <int Channel>
class CFixedGainEdit : public CEntryBox<CFixedGainEdit<Channel>, kestra::controls::MAP_EDIT_FOCUS> {
public:
    static constexpr int kLinkedControls = 17;
    // The six level sliders, the five other level boxes and the six mute
    // buttons of CH1 to CH6; kept as handed over.
    void SetLinkedControls(CWnd* const (&controls)[kLinkedControls])
    {
        for (int i = 0; i < kLinkedControls; ++i) m_linked[i] = controls[i];
    }
    kestra::LevelBoxRules Rules() { return {kestra::g_model, Channel, 0, true}; }

private:
    CWnd* m_linked[kLinkedControls] = {};
};
using CEditGainFL = CFixedGainEdit<0>;
using CEditGainFR = CFixedGainEdit<1>;
using CEditGainRL = CFixedGainEdit<2>;
using CEditGainRR = CFixedGainEdit<3>;
using CEditGainCenter = CFixedGainEdit<4>;
using CEditGainSubwoofer = CFixedGainEdit<5>;

// The master volume box; it keeps its slider and mute button in step.
class CEditSystemVol : public CEntryBox<CEditSystemVol, 0> {
public:
    void SetLinkedControls(CNewSliderCtrl* slider, CWnd* muteButton)
    {
        m_slider = slider;
        m_muteButton = muteButton;
    }
    CNewSliderCtrl* Slider() { return m_slider; }
    CWnd* MuteButton() { return m_muteButton; }
    // Bit 6 of the mute word and the button's caption follow the volume.
    void UpdateMuteButton();
    kestra::MasterBoxRules Rules() { return kestra::MasterBoxRules(kestra::g_model); }

private:
    CNewSliderCtrl* m_slider = nullptr;
    CWnd* m_muteButton = nullptr;
};

// The Setup dialog's boxes: they forward their keys to the dialog.
template <bool Seconds>
class CForwardingEdit : public CEntryBox<CForwardingEdit<Seconds>, kestra::controls::MAP_KILL_FOCUS> {
public:
    kestra::ForwardingBoxRules Rules() { return kestra::ForwardingBoxRules(Seconds); }
};
using CEditVol = CForwardingEdit<false>;
using CNewEdit = CForwardingEdit<true>;

// One row of the equaliser grid: the 31 boxes of a family, band 1 first.
template <template <int> class Box, class = std::make_integer_sequence<int, kestra::BAND_COUNT>>
class CBandEditRow;
template <template <int> class Box, int... I>
class CBandEditRow<Box, std::integer_sequence<int, I...>> {
public:
    CEdit& operator[](int band)
    {
        CEdit* const boxes[] = {&std::get<I>(m_boxes)...};
        return *boxes[band];
    }
    // f(box, band index) for each box in band order.
    template <class F>
    void ForEach(F f)
    {
        (f(std::get<I>(m_boxes), I), ...);
    }

private:
    std::tuple<Box<I + 1>...> m_boxes;
};
