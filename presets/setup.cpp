/*
 * Holds the Setup dialog's rules without touching any window. It packs the power word, formats,
 * parses and steps the mix-volume and power-save-seconds boxes, and decides through a firmware
 * gate whether the power rows show, are disabled or are hidden. It also lays the dialog out per
 * DPI band, picks its bitmaps and clears the fields a factory reset covers. The dialog passes
 * typed text and key codes in, and gets back values, control ids and rectangles. Typed text goes
 * through Parse and then Commit, which gives a number only when it differs from the current one.
 */
#include "presets/setup.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "model/keys.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"

namespace kestra {

// ---- The power word ------------------------------------------------------------

const char* const AUTO_MUTE_DELAY_TEXTS[AUTO_MUTE_CHOICES] = {"OFF", "3s", "7s", "10s", "15s", "20s"};

// Bits 0 to 3 hold the auto-mute index, bit 8 the power-save switch, and bits 9 to 18 the seconds,
// up to 1023. Bits 4 to 7 and 19 up are ignored.
PowerSettings UnpackPowerWord(uint32_t word)
{
    PowerSettings s;
    s.autoMuteIndex = static_cast<uint8_t>(word & 0x0F);
    s.powerSaveOn = static_cast<uint8_t>((word >> 8) & 1);
    s.powerSaveSeconds = static_cast<uint16_t>((word >> 9) & 0x3FF);
    return s;
}

uint32_t PackPowerWord(const PowerSettings& s)
{
    // Does the reverse of UnpackPowerWord. Index 2, switch on and 60 seconds give 2 | 256 | 30720
    // = 30978. The fields are not masked, so an index above 15 would spill into higher bits.
    return static_cast<uint32_t>(s.autoMuteIndex) | (static_cast<uint32_t>(s.powerSaveOn) << 8) |
           (static_cast<uint32_t>(s.powerSaveSeconds) << 9);
}

PowerSettings TogglePowerSave(PowerSettings settings)
{
    // Any value other than 1 counts as off, so it toggles to 1.
    settings.powerSaveOn = settings.powerSaveOn == 1 ? 0 : 1;
    return settings;
}

// ---- The two boxes ---------------------------------------------------------------

namespace {

// The text as the boxes read it: the low byte of each code unit, up to the
// first `cut` character.
std::string LowBytesBefore(std::u16string_view text, char cut)
{
    // Only the low byte of each unit is kept, so a non-ASCII unit can match `cut` or a digit by
    // its low byte.
    std::string bytes;
    for (char16_t unit : text) {
        const char c = static_cast<char>(unit & 0xFF);
        if (c == cut) break;
        bytes.push_back(c);
    }
    return bytes;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// The volume is a positive attenuation shown with a minus sign: 12 becomes "-12dB". Values outside
// 0 to MIX_VOLUME_MAX give an empty string.
std::string MixVolumeText(int volume)
{
    if (volume == 0) return "0dB";
    if (volume < 1 || volume > MIX_VOLUME_MAX) return std::string();
    char text[8];
    std::snprintf(text, sizeof text, "-%ddB", volume);
    return text;
}

std::optional<int> ParseMixVolume(std::u16string_view text)
{
    // At most three units are accepted, so "-5dB" is too long, while "-5d" and "0dB" fit and are
    // cut at the 'd'.
    if (text.size() > 3) return std::nullopt;
    const std::string t = LowBytesBefore(text, 'd');
    // "OFF", in any letter case, stands for the largest attenuation.
    if (t.size() == 3 && Upper(t[0]) == 'O' && Upper(t[1]) == 'F' && Upper(t[2]) == 'F') return MIX_VOLUME_MAX;
    if (t.size() == 3 && t[0] == '-' && IsDigit(t[1]) && IsDigit(t[2])) {
        const int v = (t[1] - '0') * 10 + (t[2] - '0');
        // Two digits after the sign must not exceed MIX_VOLUME_MAX; a single digit needs no such
        // check.
        return v <= MIX_VOLUME_MAX ? std::optional<int>(v) : std::nullopt;
    }
    if (t.size() == 2 && t[0] == '-' && IsDigit(t[1])) return t[1] - '0';
    if (t == "0") return 0;
    return std::nullopt;
}

// Down adds one step of attenuation and up removes one, stopping at 0 and MIX_VOLUME_MAX. A value
// outside that range snaps to the nearer end in the direction of travel.
int StepMixVolume(int volume, int key)
{
    if (key == VKEY_DOWN) {
        if (volume < 0) return 0;
        return volume < MIX_VOLUME_MAX ? volume + 1 : volume;
    }
    if (key == VKEY_UP) {
        if (volume > MIX_VOLUME_MAX) return MIX_VOLUME_MAX;
        return volume > 0 ? volume - 1 : volume;
    }
    return volume;
}

std::string SecondsText(int seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ds", seconds);
    return text;
}

// At most four units, cut at the first 's': "120s" reads 120.
std::optional<int> ParseSeconds(std::u16string_view text)
{
    if (text.size() > 4) return std::nullopt;
    const std::string t = LowBytesBefore(text, 's');
    // Three digits must lie within the power-save range, or nothing comes back.
    if (t.size() == 3 && IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[2])) {
        const int v = (t[0] - '0') * 100 + (t[1] - '0') * 10 + (t[2] - '0');
        if (v >= POWER_SAVE_MIN_SECONDS && v <= POWER_SAVE_MAX_SECONDS) return v;
        return std::nullopt;
    }
    // Two digits starting with 3 to 9 give 30 to 99, which skip the range test applied to three
    // digits.
    if (t.size() == 2 && t[0] >= '3' && t[0] <= '9' && IsDigit(t[1])) return (t[0] - '0') * 10 + (t[1] - '0');
    return std::nullopt;
}

// Up adds a second and down removes one, each held within the power-save range; a value outside it
// snaps to the nearer bound.
int StepSeconds(int seconds, int key)
{
    if (key == VKEY_UP) {
        if (seconds < POWER_SAVE_MIN_SECONDS) return POWER_SAVE_MIN_SECONDS;
        return seconds < POWER_SAVE_MAX_SECONDS ? seconds + 1 : seconds;
    }
    if (key == VKEY_DOWN) {
        if (seconds > POWER_SAVE_MAX_SECONDS) return POWER_SAVE_MAX_SECONDS;
        return seconds > POWER_SAVE_MIN_SECONDS ? seconds - 1 : seconds;
    }
    return seconds;
}

namespace {
std::optional<int> Changed(int current, std::optional<int> typed)
{
    // Empty when the text did not parse, and also when it repeats the current value, so the caller
    // sends only real changes.
    return typed && *typed != current ? typed : std::nullopt;
}
}  // namespace

std::optional<int> CommitMixVolume(int current, std::u16string_view text)
{
    return Changed(current, ParseMixVolume(text));
}

std::optional<int> CommitSeconds(int current, std::u16string_view text)
{
    return Changed(current, ParseSeconds(text));
}

// ---- Layout and the firmware gate --------------------------------------------------

SetupGate SetupGateFor(int firmwareDate, int deviceType)
{
    // Newer firmware shows the power rows. Older firmware disables them on 12- and 16-channel
    // devices and hides them on any other type.
    if (firmwareDate > SETUP_ROWS_FIRMWARE_DATE) return SetupGate::Rows;
    return deviceType == DEVICE_12CH || deviceType == DEVICE_16CH ? SetupGate::RowsDisabled : SetupGate::RowsHidden;
}

namespace {

using Band5 = std::array<int, 5>;

// Each member holds one value per DPI band, indexed by DpiBand's result.
struct SetupTable {
    Band5 width, height;
    Band5 labelX, firstLabelY, labelWidth, labelPitch;
    Band5 boxX, boxWidth, mixBoxY, secondsRowY;
    Band5 comboX, comboWidth, comboHeight, languageComboY, autoMuteComboY;
    Band5 buttonX, buttonPitch, buttonY, buttonWidth, buttonHeight;
    Band5 titleFont, comboField;
};

constexpr SetupTable TABLE = {
    {420, 490, 630, 700, 840}, {250, 304, 361, 437, 475},
    {10, 12, 15, 17, 20}, {57, 71, 83, 101, 110}, {184, 213, 276, 304, 366}, {29, 36, 43, 51, 57},
    {206, 240, 307, 341, 408}, {75, 91, 120, 134, 163}, {55, 68, 80, 97, 106}, {141, 176, 208, 250, 277},
    {201, 235, 302, 335, 402}, {87, 102, 131, 145, 174}, {24, 22, 32, 41, 46}, {81, 103, 122, 142, 156},
    {109, 139, 164, 192, 212},
    {20, 25, 31, 34, 41}, {134, 155, 200, 222, 267}, {205, 253, 300, 363, 398}, {113, 131, 169, 188, 225},
    {23, 28, 33, 40, 44},
    {14, 16, 18, 20, 22}, {18, 23, 30, 35, 40},
};

// The rows the firmware gate hides or disables.
constexpr int POWER_ROW_IDS[] = {IDC_SETUP_AUTO_MUTE_LABEL, IDC_SETUP_AUTO_MUTE, IDC_SETUP_POWER_SAVE_LABEL,
                                 IDC_SETUP_POWER_SWITCH, IDC_SETUP_SECONDS};
// The disabled gate greys only the inputs; the two labels stay enabled.
constexpr int POWER_INPUT_IDS[] = {IDC_SETUP_AUTO_MUTE, IDC_SETUP_POWER_SWITCH, IDC_SETUP_SECONDS};

}  // namespace

const SetupPlace* SetupLayout::Find(int id) const
{
    const auto at = std::find_if(places.begin(), places.end(), [id](const SetupPlace& p) { return p.id == id; });
    // Returns a pointer into `places`, so it stays valid only while the layout lives and its
    // vector is not changed.
    return at == places.end() ? nullptr : &*at;
}

SetupLayout SetupDialogLayout(int dpi, int deviceType, int firmwareDate, LayoutSize closeBitmap)
{
    // Table sizes are chosen by DPI band; the font and box heights computed below through S scale
    // with the exact DPI.
    const size_t b = static_cast<size_t>(DpiBand(dpi));
    const auto S = [dpi](int v) { return ScaleByDpi(v, dpi); };
    const SetupTable& t = TABLE;
    SetupLayout layout;
    layout.client = {t.width[b], t.height[b]};
    layout.gate = SetupGateFor(firmwareDate, deviceType);
    // The close bitmap sits flush with the top-right corner of the client area.
    layout.close = {layout.client.cx - closeBitmap.cx, 0, closeBitmap.cx, closeBitmap.cy};
    layout.titleFontHeight = t.titleFont[b];
    layout.labelFontHeight = S(12);
    layout.comboFontHeight = S(12);
    layout.comboFieldHeight = t.comboField[b];
    layout.comboDropPng = res::COMBO_DROP_PNGS[b];

    if (layout.gate == SetupGate::RowsHidden) {
        layout.hidden.assign(std::begin(POWER_ROW_IDS), std::end(POWER_ROW_IDS));
        // A hidden gate returns before any place is added, so Find returns null for every control
        // id.
        return layout;
    }
    if (layout.gate == SetupGate::RowsDisabled)
        layout.disabled.assign(std::begin(POWER_INPUT_IDS), std::end(POWER_INPUT_IDS));

    const int labels[] = {IDC_SETUP_MIX_LABEL, IDC_SETUP_LANGUAGE_LABEL, IDC_SETUP_AUTO_MUTE_LABEL,
                          IDC_SETUP_POWER_SAVE_LABEL};
    for (int k = 0; k < 4; ++k) {
        // Only the power-save label grows by 20 unscaled pixels over the common label height.
        const int h = S(16) + (labels[k] == IDC_SETUP_POWER_SAVE_LABEL ? 20 : 0);
        layout.places.push_back({labels[k], {t.labelX[b], t.firstLabelY[b] + k * t.labelPitch[b], t.labelWidth[b], h}});
    }
    layout.places.push_back({IDC_SETUP_MIX_VOLUME, {t.boxX[b], t.mixBoxY[b], t.boxWidth[b], S(16)}});
    // The seconds box is shortened by S(2) + S(16), leaving a gap and then room for the power
    // switch at its right end.
    layout.places.push_back({IDC_SETUP_SECONDS, {t.boxX[b], t.secondsRowY[b], t.boxWidth[b] - S(2) - S(16), S(16)}});
    layout.places.push_back(
        {IDC_SETUP_POWER_SWITCH, {t.boxX[b] + t.boxWidth[b] - S(16), t.secondsRowY[b], S(16), S(16)}});
    layout.places.push_back({IDC_SETUP_LANGUAGE, {t.comboX[b], t.languageComboY[b], t.comboWidth[b], t.comboHeight[b]}});
    layout.places.push_back({IDC_SETUP_AUTO_MUTE, {t.comboX[b], t.autoMuteComboY[b], t.comboWidth[b], t.comboHeight[b]}});
    const int buttons[] = {IDC_SETUP_FIRMWARE, IDC_SETUP_FACTORY_RESET, IDC_SETUP_ABOUT};
    // The three buttons share one row, each shifted right from the previous one by the band's
    // button pitch.
    for (int k = 0; k < 3; ++k)
        layout.places.push_back(
            {buttons[k], {t.buttonX[b] + k * t.buttonPitch[b], t.buttonY[b], t.buttonWidth[b], t.buttonHeight[b]}});
    return layout;
}

bool SecondsBoxEnabled(SetupGate gate, const PowerSettings& settings)
{
    // The seconds box is editable only with the rows fully shown and the switch exactly 1.
    return gate == SetupGate::Rows && settings.powerSaveOn == 1;
}

int PowerSwitchBitmap(int band, bool powerSaveOn, bool switchEnabled)
{
    // Out-of-range bands are clamped into the five entries of the bitmap tables.
    const size_t b = static_cast<size_t>(std::clamp(band, 0, 4));
    // A disabled switch always shows the off bitmap, even when power save is on.
    return powerSaveOn && switchEnabled ? res::SETUP_SWITCH_ON_BITMAPS[b] : res::SETUP_SWITCH_OFF_BITMAPS[b];
}

// The pressed bitmap is entry 0 and the released one entry 1.
int SetupButtonBitmap(bool pressed) { return res::SETUP_BUTTON_BITMAPS[pressed ? 0 : 1]; }

// ---- Factory reset -------------------------------------------------------------------

void ClearForFactoryReset(Model& model)
{
    // A reset clears only the curve mask, link groups and bridge modes here; every other model
    // field is left as it is.
    model.overlayMask = 0;
    std::fill(std::begin(model.linkGroups), std::end(model.linkGroups), 0);
    std::fill(std::begin(model.bridgeMode), std::end(model.bridgeMode), 0);
}

}  // namespace kestra
