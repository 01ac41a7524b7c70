#include "model/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestra {

int FindQIndex(double q)
{
    const auto it = std::lower_bound(Q_TABLE.begin(), Q_TABLE.end(), q);
    return it == Q_TABLE.end() ? Q_TABLE_SIZE - 1 : static_cast<int>(it - Q_TABLE.begin());
}

uint16_t QToRaw(double q)
{
    // Rounded, not truncated: a Q read back from the processor as raw / 100 must
    // pack to the same raw, or every such band would be sent one unit low
    // (0.29 would go out as 28). A value outside the field (or NaN) is held at its ends.
    const double hundredths = std::floor(q * 100.0 + 0.5);
    if (!(hundredths > 0)) return 0;
    return static_cast<uint16_t>(std::min(hundredths, 65535.0));
}

double ReadLeadingDecimal(const std::string& text)
{
    const auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    size_t end = 0;
    while (digit(end)) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (digit(end)) ++end;
    }
    double value = 0.0;
    std::from_chars(text.data(), text.data() + end, value);
    return value;
}

void FormatBandGain(std::string& text, const Model& m, int band)
{
    const int raw = m.eqGain[m.currentChannel][band];
    if (raw < 0 || raw > 300) return;
    const int tenths = raw <= DEFAULT_BAND_GAIN ? DEFAULT_BAND_GAIN - raw : raw - DEFAULT_BAND_GAIN;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%d.%d", raw > DEFAULT_BAND_GAIN ? "-" : "", tenths / 10, tenths % 10);
    text = buf;
}

void FormatChannelGain(std::string& text, const Model& m, int channel)
{
    const int level = m.channelGain[channel];
    if (level == GAIN_OFF) {
        text = "OFF";
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, level == 0 ? "%.1fdB" : "-%.1fdB", level / 10.0);
    text = buf;
}

void FormatMasterVolume(std::string& text, const Model& m)
{
    if (m.masterVolume >= MASTER_VOLUME_OFF) {
        text = "OFF";
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%ddB", -m.masterVolume);
    text = buf;
}

}  // namespace kestra
