// The channel strip's buttons and sliders: mute, the level and master
// sliders, master mute and phase. Each writes the model and answers the
// window's work in order. A two-state button keeps its state as a bit of the
// model; its caption is written in the same step from the bit, so a click
// decides by the bit and the caption always names it.
#pragma once

#include <vector>

#include "channels/levels.h"
#include "eq/eq_view.h"
#include "model/model.h"

namespace kestra {

// The mute buttons' captions (UTF-8); never drawn, they name the state.
inline constexpr const char* MUTED_CAPTION = "静音";
inline constexpr const char* NOT_MUTED_CAPTION = "非静音";

// A question the window asks before an operation goes on: a string-table
// text with two %s, filled with the names of these two channels in order.
struct StripQuestion {
    int stringId = 0;
    int first = 0;
    int second = 0;
    bool operator==(const StripQuestion&) const = default;
};

// How the user answered the question the operation asked for, if any.
enum class Answer { NOT_ASKED, YES, NO };

// Channel c's mute bit, then its caption from it.
void WriteMuteBit(Model& m, int channel, bool muted, EqView& view);
// Channel c's phase bit, then its caption (string 124 set, 123 clear).
void WritePhaseBit(Model& m, int channel, bool inverted, EqView& view);
// The slider, box and mute caption of each view, in order.
void AppendLevelViews(EqView& view, const std::vector<LevelView>& levels);

// A click on channel c's mute button: mutes (saving the level) or unmutes
// (restoring it), its bridged partner with it; then the Sub Setup gang.
EqView ClickMute(Model& m, int channel);
// Channel c's level slider reported `position`, whatever the scroll code.
EqView MoveChannelSlider(Model& m, int channel, int position);
// Button 1060.
EqView ClickMasterMute(Model& m);
// Slider 1200 reported `position`.
EqView MoveMasterSlider(Model& m, int position);
// A click on channel c's phase button; a bridged partner takes the new state.
EqView ClickPhase(Model& m, int channel);
// A level from outside (a read-back, a file): stored with the slider only
// when it lies within 0 .. 600; any other value changes nothing.
EqView SetChannelGain(Model& m, int channel, int value);

}  // namespace kestra
