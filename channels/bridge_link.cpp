#include "channels/bridge_link.h"

#include <cstddef>
#include <string>

#include "model/values.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/button_faces.h"

namespace kestra {

namespace {

size_t At(int index) { return static_cast<size_t>(index); }

void Add(EqView& view, EqViewCommand::Kind kind, int id = 0, int value = 0)
{
    view.push_back({kind, id, value, {}});
}

// The equaliser and crossover a bridge or a link group shares, with the
// graph's copies; the Q step positions and the bypass backups stay.
void CopyEqAndCrossover(Model& m, int from, int to)
{
    m.hpfFreq[to] = m.hpfFreq[from];
    m.graphHpfFreq[to] = m.hpfFreq[from];
    m.hpfType[to] = m.hpfType[from];
    m.hpfSlope[to] = m.hpfSlope[from];
    m.lpfFreq[to] = m.lpfFreq[from];
    m.graphLpfFreq[to] = m.lpfFreq[from];
    m.lpfType[to] = m.lpfType[from];
    m.lpfSlope[to] = m.lpfSlope[from];
    for (int b = 0; b < BAND_COUNT; ++b) {
        m.eqGain[to][b] = m.eqGain[from][b];
        m.graphEqGain[to][b] = m.eqGain[from][b];
        m.eqFreq[to][b] = m.eqFreq[from][b];
        m.graphEqFreq[to][b] = m.eqFreq[from][b];
        m.eqQ[to][b] = m.eqQ[from][b];
        m.graphEqQ[to][b] = m.eqQ[from][b];
    }
}

// Switching pair on: A's level, mute, crossover, phase, routing, delay and
// equaliser go to B, and A becomes the current channel.
void CopyFirstToSecond(Model& m, int a, int b, EqView& view)
{
    const int level = m.channelGain[a];
    m.channelGain[b] = level;
    view.push_back({EqViewCommand::SET_SLIDER_POS, res::LEVEL_SLIDER_IDS[At(b)], level, {}});
    std::string text;
    FormatChannelGain(text, m, b);
    for (int c : {a, b}) view.push_back({EqViewCommand::SET_TEXT, res::GAIN_EDIT_IDS[At(c)], 0, text});
    Add(view, EqViewCommand::SELECT_ALL_TEXT, res::GAIN_EDIT_IDS[At(a)]);
    Add(view, EqViewCommand::SET_FOCUS, res::GAIN_EDIT_IDS[At(a)]);
    // B's saved level and A's bit stay as they were.
    WriteMuteBit(m, b, level == GAIN_OFF, view);
    WritePhaseBit(m, b, (m.phaseMask >> a) & 1, view);

    const int differs = m.routing[a] ^ m.routing[b];
    for (int i = 0; i < INPUT_COUNT; ++i)
        if ((differs >> i) & 1) Add(view, EqViewCommand::INVALIDATE, res::ROUTING_CELL_IDS[At(b)][At(i)]);
    m.routing[b] = m.routing[a];

    // Set without a change message, so no delay group moves.
    if (m.delay[b].GetValue() != m.delay[a].GetValue()) {
        m.delay[b].SetValue(m.delay[a].GetValue());
        Add(view, EqViewCommand::REFRESH_DELAY_TEXT, 0, b);
    }
    m.currentChannel = a;
    CopyEqAndCrossover(m, a, b);
    Add(view, EqViewCommand::REFRESH_EQ_CONTROLS);
    Add(view, EqViewCommand::REFRESH_GRAPH, 0, 1);
}

int ChannelOfBit(unsigned channelBit)
{
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        if (channelBit == (1u << c)) return c;
    return -1;
}

}  // namespace

std::optional<StripQuestion> BridgeQuestion(const Model& m, int pair)
{
    if (m.bridgeMode[pair] != BRIDGE_OFF) return std::nullopt;
    return StripQuestion{IDS_CONFIRM_BRIDGE, 2 * pair, 2 * pair + 1};
}

EqView ToggleBridge(Model& m, int pair, Answer answer)
{
    EqView view;
    if (m.bridgeMode[pair] != BRIDGE_OFF) {
        // A read-back may have bridged the pair while the question was up:
        // the answer was to a question that no longer stands.
        if (answer == Answer::NOT_ASKED) m.bridgeMode[pair] = BRIDGE_OFF;
    } else if (answer == Answer::YES) {
        m.bridgeMode[pair] = BRIDGE_BASIS_FIRST;
        CopyFirstToSecond(m, 2 * pair, 2 * pair + 1, view);
    }
    Add(view, EqViewCommand::REDRAW_CHANNEL_BUTTONS);
    Add(view, EqViewCommand::INVALIDATE, res::BRIDGE_BUTTON_IDS[At(pair)]);
    return view;
}

int SelectQuadBridge(Model& m, int selection)
{
    m.quadBridgeMode = selection;
    return selection;
}

std::optional<StripQuestion> LinkQuestion(const Model& m, unsigned channelBit)
{
    const int c = ChannelOfBit(channelBit);
    const int cur = m.currentChannel;
    if (c < 0 || LinkGroupOf(m, channelBit) >= 0) return std::nullopt;
    if (LinkGroupOf(m, 1u << cur) < 0 && c == cur) return std::nullopt;
    // The current channel is named, though members take the leader's settings.
    return StripQuestion{IDS_CONFIRM_LINK, cur, c};
}

EqView ToggleLinkMember(Model& m, unsigned channelBit, Answer answer)
{
    EqView view;
    const int c = ChannelOfBit(channelBit);
    if (c < 0) return view;
    const bool asked = answer != Answer::NOT_ASKED;
    // The groups may have changed while the question was up; the answer then
    // stands for nothing.
    if (asked != LinkQuestion(m, channelBit).has_value()) return view;
    if (asked && answer != Answer::YES) return view;
    const int g = LinkGroupOf(m, channelBit);
    if (g >= 0 && g == c) {
        for (int k = 0; k < CHANNEL_COUNT; ++k)
            if ((m.linkGroups[g] >> k) & 1) {
                m.linkGroups[g] &= ~(1 << k);
                Add(view, EqViewCommand::INVALIDATE, res::LINK_BUTTON_IDS[At(k)]);
            }
        m.linkGroups[g] = 0;
    } else if (g >= 0) {
        m.linkGroups[g] &= ~(1 << c);
        Add(view, EqViewCommand::INVALIDATE, res::LINK_BUTTON_IDS[At(c)]);
    } else {
        const int cur = m.currentChannel;
        int leader = LinkGroupOf(m, 1u << cur);
        if (leader >= 0) {
            m.linkGroups[leader] |= 1 << c;
            Add(view, EqViewCommand::INVALIDATE, res::LINK_BUTTON_IDS[At(c)]);
        } else {
            leader = cur;
            m.linkGroups[leader] |= (1 << c) | (1 << cur);
            Add(view, EqViewCommand::INVALIDATE, res::LINK_BUTTON_IDS[At(c)]);
            if (cur != c) Add(view, EqViewCommand::INVALIDATE, res::LINK_BUTTON_IDS[At(cur)]);
        }
        const EqView copies = CopyLeaderSettings(m, leader);
        view.insert(view.end(), copies.begin(), copies.end());
    }
    Add(view, EqViewCommand::REDRAW_CHANNEL_BUTTONS);
    return view;
}

EqView CopyLeaderSettings(Model& m, int g)
{
    EqView view;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        if (i == g || !((m.linkGroups[g] >> i) & 1)) continue;
        CopyEqAndCrossover(m, g, i);
        Add(view, EqViewCommand::REFRESH_GRAPH, 0, 1);
    }
    return view;
}

}  // namespace kestra
