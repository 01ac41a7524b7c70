/*
 * Checks that the ISO band frequency table starts at 20 Hz, ends at 20 kHz and rises strictly at
 * every step.
 */
#include <doctest/doctest.h>
#include "model/model.h"

using namespace kestra;

TEST_CASE("ISO band frequencies run from 20 Hz to 20 kHz in ascending order")
{
    CHECK(ISO_BAND_FREQS.front() == 20);
    CHECK(ISO_BAND_FREQS.back() == 20000);
    for (int b = 1; b < BAND_COUNT; ++b) CHECK(ISO_BAND_FREQS[b] > ISO_BAND_FREQS[b - 1]);
}
