// What every numeric entry box does with its input, as a portable rule: an
// event goes in (a key down or up, a wheel turn, a click, a focus request,
// a key seen before dispatch, the loss of the focus), and the model writes
// happen here while the window gets back an ordered list of what to show or
// send. The window side only carries the list out, in order, and always
// passes the message on where the rules say so.
#pragma once

#include <string>
#include <vector>

namespace kestra {

// The custom messages a box sends, by value (WM_USER + n), so that the rules
// can name them; the window side checks them against its own list.
constexpr unsigned MSG_EDIT_FOCUS = 0x400 + 100;
constexpr unsigned MSG_LEVEL_STEP = 0x400 + 104;
constexpr unsigned MSG_LEVEL_COMMIT = 0x400 + 105;
constexpr unsigned MSG_DELAY_CHANGED = 0x400 + 113;
constexpr unsigned MSG_SECONDS_STEP = 0x400 + 121;
constexpr unsigned MSG_SECONDS_COMMIT = 0x400 + 122;

// The boxes of the main window by row and index (band or channel).
enum class BoxRow { BandFreq, BandGain, BandQ, HighPassFreq, LowPassFreq, Delay, Level };
struct BoxRef {
    BoxRow row = BoxRow::BandFreq;
    int index = 0;
    bool operator==(const BoxRef&) const = default;
};

enum class BoxInput {
    KeyDown,       // WM_KEYDOWN reaching the box
    KeyUp,         // WM_KEYUP reaching the box
    Wheel,         // WM_MOUSEWHEEL; `focused` says whether the box has the focus
    Click,         // WM_LBUTTONDOWN
    FocusRequest,  // WM_EDIT_FOCUS sent to the box
    PreKeyDown,    // a WM_KEYDOWN seen before dispatch; Enter carries the box's text
    PreKeyUp,      // a WM_KEYUP seen before dispatch
    KillFocus,     // WM_KILLFOCUS, after the default processing
};

struct BoxEvent {
    BoxInput input = BoxInput::KeyDown;
    int key = 0;
    int delta = 0;
    bool focused = false;
    std::string text{};
};

// Where a box's message goes: the application's main window or the box's parent.
enum class MessageTarget { MainWindow, Parent };

struct BoxCommand {
    enum Kind {
        SetText,       // text
        SelectAll,     // scroll: scroll the caret into view
        TakeFocus,
        SetSlider,     // value: the linked slider's position, then its repaint
        MuteCaption,   // value: 1 muted, 0 not muted (the linked mute button)
        Send,          // message, wParam, lParam to target, synchronously
        FocusBox,      // box: send it the focus request
    };
    Kind kind = SetText;
    std::string text;
    bool scroll = false;
    int value = 0;
    unsigned message = 0;
    int wParam = 0;
    int lParam = 0;
    MessageTarget target = MessageTarget::MainWindow;
    BoxRef box;

    bool operator==(const BoxCommand&) const = default;
};

struct BoxReaction {
    std::vector<BoxCommand> commands;
    // Whether the message then goes to the default processing (or, before
    // dispatch, on its way): never for a click or a focus request.
    bool passOn = true;
};

BoxCommand SetTextCommand(std::string text);
BoxCommand SelectAllCommand(bool scroll);
BoxCommand TakeFocusCommand();
BoxCommand SliderCommand(int position);
BoxCommand MuteCaptionCommand(bool muted);
BoxCommand SendCommand(unsigned message, int wParam, int lParam, MessageTarget target);
BoxCommand FocusBoxCommand(BoxRef box);

// One family's behaviour; the shared conventions are in React below.
class BoxRules {
public:
    virtual ~BoxRules() = default;
    // One step of Up or Down (a wheel notch arrives as the key of its direction).
    virtual void Step(int key, bool byWheel, std::vector<BoxCommand>& out) = 0;
    virtual void KeyUp(int key, std::vector<BoxCommand>& out);
    // Enter, with the box's text.
    virtual void Enter(const std::string& text, std::vector<BoxCommand>& out) = 0;
    virtual void EnterUp(std::vector<BoxCommand>& out) {}
    // Right, Left, Page Down or Page Up before dispatch.
    virtual void Move(int key, std::vector<BoxCommand>& out) {}
    virtual void KillFocus(std::vector<BoxCommand>& out) {}
    virtual bool TakesFocusRequests() const { return true; }
};

BoxReaction React(BoxRules& rules, const BoxEvent& event);

}  // namespace kestra
