#include "model/delay_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/model.h"

namespace kestra {

namespace {

// The typed text counts as at most this many characters; the formatted texts
// of the steps are compared by as many, so both sides read the same way.
constexpr size_t DELAY_TEXT_MS_CHARS = 6;
constexpr size_t DELAY_TEXT_CHARS = 8;

double ReadNumber(const std::string& text)
{
    // Only digits and points reach here; reading stops at a second point and an empty text is 0.
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

}  // namespace

double ConvertDelaySamples(uint32_t samples, int delayUnit)
{
    const uint32_t product = samples * 1000u;  // wraps like the processor's own 32-bit product
    const double ms = std::floor(product / 48.0 + 0.5) / 1000.0;
    if (delayUnit == DELAY_UNIT_CM) return ms * SOUND_CM_PER_MS;
    if (delayUnit == DELAY_UNIT_INCH) return ms * SOUND_CM_PER_MS / CM_PER_INCH;
    return ms;
}

void FormatDelay(int value, std::string& text, int delayUnit)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3lf", ConvertDelaySamples(static_cast<uint32_t>(value), delayUnit));
    text = buf;
}

int StepDelay(int key, int* value, int maxDelay)
{
    if (key == DELAY_KEY_UP) {
        if (*value >= maxDelay - 1) return 0;
        ++*value;
    } else if (key == DELAY_KEY_DOWN) {
        if (*value <= 0) return 0;
        --*value;
    }
    return 1;
}

int ParseDelay(int* value, std::string& text, int delayUnit, int maxDelay)
{
    const std::string counted = text.substr(0, delayUnit == DELAY_UNIT_MS ? DELAY_TEXT_MS_CHARS : DELAY_TEXT_CHARS);
    for (char ch : counted) {
        if ((ch < '0' || ch > '9') && ch != '.') return 0;
    }
    const double wanted = ReadNumber(counted);
    const int last = std::max(maxDelay, 1) - 1;
    int chosen = last;
    std::string stepText;
    for (int step = 0; step < last; ++step) {
        FormatDelay(step, stepText, delayUnit);
        if (ReadNumber(stepText.substr(0, DELAY_TEXT_CHARS)) >= wanted) {
            chosen = step;
            break;
        }
    }
    *value = chosen;
    FormatDelay(chosen, text, delayUnit);
    return 1;
}

}  // namespace kestra
