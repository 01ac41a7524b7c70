/*
 * Holds the chooser's seven model rows and its per-band picture, Enter and font tables.
 * InitialModelSelection maps the model's device type and variants back to the row number that
 * matches them, and AcceptModel copies a chosen row into the model, then resets routing and group
 * settings and flags a relayout.
 */
#include "view/model_chooser.h"

#include <cstddef>

#include "model/defaults.h"
#include "routing/default_routing.h"

namespace kestra {

// Row k (1..7) is entry k-1; InitialModelSelection's answers must keep matching these rows' type
// and variants.
const std::array<ChooserModel, 7> CHOOSER_MODELS = {{
    {1538, 1737, "Orvid", DEVICE_8CH, 1, 0, 600},
    {1539, 1542, "Tolvar", DEVICE_10CH, 1, 0, 600},
    {1398, 1543, "Wexal", DEVICE_12CH, 0, 0, 850},
    {1399, 1544, "Pellam", DEVICE_8CH, 0, 0, 600},
    {1541, 1738, "Rasko", DEVICE_6CH, 1, 0, 600},
    {1545, 1739, "Ubrin", DEVICE_16CH, 1, 0, 850},
    {1400, 1546, "Quenta", DEVICE_8CH, 1, 1, 600},
}};

const std::array<std::array<ChooserPoint, 7>, 5> CHOOSER_PICTURE_PLACES = {{
    {{{90, 233}, {234, 233}, {222, 257}, {153, 233}, {90, 257}, {158, 257}, {87, 281}}},
    {{{114, 290}, {294, 290}, {280, 320}, {193, 290}, {114, 320}, {200, 320}, {110, 350}}},
    {{{136, 348}, {353, 348}, {335, 385}, {232, 348}, {136, 385}, {240, 385}, {132, 422}}},
    {{{158, 405}, {410, 405}, {390, 448}, {266, 405}, {158, 448}, {279, 448}, {153, 491}}},
    {{{181, 464}, {469, 464}, {440, 512}, {306, 464}, {181, 512}, {318, 512}, {174, 560}}},
}};
const std::array<ChooserPoint, 5> CHOOSER_ENTER_PLACES = {{{431, 226}, {538, 282}, {655, 339}, {750, 395}, {864, 452}}};
const std::array<ChooserPoint, 5> CHOOSER_NAME_OFFSETS = {{{6, 1}, {6, 1}, {6, 1}, {7, 3}, {9, 3}}};
const std::array<int, 5> CHOOSER_FONT_HEIGHTS = {12, 14, 18, 22, 26};

int InitialModelSelection(const Model& m)
{
    switch (m.deviceType) {
    // Three rows share the 8-channel type, and deviceVariant is checked first: a variant-1 device
    // opens on Quenta (7) whatever its B value, then B 1 gives Orvid (1), otherwise Pellam (4).
    case DEVICE_8CH: return m.deviceVariant == 1 ? 7 : m.modelVariantB == 1 ? 1 : 4;
    case DEVICE_10CH: return 2;
    case DEVICE_12CH: return 3;
    case DEVICE_6CH: return 5;
    case DEVICE_16CH: return 6;
    default: return 1;
    }
}

bool AcceptModel(Model& m, int selected, bool identified, uint8_t& relayoutOnInfo)
{
    // The processor's own identity decides the block lengths; a late click
    // must not replace it with a guess.
    if (identified) return false;
    // Written before the range check, so an out-of-range selection still gets B 1, variant 0 and
    // 600 while keeping its type.
    m.modelVariantB = 1;
    m.deviceVariant = 0;
    m.maxDelay = 600;
    if (selected >= 1 && selected <= static_cast<int>(CHOOSER_MODELS.size())) {
        // For example, selected 3 reads entry 2: 12-channel, B 0, variant 0, max delay 850.
        const ChooserModel& row = CHOOSER_MODELS[static_cast<std::size_t>(selected - 1)];
        m.deviceType = row.deviceType;
        m.modelVariantB = row.modelVariantB;
        m.deviceVariant = row.deviceVariant;
        m.maxDelay = row.maxDelay;
    }
    relayoutOnInfo = 1;
    // Runs after the type is written, so the routing matches the new type.
    SetDefaultRouting(m);
    ClearGroupSettings(m);
    return true;
}

}  // namespace kestra
