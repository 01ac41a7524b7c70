// The preset text reader on any bytes: it never reads past them, a format
// error leaves nothing to apply, and every value it leaves passes its
// field's test, so the model never takes a value the window cannot show.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/model.h"
#include "presets/preset_text_file.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int maxDelay = size > 0 && (data[0] & 1) ? 850 : 600;
    const PresetTextRead read = ReadPresetText(std::span<const uint8_t>(data, size), maxDelay);
    if (read.formatError && (!read.lines.empty() || read.replaced)) std::abort();
    if (read.lines.size() > PRESET_TEXT_LINE_COUNT) std::abort();
    Model m;
    ApplyPresetText(m, read);
    FinishPresetTextLoad(m);
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        if (m.delay[c].GetValue() < 0 || m.delay[c].GetValue() >= maxDelay) std::abort();
        if (m.channelGain[c] < 0 || m.channelGain[c] > GAIN_OFF) std::abort();
        if (m.hpfFreq[c] < 0 || m.hpfFreq[c] > 20000 || m.hpfSlope[c] > SLOPE_OFF || m.lpfType[c] > 2) std::abort();
        for (int b = 0; b < BAND_COUNT; ++b) {
            const double q = m.eqQ[c][b];
            if (q != 0 && !(q >= 0.1 && q <= 10.0)) std::abort();
            if (m.eqGain[c][b] < 0 || m.eqGain[c][b] > 300) std::abort();
        }
        for (int s = 0; s < INPUT_COUNT; ++s)
            if (m.mixLevel[c][s] < 0 || m.mixLevel[c][s] > 60) std::abort();
    }
    if (m.masterVolume < 0 || m.masterVolume > 60 || m.highMixLevel > 60) std::abort();
    // What was read writes back and reads again to the same values.
    if (!read.formatError && read.lines.size() == PRESET_TEXT_LINE_COUNT) {
        Model again;
        const PresetTextRead second = ReadPresetText(PresetTextFileBytes(m), maxDelay);
        if (second.formatError || second.replaced) std::abort();
        ApplyPresetText(again, second);
        if (PresetTextFileBytes(again) != PresetTextFileBytes(m)) std::abort();
    }
    return 0;
}
