// The machine-model chooser's rules: what each model writes, the selection it
// opens with, the default routing of the chosen type, and a choice that comes
// after the processor has identified itself.
#include <doctest/doctest.h>

#include <array>
#include <cstddef>

#include "model/model.h"
#include "routing/default_routing.h"
#include "view/model_chooser.h"

using namespace kestra;

namespace {

// A model with state that accepting must clear or keep.
Model Busy()
{
    // Tests the machine-model chooser: AcceptModel writes a model's identity fields, clears setup
    // state and applies the default routing unless the processor has already identified itself;
    // InitialModelSelection maps the device in force back to a selection number; SetDefaultRouting
    // fills the routing words by device type. Busy() seeds fields with non-default values so each
    // test can see which ones accepting clears (setup mask, delay groups, user EQ slot 3, routing)
    // and which it leaves alone (mix levels, input source). Model is default-constructed and
    // copied whole here, so it must stay copyable.
    Model m;
    m.deviceType = DEVICE_12CH;
    m.modelVariantB = 0;
    m.deviceVariant = 1;
    m.maxDelay = 850;
    m.subSetupMask = 0x3;
    m.delayGroups[4] = 0x30;
    m.eqUser3Valid = 1;
    m.eqUser3Reserved = 0x1234;
    // Every routing word starts at 0xFFFFFF so a default routing write shows in every output,
    // including those a smaller device must zero.
    for (int& word : m.routing) word = 0xFFFFFF;
    m.mixLevel[2][3] = 17;
    m.inputSource = 5;
    return m;
}

}  // namespace

TEST_CASE("Accepting each of the seven models writes its identity, default routing and cleared groups")
{
    struct Case {
        int model, type, variantB, variant, maxDelay;
    };
    // Models 1, 4 and 7 all give DEVICE_8CH and differ only in the variant pair; max delay is 850
    // only for the 12- and 16-channel types.
    const Case cases[] = {
        {1, DEVICE_8CH, 1, 0, 600},  {2, DEVICE_10CH, 1, 0, 600}, {3, DEVICE_12CH, 0, 0, 850},
        {4, DEVICE_8CH, 0, 0, 600},  {5, DEVICE_6CH, 1, 0, 600},  {6, DEVICE_16CH, 1, 0, 850},
        {7, DEVICE_8CH, 1, 1, 600},
    };
    for (const Case& c : cases) {
        CAPTURE(c.model);
        Model m = Busy();
        uint8_t relayout = 0;
        // False as the third argument means the processor has not identified itself, so
        // AcceptModel returns true and sets relayout to 1.
        CHECK(AcceptModel(m, c.model, false, relayout));
        CHECK(m.deviceType == c.type);
        CHECK(m.modelVariantB == c.variantB);
        CHECK(m.deviceVariant == c.variant);
        CHECK(m.maxDelay == c.maxDelay);
        CHECK(relayout == 1);
        CHECK(m.subSetupMask == 0);
        CHECK(m.delayGroups[4] == 0);
        CHECK(m.eqUser3Valid == 0);
        CHECK(m.eqUser3Reserved == 0);
        CHECK(m.routing[0] == 0x541);
        // Output 15 holds a word only on a 16-channel device; every other type must zero it,
        // overwriting Busy's 0xFFFFFF.
        CHECK(m.routing[15] == (c.type == DEVICE_16CH ? 0xA88 : 0));
        CHECK(m.mixLevel[2][3] == 17);
        CHECK(m.inputSource == 5);
    }
}

TEST_CASE("A selection outside 1..7 keeps the type and writes the common values")
{
    Model m = Busy();
    uint8_t relayout = 0;
    // Selection 0 is outside 1..7: the type keeps Busy's DEVICE_12CH, while variant B, variant and
    // max delay still take 1, 0 and 600, the values model 1 writes.
    CHECK(AcceptModel(m, 0, false, relayout));
    CHECK(m.deviceType == DEVICE_12CH);
    CHECK(m.modelVariantB == 1);
    CHECK(m.deviceVariant == 0);
    CHECK(m.maxDelay == 600);
}

TEST_CASE("A choice after the processor identified itself writes nothing and keeps the relayout request")
{
    Model m = Busy();
    // A full copy taken before the call lets the checks compare fields after a refused choice.
    const Model before = m;
    uint8_t relayout = 0;
    // With the identified flag true, AcceptModel returns false and leaves relayout at its prior 0.
    CHECK_FALSE(AcceptModel(m, 5, true, relayout));
    CHECK(relayout == 0);
    CHECK(m.deviceType == before.deviceType);
    CHECK(m.maxDelay == 850);
    CHECK(m.routing[7] == 0xFFFFFF);
    CHECK(m.subSetupMask == 0x3);
}

TEST_CASE("The chooser opens with the model of the device in force")
{
    struct Case {
        int type, variantB, variant, selection;
    };
    // The variant pair picks among the three DEVICE_8CH models, (1,1) giving 7, (1,0) giving 1 and
    // (0,0) giving 4; the other known types give 2, 3, 5 and 6, and an unknown type such as 9 or
    // -1 falls back to 1.
    const Case cases[] = {
        {DEVICE_8CH, 1, 1, 7}, {DEVICE_8CH, 1, 0, 1}, {DEVICE_8CH, 0, 0, 4}, {DEVICE_10CH, 0, 0, 2},
        {DEVICE_12CH, 1, 0, 3}, {DEVICE_6CH, 0, 0, 5}, {DEVICE_16CH, 0, 0, 6}, {9, 0, 0, 1}, {-1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        Model m;
        m.deviceType = c.type;
        m.modelVariantB = c.variantB;
        m.deviceVariant = c.variant;
        CHECK(InitialModelSelection(m) == c.selection);
    }
}

TEST_CASE("Default routing: each type's high-level inputs in turn, then Hi.1 again; outputs beyond the count cleared")
{
    struct Case {
        int type;
        std::array<int, 16> words;
    };
    // Entries a row leaves out are zero, so each row also demands that outputs past the type's
    // count be cleared from -1. The distinct words number 4 for 6 channels, 6 for 8, 8 for 10 and
    // 12, and 12 for 16, after which the sequence restarts from 0x541; unknown type 42 routes as
    // DEVICE_12CH.
    const Case cases[] = {
        {DEVICE_6CH, {0x541, 0xA82, 0x544, 0xA88, 0x541, 0xA82}},
        {DEVICE_8CH, {0x541, 0xA82, 0x544, 0xA88, 0x550, 0xAA0, 0x541, 0xA82}},
        {DEVICE_10CH, {0x541, 0xA82, 0x544, 0xA88, 0x550, 0xAA0, 0x1540, 0x2A80, 0x541, 0xA82}},
        {DEVICE_12CH, {0x541, 0xA82, 0x544, 0xA88, 0x550, 0xAA0, 0x1540, 0x2A80, 0x541, 0xA82, 0x544, 0xA88}},
        {42, {0x541, 0xA82, 0x544, 0xA88, 0x550, 0xAA0, 0x1540, 0x2A80, 0x541, 0xA82, 0x544, 0xA88}},
        {DEVICE_16CH, {0x541, 0xA82, 0x544, 0xA88, 0x550, 0xAA0, 0x1540, 0x2A80, 0x10540, 0x20A80, 0x40540, 0x80A80,
                       0x541, 0xA82, 0x544, 0xA88}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.type);
        Model m;
        // Routing is preset to -1 and one mix level to 12 so the test sees every output rewritten
        // and the mix matrix untouched.
        for (int& word : m.routing) word = -1;
        m.mixLevel[0][0] = 12;
        m.deviceType = c.type;
        SetDefaultRouting(m);
        for (int o = 0; o < CHANNEL_COUNT; ++o) {
            CAPTURE(o);
            CHECK(m.routing[o] == c.words[static_cast<std::size_t>(o)]);
        }
        CHECK(m.mixLevel[0][0] == 12);
    }
}
