// Channel levels with their mute state, the input mix levels of the mix
// form, and the master volume: typed texts, arrow steps and what the channel
// strip shows after a change.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/model.h"

namespace kestra {

constexpr int MIX_LEVEL_OFF = 60;
// Firmware dated after this gangs the Sub Setup levels and moves delay groups.
constexpr int FIRMWARE_GANGS_AFTER = 201006;

int PartnerOf(int channel);
bool IsBridged(const Model& m, int channel);

// A typed level: a channel level (inputMask 0) or the mix level of one input
// in a channel. 1 when it stored a new value (a channel level also in its
// bridged partner), 0 when it refused the text or named the stored value.
int ParseLevelText(Model& m, const std::string& text, int channel, int inputMask);
// One arrow step of a level (Down adds attenuation); 0 at a bound.
int StepLevel(Model& m, int key, int channel, int inputMask);

// A short attenuation text in whole dB: "OFF" in any case (60), "-dd" below
// 60, "-d", or "0"; nothing longer than three characters. With cutAtD the
// text ends at its first 'd' ("0dB" reads as "0").
std::optional<int> ParseShortLevel(const std::string& text, bool cutAtD);

enum class MuteChange { None, Muted, Unmuted };
// Brings a channel's mute bit in line with its level (600 is muted); the
// mute button's caption follows the returned change in the same step.
MuteChange SyncMuteButton(Model& m, int channel);
// The same for the master: bit 6 follows a master volume of 60.
MuteChange SyncMasterMute(Model& m);

// What one channel's slider, level box and mute button show.
struct LevelView {
    int channel = 0;
    int position = 0;
    std::string text;
    MuteChange mute = MuteChange::None;
};
// The Sub Setup gang: every other member takes the channel's level; the
// members changed, in channel order. Nothing when the channel is no member.
std::vector<LevelView> CopyGainToSubSetup(Model& m, int channel);
// After a channel's level changed: its bridged partner first, then the
// channel, then (on firmware that gangs them) the Sub Setup members.
std::vector<LevelView> LevelStepViews(Model& m, int channel);

// What the master slider, box and mute button show after a typed value.
struct MasterView {
    std::optional<int> position;  // the slider moves only on a stored value
    MuteChange mute = MuteChange::None;
    std::string text;
};
// The master box left with a typed text.
MasterView CommitMasterVolumeText(Model& m, const std::string& text);

}  // namespace kestra
