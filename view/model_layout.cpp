#include "view/model_layout.h"

#include <array>
#include <cstddef>
#include <initializer_list>

#include "model/model.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "view/layout.h"
#include "view/layout_tables.h"

namespace kestra {

namespace {

size_t Index(int v) { return static_cast<size_t>(v); }

// The routing inputs each device type shows (AUX3 and AUX4 never).
constexpr uint32_t InputBits(std::initializer_list<int> inputs)
{
    uint32_t bits = 0;
    for (int j : inputs)
        bits |= 1u << j;
    return bits;
}
constexpr std::array<uint32_t, 5> SHOWN_INPUTS = {
    InputBits({0, 1, 2, 3, 6, 7, 10, 11}),
    InputBits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
    InputBits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
    InputBits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
    InputBits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19}),
};
// Cells of outputs 0-5 and labels of output 0 at these inputs exist on every
// device: the layout leaves them alone.
constexpr uint32_t ALWAYS_SHOWN_INPUTS = InputBits({0, 1, 2, 3, 10, 11});

// Input source -> combo item, per device type; -1: no item. Sources 0..8.
constexpr std::array<std::array<int, 9>, 5> SOURCE_ITEM = {{
    {-1, 0, 1, 2, -1, -1, -1, -1, -1},
    {-1, 0, 1, 2, 3, 3, -1, -1, -1},
    {-1, 0, 1, 2, -1, 3, -1, 4, 5},
    {-1, 0, 1, 2, 3, 3, -1, -1, -1},
    {-1, 0, 1, 2, -1, 3, -1, -1, -1},
}};

// Whether a device type cannot show a source, which then goes back to 1.
bool SourceReset(int type, int source)
{
    switch (type) {
    case DEVICE_6CH: return source > 3;
    case DEVICE_8CH:
    case DEVICE_10CH: return source > 5;
    case DEVICE_12CH: return source == 4 || source == 6;
    case DEVICE_16CH: return source == 4 || source > 5;
    default: return false;
    }
}

// Bridge pairs enabled with the B variant, as a mask of pairs.
unsigned EnabledBridgePairs(const LayoutSnapshot& s)
{
    if (s.modelVariantB != 1)
        return 0;
    switch (s.deviceType) {
    case DEVICE_6CH: return 0x03;
    case DEVICE_8CH: return s.deviceVariant == 1 ? 0x03 : 0x07;
    case DEVICE_12CH: return 0xFF;
    case DEVICE_10CH: return 0x0F;
    case DEVICE_16CH: return 0x3F;
    default: return 0;
    }
}

// Channels 6 to n-1 shown, n to 15 hidden; 0 to 5 exist on every device.
void ShowChannels(const res::ChannelIds& ids, int n, ModelLayout& out)
{
    for (size_t c = 6; c < ids.size(); ++c)
        out.show.emplace_back(ids[c], static_cast<int>(c) < n);
}

}  // namespace

LayoutSnapshot TakeLayoutSnapshot(const Model& m, int shownInputSource)
{
    LayoutSnapshot s;
    s.deviceType = m.deviceType;
    s.firmwareDate = m.firmwareDate;
    s.inputSource = m.inputSource;
    s.modelVariantB = m.modelVariantB;
    s.deviceVariant = m.deviceVariant;
    s.currentChannel = m.currentChannel;
    s.overlayMask = m.overlayMask;
    s.shownInputSource = shownInputSource;
    return s;
}

bool HasGroupTools(int deviceType, int firmwareDate)
{
    return firmwareDate > layout::LAST_FIRMWARE_WITHOUT_GROUP_TOOLS || deviceType == DEVICE_12CH ||
           deviceType == DEVICE_16CH;
}

std::vector<int> InputSourceComboItems(int deviceType)
{
    std::vector<int> items;
    const bool hlLevel = deviceType == DEVICE_8CH || deviceType == DEVICE_16CH;
    items.push_back(hlLevel ? IDS_SRC_HL_LEVEL : IDS_SRC_HIGH_LEVEL);
    items.push_back(IDS_SRC_AUX);
    items.push_back(IDS_SRC_BLUETOOTH);
    if (deviceType == DEVICE_8CH || deviceType == DEVICE_12CH || deviceType == DEVICE_10CH || deviceType == DEVICE_16CH)
        items.push_back(IDS_SRC_OPTICAL);
    if (deviceType == DEVICE_12CH) {
        items.push_back(IDS_SRC_LOW_LEVEL);
        items.push_back(IDS_SRC_COAXIAL);
    }
    return items;
}

ModelLayout DecideModelLayout(const LayoutSnapshot& s)
{
    ModelLayout out;
    const int type = s.deviceType;
    if (type < 0 || type >= layout::TYPES)
        return out;
    out.apply = true;
    const int n = ChannelCount(type);

    // 1. The source list of the device, and the item of the source.
    out.sourceItems = InputSourceComboItems(type);
    int source = s.inputSource;
    if (SourceReset(type, source)) {
        out.resetInputSource = true;
        source = 1;
    }
    out.sourceSelection = source >= 0 && source < 9 ? SOURCE_ITEM[Index(type)][Index(source)] : -1;

    // 2. Sub Setup and Delay Group.
    const bool groupTools = HasGroupTools(type, s.firmwareDate);
    out.show.emplace_back(IDC_SUB_SETUP, groupTools);
    out.show.emplace_back(IDC_DELAY_GROUP, groupTools);

    // 3. A current channel the device does not have.
    out.resetCurrentChannel = s.currentChannel >= n || s.currentChannel < 0;

    // 4. Channel strips.
    for (const res::ChannelIds* ids : {&res::CHANNEL_BUTTON_IDS, &res::PHASE_BUTTON_IDS, &res::MUTE_BUTTON_IDS,
                                       &res::GAIN_EDIT_IDS, &res::LEVEL_SLIDER_IDS, &res::DELAY_EDIT_IDS,
                                       &res::DELAY_UNIT_BUTTON_IDS})
        ShowChannels(*ids, n, out);

    // 5. Bridge pairs 3 to 7 follow the channel count; every pair is enabled
    // by the model.
    for (size_t p = 3; p < res::BRIDGE_BUTTON_IDS.size(); ++p)
        out.show.emplace_back(res::BRIDGE_BUTTON_IDS[p], static_cast<int>(p) < n / 2);
    const unsigned enabled = EnabledBridgePairs(s);
    for (size_t p = 0; p < res::BRIDGE_BUTTON_IDS.size(); ++p)
        out.enable.emplace_back(res::BRIDGE_BUTTON_IDS[p], (enabled >> p) & 1u);

    // 6. The heading of the single label column.
    out.show.emplace_back(IDC_INPUT_ROW_TITLE, type == DEVICE_16CH);

    // 7. Routing cells and labels.
    const uint32_t inputs = SHOWN_INPUTS[Index(type)];
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int j = 0; j < INPUT_COUNT; ++j) {
            const bool fixedCell = o < 6 && ((ALWAYS_SHOWN_INPUTS >> j) & 1u);
            const bool fixedLabel = o == 0 && ((ALWAYS_SHOWN_INPUTS >> j) & 1u);
            const bool shown = o < n && ((inputs >> j) & 1u);
            if (!fixedCell)
                out.show.emplace_back(res::ROUTING_CELL_IDS[Index(o)][Index(j)], shown);
            if (!fixedLabel)
                out.show.emplace_back(res::ROUTING_LABEL_IDS[Index(o)][Index(j)],
                                      shown && (type != DEVICE_16CH || o == 0));
        }

    // 8. No curve behind the current one for a channel the device lacks.
    for (int c = n; c < CHANNEL_COUNT; ++c)
        if (s.overlayMask & (1u << c))
            out.overlayClear = static_cast<uint16_t>(out.overlayClear | (1u << c));

    // 9. Curve and link buttons, delay captions.
    for (const res::ChannelIds* ids : {&res::CURVE_BUTTON_IDS, &res::LINK_BUTTON_IDS, &res::DELAY_LABEL_IDS})
        ShowChannels(*ids, n, out);
    return out;
}

std::vector<std::pair<int, int>> RoutingLabelTexts(const LayoutSnapshot& s)
{
    // A type outside 0..4 writes the 10-output texts into ten columns.
    const int type = s.deviceType >= 0 && s.deviceType < layout::TYPES ? s.deviceType : DEVICE_10CH;
    const int outputs = type == DEVICE_16CH ? 1 : layout::CHANNELS[Index(type)];
    std::vector<std::pair<int, int>> texts;
    for (int o = 0; o < outputs; ++o) {
        const auto& ids = res::ROUTING_LABEL_IDS[Index(o)];
        const auto put = [&](int input, int stringId) { texts.emplace_back(ids[Index(input)], stringId); };
        // Inputs 0-5: high level, "H/L" on the types with the combined input,
        // low level while the 12-output device plays source 7.
        int first = IDS_IN_HI1;
        if (type == DEVICE_8CH || type == DEVICE_16CH)
            first = IDS_IN_HL1;
        else if (type == DEVICE_12CH && s.shownInputSource == 7)
            first = IDS_IN_LOW1;
        const int count = type == DEVICE_6CH ? 4 : 6;
        for (int j = 0; j < count; ++j)
            put(j, first + j);
        const bool coaxial = type == DEVICE_12CH && s.shownInputSource == 8;
        put(8, coaxial ? IDS_IN_COA_L : IDS_IN_OPT_L);
        put(9, coaxial ? IDS_IN_COA_R : IDS_IN_OPT_R);
        if (type == DEVICE_12CH || type == DEVICE_10CH || type == DEVICE_16CH) {
            put(12, IDS_IN_HI7);
            put(13, IDS_IN_HI8);
        }
        if (type == DEVICE_16CH)
            for (int j = 0; j < 4; ++j)
                put(16 + j, IDS_IN_HI9 + j);
    }
    return texts;
}

}  // namespace kestra
