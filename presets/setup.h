// The Setup dialog's rules: the processor's power word, the high-level mix
// volume and the power-save seconds as their two boxes read, step and show
// them, where every control stands for a DPI and what the firmware and
// device type let the user change, and what a factory reset changes in the
// model. The dialog and the main window only apply these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "view/layout.h"

namespace kestra {

// What the Setup dialog asks of the main window (wParam of its action message).
enum SetupAction : int {
    SETUP_FIRMWARE_UPDATE = 0,
    SETUP_FACTORY_RESET = 1,
    SETUP_ABOUT = 2,
    SETUP_POWER = 4,
};

// ---- The power word ------------------------------------------------------------
// Bits 0-7 the auto-mute delay index, bit 8 power save on, bits 9-18 the
// power-save delay in seconds.

struct PowerSettings {
    uint8_t autoMuteIndex = 0;      // 0 OFF, 1 3s, 2 7s, 3 10s, 4 15s, 5 20s
    uint8_t powerSaveOn = 0;
    uint16_t powerSaveSeconds = 0;  // 30 to 600 when the processor sent it
    bool operator==(const PowerSettings&) const = default;
};

inline constexpr int AUTO_MUTE_CHOICES = 6;
inline constexpr int POWER_SAVE_MIN_SECONDS = 30;
inline constexpr int POWER_SAVE_MAX_SECONDS = 600;
inline constexpr int MIX_VOLUME_MAX = 60;

// The dialog reads the index from bits 0-3 only, as the processor fills them.
PowerSettings UnpackPowerWord(uint32_t word);
uint32_t PackPowerWord(const PowerSettings& settings);
PowerSettings TogglePowerSave(PowerSettings settings);
// The texts of the auto-mute choices after "OFF" (index 1 to 5).
extern const char* const AUTO_MUTE_DELAY_TEXTS[AUTO_MUTE_CHOICES];

// ---- The two boxes ---------------------------------------------------------------
// Each character counts by the low eight bits of its UTF-16 code unit.

// "0dB", "-12dB"; empty for a volume outside 0 to 60.
std::string MixVolumeText(int volume);
// The typed volume (0 to 60), or nothing when the text is refused: up to
// three characters, cut before the first "d": OFF in any case (60), "-"
// and two digits up to 60, "-" and one digit, or "0".
std::optional<int> ParseMixVolume(std::u16string_view text);
// Down lowers the sound (adds 1 dB below 60), Up raises it (takes 1 dB off
// above 0); a volume beyond the range steps onto its nearest end.
int StepMixVolume(int volume, int key);

// "120s".
std::string SecondsText(int seconds);
// The typed seconds (30 to 600), or nothing when refused: up to four
// characters, cut before the first lower-case "s": three digits from 30 to
// 600, or two digits starting with 3 to 9.
std::optional<int> ParseSeconds(std::u16string_view text);
// Up adds a second below 600, Down takes one off above 30; a value beyond
// the range steps onto its nearest end.
int StepSeconds(int seconds, int key);

// What a commit does: the new value to store and send, or nothing when the
// text is refused or names the value already stored.
std::optional<int> CommitMixVolume(int current, std::u16string_view text);
std::optional<int> CommitSeconds(int current, std::u16string_view text);

// ---- Layout and the firmware gate --------------------------------------------------

// Which of the auto-mute and power-save rows the firmware and device offer:
// firmware after 201208 every device; up to 201208 the 12- and 16-output
// devices show them disabled, the others not at all.
enum class SetupGate { Rows, RowsDisabled, RowsHidden };
inline constexpr int SETUP_ROWS_FIRMWARE_DATE = 201208;
SetupGate SetupGateFor(int firmwareDate, int deviceType);

struct SetupPlace {
    int id = 0;
    LayoutRect rect;
    bool operator==(const SetupPlace&) const = default;
};

struct SetupLayout {
    LayoutSize client;
    SetupGate gate = SetupGate::Rows;
    // Empty while the rows are hidden: every control keeps its template place.
    std::vector<SetupPlace> places;
    std::vector<int> hidden;
    std::vector<int> disabled;
    // Top right corner, the size of the band's close bitmap.
    LayoutRect close;
    int titleFontHeight = 0;
    int labelFontHeight = 0;
    int comboFontHeight = 0;
    int comboFieldHeight = 0;  // the combo boxes' selection field
    int comboDropPng = 0;

    const SetupPlace* Find(int id) const;
};

// dpi: the screen's; the band picks the table, S(n) scales with the dpi itself.
SetupLayout SetupDialogLayout(int dpi, int deviceType, int firmwareDate, LayoutSize closeBitmap);
// The seconds box takes input only while power save is on and the rows are offered.
bool SecondsBoxEnabled(SetupGate gate, const PowerSettings& settings);
// The switch's bitmap for the band: on only while power save is on and the
// switch is enabled.
int PowerSwitchBitmap(int band, bool powerSaveOn, bool switchEnabled);
// An action button's bitmap: pressed or not, one size at every band.
int SetupButtonBitmap(bool pressed);

// ---- Factory reset -------------------------------------------------------------------
// No curve behind the current one, no link group, no bridged pair: they reach
// the processor with the next synchronisation of the second block.
void ClearForFactoryReset(Model& model);

}  // namespace kestra
