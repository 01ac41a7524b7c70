// Mix levels addressed by output and InputMask.
#include <doctest/doctest.h>

#include <string>
#include <utility>

#include "model/model.h"
#include "routing/mix_levels.h"

using namespace kestra;

// The cases sit on both sides of each edge of the formatted range. 0 and 60 give text, while 61
// and -1 give empty text, so moving either bound breaks a case.
TEST_CASE("A mix level's text: 0dB, minus for 1 to 60, empty for anything else")
{
    struct Case {
        int level;
        const char* text;
    };
    const Case cases[] = {{0, "0dB"}, {1, "-1dB"}, {6, "-6dB"}, {60, "-60dB"}, {61, ""}, {255, ""}, {-1, ""}};
    Model m;
    // One model is reused for every case. Each case overwrites the same cell before formatting it,
    // so no earlier level leaks into the next check.
    for (const Case& c : cases) {
        CAPTURE(c.level);
        m.mixLevel[15][15] = c.level;  // CH16, BT-R
        CHECK(FormatMixLevel(m, 15, InputMaskOf(IN_BT_R)) == c.text);
    }
}

// The pairs show that slots don't follow the listed order: BT-L goes to slot 14 while Hi.7 and
// Hi.8 go to 6 and 7, and Hi.9 jumps to 16.
TEST_CASE("Levels are kept in the processor's slot order, not by routing bit")
{
    // (input, slot of its level)
    const std::pair<int, int> inputs[] = {{IN_HI1, 0}, {IN_HI6, 5}, {IN_AUX1, 8}, {IN_OPT_R, 13},
                                          {IN_BT_L, 14}, {IN_HI7, 6}, {IN_HI8, 7}, {IN_HI9, 16}, {IN_HI12, 19}};
    for (const auto& [input, slot] : inputs) {
        CAPTURE(input);
        // A fresh model for each input lets the count below prove that the setter touched just one
        // slot.
        Model m;
        SetMixLevel(m, 2, InputMaskOf(input), 42);
        CHECK(m.mixLevel[2][slot] == 42);
        CHECK(GetMixLevel(m, 2, InputMaskOf(input)) == 42);
        // The count walks every cell of every row. It catches a write to a second slot as well as
        // a write under the wrong output.
        int written = 0;
        for (const auto& row : m.mixLevel)
            for (int level : row)
                written += level != 0;
        CHECK(written == 1);
    }
    // Stored as given, without clamping.
    Model m;
    SetMixLevel(m, 0, InputMaskOf(IN_AUX2), 99);
    CHECK(m.mixLevel[0][9] == 99);
    // 99 lies outside the 0 to 60 range that formats, so the text is empty even though the stored
    // value keeps 99.
    CHECK(FormatMixLevel(m, 0, InputMaskOf(IN_AUX2)).empty());
    // AUX3 and masks naming no single input read Hi.1's slot.
    m.mixLevel[0][0] = 7;
    for (uint32_t mask : {0u, 3u, InputMaskOf(IN_AUX3), InputMaskOf(IN_AUX4)})
        CHECK(GetMixLevel(m, 0, mask) == 7);
}
