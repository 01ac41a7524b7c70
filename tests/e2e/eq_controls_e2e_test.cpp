// Band lamps, bypass-all, crossover boxes and resets against the emulated
// processor: what the model rules change arrives with the window writer.
#include "tests/e2e/emulator_rig.h"

#include <mutex>

#include "eq/band_controls.h"
#include "eq/crossover_select.h"
#include "eq/eq_reset.h"
#include "model/blocks.h"

using namespace kestra;
using namespace kestra::e2e;

namespace {

// A rig on the TCP link whose emulated processor is an 8ch unit with the 201007 version text,
// connected before any test body runs.
struct EqRig : Rig {
    EqRig() : Rig(LinkKind::Tcp, emu::MakeVersionText(*emu::FindDeviceKind("8ch"), 201007)) { Connect(); }

    template <typename F>
    void Edit(F change)
    {
        // The model is changed only while the link's model mutex is held.
        std::lock_guard lock(link.ModelMutex());
        change(model);
    }
    void Sync()
    {
        // A fixed 120 rounds, not a wait on a condition: each round fires the window-writer timer
        // once, then carries what it sent to the processor.
        for (int tick = 0; tick < 120; ++tick) {
            timers.OnTimer(TIMER_WINDOW_WRITER);
            Carry();
        }
    }
    // Big-endian 16-bit value from the processor's user equaliser bytes: bytes 0x00, 0x96 at
    // offset and offset + 1 give 150.
    int Word(int offset) { return processor.EqUser()[offset] << 8 | processor.EqUser()[offset + 1]; }
    // Band b's word sits 2 * b bytes past the channel's gain field; Freq and Q below use the same
    // stride from their own fields.
    int Gain(int c, int b) { return Word(EqUserLayoutOf(c).gain + 2 * b); }
    int Freq(int c, int b) { return Word(EqUserLayoutOf(c).freq + 2 * b); }
    int Q(int c, int b) { return Word(EqUserLayoutOf(c).q + 2 * b); }
};

}  // namespace

TEST_CASE("a band lamp sends 0 dB, and the second click the gain it had")
{
    EqRig rig;
    rig.Edit([](Model& m) { m.eqGain[0][4] = 120; });
    rig.Sync();
    REQUIRE(rig.Gain(0, 4) == 120);
    rig.Edit([](Model& m) { ClickBandButton(m, 4); });
    rig.Sync();
    // 150 is the word for 0 dB, the same value the resets below check.
    CHECK(rig.Gain(0, 4) == 150);
    rig.Edit([](Model& m) { ClickBandButton(m, 4); });
    rig.Sync();
    CHECK(rig.Gain(0, 4) == 120);
}

TEST_CASE("Bessel in the high-pass type box reaches every member of the group")
{
    EqRig rig;
    // Bits 0, 2 and 4 set: channels 0, 2 and 4 share group 0, so channel 1 stays out and keeps its
    // Butterworth type.
    rig.Edit([](Model& m) { m.linkGroups[0] = 0b10101; });
    REQUIRE(StoreCrossoverSetting(rig.model, HIGH_PASS_TYPE, FILTER_BESSEL));
    rig.Sync();
    for (int c : {0, 2, 4}) {
        CAPTURE(c);
        CHECK(rig.processor.EqUser()[EqUserLayoutOf(c).hpfType] == FILTER_BESSEL);
    }
    CHECK(rig.processor.EqUser()[EqUserLayoutOf(1).hpfType] == FILTER_BUTTERWORTH);
}

TEST_CASE("bypass-all flattens every equaliser on the processor and the restore brings it back")
{
    EqRig rig;
    rig.Edit([](Model& m) { m.eqGain[1][7] = 90; m.eqGain[6][30] = 210; });
    rig.Sync();
    rig.Edit([](Model& m) { ClickBypassEq(m); });
    rig.Sync();
    CHECK(rig.Gain(1, 7) == 150);
    CHECK(rig.Gain(6, 30) == 150);
    rig.Edit([](Model& m) { ClickBypassEq(m); });
    rig.Sync();
    CHECK(rig.Gain(1, 7) == 90);
    CHECK(rig.Gain(6, 30) == 210);
}

TEST_CASE("a reset of all channels sends 0 dB, the ISO frequencies and Q 4.32 everywhere")
{
    EqRig rig;
    rig.Edit([](Model& m) {
        for (int c = 0; c < 8; ++c)
            for (int b = 0; b < BAND_COUNT; ++b) {
                m.eqGain[c][b] = 100 + b;
                m.eqFreq[c][b] = 1000 + b;
                m.eqQ[c][b] = 1.5;
            }
    });
    rig.Sync();
    // A Q of 1.5 arrives as 150, so Q is sent times 100, and 432 below is Q 4.32.
    REQUIRE(rig.Q(3, 3) == 150);
    rig.Edit([](Model& m) { ApplyEqReset(m, true); });
    rig.Sync();
    for (int c = 0; c < 8; ++c)
        for (int b = 0; b < BAND_COUNT; ++b) {
            CAPTURE(c);
            CAPTURE(b);
            CHECK(rig.Gain(c, b) == 150);
            CHECK(rig.Freq(c, b) == ISO_BAND_FREQS[static_cast<size_t>(b)]);
            CHECK(rig.Q(c, b) == 432);
        }
}
