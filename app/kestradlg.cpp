/*
 * Implements the main window. It fits the controls to the screen's DPI band, fills them from the
 * shared model g_model, and starts the TCP and USB link threads, which fill the model and post
 * messages back to this window. The message map sends control notifications and the link's
 * messages to handlers, which repaint only what the received data changed. Timer ticks go to
 * m_timers. OnClose kills the timers and stops the threads before the dialog ends, so the
 * destructor's stop normally finds nothing left to do.
 */
#include "app/kestradlg.h"

#include <dbt.h>

#include <algorithm>
#include <utility>
#include <array>
#include <string>

#include "app/aboutdlg.h"
#include "presets/win/dialogfile.h"
#include "view/win/dialog_logo.h"
#include "app/app_globals.h"
#include "app/loadpercent.h"
#include "app/messages.h"
#include "controls/model_lock.h"
#include "framework/app.h"
#include "framework/menu.h"
#include "framework/msgbox.h"
#include "framework/resources.h"
#include "link/win/hid_win.h"
#include "link/win/network.h"
#include "model/blocks.h"
#include "model/defaults.h"
#include "model/delay_format.h"
#include "model/values.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"
#include "routing/routing_grid.h"
#include "view/layout_tables.h"

namespace kestra {

namespace {

// Background colour when no bitmap is loaded; m_bkBrush is made from it, and OnEraseBkgnd fills
// with that brush.
constexpr COLORREF DIALOG_COLOUR = RGB(40, 44, 51);
// COLORREF hex literals are 0x00BBGGRR, so they read blue first, the reverse of the RGB()
// arguments above.
constexpr COLORREF EDIT_TEXT_COLOUR = 0xCCCCCC;
constexpr COLORREF STATIC_TEXT_COLOUR = 0x999999;
constexpr COLORREF CONNECTED_COLOUR = 0x4AD57B;
constexpr COLORREF DISCONNECTED_COLOUR = 0x2944CC;
// Mute button captions that RefreshChannelStrip picks between by the mute mask. They are literals,
// not table strings, so they do not change with the interface language.
constexpr const wchar_t* NOT_MUTED_TEXT = L"非静音";
constexpr const wchar_t* MUTED_TEXT = L"静音";

// Converts in two passes. The first call, with no buffer, returns the number of UTF-16 units; the
// second fills a string of exactly that size. Empty input returns early, because a zero length
// would make the first call fail.
CString Utf8ToWide(const std::string& text)
{
    if (text.empty())
        return CString();
    // The length is passed explicitly, so no terminating null is counted and the wstring holds
    // exactly n characters.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return CString(std::move(wide));
}

// The ten combo boxes: their items (a string id, or a literal where the id is 0).
struct ComboItemText {
    // A non-zero id is loaded in the interface language; with id 0, literal is used as is.
    UINT stringId;
    const wchar_t* literal;
};
// The item index is the slope value of the model: indexes 0 to 7 are 6 to 48 dB/Oct in 6 dB steps,
// and index 8 is the loaded off text.
constexpr ComboItemText SLOPE_ITEMS[] = {{0, L" 6dB/Oct"},  {0, L" 12dB/Oct"}, {0, L" 18dB/Oct"},
                                         {0, L" 24dB/Oct"}, {0, L" 30dB/Oct"}, {0, L" 36dB/Oct"},
                                         {0, L" 42dB/Oct"}, {0, L" 48dB/Oct"}, {IDS_SLOPE_OFF, nullptr}};
// Shared by the high-pass and low-pass type combos, entries 5 and 7 of COMBO_SETUPS.
constexpr ComboItemText TYPE_ITEMS[] = {{IDS_BUTTERWORTH, nullptr}, {IDS_BESSEL, nullptr}, {IDS_LINKWITZ_RILEY, nullptr}};
// Index 0 is the unbridged choice, which InitComboBoxes selects in every pair combo at start-up.
constexpr ComboItemText PAIR12_ITEMS[] = {{IDS_BRIDGE_OFF, nullptr}, {IDS_BASIS_CH1, nullptr}, {IDS_BASIS_CH2, nullptr}};
constexpr ComboItemText PAIR34_ITEMS[] = {{IDS_BRIDGE_OFF, nullptr}, {IDS_BASIS_CH3, nullptr}, {IDS_BASIS_CH4, nullptr}};
constexpr ComboItemText PAIR56_ITEMS[] = {{IDS_BRIDGE_OFF, nullptr}, {IDS_BASIS_CH5, nullptr}, {IDS_BASIS_CH6, nullptr}};
constexpr ComboItemText QUAD_ITEMS[] = {{IDS_BRIDGE_OFF, nullptr}, {IDS_BASIS_CH1, nullptr}, {IDS_BASIS_CH2, nullptr},
                                        {IDS_BASIS_CH3, nullptr},  {IDS_BASIS_CH4, nullptr}};
constexpr ComboItemText PAIR78_ITEMS[] = {{IDS_BRIDGE_OFF, nullptr}, {IDS_BASIS_CH7, nullptr}, {IDS_BASIS_CH8, nullptr}};
// Six sources; the combo shows inputSource - 1, so the model counts sources from 1.
constexpr ComboItemText SOURCE_ITEMS[] = {{IDS_SRC_HIGH_LEVEL, nullptr}, {IDS_SRC_AUX, nullptr},
                                          {IDS_SRC_BLUETOOTH, nullptr},  {IDS_SRC_OPTICAL, nullptr},
                                          {IDS_SRC_LOW_LEVEL, nullptr},  {IDS_SRC_COAXIAL, nullptr}};

// One combo's setup: its item list, the text colour given to every AddItem, and the font face
// name.
struct ComboSetup {
    std::span<const ComboItemText> items;
    COLORREF colour;
    const wchar_t* face;
};
// Same order as res::COMBO_BOX_IDS and m_combos. Entries 0 to 4 are the pair and four-channel
// selectors, 5 to 8 are the high-pass type and slope and then the low-pass type and slope, and 9
// is the input source.
const std::array<ComboSetup, 10> COMBO_SETUPS = {{
    {PAIR12_ITEMS, 0x999999, L"宋体"},
    {PAIR34_ITEMS, 0x999999, L"宋体"},
    {PAIR56_ITEMS, 0x999999, L"宋体"},
    {QUAD_ITEMS, 0x999999, L"宋体"},
    {PAIR78_ITEMS, 0x999999, L"宋体"},
    {TYPE_ITEMS, 0x999999, L"黑体"},
    {SLOPE_ITEMS, 0x999999, L"黑体"},
    {TYPE_ITEMS, 0x999999, L"黑体"},
    {SLOPE_ITEMS, 0x999999, L"黑体"},
    {SOURCE_ITEMS, 0xCCCCCC, L"黑体"},
}};
// The filter combos are indexes 5 to 8, ending just before the input source; RefreshEqControls
// walks exactly that span of four.
constexpr int INPUT_SOURCE_COMBO = 9;
constexpr int FIRST_FILTER_COMBO = 5;
// Drop-button picture for every combo except the input source, which takes one picture per DPI
// band.
constexpr UINT COMBO_BUTTON_PNG = 202;

// Reads a bitmap's size from the resources so the slider thumbs are drawn at their true size.
CSize BitmapSize(UINT id)
{
    const LayoutSize s = ResourceBitmapSize(static_cast<int>(id));
    return CSize(s.cx, s.cy);
}

}  // namespace

// Invalidates the parent's client rectangle under a control, with erasing, so the parent repaints
// the background behind it. A control drawn transparently over the parent would otherwise keep its
// old pixels. A missing control is ignored.
void RedrawControlArea(CWnd& parent, int id)
{
    HWND control = parent.GetDlgItemHandle(id);
    if (!control)
        return;
    CRect r;
    ::GetWindowRect(control, &r);
    parent.ScreenToClient(&r);
    parent.InvalidateRect(&r, TRUE);
}

// Scales by g_dpiX, so results are only right after ReadScreenDpi has run; the two-argument
// overload does the arithmetic.
int ScaleByDpi(int v) { return ScaleByDpi(v, g_dpiX); }

// The handler table of this class, chained to CDialogEx's map. Rows with an id array send every
// control of that array to one handler. The channel buttons are listed twice, for a click (select)
// and for a double click (rename).
const MessageMap* CKestraDlg::ClassMessageMap() noexcept
{
    static constexpr MsgEntry rows[] = {
        Handle<WM_SYSCOMMAND, &CKestraDlg::OnSysCommand>(),
        Handle<WM_PAINT, &CKestraDlg::OnPaint>(),
        Handle<WM_ERASEBKGND, &CKestraDlg::OnEraseBkgnd>(),
        Handle<WM_QUERYDRAGICON, &CKestraDlg::OnQueryDragIcon>(),
        Handle<WM_CTLCOLOR, &CKestraDlg::OnCtlColor>(),
        Handle<WM_DRAWITEM, &CKestraDlg::OnDrawItem>(),
        Handle<WM_NCHITTEST, &CKestraDlg::OnNcHitTest>(),
        Handle<WM_CLOSE, &CKestraDlg::OnClose>(),
        Handle<WM_TIMER, &CKestraDlg::OnTimer>(),
        HandleMessage<WM_DEVICECHANGE, &CKestraDlg::OnDeviceChange>(),
        HandleCommand<IDOK, &CKestraDlg::OnOkButton>(),
        HandleCommand<IDC_MINIMIZE, &CKestraDlg::OnMinimizeButton>(),
        HandleCommand<IDC_CLOSE, &CKestraDlg::OnCloseButton>(),
        HandleControlIds<BN_CLICKED, res::CHANNEL_BUTTON_IDS, &CKestraDlg::OnSelectChannel>(),
        Handle<WM_VSCROLL, &CKestraDlg::OnVScroll>(),
        HandleControlIds<BN_CLICKED, res::BAND_RESET_BUTTON_IDS, &CKestraDlg::OnBnClickedBandButton>(),
        HandleCommand<IDC_BYPASS_EQ, &CKestraDlg::OnBnClickedBypassEq>(),
        HandleCommand<IDC_EQ_MODE, &CKestraDlg::OnBnClickedEqMode>(),
        HandleCommand<IDC_RESET_EQ, &CKestraDlg::OnBnClickedResetEq>(),
        HandleControlIds<CBN_SELCHANGE, CROSSOVER_COMBO_IDS, &CKestraDlg::OnCbnSelchangeFilter>(),
        HandleMessage<WM_FILTER_SETUP_CHANGED, &CKestraDlg::OnFilterSetupChanged>(),
        HandleControlIds<BN_CLICKED, res::CURVE_BUTTON_IDS, &CKestraDlg::OnBnClickedCurveButton>(),
        HandleMessage<WM_EQUSER2_RECEIVED, &CKestraDlg::OnEqUser2Received>(),
        HandleMessage<WM_CHANNEL_NAME_CHANGED, &CKestraDlg::OnChannelNameChanged>(),
        HandleMessage<WM_EQUSER_RECEIVED, &CKestraDlg::OnEqUserReceived>(),
        HandleMessage<WM_DEVICE_DISCONNECTED, &CKestraDlg::OnDeviceDisconnected>(),
        HandleMessage<WM_DEVICE_INFO_RECEIVED, &CKestraDlg::OnDeviceInfoReceived>(),
        HandleMessage<WM_EQUSER3_RECEIVED, &CKestraDlg::OnEqUser3Received>(),
        HandleMessage<WM_LINK_NOTICE, &CKestraDlg::OnLinkNotice>(),
        HandleMessage<WM_PRESET_SAVED, &CKestraDlg::OnPresetSaved>(),
        HandleMessage<WM_HID_REMOVED, &CKestraDlg::OnHidRemoved>(),
        HandleMessage<WM_PROGRESS_DONE, &CKestraDlg::OnProgressDone>(),
        HandleMessage<WM_HID_UNEXPECTED_PID, &CKestraDlg::OnHidUnexpectedProductId>(),
        // Presets on the processor and channel names (presets/win).
        HandleControlIds<BN_DOUBLECLICKED, res::CHANNEL_BUTTON_IDS, &CKestraDlg::OnRenameChannel>(),
        HandleCommand<IDC_SETUP, &CKestraDlg::OnSetup>(),
        HandleMessage<WM_SETUP_ACTION, &CKestraDlg::OnSetupAction>(),
        HandleMessage<WM_HIGH_MIX_LEVEL, &CKestraDlg::OnHighMixLevel>(),
        HandleCommand<IDC_PRESET_MANAGER, &CKestraDlg::OnPresetManager>(),
        HandleMessage<WM_PRESET_ACTION, &CKestraDlg::OnPresetAction>(),
        // The entry boxes.
        HandleControlIds<EN_SETFOCUS, res::BAND_FREQ_EDIT_IDS, &CKestraDlg::OnEnSetfocusBandEdit>(),
        HandleControlIds<EN_SETFOCUS, res::BAND_GAIN_EDIT_IDS, &CKestraDlg::OnEnSetfocusBandEdit>(),
        HandleControlIds<EN_SETFOCUS, res::BAND_Q_EDIT_IDS, &CKestraDlg::OnEnSetfocusBandEdit>(),
        HandleControl<EN_SETFOCUS, IDC_HPF_FREQ, &CKestraDlg::OnEnSetfocusHighPassFreq>(),
        HandleControl<EN_SETFOCUS, IDC_LPF_FREQ, &CKestraDlg::OnEnSetfocusLowPassFreq>(),
        HandleControlIds<EN_KILLFOCUS, res::BAND_FREQ_EDIT_IDS, &CKestraDlg::OnEnKillfocusBandFreq>(),
        HandleControlIds<EN_KILLFOCUS, res::BAND_GAIN_EDIT_IDS, &CKestraDlg::OnEnKillfocusBandGain>(),
        HandleControlIds<EN_KILLFOCUS, res::BAND_Q_EDIT_IDS, &CKestraDlg::OnEnKillfocusBandQ>(),
        HandleControl<EN_KILLFOCUS, IDC_HPF_FREQ, &CKestraDlg::OnEnKillfocusHighPassFreq>(),
        HandleControl<EN_KILLFOCUS, IDC_LPF_FREQ, &CKestraDlg::OnEnKillfocusLowPassFreq>(),
        HandleControlIds<EN_KILLFOCUS, res::GAIN_EDIT_IDS, &CKestraDlg::OnKillFocusGainEdit>(),
        HandleControlIds<EN_KILLFOCUS, res::DELAY_EDIT_IDS, &CKestraDlg::OnKillFocusDelayEdit>(),
        HandleControl<EN_KILLFOCUS, IDC_MASTER_EDIT, &CKestraDlg::OnKillFocusMasterVolume>(),
        HandleMessage<WM_EDIT_FOCUS, &CKestraDlg::OnEditFocus>(),
        HandleMessage<WM_LEVEL_STEP, &CKestraDlg::OnLevelStep>(),
        HandleMessage<WM_LEVEL_COMMIT, &CKestraDlg::OnLevelCommit>(),
        HandleMessage<WM_DELAY_CHANGED, &CKestraDlg::OnDelayChanged>(),
        // The channel strip's buttons and the hidden pair boxes.
        HandleControlIds<BN_CLICKED, res::MUTE_BUTTON_IDS, &CKestraDlg::OnMuteButton>(),
        HandleControl<BN_CLICKED, IDC_MASTER_MUTE, &CKestraDlg::OnMasterMute>(),
        HandleControlIds<BN_CLICKED, res::PHASE_BUTTON_IDS, &CKestraDlg::OnPhaseButton>(),
        HandleControlIds<BN_CLICKED, res::BRIDGE_BUTTON_IDS, &CKestraDlg::OnBridgeButton>(),
        HandleControlIds<BN_CLICKED, res::LINK_BUTTON_IDS, &CKestraDlg::OnLinkButton>(),
        HandleControlIds<CBN_SELCHANGE, res::PAIR_COMBO_IDS, &CKestraDlg::OnSelchangePairBridge>(),
        HandleControl<CBN_SELCHANGE, IDC_QUAD_MODE, &CKestraDlg::OnSelchangeQuadBridge>(),
        // The delay tools.
        HandleControlIds<BN_CLICKED, res::DELAY_UNIT_BUTTON_IDS, &CKestraDlg::OnDelayUnitButtonOf>(),
        HandleCommand<IDC_DELAY_GROUP, &CKestraDlg::OnDelayGroup>(),
        HandleCommand<IDC_SUB_SETUP, &CKestraDlg::OnSubSetup>(),
        HandleCommand<IDC_DELAY_CALC, &CKestraDlg::OnDelayCalc>(),
        HandleControl<BN_CLICKED, IDC_INPUT_VOL, &CKestraDlg::OnBnClickedInputVol>(),
        HandleMessage<WM_GROUPS_CHANGED, &CKestraDlg::OnGroupsChanged>(),
        HandleMessage<WM_DELAY_CALC_RESULT, &CKestraDlg::OnDelayCalcResult>(),
        // Routing grid, input source and high-level mix-in.
        HandleControlIds<BN_CLICKED, ROUTING_CELL_CLICK_IDS, &CKestraDlg::OnRoutingCell>(),
        HandleControlIds<STN_CLICKED, ROUTING_LABEL_CLICK_IDS, &CKestraDlg::OnRoutingLabelClicked>(),
        HandleControl<CBN_SELCHANGE, IDC_INPUT_SOURCE, &CKestraDlg::OnCbnSelchangeInputSource>(),
        HandleControl<BN_CLICKED, IDC_HIGH_MIX_CHECK, &CKestraDlg::OnBnClickedHighMix>(),
        HandleControl<STN_CLICKED, IDC_HIGH_MIX_LABEL, &CKestraDlg::OnStnClickedHighMix>(),
        // The firmware update (presets/win).
        HandleMessage<WM_DEVICE_BOOTMODE, &CKestraDlg::OnDeviceBootMode>(),
    };
    // Built once; messages not found in rows are looked up in CDialogEx's map.
    static constexpr MessageMap map = MessageMap::Of<CDialogEx>(rows);
    return &map;
}

// m_tcpLink and m_timers take m_link by reference, and m_timers reads the TCP state through a
// lambda only when it needs it. No thread runs yet; the threads start in OnInitDialog.
CKestraDlg::CKestraDlg(CWnd* parent, KestraDlgOptions options)
    : CDialogEx(IDD_KESTRA_DIALOG, parent),
      m_options(std::move(options)),
      m_link(g_model, &m_events),
      m_tcpLink(m_link, m_options.tcpEndpoint, m_options.tcpTiming),
      m_timers(m_link, *this, [this] { return m_tcpLink.GetState(); })
{
    // Makes this link's model mutex the one the controls module uses; the destructor clears the
    // slot only if it still holds this mutex.
    controls::SetModelMutex(&m_link.ModelMutex());
    // Without an application object, the icon is loaded straight from the resource module.
    if (CWinApp* app = AfxGetApp())
        m_hIcon = app->LoadIcon(IDR_MAINFRAME);
    else
        m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    // With a fixed DPI in the options, a copy of the template made for that DPI replaces the one
    // CDialogEx would load, and an empty result keeps the default. The copy is kept in
    // m_screenTemplate because m_lpDialogTemplate points into it until DoModal has used it.
    if (m_options.screenDpi > 0) {
        m_screenTemplate = kestra::fw::DialogTemplateForDpi(AfxGetResourceHandle(), IDD_KESTRA_DIALOG,
                                                            AfxGetResourceLanguage(), m_options.screenDpi);
        if (!m_screenTemplate.empty())
            m_lpDialogTemplate = reinterpret_cast<const DLGTEMPLATE*>(m_screenTemplate.data());
    }
}

CKestraDlg::~CKestraDlg()
{
    // Normally OnClose stopped them; a window that never ran must not leave
    // threads behind that point into this object.
    StopLinkThreads();
    // The compare-exchange clears the slot only while it still points at this mutex, so a
    // registration made by another window is left alone.
    std::recursive_mutex* mine = &m_link.ModelMutex();
    controls::ModelMutexSlot().compare_exchange_strong(mine, nullptr);
}

// Binds the sliders, spectrum, combos and mode labels, and the gain and delay boxes of CH9 to
// CH16. The boxes of CH1 to CH8 are subclassed by the Init functions instead; each control id must
// be bound in exactly one of the two places.
void CKestraDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        DDX_Control(dx, res::LEVEL_SLIDER_IDS[static_cast<size_t>(c)], m_levelSliders[c]);
    DDX_Control(dx, IDC_MASTER_SLIDER, m_masterSlider);
    DDX_Control(dx, IDC_SPECTRUM, m_spectrum);
    for (int b = 0; b < BAND_COUNT; ++b)
        DDX_Control(dx, res::BAND_SLIDER_IDS[static_cast<size_t>(b)], m_bandSliders[b]);
    for (size_t i = 0; i < res::COMBO_BOX_IDS.size(); ++i)
        DDX_Control(dx, res::COMBO_BOX_IDS[i], m_combos[i]);
    for (size_t i = 0; i < res::MODE_LABEL_IDS.size(); ++i)
        DDX_Control(dx, res::MODE_LABEL_IDS[i], m_modeLabels[i]);
    // m_gainEdits starts at CH7, hence c - 6; m_delayEdits covers every channel.
    for (size_t c = 8; c < CHANNEL_COUNT; ++c) {
        DDX_Control(dx, res::GAIN_EDIT_IDS[c], m_gainEdits[c - 6]);
        DDX_Control(dx, res::DELAY_EDIT_IDS[c], m_delayEdits[c]);
    }
}

BOOL CKestraDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();

    // The About item is added only when its string exists in the interface language; OnSysCommand
    // matches its id.
    const CString about = LoadAppString(IDS_ABOUTBOX);
    if (CMenu* menu = GetSystemMenu(FALSE); menu && !about.IsEmpty()) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // May end the process here, before any thread or timer exists.
    EnsureSingleInstance();
    // Must come before everything that reads g_dpiX or g_dialogTitleHeight, that is, the spectrum
    // and every Init and layout call below.
    ReadScreenDpi();
    m_spectrum.Core().SetScreenDpi(g_dpiX);
    // Caption of AppMessageBox; any such box shown before this line would have an empty caption.
    g_appTitle = LoadAppString(IDS_APP_TITLE);
    m_bkBrush.CreateSolidBrush(DIALOG_COLOUR);
    m_blackBrush.CreateSolidBrush(RGB(0, 0, 0));

    // The Init order matters. CDialogEx::OnInitDialog has already run DoDataExchange, so the
    // sliders InitGainEdits links to are bound. InitBandFreqEdits creates m_editFont, which the
    // gain and Q boxes then take.
    InitChannelSliders();
    InitGainEdits();
    InitComboBoxes();
    InitMasterVolume();
    InitBandSliders();
    InitBandFreqEdits();
    InitBandGainEdits();
    InitBandQEdits();
    LayoutEqButtons();
    SubclassDelayEdits();
    LayoutTitleButtons();
    InitLabelTexts();
    SetPopupTitleHeight();
    InitFilterFreqEdits();
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        ShowChannelName(c);

    ShowCurrentPresetName();
    ShowSaveModeNumber();
    ShowInputSourceCaption(m_timers.status().ShownInputSource());

    // Resets the model and fills every control from it before any link thread starts writing to
    // the model.
    ResetAllParameters();

    // An optional hook from the options, run once the controls exist but before either link
    // starts.
    if (m_options.beforeLinksStart)
        m_options.beforeLinksStart();
    // StartTcpThreads attaches m_events to this window, so the HID link started next posts through
    // an attached m_events too.
    StartTcpThreads();
    StartHidThreads();

    SizeLinkTypeIcon();
    ShowLinkTypeIcon();
    DrawNetworkStateIcon();
    // The graph is attached and the timers started only once both links run, since each tick goes
    // to m_timers.
    m_timers.AttachGraph(&m_spectrum.Core(), &m_graphControls);
    SetTimer(TIMER_LINK_POLL, TIMER_LINK_POLL_MS);
    SetTimer(TIMER_GRAPH_SYNC, TIMER_GRAPH_SYNC_MS);
    SetTimer(TIMER_STATUS, TIMER_STATUS_MS);
    SetDlgItemText(IDC_VERSION_TEXT, SOFTWARE_VERSION);

    // May run a modal model chooser inside OnInitDialog, then lays the window out for the model.
    ChooseModel();

    // The frequency caption takes the default button and the focus, so no entry box starts
    // focused; returning FALSE tells the dialog manager the focus was set here.
    SetDefID(IDC_FREQ_CAPTION);
    if (CWnd* caption = GetDlgItem(IDC_FREQ_CAPTION))
        caption->SetFocus();
    return FALSE;
}

// The named mutex is created owned. When another process already made one with the application
// name, a handle is still returned but GetLastError reports ERROR_ALREADY_EXISTS. The program then
// shows a message and exits at once, without any further cleanup.
void CKestraDlg::EnsureSingleInstance()
{
    if (!m_options.singleInstance)
        return;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, AfxGetAppName());
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        AfxMessageBox(LoadAppString(IDS_ALREADY_RUNNING), MB_OK);
        if (mutex)
            CloseHandle(mutex);
        ExitProcess(0);
    }
    // Held, and owned, until the process ends.
}

// A DPI given in the options is taken as is. Otherwise the screen's LOGPIXELSX is used, or 96 when
// no device context can be had.
void CKestraDlg::ReadScreenDpi()
{
    if (m_options.screenDpi > 0) {
        g_dpiX = m_options.screenDpi;
        return;
    }
    if (HDC dc = ::GetDC(m_hWnd)) {
        g_dpiX = ::GetDeviceCaps(dc, LOGPIXELSX);
        ::ReleaseDC(m_hWnd, dc);
    } else {
        g_dpiX = 96;
    }
    // The height of the secondary dialogs' title strip follows the measured DPI's band.
    g_dialogTitleHeight = DialogTitleHeight(g_dpiX);
}

void CKestraDlg::InitChannelSliders()
{
    // Every picture and offset comes from the per-band tables, indexed by DpiBand(g_dpiX).
    const size_t band = static_cast<size_t>(DpiBand(g_dpiX));
    const UINT thumb = static_cast<UINT>(res::CHANNEL_SLIDER_THUMB_BITMAPS[band]);
    const CSize thumbSize = BitmapSize(thumb);
    for (CNewSliderCtrl& slider : m_levelSliders) {
        slider.SetThumbOffset(layout::CHANNEL_THUMB_OFFSET[band]);
        slider.SetThumbImage(thumb, thumbSize.cx, thumbSize.cy);
        slider.SetTrackImages(static_cast<UINT>(res::CHANNEL_SLIDER_TRACK_AFTER_BITMAPS[band]),
                              static_cast<UINT>(res::CHANNEL_SLIDER_TRACK_UPTO_BITMAPS[band]));
        // Positions are model units: RefreshChannelStrip sets channelGain as the position
        // directly, from 0 up to GAIN_OFF.
        slider.SetRange(0, GAIN_OFF, FALSE);
        // The thumb picture is wider than the trackbar's own thumb: centred
        // on one near the edge it would stand out of the slider and be cut.
        slider.FitNativeThumb();
        slider.SetLineSize(1);
        // Line steps move one unit; a page size of 0 gives page moves no distance.
        slider.SetPageSize(0);
    }
}

void CKestraDlg::InitComboBoxes()
{
    // Each combo gets its items in table order, so an item's index equals the model value it
    // stands for.
    const size_t band = static_cast<size_t>(DpiBand(g_dpiX));
    // The hidden pair selectors start unbridged, the four-channel set off.
    for (int p = 0; p < 4; ++p)
        g_model.bridgeMode[p] = BRIDGE_OFF;
    g_model.quadBridgeMode = 0;
    for (size_t i = 0; i < COMBO_SETUPS.size(); ++i) {
        CMyComboBox& combo = m_combos[i];
        const ComboSetup& setup = COMBO_SETUPS[i];
        for (const ComboItemText& item : setup.items)
            combo.AddItem(item.stringId ? LoadAppString(item.stringId) : CString(item.literal), 0, setup.colour);
        const bool source = i == INPUT_SOURCE_COMBO;
        // The source combo takes its font height from a per-band table; the others take 12 scaled
        // by the DPI.
        combo.SetItemFont(source ? layout::SOURCE_FONT_HEIGHT[band] : ScaleByDpi(12), setup.face);
        if (source) {
            combo.SetColors(0, 0, 0x18181A, 0x252526, 0x252526);
            const UINT drop = static_cast<UINT>(res::COMBO_DROP_PNGS[band]);
            combo.SetButtonImages(drop, drop);
            // inputSource counts from 1: source 1 selects item 0.
            combo.SetCurSel(g_model.inputSource - 1);
            combo.SetItemHeight(-1, static_cast<UINT>(layout::SOURCE_FIELD_HEIGHT[band]));
            // The source combo is placed only after its item height is set; continue then skips
            // the common button and height setup below.
            ApplyPlacements(LayoutGroup::InputSourceCombo);
            continue;
        }
        combo.SetButtonImages(COMBO_BUTTON_PNG, COMBO_BUTTON_PNG);
        combo.SetItemHeight(-1, static_cast<UINT>(layout::COMBO_FIELD_HEIGHT[band]));
        // The filter combos get the darker colours and no selection yet, since RefreshEqControls
        // selects them from the current channel. The pair combos start on item 0, matching the
        // unbridged model state set above.
        if (i >= FIRST_FILTER_COMBO)
            combo.SetColors(0, 0, 0x18181A, 0x252526, 0x252526);
        else
            combo.SetCurSel(0);
    }
}

void CKestraDlg::InitMasterVolume()
{
    const size_t band = static_cast<size_t>(DpiBand(g_dpiX));
    const UINT thumb = static_cast<UINT>(res::MASTER_SLIDER_THUMB_BITMAPS[band]);
    const CSize thumbSize = BitmapSize(thumb);
    const UINT after = static_cast<UINT>(res::MASTER_SLIDER_TRACK_AFTER_BITMAPS[band]);
    m_masterSlider.SetThumbOffset(layout::MASTER_THUMB_OFFSET[band]);
    m_masterSlider.SetThumbImage(thumb, thumbSize.cx, thumbSize.cy);
    m_masterSlider.SetTrackImages(after, static_cast<UINT>(res::MASTER_SLIDER_TRACK_UPTO_BITMAPS[band]));
    // As with the channel sliders, the position is the model value: RefreshChannelStrip sets
    // masterVolume directly.
    m_masterSlider.SetRange(0, MASTER_VOLUME_OFF, FALSE);
    // As the level sliders: a picture wider than the trackbar's own thumb,
    // which would leave it short of the track's ends and cut at its side.
    m_masterSlider.FitNativeThumb();
    m_masterSlider.SetLineSize(1);
    m_masterSlider.SetPageSize(0);
    // Subclassed here rather than in DoDataExchange, together with its links to the master slider
    // and mute button.
    m_masterEdit.SubclassDlgItem(IDC_MASTER_EDIT, this);
    m_masterEdit.SetLinkedControls(&m_masterSlider, GetDlgItem(IDC_MASTER_MUTE));
    // The slider, the mute button 1060 and box 1059.
    ApplyPlacements(LayoutGroup::MasterVolume);
}

void CKestraDlg::InitBandSliders()
{
    const size_t band = static_cast<size_t>(DpiBand(g_dpiX));
    const UINT track = static_cast<UINT>(res::BAND_SLIDER_TRACK_BITMAPS[band]);
    const UINT thumb = static_cast<UINT>(res::BAND_SLIDER_THUMB_BITMAPS[band]);
    const CSize thumbSize = BitmapSize(thumb);
    for (CNewSliderCtrl& slider : m_bandSliders) {
        slider.SetThumbOffset(layout::BAND_SLIDER_THUMB_OFFSET[band]);
        slider.SetThumbImage(thumb, thumbSize.cx, thumbSize.cy);
        slider.SetTrackImages(track, track);
    }
    // The sliders are placed between setting their pictures and setting range and thumb fit; the
    // channel sliders go through the same steps without a placement.
    ApplyPlacements(LayoutGroup::BandSliders);
    for (CNewSliderCtrl& slider : m_bandSliders) {
        // 0 to 300 is the range of eqGain, which RefreshEqControls sets as the position directly.
        slider.SetRange(0, 300, FALSE);
        // Their own thumb stands at one side and short of the track's ends.
        slider.FitNativeThumb();
        slider.SetLineSize(1);
        slider.SetPageSize(0);
    }
}

// The qualified call is the free function that resets the data; this member then refreshes the
// window from it after the lock is released.
void CKestraDlg::ResetAllParameters()
{
    {
        std::lock_guard lock(m_link.ModelMutex());
        kestra::ResetAllParameters(g_model);
    }
    RedrawChannelButtons();
    RefreshChannelStrip();
    for (CNewSliderCtrl& slider : m_levelSliders)
        slider.Invalidate();
    m_masterSlider.Invalidate();
    RefreshEqControls();
}

// Rewrites every channel's delay, gain, phase and mute captions and the master's from g_model,
// through the IfChanged setters, and moves the sliders.
void CKestraDlg::RefreshChannelStrip()
{
    const Model& m = g_model;
    const CString normalPhase = LoadAppString(IDS_PHASE_NORMAL);
    const CString invertedPhase = LoadAppString(IDS_PHASE_INVERTED);
    std::string text;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        const size_t i = static_cast<size_t>(c);
        FormatDelay(m.delay[c].GetValue(), text, m.delayUnit);
        SetDlgItemTextIfChanged(res::DELAY_EDIT_IDS[i], Utf8ToWide(text));
        FormatChannelGain(text, m, c);
        SetDlgItemTextIfChanged(res::GAIN_EDIT_IDS[i], Utf8ToWide(text));
        m_levelSliders[c].SetPos(m.channelGain[c]);
        // Bit c of phaseMask, lowest bit for CH1: a phaseMask of 0x5 shows CH1 and CH3 inverted.
        SetDlgItemTextIfChanged(res::PHASE_BUTTON_IDS[i], (m.phaseMask >> c) & 1 ? invertedPhase : normalPhase);
        // Channel mute bits come from ChannelMuteBit, not a plain shift; the master has its own
        // bit, MUTE_BIT_MASTER, in the same mask.
        SetDlgItemTextIfChanged(res::MUTE_BUTTON_IDS[i], m.muteMask & ChannelMuteBit(c) ? MUTED_TEXT : NOT_MUTED_TEXT);
    }
    m_masterSlider.SetPos(m.masterVolume);
    FormatMasterVolume(text, m);
    SetDlgItemTextIfChanged(IDC_MASTER_EDIT, Utf8ToWide(text));
    SetDlgItemTextIfChanged(IDC_MASTER_MUTE, m.muteMask & MUTE_BIT_MASTER ? MUTED_TEXT : NOT_MUTED_TEXT);
}

// Shows only m.currentChannel's bands and crossover; after a channel switch, calling it refills
// every band from that channel's row of the model.
void CKestraDlg::RefreshEqControls()
{
    const Model& m = g_model;
    const int c = m.currentChannel;
    std::string text;
    for (int b = 0; b < BAND_COUNT; ++b) {
        const size_t i = static_cast<size_t>(b);
        SetDlgItemIntIfChanged(res::BAND_FREQ_EDIT_IDS[i], static_cast<UINT>(m.eqFreq[c][b]));
        m_bandSliders[b].SetPos(m.eqGain[c][b]);
        FormatBandGain(text, m, b);
        SetDlgItemTextIfChanged(res::BAND_GAIN_EDIT_IDS[i], Utf8ToWide(text));
        // The lamp shows the current channel's gain, which a channel switch
        // changes without any gain changing that the graph sync would see.
        InvalidateItem(res::BAND_RESET_BUTTON_IDS[i], TRUE);
        CString q;
        // Q with two decimals: 0.707 is shown as 0.71.
        q.Format(L"%.2lf", m.eqQ[c][b]);
        SetDlgItemTextIfChanged(res::BAND_Q_EDIT_IDS[i], q);
    }
    // The owner-drawn faces show the selection: repainted where it moved.
    const int filterValues[] = {m.hpfType[c], m.hpfSlope[c], m.lpfType[c], m.lpfSlope[c]};
    for (int i = FIRST_FILTER_COMBO; i < INPUT_SOURCE_COMBO; ++i) {
        CMyComboBox& combo = m_combos[i];
        // filterValues index 0 to 3 maps to combos 5 to 8: high-pass type and slope, then low-pass
        // type and slope.
        const int value = filterValues[i - FIRST_FILTER_COMBO];
        if (combo.GetCurSel() != value) {
            combo.SetCurSel(value);
            combo.Invalidate();
        }
    }
    SetDlgItemIntIfChanged(IDC_HPF_FREQ, static_cast<UINT>(m.hpfFreq[c]));
    SetDlgItemIntIfChanged(IDC_LPF_FREQ, static_cast<UINT>(m.lpfFreq[c]));
}

// Invalidates only the control's own window, unlike RedrawControlArea, which repaints the parent
// behind it; a missing id is ignored.
void CKestraDlg::InvalidateItem(int id, BOOL erase)
{
    if (HWND item = GetDlgItemHandle(id))
        ::InvalidateRect(item, nullptr, erase);
}

// When minimized, the icon is centred and the +1 rounds the half gap up: a client 37 wide with a
// 32-pixel icon gives x = (37 - 32 + 1) / 2 = 3.
void CKestraDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
        CRect client;
        GetClientRect(&client);
        const int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
        return;
    }
    {
        // The paint DC ends with this block, so the update region is validated before the icons
        // and the marker below are drawn.
        CPaintDC dc(this);
        if (m_bkBitmap.GetSafeHandle()) {
            CRect client;
            GetClientRect(&client);
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            HGDIOBJ previous = mem.SelectObject(&m_bkBitmap);
            // The bitmap is stretched over the whole client area, whatever its own size in
            // m_bkInfo.
            dc.StretchBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, m_bkInfo.bmWidth, m_bkInfo.bmHeight,
                          SRCCOPY);
            mem.SelectObject(previous);
        }
    }
    DrawNetworkStateIcon();
    ShowLinkTypeIcon();
    DrawChannelMarker();
}

BOOL CKestraDlg::OnEraseBkgnd(CDC* dc)
{
    // With a bitmap, erasing is skipped because OnPaint covers everything; returning TRUE tells
    // Windows the background is done in both cases.
    if (m_bkBitmap.GetSafeHandle())
        return TRUE;
    CRect r;
    GetClientRect(&r);
    dc->FillRect(&r, &m_bkBrush);
    return TRUE;
}

HCURSOR CKestraDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

LRESULT CKestraDlg::OnNcHitTest(CPoint)
{
    const LRESULT hit = Default();
    // A press on the client area itself, not on a child control, counts as a caption hit, so the
    // window can be dragged by its body.
    return hit == HTCLIENT ? HTCAPTION : hit;
}

void CKestraDlg::OnSysCommand(UINT id, LPARAM)
{
    // Windows uses the low four bits of system command ids, hence the mask.
    if ((id & 0xFFF0) == IDM_ABOUTBOX)
        OnAbout();
    else
        Default();
}

void CKestraDlg::OnAbout()
{
    // A fixed 16-byte array, read as a null-terminated narrow string by the CString constructor.
    const std::array<char, 16> version = m_link.DeviceVersion();
    CAboutDlg about(CString(version.data()));
    about.DoModal();
}

void CKestraDlg::OnMinimizeButton()
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(&placement);
    // Minimizes through the placement, leaving the window's normal position in it unchanged.
    placement.showCmd = SW_SHOWMINIMIZED;
    SetWindowPlacement(&placement);
}

// Goes through WM_CLOSE so this button takes the same path as any other close, OnClose.
void CKestraDlg::OnCloseButton() { SendMessage(WM_CLOSE); }

void CKestraDlg::OnClose()
{
    // A chooser left open would keep its modal loop, and the program, running
    // after the window has ended (a close asked for from within it, such as a
    // cancelled firmware import when the processor starts in update mode).
    m_closing = true;
    // m_closing also stops ChooseModel from opening another chooser and makes a nested one close
    // the chooser outside it.
    if (m_openChooser)
        m_openChooser->CloseWithProgram();
    // A backup or restore ends here, while the links still run, rather than
    // at the Preset Manager's next poll as a lost connection after the window
    // has gone, with its message left alone on the screen.
    if (m_openPresetManager)
        m_openPresetManager->CloseWithProgram();
    // A drag in progress must not leave the mouse hook behind.
    m_spectrum.Core().RemoveDragHook();
    m_link.ReleaseFirmwareImage();
    // Every timer this window or m_timers may have started, including ones not started in
    // OnInitDialog.
    for (int id : {TIMER_LINK_POLL, TIMER_GRAPH_SYNC, TIMER_WINDOW_WRITER, TIMER_STATUS, TIMER_READBACK_WATCHDOG})
        KillTimer(static_cast<UINT_PTR>(id));
    StopLinkThreads();
    // A progress dialog still open would wait for a transfer whose threads
    // have ended: let it close. Only now, with no dispatcher left, since a
    // chunk that arrived while the threads were stopping would have set its
    // count back below 1000, and it would wait for ever.
    m_link.progress = 1000;
    // Ends the modal loop; DoModal in InitInstance returns, and the program ends.
    CDialogEx::OnCancel();
}

void CKestraDlg::OnTimer(UINT_PTR id)
{
    // Every tick goes to m_timers first; the status tick also drives the firmware status, and
    // Default then passes the tick to the base class.
    m_timers.OnTimer(static_cast<int>(id));
    if (id == TIMER_STATUS)
        OnFirmwareStatusTick();
    Default();
}

// ---- Link threads ------------------------------------------------------------

void CKestraDlg::StartTcpThreads()
{
    // m_events is attached to this window before any thread starts, and m_linksRunning is set
    // before the TCP threads start, so StopLinkThreads runs from then on.
    m_events.Attach(m_hWnd);
    m_linksRunning = true;
    m_tcpLink.Client().SetNetworkProbe(win::IsNetworkAlive);
    m_tcpLink.Start();
}

void CKestraDlg::StartHidThreads()
{
    // A transport from the options is used as is; otherwise this dialog creates and owns a Windows
    // HID transport that lives as long as it does.
    HidTransport* transport = m_options.hidTransport;
    if (!transport) {
        m_ownHidTransport = std::make_unique<win::WinHidTransport>();
        transport = m_ownHidTransport.get();
    }
    m_hidLink = std::make_unique<HidLink>(m_link, *transport, m_events, [this] { return m_tcpLink.GetState(); });
    m_hidLink->Start();
    // Registers this window for HID device notifications; the handle is unregistered in
    // StopLinkThreads.
    m_hidNotification = win::RegisterHidNotifications(m_hWnd);
}

void CKestraDlg::StopLinkThreads()
{
    // Returns at once on a second call, as from the destructor after OnClose.
    if (!m_linksRunning)
        return;
    m_events.Detach();
    // Manual reset and initially clear; the stopper sets it once both links have stopped.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread stopper([this, done] {
        m_tcpLink.Stop();
        if (m_hidLink)
            m_hidLink->Stop();
        SetEvent(done);
    });
    // A dispatcher may be inside a SendMessage to this thread right now; it
    // can only finish (and be joined) if this thread keeps serving it.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    // The event is set just before the stopper ends, so this join returns almost at once.
    stopper.join();
    CloseHandle(done);
    if (m_hidNotification) {
        UnregisterDeviceNotification(m_hidNotification);
        m_hidNotification = nullptr;
    }
    m_linksRunning = false;
}

// ---- TimerUi -------------------------------------------------------------------

void CKestraDlg::StartTimer(int id, int periodMs) { SetTimer(static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs)); }
void CKestraDlg::StopTimer(int id) { KillTimer(static_cast<UINT_PTR>(id)); }

void CKestraDlg::RunProgressDialog()
{
    // m_readBackProgress points at the dialog only while its modal loop runs, so OnProgressDone
    // can ask it to recheck. The dialog reads m_link.progress, which OnClose sets to 1000.
    CLoadPercent dialog(m_link.progress);
    m_readBackProgress = &dialog;
    dialog.DoModal();
    m_readBackProgress = nullptr;
}

void CKestraDlg::ShowImportFailed() { AppMessageBox(m_hWnd, IDS_IMPORT_FAILED); }

void CKestraDlg::SetConnectionText(bool connected)
{
    SetDlgItemText(IDC_CONNECTION_TEXT, LoadAppString(connected ? IDS_CONNECTED : IDS_DISCONNECTED));
    InvalidateItem(IDC_CONNECTION_TEXT);
}

// Posted rather than sent: the handler, which may open a modal chooser, runs later from the
// message loop, after the caller has returned.
void CKestraDlg::PostDeviceDisconnected() { PostMessage(WM_DEVICE_DISCONNECTED); }

void CKestraDlg::ShowSaveModeNumber()
{
    CString text;
    // saveMode counts from 0 and the label from 1: saveMode 2 is shown as 3 through the format
    // string.
    text.Format(LoadAppString(IDS_SAVE_MODE).GetString(), m_link.saveMode.load() + 1);
    m_modeLabels[0].SetWindowText(text);
}

void CKestraDlg::ShowCurrentPresetName()
{
    CStatic& label = m_modeLabels[1];
    // The style, not IsWindowVisible: during start-up the window itself is
    // not shown yet, and the label must still be hidden then.
    const bool visible = (label.GetStyle() & WS_VISIBLE) != 0;
    // The label stays hidden until the preset names have arrived, which the flag marks with 1.
    if (m_link.presetNamesReceived.load() != 1) {
        if (visible)
            label.ShowWindow(SW_HIDE);
        return;
    }
    const int slot = m_link.presetSlot.load();
    // The text is rewritten only when the slot differs from m_shownPresetSlot, the slot shown
    // last.
    if (slot != m_shownPresetSlot) {
        m_shownPresetSlot = slot;
        CString text = LoadAppString(IDS_PRESET_DEFAULT);
        // Slot 0 shows the default text; any other slot shows the prefix and the stored name.
        if (slot != 0) {
            const NameBytes name = m_link.PresetName(slot);
            // The name is a fixed byte array; the text ends at its first zero byte, or takes every
            // byte when there is none.
            const auto end = std::find(name.begin(), name.end(), uint8_t{0});
            text = LoadAppString(IDS_PRESET_PREFIX) +
                   CString::FromAnsi(reinterpret_cast<const char*>(name.data()), static_cast<int>(end - name.begin()));
        }
        label.SetWindowText(text);
        // Clears the old text under the label, whose background is the parent's.
        RedrawControlArea(*this, IDC_PRESET_LABEL);
    }
    if (!visible)
        label.ShowWindow(SW_SHOW);
}

// ---- Messages of the link ------------------------------------------------------

// The processor keeps names and its version text in the system's ANSI code
// page (a Chinese system's names are GBK bytes).
void CKestraDlg::ShowChannelName(int channel)
{
    SetDlgItemText(res::CHANNEL_BUTTON_IDS[static_cast<size_t>(channel)],
                   CString::FromAnsi(m_link.ChannelName(channel).c_str()));
}

// Shows the version, lets an open chooser close once the processor has identified itself, and lays
// the window out again.
LRESULT CKestraDlg::OnDeviceInfoReceived(WPARAM, LPARAM)
{
    SetDlgItemText(IDC_DEVICE_VERSION_TEXT, CString::FromAnsi(m_link.DeviceVersion().data()));
    if (m_openChooser)
        m_openChooser->CloseIfIdentified();
    // Only a model the user picked is laid out again for the real device.
    if (m_relayoutOnInfo == 1) {
        // Cleared first, so later info messages do not lay the window out again.
        m_relayoutOnInfo = 0;
        RelayoutAll();
        RedrawBridgeButtons();
    }
    return 0;
}

LRESULT CKestraDlg::OnDeviceDisconnected(WPARAM, LPARAM)
{
    // A lost device reopens the model chooser, unless the window is closing.
    ChooseModel();
    return 0;
}

// Choosers can nest: a chooser's own loop can receive a disconnect and call this again. The
// chooser outside is kept in outer and restored, so OnClose always reaches the innermost one. When
// closing begins during an inner chooser, each returning level closes the one outside it.
void CKestraDlg::ChooseModel()
{
    if (m_closing)
        return;
    if (m_options.modelChooser) {
        CDialogLogo chooser(m_link, this, m_relayoutOnInfo, m_options.screenDpi);
        ++m_choosersOpen;
        CDialogLogo* outer = std::exchange(m_openChooser, &chooser);
        chooser.DoModal();
        m_openChooser = outer;
        --m_choosersOpen;
        if (m_closing && outer)
            outer->CloseWithProgram();
    } else {
        // Stands for a user who accepts the type in force.
        m_relayoutOnInfo = 1;
    }
    // Runs after the chooser has closed, whatever it chose, so the layout matches the model in
    // force.
    RelayoutAll();
}

LRESULT CKestraDlg::OnEqUserReceived(WPARAM, LPARAM)
{
    // The read-back takes the block first; the strip and the EQ are then refreshed from the
    // updated model.
    m_timers.readBack().OnEqUserReceived();
    RefreshChannelStrip();
    RefreshEqControls();
    return 0;
}

LRESULT CKestraDlg::OnEqUser2Received(WPARAM, LPARAM)
{
    const EqUser2DecodeResult r = m_timers.readBack().OnEqUser2Received();
    // Only the cells whose state the block changed: a grid of 320 repainted
    // for one changed cell would hold up the window for nothing.
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
        const size_t o = static_cast<size_t>(c);
        // One bit per input for each channel: 0b101 on a channel invalidates its cells for inputs
        // 0 and 2.
        const uint32_t flipped = r.routingFlipped[o];
        for (size_t input = 0; input < res::ROUTING_CELL_IDS[o].size(); ++input)
            if ((flipped >> input) & 1)
                InvalidateItem(res::ROUTING_CELL_IDS[o][input]);
    }
    if (r.highMixOnChanged)
        InvalidateItem(IDC_HIGH_MIX_CHECK);
    RedrawChannelButtons();
    for (int id : res::LINK_BUTTON_IDS)
        InvalidateItem(id);
    for (int id : res::CURVE_BUTTON_IDS)
        InvalidateItem(id);
    for (int id : res::BRIDGE_BUTTON_IDS)
        InvalidateItem(id);
    return 0;
}

LRESULT CKestraDlg::OnEqUser3Received(WPARAM, LPARAM)
{
    m_timers.readBack().OnEqUser3Received();
    for (int id : res::DELAY_UNIT_BUTTON_IDS)
        InvalidateItem(id);
    RedrawChannelButtons();
    return 0;
}

LRESULT CKestraDlg::OnChannelNameChanged(WPARAM channel, LPARAM)
{
    // WPARAM is unsigned, so one comparison also rejects a negative index cast from int.
    if (channel < static_cast<WPARAM>(CHANNEL_COUNT)) {
        const int c = static_cast<int>(channel);
        ShowChannelName(c);
        InvalidateItem(res::CHANNEL_BUTTON_IDS[static_cast<size_t>(c)]);
    }
    return 0;
}

LRESULT CKestraDlg::OnLinkNotice(WPARAM message, LPARAM)
{
    // A message with no text shows nothing; the texts are UTF-8 and are converted for the box.
    if (const char* text = LinkMessageText(static_cast<LinkMessage>(message)))
        AfxMessageBox(Utf8ToWide(text), MB_OK);
    return 0;
}

LRESULT CKestraDlg::OnPresetSaved(WPARAM, LPARAM)
{
    AppMessageBox(m_hWnd, IDS_SAVE_SUCCESS);
    return 0;
}

LRESULT CKestraDlg::OnProgressDone(WPARAM, LPARAM)
{
    // Ignored when no progress dialog is running.
    if (m_readBackProgress)
        m_readBackProgress->CheckCount();
    return 0;
}

LRESULT CKestraDlg::OnHidRemoved(WPARAM, LPARAM)
{
    // The USB link ended the transfers on the device itself; the read-back
    // takes the loss once, whether its tick saw it first or this notice does,
    // so a connection that came up meanwhile keeps its transfer and writer.
    m_timers.readBack().NoticeLoss();
    return 0;
}

LRESULT CKestraDlg::OnHidUnexpectedProductId(WPARAM, LPARAM)
{
    // Shows a fixed, untranslated text, then ends the program through the usual close path.
    AfxMessageBox(L"USBD_PID_FS", MB_OK);
    SendMessage(WM_CLOSE);
    return 0;
}

LRESULT CKestraDlg::OnDeviceChange(WPARAM event, LPARAM data)
{
    std::string path;
    // Only a removal whose interface path could be read is passed on, and only once the HID link
    // exists; TRUE is returned for every event.
    if (m_hidLink && win::RemovedInterfacePath(event, data, path))
        m_hidLink->OnDeviceRemoved(path);
    return TRUE;
}

}  // namespace kestra
