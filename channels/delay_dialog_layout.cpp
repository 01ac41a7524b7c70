/*
 * Computes the pixel rectangle, visibility and fonts of every control in the Delay Group, Sub
 * Setup and delay calculator dialogs for a DPI band and a device type. Start turns a base size
 * into a Builder that holds the layout under construction and the device's channel count. Each
 * layout function then calls Put, Heading and ChannelGrid in a fixed order, so places lists
 * controls in the order they were placed. Controls that a device lacks are still placed, only
 * marked hidden. Find looks a control up again by id.
 */
#include "channels/delay_dialog_layout.h"

#include <algorithm>
#include <array>

#include "channels/delay_dialog_ids.h"

namespace kestra {

namespace {

constexpr int DIALOG_OK = 1;
constexpr int DIALOG_CANCEL = 2;
// Bands 0 to 4 index every table here; Band clamps any other band to the nearest end.
constexpr std::array<int, 5> BAND_DPI = {96, 120, 144, 168, 192};
// The statics' "黑体" of every dialog here, by band.
constexpr std::array<int, 5> TEXT_FONT = {14, 16, 18, 20, 22};
// Delay Group group rows stand half a pitch apart, so two rows cost one pitch.
constexpr std::array<int, 5> ROW_PITCH = {52, 64, 76, 92, 100};
// Delay Group's OK on a 16-output device; smaller ones move it up with the rows.
constexpr std::array<int, 5> DG_OK_X = {330, 385, 495, 550, 660};
// OK's top for 16 outputs; every other type subtracts k pitches from this.
constexpr std::array<int, 5> DG_OK_Y = {613, 754, 895, 1084, 1178};

// For example, band 7 reads the 192-dpi entries and band -1 reads the 96-dpi entries.
size_t Band(int band) { return static_cast<size_t>(std::clamp(band, 0, 4)); }

struct Scale {
    int dpi;
    // Converts a length given at 96 dpi to this band's DPI through ScaleByDpi.
    int operator()(int v) const { return ScaleByDpi(v, dpi); }
};

struct Builder {
    DialogLayout layout;
    int channels;

    void Put(int id, int x, int y, int w, int h, bool visible = true)
    {
        // Appends; Find returns the first place with a given id.
        layout.places.push_back({id, {x, y, w, h}, visible});
    }
    // The title on the white strip, and the close button in its right corner.
    void Heading(int titleId, int titleH, LayoutSize close, int scaled12)
    {
        const int w = layout.client.cx;
        // The title is centred vertically in the title strip. Its width leaves room for the close
        // button and a margin of s(12) on each side; for example, a 30-pixel strip and a 20-pixel
        // title put it at y 5.
        Put(titleId, scaled12, (layout.titleStrip - titleH) / 2, w - close.cx - 2 * scaled12, titleH);
        // The close button is the dialog's cancel id, at its bitmap's full size, flush with the
        // top-right corner.
        Put(DIALOG_CANCEL, w - close.cx, 0, close.cx, close.cy);
    }
    // Four rows of four channel buttons between top and bottom.
    void ChannelGrid(const res::Ids16& ids, int left, int right, int top, int bottom, int gap, int maxHeight)
    {
        // The span is split into four row pitches; the height is capped at maxHeight, and the
        // width leaves three gaps between four columns. For example, left 14, right 430 and gap 6
        // give w = (416 - 18) / 4 = 99.
        const int pitch = (bottom - top) / 4;
        const int h = std::min(pitch - gap, maxHeight);
        const int w = (right - left - 3 * gap) / 4;
        // Column is c % 4 and row is c / 4, so channel 5 lands in row 1, column 1; all 16 buttons
        // are placed, and those at or beyond the device's channel count are hidden.
        for (int c = 0; c < 16; ++c)
            Put(ids[static_cast<size_t>(c)], left + c % 4 * (w + gap), top + c / 4 * pitch, w, h, c < channels);
    }
};

// A height of 0 is passed by Delay Group, which sets its own client height afterwards.
Builder Start(int band, int deviceType, int width, int height)
{
    const Scale s{BAND_DPI[Band(band)]};
    Builder b{{}, ChannelCount(deviceType)};
    b.layout.client = {s(width), s(height)};
    b.layout.titleStrip = DialogTitleHeight(BAND_DPI[Band(band)]);
    // The text and title fonts come straight from the table without scaling; the button font is
    // scaled from 12.
    b.layout.fonts.text = TEXT_FONT[Band(band)];
    b.layout.fonts.title = b.layout.fonts.text;
    b.layout.fonts.button = s(12);
    // Band 1 uses a fixed 14 for the label font; every other band scales 12.
    b.layout.fonts.label = band == 1 ? 14 : s(12);
    return b;
}

}  // namespace

// Linear scan; returns nullptr when no place has the id.
const DialogPlace* DialogLayout::Find(int id) const
{
    for (const DialogPlace& p : places)
        if (p.id == id) return &p;
    return nullptr;
}

int DelayGroupRowPitch(int band) { return ROW_PITCH[Band(band)]; }

int DelayGroupShrinkRows(int deviceType)
{
    // By DeviceType: 6, 8, 12, 10, 16 outputs.
    static constexpr std::array<int, 5> K = {5, 4, 2, 3, 0};
    return K[static_cast<size_t>(LayoutType(deviceType))];
}

DialogLayout DelayGroupLayout(int band, int deviceType, LayoutSize closeBitmap)
{
    const size_t b = Band(band);
    const Scale s{BAND_DPI[b]};
    const int pitch = ROW_PITCH[b];
    const int k = DelayGroupShrinkRows(deviceType);
    const int okW = s(83), okH = s(24);
    Builder d = Start(band, deviceType, 444, 0);
    const int w = d.layout.client.cx;
    // The client height ends s(13) below OK and then loses k pitches. For example, an 8-output
    // device (k 4) at band 0 loses 4 × 52 = 208 pixels.
    d.layout.client.cy = DG_OK_Y[b] + okH + s(13) - k * pitch;
    const int margin = s(14), gap = s(4);
    const int strip = d.layout.titleStrip;
    const int lineH = d.layout.fonts.text + s(4);

    d.Heading(IDC_DG_TITLE, lineH, closeBitmap, s(12));
    const int promptY = strip + s(6);
    d.Put(IDC_DG_PROMPT, margin, promptY, w - 2 * margin, lineH);

    // Sixteen group rows half a pitch apart end just above OK.
    const int rowsTop = DG_OK_Y[b] - 8 * pitch - s(8);
    const int labelY = rowsTop - lineH - gap;
    // The channel grid fills the space between the prompt and the groups label, with a 6-pixel gap
    // and buttons at most 40 pixels tall, both scaled.
    d.ChannelGrid(res::DG_CHANNEL_BUTTON_IDS, margin, w - margin, promptY + lineH + gap, labelY, s(6), s(40));
    d.Put(IDC_DG_GROUPS_LABEL, margin, labelY, w - 2 * margin, lineH);
    // Each delete button is square, the same size as the row height, and sits against the right
    // margin.
    const int rowH = pitch / 2 - gap;
    const int deleteW = rowH;
    const int deleteX = w - margin - deleteW;
    for (int g = 0; g < 16; ++g) {
        const int y = rowsTop + g * pitch / 2;
        const bool shown = g < d.channels;
        // The group button stretches from the left margin to s(6) short of its delete button; a
        // group row is shown only when its index is below the channel count.
        d.Put(res::DG_GROUP_BUTTON_IDS[static_cast<size_t>(g)], margin, y, deleteX - s(6) - margin, rowH, shown);
        d.Put(res::DG_DELETE_BUTTON_IDS[static_cast<size_t>(g)], deleteX, y, deleteW, rowH, shown);
    }
    // OK moves up by the same k pitches that the client height lost, so the gap below it stays
    // s(13).
    d.Put(DIALOG_OK, DG_OK_X[b], DG_OK_Y[b] - k * pitch, okW, okH);
    return d.layout;
}

DialogLayout SubSetupLayout(int band, int deviceType, LayoutSize closeBitmap)
{
    const Scale s{BAND_DPI[Band(band)]};
    // Sub Setup keeps a fixed client size whatever the device; only the channel buttons it lacks
    // are hidden.
    Builder d = Start(band, deviceType, 453, 288);
    const int w = d.layout.client.cx, h = d.layout.client.cy;
    const int margin = s(14);
    const int strip = d.layout.titleStrip;
    const int lineH = d.layout.fonts.text + s(4);
    d.Heading(IDC_SUB_TITLE, lineH, closeBitmap, s(12));
    const int promptY = strip + s(6);
    d.Put(IDC_SUB_PROMPT, margin, promptY, w - 2 * margin, lineH);
    const int okW = s(83), okH = s(24);
    // OK's top sits s(14) above the client's bottom edge.
    const int okY = h - s(14) - okH;
    // The grid runs from s(8) under the prompt to s(4) above OK, with buttons at most s(30) tall.
    d.ChannelGrid(res::SUB_CHANNEL_BUTTON_IDS, margin, w - margin, promptY + lineH + s(8), okY - s(4), s(8), s(30));
    // OK is centred horizontally.
    d.Put(DIALOG_OK, (w - okW) / 2, okY, okW, okH);
    return d.layout;
}

DialogLayout DelayCalcLayout(int band, int deviceType, LayoutSize closeBitmap)
{
    const Scale s{BAND_DPI[Band(band)]};
    Builder d = Start(band, deviceType, 541, 333);
    const int w = d.layout.client.cx, h = d.layout.client.cy;
    // The calculator's title uses the smaller label font instead of the text font.
    d.layout.fonts.title = d.layout.fonts.label;
    const int margin = s(14);
    const int strip = d.layout.titleStrip;
    const int titleH = d.layout.fonts.title + s(4);
    d.Heading(IDC_CALC_TITLE, titleH, closeBitmap, s(12));
    const int unitY = strip + s(8);
    const int unitH = d.layout.fonts.text + s(4);
    d.Put(IDC_CALC_UNIT, margin, unitY, w / 2 - margin, unitH);

    const int buttonW = s(110), buttonH = s(26);
    const int buttonY = h - s(14) - buttonH;
    // Reset sits against the right margin, and Run stands s(12) to its left.
    const int resetX = w - margin - buttonW;
    d.Put(IDC_CALC_RUN, resetX - s(12) - buttonW, buttonY, buttonW, buttonH);
    d.Put(IDC_CALC_RESET, resetX, buttonY, buttonW, buttonH);
    // The template's OK only swallows Enter; it is never shown.
    d.Put(DIALOG_OK, margin, buttonY, buttonW, buttonH, false);

    // Three channels a row, CH16 alone in the sixth.
    const int top = unitY + unitH + s(8);
    // Three channels per row need six rows for 16 channels; the pitch divides the space between
    // the unit line and s(8) above the buttons.
    const int pitch = (buttonY - s(8) - top) / 6;
    // A single-line edit keeps its text at the top: no taller than the text needs.
    const int boxH = std::min(pitch - s(8), d.layout.fonts.label + s(6));
    const int gap = s(12);
    // Three equal columns fit between the margins with two gaps. Each column holds a label s(56)
    // wide, then the distance box in the rest, after s(6).
    const int columnW = (w - 2 * margin - 2 * gap) / 3;
    const int labelW = s(56);
    for (int c = 0; c < 16; ++c) {
        // Channel 15 gives column 0 and row 5, so it stands alone in the sixth row.
        const int x = margin + c % 3 * (columnW + gap);
        const int y = top + c / 3 * pitch;
        const bool shown = c < d.channels;
        d.Put(res::CALC_LABEL_IDS[static_cast<size_t>(c)], x, y, labelW, boxH, shown);
        d.Put(res::CALC_DISTANCE_IDS[static_cast<size_t>(c)], x + labelW + s(6), y, columnW - labelW - s(6), boxH, shown);
    }
    return d.layout;
}

}  // namespace kestra
