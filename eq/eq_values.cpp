#include "eq/eq_values.h"

#include <cmath>

#include "eq/propagate.h"
#include "model/keys.h"
#include "model/values.h"

namespace kestra {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The longest leading decimal number of a text of digits and points, read
// the way the C library reads it: digits, a point, digits; a second point
// ends it. An empty text is 0.

// The shape checks the gain and Q texts share: two digits alone (or before a
// point) must not exceed `twoDigitLimit`, and a longer text needs its point
// as the second or third character.
bool PassesFormCheck(const std::string& n, int twoDigitLimit)
{
    const size_t m = n.size();
    const size_t point = n.rfind('.');
    const bool hasPoint = point != std::string::npos;
    if ((m == 2 && !hasPoint) || (m == 3 && hasPoint && point == 2))
        return (n[0] - '0') * 10 + (n[1] - '0') <= twoDigitLimit;
    if (m >= 4) return hasPoint && (point == 1 || point == 2);
    return true;
}

}  // namespace

int ApplyGainText(Model& m, int band, const std::string& text)
{
    const std::string looked = text.substr(0, 5);
    const bool cut = !looked.empty() && looked[0] == '-';
    const std::string n = cut ? looked.substr(1) : looked;
    for (char ch : n)
        if (!IsDigit(ch) && ch != '.') return 0;
    if (!n.empty() && n[0] == '.') return 0;
    if (!PassesFormCheck(n, 15)) return 0;
    const double tenths = ReadLeadingDecimal(n) * 10.0;
    if (tenths > 150.0) return 0;
    const int raw = cut ? static_cast<int>(std::trunc(150.0 + tenths)) : 150 - static_cast<int>(std::trunc(tenths));
    int& stored = m.eqGain[m.currentChannel][band];
    if (raw == stored) return 0;
    stored = raw;
    return 1;
}

bool ApplyQText(Model& m, int band, const std::string& text)
{
    const std::string looked = text.substr(0, 5);
    for (char ch : looked)
        if (!IsDigit(ch) && ch != '.') return false;
    if (!looked.empty() && looked[0] == '.') return false;
    if (!PassesFormCheck(looked, 10)) return false;
    const double q = ReadLeadingDecimal(looked);
    if (!(q >= 0.1 && q <= 10.0)) return false;
    const int cur = m.currentChannel;
    if (q == m.eqQ[cur][band]) return false;
    m.eqQ[cur][band] = q;
    m.eqQIndex[cur][band] = FindQIndex(q);
    return true;
}

int ApplyFrequencyText(Model& m, const std::string& text, int band, int kind)
{
    if (text.empty()) return 0;
    for (char ch : text)
        if (!IsDigit(ch)) return 0;
    // Leading zeros are allowed; past them, anything longer than five digits
    // is out of range however long the text is.
    const size_t first = text.find_first_not_of('0');
    const std::string digits = first == std::string::npos ? std::string("0") : text.substr(first);
    if (digits.size() > 5) return 0;
    const int value = std::stoi(digits);
    if (value < MIN_FREQUENCY || value > MAX_FREQUENCY) return 0;
    const int cur = m.currentChannel;
    int& target = kind == FREQ_KIND_HIGH_PASS  ? m.hpfFreq[cur]
                  : kind == FREQ_KIND_LOW_PASS ? m.lpfFreq[cur]
                                               : m.eqFreq[cur][band];
    if (target == value) return 0;
    target = value;
    if (kind == FREQ_KIND_HIGH_PASS)
        PropagateHighPassFreq(m);
    else if (kind == FREQ_KIND_LOW_PASS)
        PropagateLowPassFreq(m);
    else
        PropagateBandFreq(m, band);
    return 1;
}

int StepBandQByKey(Model& m, int key, int band)
{
    const int cur = m.currentChannel;
    int& i = m.eqQIndex[cur][band];
    // A position from outside (a decoded block) that is off the table starts from the Q itself.
    if (i < 0 || i >= Q_TABLE_SIZE) i = FindQIndex(m.eqQ[cur][band]);
    if (key == VKEY_UP) {
        if (i >= Q_TABLE_SIZE - 1) return 0;
        ++i;
    } else if (key == VKEY_DOWN) {
        if (i <= 0) return 0;
        --i;
    } else {
        return 1;
    }
    m.eqQ[cur][band] = Q_TABLE[static_cast<size_t>(i)];
    return 1;
}

bool StepBandQByWheel(Model& m, int delta, int band)
{
    if (delta != WHEEL_NOTCH && delta != -WHEEL_NOTCH) return false;
    return StepBandQByKey(m, delta > 0 ? VKEY_UP : VKEY_DOWN, band) == 1;
}

}  // namespace kestra
