/*
 * Turns each input that reaches a numeric entry box into an ordered list of commands, by handing
 * the event to the family's BoxRules overrides chosen by its kind. The rules append to the
 * reaction's list, so the window carries commands out in the order they were pushed. The small
 * builders fill one command each and leave every other field at its default.
 */
#include "view/entry_box.h"

#include "model/keys.h"

namespace kestra {

namespace {

// Only the kind is set, so each builder's command differs from a default one only in the fields it
// writes, which keeps equality checks on commands exact.
BoxCommand Make(BoxCommand::Kind kind)
{
    BoxCommand c;
    c.kind = kind;
    return c;
}

}  // namespace

BoxCommand SetTextCommand(std::string text)
{
    BoxCommand c = Make(BoxCommand::SetText);
    c.text = std::move(text);
    return c;
}

BoxCommand SelectAllCommand(bool scroll)
{
    BoxCommand c = Make(BoxCommand::SelectAll);
    c.scroll = scroll;
    return c;
}

BoxCommand TakeFocusCommand() { return Make(BoxCommand::TakeFocus); }

BoxCommand SliderCommand(int position)
{
    BoxCommand c = Make(BoxCommand::SetSlider);
    c.value = position;
    return c;
}

// The mute state travels in the shared integer field, as 1 or 0.
BoxCommand MuteCaptionCommand(bool muted)
{
    BoxCommand c = Make(BoxCommand::MuteCaption);
    c.value = muted ? 1 : 0;
    return c;
}

BoxCommand FocusBoxCommand(BoxRef box)
{
    BoxCommand c = Make(BoxCommand::FocusBox);
    c.box = box;
    return c;
}

BoxCommand SendCommand(unsigned message, int wParam, int lParam, MessageTarget target)
{
    BoxCommand c = Make(BoxCommand::Send);
    c.message = message;
    c.wParam = wParam;
    c.lParam = lParam;
    c.target = target;
    return c;
}

void BoxRules::KeyUp(int key, std::vector<BoxCommand>& out)
{
    // Whatever the user types after stepping replaces the whole value.
    if (key == VKEY_UP || key == VKEY_DOWN) out.push_back(SelectAllCommand(false));
}

// A fresh reaction starts with passOn true and clears it only for a click or an accepted focus
// request; in both, TakeFocus is pushed before SelectAll, so the box has the focus when its text
// is selected.
BoxReaction React(BoxRules& rules, const BoxEvent& event)
{
    BoxReaction r;
    switch (event.input) {
    case BoxInput::KeyDown:
        // One step per key-down, auto-repeats included; the repeat count is not read.
        if (event.key == VKEY_UP || event.key == VKEY_DOWN) rules.Step(event.key, false, r.commands);
        break;
    case BoxInput::KeyUp:
        rules.KeyUp(event.key, r.commands);
        break;
    // A delta of twice WHEEL_NOTCH matches neither test and is dropped whole; a positive notch
    // steps as Up.
    case BoxInput::Wheel:
        // Only one notch at a time, and only over the box the user is typing in.
        if (event.focused && (event.delta == WHEEL_NOTCH || event.delta == -WHEEL_NOTCH))
            rules.Step(event.delta > 0 ? VKEY_UP : VKEY_DOWN, true, r.commands);
        break;
    case BoxInput::Click:
        // A click never places the caret: typing then replaces the whole value.
        r.commands.push_back(TakeFocusCommand());
        r.commands.push_back(SelectAllCommand(true));
        r.passOn = false;
        break;
    case BoxInput::FocusRequest:
        // When the family declines, no command is added and passOn stays true, so the request goes
        // on to the default processing.
        if (!rules.TakesFocusRequests()) break;
        r.commands.push_back(TakeFocusCommand());
        r.commands.push_back(SelectAllCommand(false));
        r.passOn = false;
        break;
    // Only Enter hands the event's text to the rules; any key not listed here yields no command
    // and is passed on.
    case BoxInput::PreKeyDown:
        if (event.key == VKEY_RETURN)
            rules.Enter(event.text, r.commands);
        else if (event.key == VKEY_RIGHT || event.key == VKEY_LEFT || event.key == VKEY_NEXT || event.key == VKEY_PRIOR)
            rules.Move(event.key, r.commands);
        break;
    case BoxInput::PreKeyUp:
        if (event.key == VKEY_RETURN) rules.EnterUp(r.commands);
        break;
    case BoxInput::KillFocus:
        rules.KillFocus(r.commands);
        break;
    }
    return r;
}

}  // namespace kestra
