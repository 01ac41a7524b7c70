/*
 * Parses, steps and mirrors channel levels, mix levels and master volume in the model. All these
 * values are attenuations: 0 is loudest, and larger numbers run down to an OFF value. Parsers
 * return std::nullopt on refusal. Bridged partners (channel ^ 1) copy each change, Sub Setup
 * members copy the lowest channel's gain, and mute bits follow whether a level has reached OFF.
 */
#include "channels/levels.h"

#include <cctype>
#include <cmath>

#include "model/keys.h"
#include "model/values.h"
#include "routing/mix_slot.h"

namespace kestra {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool IsOff(const std::string& text)
{
    // Exactly three characters, "off" in any letter case.
    return text.size() == 3 && std::toupper(static_cast<unsigned char>(text[0])) == 'O' &&
           std::toupper(static_cast<unsigned char>(text[1])) == 'F' &&
           std::toupper(static_cast<unsigned char>(text[2])) == 'F';
}


// A typed channel level in tenths of dB of attenuation, or nothing when refused.
std::optional<int> ParseChannelLevel(const std::string& text)
{
    if (IsOff(text)) return GAIN_OFF;
    // Only the first five characters count, so "-12.5dB" is read as "-12.5".
    const std::string counted = text.substr(0, 5);
    const bool negative = !counted.empty() && counted[0] == '-';
    const std::string number = negative ? counted.substr(1) : counted;
    for (char ch : number)
        if (!IsDigit(ch) && ch != '.') return std::nullopt;
    const size_t point = number.rfind('.');
    const bool hasPoint = point != std::string::npos;
    if (hasPoint && point == 0) return std::nullopt;
    const size_t n = number.size();
    // Two whole digits must not exceed 60. Texts longer than three characters need a point at
    // index 1 or 2, so "-7.5" passes.
    if ((n == 2 && !hasPoint) || (n == 3 && hasPoint && point == 2)) {
        const int two = (number[0] - '0') * 10 + (number[1] - '0');
        if (two < 0 || two > 60) return std::nullopt;
    } else if (n > 3 && (!hasPoint || point > 2)) {
        return std::nullopt;
    }
    const double tenths = ReadLeadingDecimal(number) * 10.0;
    // Levels are attenuations: a positive text can only name 0 dB.
    if (negative ? tenths > GAIN_OFF : tenths != 0.0) return std::nullopt;
    return static_cast<int>(std::trunc(tenths));
}

LevelView ShowLevel(const Model& m, int channel, MuteChange mute)
{
    LevelView v;
    v.channel = channel;
    v.position = m.channelGain[channel];
    FormatChannelGain(v.text, m, channel);
    v.mute = mute;
    return v;
}

}  // namespace

// Pairs channels 0 with 1, 2 with 3, and so on.
int PartnerOf(int channel) { return channel ^ 1; }

bool IsBridged(const Model& m, int channel) { return m.bridgeMode[channel / 2] == BRIDGE_BASIS_FIRST; }

std::optional<int> ParseShortLevel(const std::string& text, bool cutAtD)
{
    // The length check comes before the cut at 'd', so "-6d" gives 6 but "-6dB" is refused.
    if (text.size() > 3) return std::nullopt;
    std::string t = text;
    if (cutAtD) t = t.substr(0, t.find('d'));
    if (IsOff(t)) return MASTER_VOLUME_OFF;
    // "-12" yields 12, which must stay below MASTER_VOLUME_OFF; "-7" yields 7, and "0" yields 0.
    if (t.size() == 3 && t[0] == '-' && IsDigit(t[1]) && IsDigit(t[2])) {
        const int value = (t[1] - '0') * 10 + (t[2] - '0');
        if (value >= MASTER_VOLUME_OFF) return std::nullopt;
        return value;
    }
    if (t.size() == 2 && t[0] == '-' && IsDigit(t[1])) return t[1] - '0';
    if (t == "0") return 0;
    return std::nullopt;
}

int ParseLevelText(Model& m, const std::string& text, int channel, int inputMask)
{
    if (inputMask != 0) {
        // The mix form: whole dB, and nothing longer than three characters is taken.
        const std::optional<int> level = ParseShortLevel(text, true);
        if (!level) return 0;
        // A mix level is stored per output channel and per slot derived from the input mask.
        int& stored = m.mixLevel[channel][MixSlotFromInputMask(static_cast<uint32_t>(inputMask))];
        if (*level == stored) return 0;
        stored = *level;
        return 1;
    }
    const std::optional<int> level = ParseChannelLevel(text);
    // Returns 0 for a refused or unchanged level, and 1 when the model changed.
    if (!level || *level == m.channelGain[channel]) return 0;
    m.channelGain[channel] = *level;
    if (IsBridged(m, channel)) m.channelGain[PartnerOf(channel)] = *level;
    return 1;
}

int StepLevel(Model& m, int key, int channel, int inputMask)
{
    const bool mix = inputMask != 0;
    int& level = mix ? m.mixLevel[channel][MixSlotFromInputMask(static_cast<uint32_t>(inputMask))]
                     : m.channelGain[channel];
    const int bottom = mix ? MIX_LEVEL_OFF : GAIN_OFF;
    if (key == VKEY_DOWN) {
        // Down adds attenuation until the bottom value; Up removes it until 0.
        if (level >= bottom) return 0;
        ++level;
    } else if (key == VKEY_UP) {
        if (level <= 0) return 0;
        --level;
    }
    // Mix levels are never bridged; channel gains copy to a bridged partner.
    if (!mix && IsBridged(m, channel)) m.channelGain[PartnerOf(channel)] = level;
    return 1;
}

MuteChange SyncMuteButton(Model& m, int channel)
{
    const int bit = ChannelMuteBit(channel);
    const bool muted = (m.muteMask & bit) != 0;
    // A channel at GAIN_OFF gains its mute bit, and leaving GAIN_OFF clears it. The return says
    // which way the button changed.
    if (!muted && m.channelGain[channel] == GAIN_OFF) {
        m.muteMask |= bit;
        return MuteChange::Muted;
    }
    if (muted && m.channelGain[channel] != GAIN_OFF) {
        m.muteMask &= ~bit;
        return MuteChange::Unmuted;
    }
    return MuteChange::None;
}

MuteChange SyncMasterMute(Model& m)
{
    if (m.masterVolume == MASTER_VOLUME_OFF) {
        if (m.muteMask & MUTE_BIT_MASTER) return MuteChange::None;
        m.muteMask |= MUTE_BIT_MASTER;
        return MuteChange::Muted;
    }
    if (!(m.muteMask & MUTE_BIT_MASTER)) return MuteChange::None;
    m.muteMask &= ~MUTE_BIT_MASTER;
    return MuteChange::Unmuted;
}

std::vector<LevelView> CopyGainToSubSetup(Model& m, int channel)
{
    std::vector<LevelView> out;
    // A channel outside the Sub Setup set copies nothing. Members that already match are skipped
    // and not reported.
    if (!(m.subSetupMask & (1u << channel))) return out;
    for (int a = 0; a < CHANNEL_COUNT; ++a) {
        if (a == channel || !(m.subSetupMask & (1u << a)) || m.channelGain[a] == m.channelGain[channel]) continue;
        m.channelGain[a] = m.channelGain[channel];
        out.push_back(ShowLevel(m, a, SyncMuteButton(m, a)));
    }
    return out;
}

std::vector<LevelView> LevelStepViews(Model& m, int channel)
{
    std::vector<LevelView> out;
    // The partner's view comes first, then the channel's, then any Sub Setup members on firmware
    // newer than FIRMWARE_GANGS_AFTER.
    if (IsBridged(m, channel)) {
        const int partner = PartnerOf(channel);
        out.push_back(ShowLevel(m, partner, SyncMuteButton(m, partner)));
    }
    out.push_back(ShowLevel(m, channel, SyncMuteButton(m, channel)));
    if (m.firmwareDate > FIRMWARE_GANGS_AFTER) {
        std::vector<LevelView> gang = CopyGainToSubSetup(m, channel);
        out.insert(out.end(), gang.begin(), gang.end());
    }
    return out;
}

MasterView CommitMasterVolumeText(Model& m, const std::string& text)
{
    MasterView v;
    const std::optional<int> value = ParseShortLevel(text, true);
    // A refused or unchanged value leaves the position and mute at their defaults; the text is
    // always reformatted.
    if (value && *value != m.masterVolume) {
        m.masterVolume = *value;
        v.position = *value;
        v.mute = SyncMasterMute(m);
    }
    FormatMasterVolume(v.text, m);
    return v;
}

}  // namespace kestra
