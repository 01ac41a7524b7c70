// The routing grid's cell operation, its labels' clicks, the source combo
// box's items and the high-level mix-in switch.
#include <doctest/doctest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

#include "model/model.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "routing/input_source.h"
#include "routing/mix_levels.h"
#include "routing/routing_grid.h"
#include "unit/link_test_util.h"
#include "view/model_layout.h"

using namespace kestra;

namespace {

// Maps a zero-based output and input index to that routing cell's control id through the resource
// table; the casts check no range, so callers must stay inside the table.
int Cell(int o, int b) { return res::ROUTING_CELL_IDS[static_cast<std::size_t>(o)][static_cast<std::size_t>(b)]; }
int Label(int o, int b) { return res::ROUTING_LABEL_IDS[static_cast<std::size_t>(o)][static_cast<std::size_t>(b)]; }

// Collects the ids of a view's commands in order and stops the test on any command other than
// INVALIDATE, so comparing the result also proves that a click only repaints.
std::vector<int> Invalidated(const EqView& view)
{
    std::vector<int> ids;
    for (const EqViewCommand& c : view) {
        REQUIRE(c.kind == EqViewCommand::INVALIDATE);
        ids.push_back(c.id);
    }
    return ids;
}

}  // namespace

TEST_CASE("A routing cell click flips its bit, mirrors it into a bridged partner and repaints the partner first")
{
    struct Case {
        const char* name;
        int bridge;                 // mode of the clicked output's pair
        int output, input;          // the click
        int before[2];              // words of the pair's first and second output
        int after[2];
        std::vector<int> repaint;
    };
    // ch3 and ch4 are zero-based output indexes; hi8 and hi12 are single-bit masks of those inputs
    // within a routing word.
    const int ch3 = 2, ch4 = 3, hi8 = 1 << IN_HI8, hi12 = 1 << IN_HI12;
    // When bridged, the partner's cell comes first in the repaint list and the clicked one second.
    // In the clearing case, CH3's word goes from hi8|1 to 1 and CH4's copy becomes 0, so the
    // clicked word's other bits survive.
    const Case cases[] = {
        {"CH3 bridged, from CH3", BRIDGE_BASIS_FIRST, ch3, IN_HI8, {0, 0}, {hi8, hi8}, {Cell(ch4, IN_HI8), Cell(ch3, IN_HI8)}},
        {"CH3 bridged, from CH4", BRIDGE_BASIS_FIRST, ch4, IN_HI8, {0, 0}, {hi8, hi8}, {Cell(ch3, IN_HI8), Cell(ch4, IN_HI8)}},
        {"bridged, clearing", BRIDGE_BASIS_FIRST, ch3, IN_HI8, {hi8 | 1, hi8}, {1, 0}, {Cell(ch4, IN_HI8), Cell(ch3, IN_HI8)}},
        // The partner takes the clicked cell's new state; it is not toggled.
        {"partner bit unequal", BRIDGE_BASIS_FIRST, ch3, IN_HI8, {0, hi8}, {hi8, hi8}, {Cell(ch4, IN_HI8), Cell(ch3, IN_HI8)}},
        {"partner bit unequal, clearing", BRIDGE_BASIS_FIRST, ch4, IN_HI8, {0, hi8}, {0, 0}, {Cell(ch3, IN_HI8), Cell(ch4, IN_HI8)}},
        {"BRIDGE_OFF", BRIDGE_OFF, ch3, IN_AUX1, {0, 0x40}, {0x40, 0x40}, {Cell(ch3, IN_AUX1)}},
        {"mode other than 1 mirrors nothing", 2, ch3, IN_BT_R, {0, 0}, {0x800, 0}, {Cell(ch3, IN_BT_R)}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Model m;
        // Index 1 of bridgeMode is the pair of outputs 2 and 3, matching ch3 and ch4; index 7
        // below pairs outputs 14 and 15.
        m.bridgeMode[1] = c.bridge;
        m.routing[ch3] = c.before[0];
        m.routing[ch4] = c.before[1];
        // A nonzero word outside the pair, so the loop's last check catches a write that lands in
        // the wrong word.
        m.routing[0] = 0x541;
        CHECK(Invalidated(ClickRoutingCell(m, c.output, c.input)) == c.repaint);
        CHECK(m.routing[ch3] == c.after[0]);
        CHECK(m.routing[ch4] == c.after[1]);
        CHECK(m.routing[0] == 0x541);  // no other word
    }

    // CH16's Hi.12 with CH15/CH16 bridged: bit 19 in both; a second click restores both.
    Model m;
    // The two words of this bridged pair differ outside the clicked bit, which shows that the
    // mirror copies one bit rather than the whole word.
    m.bridgeMode[7] = BRIDGE_BASIS_FIRST;
    m.routing[14] = 0x541;
    m.routing[15] = 0xA82;
    ClickRoutingCell(m, 15, IN_HI12);
    CHECK(m.routing[14] == (0x541 | hi12));
    CHECK(m.routing[15] == (0xA82 | hi12));
    ClickRoutingCell(m, 15, IN_HI12);
    CHECK(m.routing[14] == 0x541);
    CHECK(m.routing[15] == 0xA82);
}

TEST_CASE("AUX3, AUX4 and ids that name no cell take no click")
{
    Model m;
    // The pair is bridged so that a click wrongly taken would write two words; the final loop then
    // finds every routing word still zero.
    m.bridgeMode[0] = BRIDGE_BASIS_FIRST;
    // -1 and 20 lie just below and just above the inputs 0 to 19.
    for (int input : {int{IN_AUX3}, int{IN_AUX4}, -1, 20})
        CHECK(ClickRoutingCell(m, 0, input).empty());
    CHECK(ClickRoutingCell(m, 16, IN_HI1).empty());
    CHECK(ClickRoutingCell(m, -1, IN_HI1).empty());
    for (int w : m.routing) CHECK(w == 0);

    // RoutingCellOfId inverts Cell: AUX3 and AUX4 cells, id 0 and a label id yield no cell.
    CHECK_FALSE(RoutingCellOfId(Cell(0, IN_AUX3)));
    CHECK_FALSE(RoutingCellOfId(Cell(15, IN_AUX4)));
    CHECK_FALSE(RoutingCellOfId(0));
    CHECK_FALSE(RoutingCellOfId(Label(2, IN_HI1)));
    CHECK(RoutingCellOfId(Cell(12, IN_HI2)) == RoutingCell{12, IN_HI2});  // 1808, off the CH13 run
    CHECK(RoutingCellOfId(Cell(15, IN_HI12)) == RoutingCell{15, IN_HI12});

    // The handler's table: 288 distinct cells, none of AUX3 or AUX4.
    const std::set<int> ids(ROUTING_CELL_CLICK_IDS.begin(), ROUTING_CELL_CLICK_IDS.end());
    // 288 is 16 outputs times 18 inputs, the 20 inputs less AUX3 and AUX4; because the set drops
    // duplicates, this size also proves that no id repeats.
    CHECK(ids.size() == 288);
    for (int o = 0; o < CHANNEL_COUNT; ++o)
        for (int b : {IN_AUX3, IN_AUX4}) CHECK(ids.count(Cell(o, b)) == 0);
}

TEST_CASE("A label click acts as its cell; CH1's are inert on 16 outputs and CH13-CH16, AUX3/4, Hi.9-Hi.12 have none")
{
    struct Case {
        int output, input, deviceType;
        bool acts;
    };
    // CH1's Hi.1 label acts on 12 and 8 outputs but not on 16, where CH2's does; outputs 12 and 15
    // (CH13, CH16) never act, nor do AUX3, Hi.9 and Hi.12.
    const Case cases[] = {
        {0, IN_HI1, DEVICE_12CH, true},  {0, IN_BT_R, DEVICE_8CH, true},   {0, IN_HI1, DEVICE_16CH, false},
        {0, IN_HI8, DEVICE_16CH, false}, {1, IN_HI1, DEVICE_16CH, true},   {11, IN_HI8, DEVICE_12CH, true},
        {12, IN_HI1, DEVICE_16CH, false}, {15, IN_BT_L, DEVICE_16CH, false}, {3, IN_AUX3, DEVICE_16CH, false},
        {0, IN_HI9, DEVICE_16CH, false}, {5, IN_HI12, DEVICE_16CH, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.output);
        CAPTURE(c.input);
        const auto cell = RoutingCellOfLabel(Label(c.output, c.input), c.deviceType);
        CHECK(cell.has_value() == c.acts);
        if (cell) CHECK(*cell == RoutingCell{c.output, c.input});
    }
    CHECK_FALSE(RoutingCellOfLabel(Cell(1, IN_HI1), DEVICE_12CH));
    const std::set<int> ids(ROUTING_LABEL_CLICK_IDS.begin(), ROUTING_LABEL_CLICK_IDS.end());
    // 168 is 12 outputs (CH1-CH12) times 14 inputs, the 20 less AUX3, AUX4 and Hi.9-Hi.12.
    CHECK(ids.size() == 168);
    CHECK(ids.count(Label(11, IN_HI8)) == 1);
    CHECK(ids.count(Label(0, IN_HI9)) == 0);
}

TEST_CASE("Source combo items: index to source for the command, source to index for the report")
{
    // (index, source; the command's bytes are 0x10 and the source)
    const int sources[] = {1, 2, 3, 5, 7, 8};
    // Combo items 0 to 5 stand for sources 1, 2, 3, 5, 7 and 8; any other index gives 0.
    for (int i = 0; i < 6; ++i) CHECK(InputSourceOfComboItem(i) == sources[i]);
    for (int i : {-1, 6, 100}) CHECK(InputSourceOfComboItem(i) == 0);

    struct Case {
        int source, deviceType, item;
    };
    // The reverse map depends on the device type and also answers codes no item produces; on 12
    // outputs, sources 6 and 8 both give item 5, and source 0 gives -1.
    const Case cases[] = {
        {1, DEVICE_16CH, 0}, {3, DEVICE_6CH, 2},  {5, DEVICE_6CH, 3},  {4, DEVICE_8CH, 3},
        {6, DEVICE_12CH, 5}, {7, DEVICE_12CH, 4}, {8, DEVICE_12CH, 5}, {7, DEVICE_16CH, 6},
        {8, DEVICE_16CH, 7}, {9, DEVICE_12CH, 8}, {0, DEVICE_12CH, -1},
    };
    for (const Case& c : cases) {
        CAPTURE(c.source);
        CAPTURE(c.deviceType);
        CHECK(ComboItemOfInputSource(c.source, c.deviceType) == c.item);
    }
}

TEST_CASE("Choosing a source by its item name puts 10 and the source on the wire")
{
    struct Case {
        int deviceType, name;
        uint8_t source;
    };
    const Case cases[] = {
        {DEVICE_6CH, IDS_SRC_BLUETOOTH, 0x03}, {DEVICE_12CH, IDS_SRC_LOW_LEVEL, 0x07},
        {DEVICE_12CH, IDS_SRC_COAXIAL, 0x08},  {DEVICE_8CH, IDS_SRC_HL_LEVEL, 0x01},
        {DEVICE_16CH, IDS_SRC_HL_LEVEL, 0x01}, {DEVICE_16CH, IDS_SRC_OPTICAL, 0x05},
    };
    for (const Case& c : cases) {
        CAPTURE(c.deviceType);
        CAPTURE(c.name);
        // The list holds string ids; the named item's position becomes a source, so each case
        // checks that the list order agrees with the fixed index-to-source table.
        const std::vector<int> items = InputSourceComboItems(c.deviceType);
        const auto at = std::find(items.begin(), items.end(), c.name);
        REQUIRE(at != items.end());
        test::LinkFixture f;
        REQUIRE(f.link.SendInputSource(static_cast<uint8_t>(InputSourceOfComboItem(static_cast<int>(at - items.begin())))));
        CHECK(test::SentPayloads(f.link) == std::vector<test::Bytes>{{0x10, c.source}});
    }
}

TEST_CASE("The high-level mix-in switch is frozen for High Level and Low Level and hidden with AUX on 6 outputs")
{
    for (int source = 0; source <= 9; ++source) {
        CAPTURE(source);
        for (uint8_t on : {0, 1}) {
            Model m;
            m.highMixOn = on;
            // Only High Level (1) and Low Level (7) freeze the switch: ToggleHighMix then returns
            // false and keeps the flag, while any other source returns true and flips 0 and 1.
            const bool frozen = source == 1 || source == 7;
            CHECK(ToggleHighMix(m, source) == !frozen);
            CHECK(m.highMixOn == (frozen ? on : 1 - on));
        }
    }
    // The switch hides only for AUX on a 6-output device; AUX on 8 outputs or Bluetooth on 6
    // outputs keep it.
    CHECK_FALSE(HighMixSwitchShown(SOURCE_AUX, DEVICE_6CH));
    CHECK(HighMixSwitchShown(SOURCE_AUX, DEVICE_8CH));
    CHECK(HighMixSwitchShown(SOURCE_BLUETOOTH, DEVICE_6CH));
}
