// Delay values in samples at 48 kHz and their texts in ms, cm or inches.
#pragma once

#include <cstdint>
#include <string>

namespace kestra {

constexpr int DELAY_SAMPLES_PER_MS = 48;
constexpr double SOUND_CM_PER_MS = 34.0;
constexpr double CM_PER_INCH = 2.54;
// The arrow keys as their virtual-key codes, without pulling in a Windows header.
constexpr int DELAY_KEY_UP = 0x26;
constexpr int DELAY_KEY_DOWN = 0x28;

// The delay in the given unit, the millisecond value rounded to whole microseconds first.
double ConvertDelaySamples(uint32_t samples, int delayUnit);
// "%.3lf" of ConvertDelaySamples.
void FormatDelay(int value, std::string& text, int delayUnit);
// One arrow-key step within 0 .. maxDelay - 1; 0 when refused at a bound, 1 otherwise.
int StepDelay(int key, int* value, int maxDelay);
// Typed delay: 1 when it stored the nearest step at or above the typed number
// and rewrote the text, 0 when it refused the text and changed nothing.
int ParseDelay(int* value, std::string& text, int delayUnit, int maxDelay);

}  // namespace kestra
