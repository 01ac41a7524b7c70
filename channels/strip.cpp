/*
 * Turns clicks and slider moves on the channel strip into model writes plus an ordered list of
 * view commands (EqView) that the window applies afterwards. Each entry point builds a fresh
 * EqView, writes levels, mute and phase masks in the Model, and appends slider, box and caption
 * commands in the order they should be shown. A bridged partner is handled in the same call as its
 * channel. WriteMuteBit and WritePhaseBit pair a mask write with its caption command so the bit
 * and the caption never disagree. Channel level changes end with the Sub Setup gang when the
 * firmware date is past FIRMWARE_GANGS_AFTER.
 */
#include "channels/strip.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "model/values.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

// Converts a channel index to a size_t position in the per-channel control-ID tables; no range
// check is made here.
size_t At(int channel) { return static_cast<size_t>(channel); }

void Add(EqView& view, EqViewCommand::Kind kind, int id, int value = 0, std::string text = {})
{
    // Appends one command; value defaults to 0 and text to empty for kinds that need only the
    // control ID, such as INVALIDATE.
    view.push_back({kind, id, value, std::move(text)});
}

// The caption follows the bit the caller has just written.
void MuteCaption(EqView& view, int id, bool muted)
{
    // SET_TEXT writes the caption, then INVALIDATE asks for a repaint of the button.
    Add(view, EqViewCommand::SET_TEXT, id, 0, muted ? MUTED_CAPTION : NOT_MUTED_CAPTION);
    Add(view, EqViewCommand::INVALIDATE, id);
}

void ShowSlider(EqView& view, int channel, int position)
{
    Add(view, EqViewCommand::SET_SLIDER_POS, res::LEVEL_SLIDER_IDS[At(channel)], position);
}

void ShowBox(const Model& m, EqView& view, int channel)
{
    std::string text;
    // The box text is formatted from the model, so this must run after the new level is stored.
    FormatChannelGain(text, m, channel);
    Add(view, EqViewCommand::SET_TEXT, res::GAIN_EDIT_IDS[At(channel)], 0, std::move(text));
}

void AppendSubSetup(Model& m, int channel, EqView& view)
{
    // Only firmware dated after FIRMWARE_GANGS_AFTER gangs the levels: a date of 201007 copies the
    // channel's level to the other Sub Setup members and shows each of them, while 201006 adds
    // nothing.
    if (m.firmwareDate > FIRMWARE_GANGS_AFTER) AppendLevelViews(view, CopyGainToSubSetup(m, channel));
}

void AppendMasterMute(EqView& view, MuteChange change)
{
    // None appends nothing, so the master caption is rewritten only when the bit actually flipped.
    if (change != MuteChange::None) MuteCaption(view, IDC_MASTER_MUTE, change == MuteChange::Muted);
}

void ShowMasterBox(const Model& m, EqView& view)
{
    std::string text;
    FormatMasterVolume(text, m);
    Add(view, EqViewCommand::SET_TEXT, IDC_MASTER_EDIT, 0, std::move(text));
}

}  // namespace

void WriteMuteBit(Model& m, int channel, bool muted, EqView& view)
{
    const int bit = ChannelMuteBit(channel);
    // Sets or clears only this channel's bit from ChannelMuteBit; all other bits, the master's
    // included, are kept.
    m.muteMask = muted ? m.muteMask | bit : m.muteMask & ~bit;
    MuteCaption(view, res::MUTE_BUTTON_IDS[At(channel)], muted);
}

void WritePhaseBit(Model& m, int channel, bool inverted, EqView& view)
{
    // Phase bits sit directly at bit position channel, so channel 3 is 0x8; mute bits instead come
    // from ChannelMuteBit.
    m.phaseMask = inverted ? m.phaseMask | (1 << channel) : m.phaseMask & ~(1 << channel);
    const int id = res::PHASE_BUTTON_IDS[At(channel)];
    // SET_STRING carries a string-table ID in value rather than a text.
    Add(view, EqViewCommand::SET_STRING, id, inverted ? IDS_PHASE_INVERTED : IDS_PHASE_NORMAL);
    Add(view, EqViewCommand::INVALIDATE, id);
}

void AppendLevelViews(EqView& view, const std::vector<LevelView>& levels)
{
    // Each view yields its slider, then its box text, then a mute caption only when its mute
    // changed, keeping the vector's order.
    for (const LevelView& v : levels) {
        ShowSlider(view, v.channel, v.position);
        Add(view, EqViewCommand::SET_TEXT, res::GAIN_EDIT_IDS[At(v.channel)], 0, v.text);
        if (v.mute != MuteChange::None) MuteCaption(view, res::MUTE_BUTTON_IDS[At(v.channel)], v.mute == MuteChange::Muted);
    }
}

EqView ClickMute(Model& m, int c)
{
    EqView view;
    // The click toggles: a clear bit means this click mutes, a set bit means it unmutes.
    const bool mute = (m.muteMask & ChannelMuteBit(c)) == 0;
    const bool bridged = IsBridged(m, c);
    const int p = PartnerOf(c);
    WriteMuteBit(m, c, mute, view);
    if (mute) {
        // The level in force is saved before forcing GAIN_OFF, so the matching unmute restores it;
        // a level of 120 becomes 600 with 120 saved.
        m.mutedGain[c] = m.channelGain[c];
        m.channelGain[c] = GAIN_OFF;
    } else {
        // Unmuting takes the saved level back and leaves mutedGain as it was.
        m.channelGain[c] = m.mutedGain[c];
    }
    if (bridged) {
        // The partner goes with the click whatever its own state was.
        if (mute) {
            m.mutedGain[p] = m.channelGain[p];
            m.channelGain[p] = GAIN_OFF;
        } else {
            m.channelGain[p] = m.mutedGain[p];
        }
        // The partner's box and slider are written before its mute caption and before the
        // channel's own slider and box.
        ShowBox(m, view, p);
        ShowSlider(view, p, m.channelGain[p]);
        WriteMuteBit(m, p, mute, view);
    }
    ShowSlider(view, c, m.channelGain[c]);
    ShowBox(m, view, c);
    // The Sub Setup members follow the level of c just written above.
    AppendSubSetup(m, c, view);
    return view;
}

EqView MoveChannelSlider(Model& m, int c, int position)
{
    EqView view;
    // Out-of-range positions are pinned to 0 .. GAIN_OFF; a position of 650 stores 600 and counts
    // as off.
    const int level = std::clamp(position, 0, GAIN_OFF);
    // Read before the write, so a move away from off can tell whether a mute bit has to be
    // cleared.
    const bool wasMuted = (m.muteMask & ChannelMuteBit(c)) != 0;
    m.channelGain[c] = level;
    std::vector<int> shown{c};
    if (IsBridged(m, c)) {
        const int p = PartnerOf(c);
        m.channelGain[p] = level;
        shown.push_back(p);
        ShowBox(m, view, c);
        ShowBox(m, view, p);
        ShowSlider(view, c, level);
        ShowSlider(view, p, level);
    } else {
        // Unbridged, only the box is written; the moved slider is not sent its position back.
        ShowBox(m, view, c);
    }
    // Only a bit the moved channel had set is cleared, in the partner too.
    if (level == GAIN_OFF || wasMuted)
        for (int s : shown) WriteMuteBit(m, s, level == GAIN_OFF, view);
    AppendSubSetup(m, c, view);
    const int box = res::GAIN_EDIT_IDS[At(c)];
    // The box's text is selected and focused, so a typed value replaces it.
    Add(view, EqViewCommand::SELECT_ALL_TEXT, box);
    Add(view, EqViewCommand::SET_FOCUS, box);
    return view;
}

EqView ClickMasterMute(Model& m)
{
    EqView view;
    // Muting saves the current master volume and stores MASTER_VOLUME_OFF; unmuting restores the
    // saved value, so the box and slider are written after either branch.
    if ((m.muteMask & MUTE_BIT_MASTER) == 0) {
        m.muteMask |= MUTE_BIT_MASTER;
        AppendMasterMute(view, MuteChange::Muted);
        m.savedMasterVolume = m.masterVolume;
        m.masterVolume = MASTER_VOLUME_OFF;
    } else {
        m.muteMask &= ~MUTE_BIT_MASTER;
        AppendMasterMute(view, MuteChange::Unmuted);
        m.masterVolume = m.savedMasterVolume;
    }
    ShowMasterBox(m, view);
    Add(view, EqViewCommand::SET_SLIDER_POS, IDC_MASTER_SLIDER, m.masterVolume);
    return view;
}

EqView MoveMasterSlider(Model& m, int position)
{
    EqView view;
    // Clamped to 0 .. MASTER_VOLUME_OFF; the mute caption, if SyncMasterMute changes the bit,
    // follows the focus commands.
    m.masterVolume = std::clamp(position, 0, MASTER_VOLUME_OFF);
    ShowMasterBox(m, view);
    Add(view, EqViewCommand::SELECT_ALL_TEXT, IDC_MASTER_EDIT);
    Add(view, EqViewCommand::SET_FOCUS, IDC_MASTER_EDIT);
    AppendMasterMute(view, SyncMasterMute(m));
    return view;
}

EqView ClickPhase(Model& m, int c)
{
    EqView view;
    // The new state is the inverse of c's bit; a bridged partner takes that same state even if its
    // own bit differed.
    const bool invert = ((m.phaseMask >> c) & 1) == 0;
    std::vector<int> set{c};
    if (IsBridged(m, c)) set.push_back(PartnerOf(c));
    for (int s : set) WritePhaseBit(m, s, invert, view);
    return view;
}

EqView SetChannelGain(Model& m, int c, int value)
{
    EqView view;
    // An out-of-range value returns an empty view and leaves the model untouched; no box, mute bit
    // or partner is written here.
    if (value < 0 || value > GAIN_OFF) return view;
    m.channelGain[c] = value;
    ShowSlider(view, c, value);
    return view;
}

}  // namespace kestra
