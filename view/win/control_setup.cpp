// Control set-up that depends on the DPI band alone: the equaliser grid's
// rows and buttons, the title bar, the crossover block, the label fonts and
// texts. The places are the layout core's.
#include "app/app_globals.h"
#include "app/kestradlg.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "res/string_ids.h"

namespace kestra {

namespace {

// A control the dialog lacks is skipped; TRUE asks it to redraw in the new font.
void SetFontOf(CWnd& parent, int id, CFont& font)
{
    if (HWND control = parent.GetDlgItemHandle(id))
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font)), TRUE);
}

void CreateLabelFont(CFont& font, int height)
{
    // Deleting first lets a second call replace the font instead of failing on an attached one.
    font.DeleteObject();
    font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0x20, L"黑体");
}

}  // namespace

// The first band frequency edit supplies the face and other fields; without it the description
// stays zeroed, and only width and height are set.
void CKestraDlg::CreateEditFont()
{
    // The dialog's own font, narrowed or widened with the DPI, at the row height.
    LOGFONTW description{};
    if (HWND first = GetDlgItemHandle(res::BAND_FREQ_EDIT_IDS[0]))
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(first, WM_GETFONT, 0, 0)), sizeof description, &description);
    // The width is scaled with the DPI, while the height comes from the DPI table, not from the
    // template's own.
    description.lfWidth = ScaleByDpi(description.lfWidth);
    description.lfHeight = EditFontHeight(g_dpiX);
    m_editFont.DeleteObject();
    m_editFont.CreateFontIndirect(&description);
}

void CKestraDlg::LayoutEqButtons() { ApplyPlacements(LayoutGroup::EqButtons); }

void CKestraDlg::LayoutTitleButtons() { ApplyPlacements(LayoutGroup::TitleButtons); }

void CKestraDlg::SetPopupTitleHeight() { g_dialogTitleHeight = DialogTitleHeight(g_dpiX); }

// The placements are applied first, so each icon is shown only once it is already in its place.
void CKestraDlg::SizeLinkTypeIcon()
{
    // Both indicators, placed and shown: the template creates them hidden.
    ApplyPlacements(LayoutGroup::LinkIndicators);
    for (int id : {IDC_NET_STATE_ICON, IDC_LINK_TYPE_ICON})
        if (HWND icon = GetDlgItemHandle(id))
            ::ShowWindow(icon, SW_SHOWNA);
}

// The three label fonts are created in turn, each just before the first control that uses it, and
// are then handed to every caption, delay label, routing label and title in that group. Fonts live
// in m_labelFonts so they outlast the controls that use them.
void CKestraDlg::InitLabelTexts()
{
    CFont& label = m_labelFonts[0];
    CFont& small = m_labelFonts[1];
    CFont& rowTitle = m_labelFonts[2];
    CreateLabelFont(label, LabelFontHeight(g_dpiX));
    // Captions: a string id, or 0 to keep the template's text.
    static constexpr std::pair<int, UINT> CAPTIONS[] = {
        {IDC_BTL_CAPTION, IDS_BTL},
        {IDC_LINK_CAPTION, IDS_LINK},
        {IDC_SOURCE_CAPTION, IDS_SRC_PREFIX},
        {IDC_HIGH_MIX_LABEL, IDS_HIGH_MIX},
        {IDC_PRESET_LABEL, IDS_PRESET_DEFAULT},
        {IDC_ID_CAPTION, IDS_CAPTION_ID},
        {IDC_FREQ_CAPTION, IDS_CAPTION_FREQ},
        {IDC_Q_CAPTION, IDS_CAPTION_Q},
        {IDC_GAIN_CAPTION, IDS_CAPTION_GAIN},
        {IDC_SCALE_TOP, 0},
        {IDC_SCALE_MIDDLE, 0},
        {IDC_SCALE_BOTTOM, 0},
        {IDC_BYPASS_CAPTION, IDS_CAPTION_BYPASS},
        {IDC_CONNECTION_TEXT, IDS_DISCONNECTED},
        {IDC_MASTER_CAPTION, IDS_MASTER_VOLUME},
        {IDC_FILTER_TYPE_CAPTION, IDS_CAPTION_TYPE},
        {IDC_FILTER_SLOPE_CAPTION, IDS_CAPTION_OCT},
        {IDC_FILTER_FREQ_CAPTION, IDS_CAPTION_FREQ},
        {IDC_MODEL_NAME, 0},
    };
    // Every caption gets the label font, even those whose text stays as the template has it.
    for (const auto& [id, text] : CAPTIONS) {
        SetFontOf(*this, id, label);
        if (text)
            SetDlgItemText(id, LoadAppString(text));
    }
    for (int id : res::BAND_NUMBER_LABEL_IDS)
        SetFontOf(*this, id, label);

    CreateLabelFont(small, SmallLabelFontHeight(g_dpiX));
    // The delay text is loaded once and written to every delay label.
    const CString del = LoadAppString(IDS_CAPTION_DELAY);
    for (int id : res::DELAY_LABEL_IDS) {
        SetFontOf(*this, id, small);
        SetDlgItemText(id, del);
    }
    // One name per input column, loaded once and shared by every routing row; columns with string
    // id 0 stay empty and are never written.
    CString inputNames[INPUT_COUNT];
    for (size_t j = 0; j < res::ROUTING_LABEL_STRING_IDS.size(); ++j)
        if (res::ROUTING_LABEL_STRING_IDS[j])
            inputNames[j] = LoadAppString(static_cast<UINT>(res::ROUTING_LABEL_STRING_IDS[j]));
    for (const auto& row : res::ROUTING_LABEL_IDS)
        for (size_t j = 0; j < row.size(); ++j) {
            SetFontOf(*this, row[j], small);
            // AUX3 and AUX4 keep the template's text: they are never shown.
            if (res::ROUTING_LABEL_STRING_IDS[j])
                SetDlgItemText(row[j], inputNames[j]);
        }

    SetFontOf(*this, IDC_MODEL_NAME, label);
    for (const auto& [id, text] : {std::pair{IDC_HPF_TITLE, IDS_HIGHPASS_FILTER}, std::pair{IDC_LPF_TITLE, IDS_LOWPASS_FILTER}}) {
        SetFontOf(*this, id, label);
        SetDlgItemText(id, LoadAppString(text));
    }

    // The row-title font is the one size here taken from ScaleByDpi rather than a per-band height.
    CreateLabelFont(rowTitle, ScaleByDpi(16));
    SetFontOf(*this, IDC_INPUT_ROW_TITLE, rowTitle);
    SetDlgItemText(IDC_INPUT_ROW_TITLE, LoadAppString(IDS_INPUT_ROW_TITLE));
    // Placed last, after its font and text are set.
    ApplyPlacements(LayoutGroup::InputRowTitle);
}

}  // namespace kestra
