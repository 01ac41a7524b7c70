// Value rules the blocks and the windows share: Q positions and the display
// texts of band gains, channel levels and the master volume.
#pragma once

#include <string>

#include "model/model.h"

namespace kestra {

constexpr int DEFAULT_BAND_Q_RAW = 432;  // 4.32 as it travels in EqUser

// Index of the first Q_TABLE entry not below q; 111 when q lies above the table.
int FindQIndex(double q);
// Q as it travels in EqUser: hundredths, to the nearest unit, within 16 bits.
uint16_t QToRaw(double q);

// The longest leading decimal number of a typed text, the way the C library
// reads it (digits, a point, digits; a second point ends it), without its
// locale; 0 for a text that starts with no number.
double ReadLeadingDecimal(const std::string& text);

// Raw gain of band b of the current channel as dB with one decimal ("15.0",
// "-0.1"); a raw value outside 0..300 leaves the text as it was.
void FormatBandGain(std::string& text, const Model& m, int band);
// "OFF" at 600, else the attenuation in dB ("0.0dB", "-12.5dB").
void FormatChannelGain(std::string& text, const Model& m, int channel);
// "OFF" at 60 or more, else the negated volume ("0dB", "-12dB").
void FormatMasterVolume(std::string& text, const Model& m);

}  // namespace kestra
