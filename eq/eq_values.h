// Typed equaliser and crossover values into the model, and the Q steps of the
// arrow keys and the wheel. All work on the current channel.
#pragma once

#include <string>

#include "model/model.h"

namespace kestra {

// Which value ApplyFrequencyText writes.
enum FrequencyKind : int { FREQ_KIND_BAND = 0, FREQ_KIND_HIGH_PASS = 1, FREQ_KIND_LOW_PASS = 2 };

constexpr int MIN_FREQUENCY = 20;
constexpr int MAX_FREQUENCY = 20000;
constexpr int MAX_BAND_GAIN_RAW = 300;

// A typed band gain in dB ("3", "-12.5", "" for 0 dB): 1 when it stored a new
// raw gain, 0 when the text was refused or named the stored value.
int ApplyGainText(Model& m, int band, const std::string& text);
// A typed Q: true when it stored a new Q (as typed) with its step position.
bool ApplyQText(Model& m, int band, const std::string& text);
// A typed frequency in Hz for a band, the high-pass or the low-pass
// (kind); 1 when stored, and then already copied to the linked channels.
int ApplyFrequencyText(Model& m, const std::string& text, int band, int kind);
// One Q_TABLE step up (Up) or down (Down): 0 at an end of the table, else 1.
int StepBandQByKey(Model& m, int key, int band);
// A wheel notch as the Q step of its direction; true when the Q changed.
bool StepBandQByWheel(Model& m, int delta, int band);

}  // namespace kestra
