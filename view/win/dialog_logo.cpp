/*
 * Runs the model chooser: seven model pictures with names, an Enter button and a close button,
 * laid out per DPI band from the sizes of the band's bitmaps. A click on a picture or name selects
 * that model, a double-click or Enter accepts it into g_model, and a poll timer closes the dialog
 * by itself once the link reports device info received. Reads and writes of g_model happen only
 * under the link's model mutex. The buttons are owner-drawn from the band's bitmaps, and the
 * background picture doubles as a drag handle.
 */
#include "view/win/dialog_logo.h"

#include <array>
#include <mutex>

#include "app/app_globals.h"
#include "controls/bitmap_draw.h"
#include "framework/app.h"
#include "framework/resources.h"
#include "res/bitmap_ids.h"
#include "res/resource.h"
#include "view/layout.h"
#include "view/model_chooser.h"

namespace kestra {

namespace {

// Index i of both arrays belongs to model i + 1, as ModelOf reads them.
constexpr std::array<int, 7> PICTURE_IDS = {IDC_LOGO_MODEL1, IDC_LOGO_MODEL2, IDC_LOGO_MODEL3, IDC_LOGO_MODEL4,
                                            IDC_LOGO_MODEL5, IDC_LOGO_MODEL6, IDC_LOGO_MODEL7};
constexpr std::array<int, 7> NAME_IDS = {IDC_LOGO_NAME1, IDC_LOGO_NAME2, IDC_LOGO_NAME3, IDC_LOGO_NAME4,
                                         IDC_LOGO_NAME5, IDC_LOGO_NAME6, IDC_LOGO_NAME7};
constexpr COLORREF TEXT_COLOUR = RGB(204, 204, 204);
constexpr COLORREF PRESSED_TEXT_COLOUR = RGB(255, 255, 255);
constexpr const wchar_t* FONT_FACE = L"黑体";

// Model 1..7 of a picture or name id; 0 for none.
int ModelOf(UINT id)
{
    for (size_t i = 0; i < PICTURE_IDS.size(); ++i)
        if (static_cast<UINT>(PICTURE_IDS[i]) == id || static_cast<UINT>(NAME_IDS[i]) == id)
            return static_cast<int>(i) + 1;
    return 0;
}

// Loads the bitmap only for its size; a bitmap that fails to load gives 0 x 0, so its control is
// sized to nothing.
CSize SizeOf(int bitmapId)
{
    CBitmap bitmap;
    return bitmap.LoadBitmap(static_cast<UINT>(bitmapId)) ? bitmap.GetSize() : CSize();
}


}  // namespace

const MessageMap* CDialogLogo::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        HandleControlIds<BN_CLICKED, PICTURE_IDS, &CDialogLogo::OnSelectModel>(),
        HandleControlIds<STN_CLICKED, NAME_IDS, &CDialogLogo::OnSelectModel>(),
        HandleControlIds<BN_DOUBLECLICKED, PICTURE_IDS, &CDialogLogo::OnAcceptModel>(),
        HandleControlIds<STN_DBLCLK, NAME_IDS, &CDialogLogo::OnAcceptModel>(),
        HandleCommand<IDC_LOGO_ENTER, &CDialogLogo::OnAccept>(),
        Handle<WM_TIMER, &CDialogLogo::OnTimer>(),
        Handle<WM_NCHITTEST, &CDialogLogo::OnNcHitTest>(),
        Handle<WM_PAINT, &CDialogLogo::OnPaint>(),
        Handle<WM_DRAWITEM, &CDialogLogo::OnDrawItem>(),
        Handle<WM_CTLCOLOR, &CDialogLogo::OnCtlColor>(),
    };
    static constexpr MessageMap map = MessageMap::Of<CDialog>(rows);
    return &map;
}

// With a positive screen DPI, the dialog is created from a template built for that DPI, held in
// m_screenTemplate for as long as the dialog lives. An empty result keeps the resource template.
CDialogLogo::CDialogLogo(DeviceLink& link, CWnd* mainWindow, uint8_t& relayoutOnInfo, int screenDpi)
    : CDialog(IDD_DIALOG_LOGO, nullptr), m_link(link), m_mainWindow(mainWindow), m_relayoutOnInfo(relayoutOnInfo)
{
    if (screenDpi > 0) {
        m_screenTemplate =
            fw::DialogTemplateForDpi(AfxGetResourceHandle(), IDD_DIALOG_LOGO, AfxGetResourceLanguage(), screenDpi);
        if (!m_screenTemplate.empty())
            m_lpDialogTemplate = reinterpret_cast<const DLGTEMPLATE*>(m_screenTemplate.data());
    }
}

BOOL CDialogLogo::OnInitDialog()
{
    CDialog::OnInitDialog();
    const size_t band = static_cast<size_t>(DpiBand(g_dpiX));
    m_fontHeight = CHOOSER_FONT_HEIGHTS[band];

    // The window takes the background bitmap's size; if it fails to load, the template size stays
    // and OnPaint draws nothing.
    if (m_bkBitmap.LoadBitmap(static_cast<UINT>(res::LOGO_BACKGROUND_BITMAPS[band]))) {
        m_bkBitmap.GetBitmap(&m_bkInfo);
        SetWindowPos(nullptr, 0, 0, m_bkInfo.bmWidth, m_bkInfo.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    {
        // The starting selection and the identify count are copied under the lock, so OnAccept can
        // tell later whether an identification arrived meanwhile.
        std::lock_guard lock(m_link.ModelMutex());
        m_selectedModel = InitialModelSelection(g_model);
        m_identifyCountAtOpen = g_model.identifyCount;
    }

    CRect client;
    GetClientRect(&client);
    const CSize cancel = SizeOf(res::CLOSE_PRESSED_BITMAPS[band]);
    // The close button sits flush with the top right corner, sized to its pressed bitmap.
    if (CWnd* button = GetDlgItem(IDCANCEL))
        button->SetWindowPos(nullptr, client.Width() - cancel.cx, 0, cancel.cx, cancel.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Every model picture takes the size of the band's off-bitmap.
    const CSize picture = SizeOf(res::HIGH_MIX_OFF_BITMAPS[band]);
    const ChooserPoint offset = CHOOSER_NAME_OFFSETS[band];
    m_nameFont.CreateFont(m_fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, FONT_FACE);
    for (size_t i = 0; i < CHOOSER_MODELS.size(); ++i) {
        const ChooserPoint at = CHOOSER_PICTURE_PLACES[band][i];
        if (CWnd* button = GetDlgItem(PICTURE_IDS[i]))
            button->SetWindowPos(nullptr, at.x, at.y, picture.cx, picture.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        if (CWnd* name = GetDlgItem(NAME_IDS[i])) {
            name->SetFont(&m_nameFont);
            name->SetWindowText(CString(CHOOSER_MODELS[i].name));
            // The name sits offset.x to the right of its picture's right edge and offset.y above
            // its top, keeping the template's size.
            name->SetWindowPos(nullptr, at.x + picture.cx + offset.x, at.y - offset.y, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    const CSize enter = SizeOf(res::LOGO_ENTER_NORMAL_BITMAPS[band]);
    if (CWnd* button = GetDlgItem(IDC_LOGO_ENTER))
        button->SetWindowPos(nullptr, CHOOSER_ENTER_PLACES[band].x, CHOOSER_ENTER_PLACES[band].y, enter.cx, enter.cy,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    // Starts the poll that lets CloseIfIdentified end the dialog without a click.
    SetTimer(POLL_TIMER, POLL_MS);
    return TRUE;
}

void CDialogLogo::OnSelectModel(UINT id)
{
    // Ids that belong to no model change nothing.
    if (const int model = ModelOf(id)) {
        m_selectedModel = model;
        RedrawPictures();
    }
}

void CDialogLogo::OnAcceptModel(UINT id)
{
    // Selecting first makes the accept use the model just double-clicked.
    OnSelectModel(id);
    OnAccept();
}

void CDialogLogo::OnAccept()
{
    {
        std::lock_guard lock(m_link.ModelMutex());
        // An identification that came in since the chooser opened decides,
        // even before the poll has seen its flag.
        const bool identified =
            m_link.deviceInfoReceived.load() == 1 || g_model.identifyCount != m_identifyCountAtOpen;
        AcceptModel(g_model, m_selectedModel, identified, m_relayoutOnInfo);
    }
    KillTimer(POLL_TIMER);
    // The timer is stopped before ending, so no poll reaches a closed dialog.
    EndDialog(1);
}

void CDialogLogo::OnCancelButton()
{
    KillTimer(POLL_TIMER);
    // Cancelling the chooser also closes the main window, if it still exists.
    if (m_mainWindow && m_mainWindow->GetSafeHwnd())
        m_mainWindow->SendMessage(WM_CLOSE);
    EndDialog(IDCANCEL);
}

void CDialogLogo::CloseWithProgram()
{
    // Without a window the dialog has already ended, and nothing is done.
    if (m_hWnd) {
        KillTimer(POLL_TIMER);
        EndDialog(IDCANCEL);
    }
}

void CDialogLogo::CloseIfIdentified()
{
    // Ends with result 1, as OnAccept does, but leaves g_model as it is.
    if (m_hWnd && m_link.deviceInfoReceived.load() == 1) {
        KillTimer(POLL_TIMER);
        EndDialog(1);
    }
}

void CDialogLogo::OnTimer(UINT_PTR id)
{
    if (id == POLL_TIMER)
        CloseIfIdentified();
    // Every timer, the poll one included, still goes on to the default handling.
    Default();
}

LRESULT CDialogLogo::OnNcHitTest(CPoint)
{
    const LRESULT hit = Default();
    // Hits on the client area count as the caption, so dragging the background moves the window;
    // the child controls get their own hits.
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CDialogLogo::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bkBitmap.GetSafeHandle())
        return;
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    HGDIOBJ previous = mem.SelectObject(&m_bkBitmap);
    // The background is stretched to fit the client area, which may be smaller than the bitmap
    // since SetWindowPos sized the whole window to it.
    dc.StretchBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, m_bkInfo.bmWidth, m_bkInfo.bmHeight, SRCCOPY);
    // The previous bitmap goes back into the memory DC before it is destroyed.
    mem.SelectObject(previous);
}

void CDialogLogo::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (item && item->CtlType == ODT_BUTTON) {
        const size_t band = static_cast<size_t>(DpiBand(g_dpiX));
        // Pressed is read from ODS_SELECTED; model pictures ignore it and show the on-bitmap only
        // for the selected model.
        const bool pressed = (item->itemState & ODS_SELECTED) != 0;
        if (id == IDCANCEL) {
            StretchBitmap(item->hDC, item->rcItem,
                          pressed ? res::CLOSE_PRESSED_BITMAPS[band] : res::CLOSE_NORMAL_BITMAPS[band]);
        } else if (const int model = ModelOf(static_cast<UINT>(id))) {
            StretchBitmap(item->hDC, item->rcItem,
                          model == m_selectedModel ? res::HIGH_MIX_ON_BITMAPS[band] : res::HIGH_MIX_OFF_BITMAPS[band]);
        } else if (id == IDC_LOGO_ENTER) {
            StretchBitmap(item->hDC, item->rcItem,
                          pressed ? res::LOGO_ENTER_PRESSED_BITMAPS[band] : res::LOGO_ENTER_NORMAL_BITMAPS[band]);
            ::SetTextColor(item->hDC, pressed ? PRESSED_TEXT_COLOUR : TEXT_COLOUR);
            // The font is made for each draw and lives until the end of this block; the old font
            // and mode are put back before it is destroyed.
            CFont font;
            font.CreateFont(m_fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, FONT_FACE);
            HGDIOBJ previous = ::SelectObject(item->hDC, font);
            const int mode = ::SetBkMode(item->hDC, TRANSPARENT);
            RECT r = item->rcItem;
            const CString text = LoadAppString(IDS_ENTER);
            ::DrawTextW(item->hDC, text.GetString(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            ::SetBkMode(item->hDC, mode);
            ::SelectObject(item->hDC, previous);
        }
    }
    // Default runs after every draw item, owner-drawn or not.
    Default();
}

HBRUSH CDialogLogo::OnCtlColor(CDC* dc, CWnd*, UINT kind)
{
    // Static and button texts draw in TEXT_COLOUR on a null brush with a transparent background,
    // so the dialog's picture shows through.
    if (kind == CTLCOLOR_STATIC || kind == CTLCOLOR_BTN) {
        dc->SetTextColor(TEXT_COLOUR);
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return reinterpret_cast<HBRUSH>(Default());
}

void CDialogLogo::RedrawPictures()
{
    // Every picture is invalidated, so both the old and the new selection redraw through
    // OnDrawItem.
    for (int id : PICTURE_IDS)
        if (HWND picture = GetDlgItemHandle(id))
            ::InvalidateRect(picture, nullptr, TRUE);
}

}  // namespace kestra
