/*
 * Chooses the bitmap, caption and alignment of each button in the delay group and SubSetup
 * dialogs, and the text colour of their labels and the calculator's. An id a dialog does not know
 * gets no face, or the dialog's fallback colour.
 */
#include "channels/delay_dialog_faces.h"

#include "channels/delay_dialog_ids.h"
#include "res/bitmap_ids.h"

namespace kestra {

namespace {

// The standard OK id, drawn as the save or OK button.
constexpr int DIALOG_OK = 1;
constexpr uint32_t TITLE_COLOUR = 0x252526;  // RGB(38,37,37): dark on the white strip
constexpr uint32_t LIGHT_GREY = 0xCCCCCC;
constexpr uint32_t GREY = 0x999999;

// Element 0 of each bitmap pair is the lit or pressed look and element 1 the plain one, as for the
// group and delete rows below.
const int CHOSEN = res::DIALOG_CHOSEN_BITMAPS[0];
const int PRESSED = res::DIALOG_BUTTON_BITMAPS[0];
const int NORMAL = res::DIALOG_BUTTON_BITMAPS[1];

DialogButtonFace Face(int bitmap, std::string caption = {}, bool left = false)
{
    return {bitmap, 0, std::move(caption), left};
}

struct ColourRow {
    int id;
    uint32_t colour;
};

// The first row with the id wins; with none, the fallback colour.
template <size_t N>
uint32_t ColourOf(const ColourRow (&rows)[N], int id, uint32_t otherwise)
{
    for (const ColourRow& r : rows)
        if (r.id == id) return r.colour;
    return otherwise;
}

}  // namespace

std::optional<DialogButtonFace> DelayGroupButtonFace(const DelayGroupEditor& e, int id, bool pressed)
{
    if (id == DIALOG_OK) return DialogButtonFace{pressed ? CHOSEN : NORMAL, IDS_SAVE, {}, false};
    // The id's position in the channel id table also indexes the names; -1 when the id is not a
    // channel button.
    if (const int c = res::IndexIn(res::DG_CHANNEL_BUTTON_IDS, id); c >= 0) {
        const std::string& name = e.m_channelNames[static_cast<size_t>(c)];
        // Channels in another group or the current one keep their look whatever the mouse does;
        // only free channels follow the press.
        switch (e.GetChannelState(id)) {
        case CHANNEL_USED_ELSEWHERE: return Face(PRESSED, name);
        case CHANNEL_IN_CURRENT_GROUP: return Face(CHOSEN, name);
        default: return Face(pressed ? PRESSED : NORMAL, name);
        }
    }
    if (res::IndexIn(res::DG_GROUP_BUTTON_IDS, id) >= 0) {
        std::string caption;
        e.DrawGroupCaption(id, caption);
        // The current group stays lit without a press, and its caption is drawn left-aligned.
        const bool lit = e.IsCurrentGroup(id) || pressed;
        return Face(res::GROUP_ROW_BITMAPS[lit ? 0 : 1], std::move(caption), true);
    }
    if (res::IndexIn(res::DG_DELETE_BUTTON_IDS, id) >= 0) return Face(res::GROUP_DELETE_BITMAPS[pressed ? 0 : 1]);
    return std::nullopt;
}

std::optional<DialogButtonFace> SubSetupButtonFace(const SubSetupEditor& e, int id, bool pressed)
{
    if (id == DIALOG_OK) return DialogButtonFace{pressed ? CHOSEN : NORMAL, IDS_OK, {}, false};
    const int c = res::IndexIn(res::SUB_CHANNEL_BUTTON_IDS, id);
    if (c < 0) return std::nullopt;
    const std::string& name = e.m_channelNames[static_cast<size_t>(c)];
    if (e.Holds(c)) return Face(CHOSEN, name);
    // A full set shows no press on the free buttons: a click there does nothing.
    if (e.m_count >= SUB_SETUP_MAX_CHANNELS) return Face(NORMAL, name);
    return Face(pressed ? CHOSEN : NORMAL, name);
}

uint32_t DelayGroupTextColour(int id)
{
    static constexpr ColourRow rows[] = {{IDC_DG_TITLE, TITLE_COLOUR}};
    return ColourOf(rows, id, LIGHT_GREY);
}

uint32_t SubSetupTextColour(int id)
{
    static constexpr ColourRow rows[] = {{IDC_SUB_TITLE, TITLE_COLOUR}, {IDC_SUB_PROMPT, LIGHT_GREY}};
    return ColourOf(rows, id, GREY);
}

uint32_t DelayCalcTextColour(int id)
{
    // Distance boxes take their colour before the table is searched.
    if (res::IndexIn(res::CALC_DISTANCE_IDS, id) >= 0) return CALC_DISTANCE_COLOUR;
    static constexpr ColourRow rows[] = {{IDC_CALC_UNIT, LIGHT_GREY}, {IDC_CALC_TITLE, TITLE_COLOUR}};
    return ColourOf(rows, id, GREY);
}

}  // namespace kestra
