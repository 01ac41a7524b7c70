/*
 * Pins the model's value tables and text conversions: the Q table and its lookup, Q sent as
 * hundredths, the band gain, channel level and master volume texts, and delay steps turned into
 * and parsed from ms, cm and inch texts. Each test walks a table of inputs with their expected
 * outputs, and CAPTURE names the row a failure came from.
 */
#include <doctest/doctest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/delay_format.h"
#include "model/values.h"

using namespace kestra;

TEST_CASE("Q table rises from 0.10 to 10.00 and every Q finds its first entry not below it")
{
    CHECK(Q_TABLE.front() == 0.10);
    CHECK(Q_TABLE[20] == 0.30);
    CHECK(Q_TABLE[DEFAULT_BAND_Q_INDEX] == DEFAULT_BAND_Q);
    CHECK(Q_TABLE.back() == 10.0);
    for (int i = 1; i < Q_TABLE_SIZE; ++i) CHECK(Q_TABLE[i] > Q_TABLE[i - 1]);
    // Every entry must find its own index, which the strictly rising check just above makes
    // possible.
    for (int i = 0; i < Q_TABLE_SIZE; ++i) CHECK(FindQIndex(Q_TABLE[i]) == i);

    struct Case { double q; int index; };
    // Worked: 4.35 gives 88 and 1.234 gives 47, the first entries not below them; 0.05 stays at 0,
    // and 9.99, 10.0 and 11.0 all land on the last index, 111.
    const Case cases[] = {{0.05, 0}, {0.1, 0}, {4.35, 88}, {1.234, 47}, {9.99, 111}, {10.0, 111}, {11.0, 111}};
    for (const Case& c : cases) {
        CAPTURE(c.q);
        CHECK(FindQIndex(c.q) == c.index);
    }
}

TEST_CASE("Q travels in hundredths, held within its 16-bit field")
{
    struct Case { double q; int raw; };
    // Q is scaled by 100, so 4.32 gives 432. Zero and negative Q give 0, and a huge Q is held at
    // 65535, the top of the 16-bit field.
    const Case cases[] = {{4.32, 432}, {0.29, 29}, {1.234, 123}, {10.0, 1000}, {0.0, 0}, {-1.0, 0}, {1e9, 65535}};
    for (const Case& c : cases) {
        CAPTURE(c.q);
        CHECK(QToRaw(c.q) == c.raw);
    }
    // A NaN Q goes out as 0, like a negative one.
    CHECK(QToRaw(std::nan("")) == 0);
}

TEST_CASE("Band gain, channel level and master volume texts")
{
    auto m = std::make_unique<Model>();
    // FormatBandGain is given only the band, so the channel comes from currentChannel; the rows
    // below therefore write eqGain[4].
    m->currentChannel = 4;
    struct Gain { int raw; const char* text; };
    // Raw 150 is 0.0 and each step away from it is 0.1 with the sign reversed, so 145 gives 0.5
    // and 300 gives -15.0. Raws 301 and -1 are outside 0..300 and leave the text as it was, which
    // is why it starts as kept.
    const Gain gains[] = {{0, "15.0"}, {145, "0.5"}, {149, "0.1"}, {150, "0.0"}, {151, "-0.1"}, {300, "-15.0"},
                          {301, "kept"}, {-1, "kept"}};
    for (const Gain& g : gains) {
        m->eqGain[4][7] = g.raw;
        std::string text = "kept";
        FormatBandGain(text, *m, 7);
        CHECK(text == g.text);
    }

    struct Level { int level; const char* text; };
    // Level counts tenths of a dB of cut, so 125 shows -12.5dB; 600 shows OFF.
    const Level levels[] = {{0, "0.0dB"}, {125, "-12.5dB"}, {599, "-59.9dB"}, {600, "OFF"}};
    for (const Level& l : levels) {
        m->channelGain[11] = l.level;
        std::string text;
        FormatChannelGain(text, *m, 11);
        CHECK(text == l.text);
    }

    struct Master { int volume; const char* text; };
    // Master volume counts whole dB of cut; 60 and anything above it show OFF.
    const Master masters[] = {{0, "0dB"}, {12, "-12dB"}, {59, "-59dB"}, {60, "OFF"}, {61, "OFF"}};
    for (const Master& v : masters) {
        m->masterVolume = v.volume;
        std::string text;
        FormatMasterVolume(text, *m);
        CHECK(text == v.text);
    }
}

TEST_CASE("Delay texts in ms, cm and inches")
{
    struct Case { int samples; const char* ms; const char* cm; const char* inch; };
    // One sample is 1/48 ms, so 48 samples show 1.000 ms. The inch text is the cm figure divided
    // by 2.54; for example, 34.000 cm gives 13.386.
    const Case cases[] = {
        {0, "0.000", "0.000", "0.000"},        {1, "0.021", "0.714", "0.281"},
        {24, "0.500", "17.000", "6.693"},      {48, "1.000", "34.000", "13.386"},
        {599, "12.479", "424.286", "167.042"}, {849, "17.688", "601.392", "236.769"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.samples);
        std::string text;
        FormatDelay(c.samples, text, DELAY_UNIT_MS);
        CHECK(text == c.ms);
        FormatDelay(c.samples, text, DELAY_UNIT_CM);
        CHECK(text == c.cm);
        FormatDelay(c.samples, text, DELAY_UNIT_INCH);
        CHECK(text == c.inch);
    }
    // consecutive steps never share a text, in any unit
    for (int unit : {DELAY_UNIT_MS, DELAY_UNIT_CM, DELAY_UNIT_INCH}) {
        std::string previous, text;
        // 4096 steps go past every maxDelay used here, so three decimals must tell every pair of
        // neighbouring steps apart.
        for (int s = 0; s < 4096; ++s) {
            FormatDelay(s, text, unit);
            REQUIRE(text != previous);
            previous = text;
        }
    }
}

TEST_CASE("Typed delays go to the first step at or above them")
{
    struct Case { int unit, maxDelay; const char* typed; int samples; const char* shown; };
    // Worked: 1.01 ms is 48.48 samples and goes up to 49, shown as 1.021. A typed 100 is clamped
    // to maxDelay minus 1, which is 599, or 849 with 850. 1.2.3 is read as 1.2, which is 57.6
    // samples and becomes 58, shown as 1.208.
    const Case cases[] = {
        {DELAY_UNIT_MS, 600, "1", 48, "1.000"},        {DELAY_UNIT_MS, 600, "1.01", 49, "1.021"},
        {DELAY_UNIT_MS, 600, "1.0001", 49, "1.021"},   {DELAY_UNIT_MS, 600, "0.01", 1, "0.021"},
        {DELAY_UNIT_MS, 600, "5.0", 240, "5.000"},     {DELAY_UNIT_MS, 600, ".5", 24, "0.500"},
        {DELAY_UNIT_MS, 600, "12", 576, "12.000"},     {DELAY_UNIT_MS, 600, "100", 599, "12.479"},
        {DELAY_UNIT_MS, 600, "0000001", 0, "0.000"},   {DELAY_UNIT_MS, 600, "", 0, "0.000"},
        {DELAY_UNIT_MS, 600, "12.4795", 599, "12.479"}, {DELAY_UNIT_MS, 600, "1.2.3", 58, "1.208"},
        {DELAY_UNIT_MS, 600, "1.0000x", 48, "1.000"},   {DELAY_UNIT_CM, 600, "17", 24, "17.000"},
        {DELAY_UNIT_CM, 600, "0.5", 1, "0.714"},       {DELAY_UNIT_CM, 600, "100.1234", 142, "100.572"},
        {DELAY_UNIT_INCH, 600, "1", 4, "1.111"},       {DELAY_UNIT_MS, 850, "100", 849, "17.688"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.typed);
        CAPTURE(c.unit);
        // 333 is a sentinel, so the refused cases below can show that value was left alone.
        int value = 333;
        std::string text = c.typed;
        // A return of 1 means accepted, and text is rewritten to the shown form of the chosen
        // step.
        CHECK(ParseDelay(&value, text, c.unit, c.maxDelay) == 1);
        CHECK(value == c.samples);
        CHECK(text == c.shown);
    }

    // Signs, spaces, commas and letters return 0 and change neither value nor text.
    for (const char* refused : {"-1", "1 ", " 1", "1,5", "a", "+2"}) {
        CAPTURE(refused);
        int value = 333;
        std::string text = refused;
        CHECK(ParseDelay(&value, text, DELAY_UNIT_MS, 600) == 0);
        CHECK(value == 333);
        CHECK(text == refused);
    }
}

TEST_CASE("Arrow steps stay within 0 and the last delay step")
{
    struct Case { int key, start, maxDelay, result, after; };
    // UP and DOWN move by one and return 1 only when they moved. With maxDelay 600, 599 is the
    // top; a start above it is left as is, and 0 is the bottom. Another key, such as 0x41, returns
    // 1 but leaves the value unchanged.
    const Case cases[] = {
        {DELAY_KEY_UP, 598, 600, 1, 599}, {DELAY_KEY_UP, 599, 600, 0, 599}, {DELAY_KEY_UP, 700, 600, 0, 700},
        {DELAY_KEY_UP, 599, 850, 1, 600}, {DELAY_KEY_DOWN, 1, 600, 1, 0},  {DELAY_KEY_DOWN, 0, 600, 0, 0},
        {0x41, 5, 600, 1, 5},
    };
    for (const Case& c : cases) {
        int value = c.start;
        CHECK(StepDelay(c.key, &value, c.maxDelay) == c.result);
        CHECK(value == c.after);
    }
}
