/*
 * Builds the start-up routing of a Model from a per-type table, and maps a routing label's control
 * id to the input source that lights it. Each routing word is an InputChannel bit mask: one
 * high-level input bit plus either the left or the right stereo set.
 */
#include "routing/default_routing.h"

#include <array>
#include <cstddef>

#include "res/control_ids.h"

namespace kestra {

namespace {

constexpr int LEFT_SET = 0x540;   // AUX1, optical left, Bluetooth left
constexpr int RIGHT_SET = 0xA80;  // AUX2, optical right, Bluetooth right

// InputChannel bit of high-level input Hi.n (1..12).
constexpr int HighLevelBit(int n)
{
    // Bits follow InputChannel order, where the AUX and digital pairs sit in between: Hi.3 is bit
    // 2, Hi.8 is 8 + 5 = bit 13, and Hi.10 is 10 + 7 = bit 17.
    if (n <= 6) return 1 << (n - 1);
    if (n <= 8) return 1 << (n + 5);   // Hi.7, Hi.8: 12, 13
    return 1 << (n + 7);               // Hi.9..Hi.12: 16..19
}

// Odd n takes LEFT_SET and even n takes RIGHT_SET: n = 7 gives bit 12 with LEFT_SET, and n = 2
// gives bit 1 with RIGHT_SET.
constexpr int DefaultWord(int n) { return HighLevelBit(n) | (n % 2 ? LEFT_SET : RIGHT_SET); }

struct TypeRouting {
    int outputs;
    int highLevelInputs;
};
// [DeviceType]: outputs and high-level inputs.
constexpr std::array<TypeRouting, 5> TYPE_ROUTING = {{{6, 4}, {8, 6}, {12, 8}, {10, 8}, {16, 12}}};

}  // namespace

void SetDefaultRouting(Model& m)
{
    const int type = m.deviceType >= 0 && m.deviceType < 5 ? m.deviceType : DEVICE_12CH;
    const TypeRouting& t = TYPE_ROUTING[static_cast<std::size_t>(type)];
    // For the 6-output row {6, 4}, outputs 0..5 get Hi.1, Hi.2, Hi.3, Hi.4, Hi.1, Hi.2, and every
    // later output gets 0.
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        m.routing[o] = o < t.outputs ? DefaultWord(o % t.highLevelInputs + 1) : 0;
}

int GetRoutingLabelSource(int controlId, int labelMode)
{
    // The first row and input whose id matches decides; input is the InputChannel index, and the
    // results are InputSource values.
    for (const auto& row : res::ROUTING_LABEL_IDS)
        for (int input = 0; input < INPUT_COUNT; ++input) {
            if (row[static_cast<std::size_t>(input)] != controlId)
                continue;
            if (input <= 5) return labelMode & 1 ? 7 : 1;
            if (input == 6 || input == 7) return 2;
            if (input == 8 || input == 9) return labelMode & 2 ? 8 : 5;
            if (input == 10 || input == 11) return 3;
            if (input == 12 || input == 13 || input >= 16) return 1;
            return 9;  // AUX3, AUX4
        }
    return 9;
}

}  // namespace kestra
