// CKestraDlg: the program's one main window. It owns every control of the
// window, the device link with its TCP and USB worker threads and the timers
// that drive them; everything the program does happens inside its modal run.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/window_events.h"
#include "controls/entry_box.h"
#include "controls/mycombobox.h"
#include "controls/newsliderctrl.h"
#include "eq/crossover_select.h"
#include "eq/eq_view.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "graph/win/response_graph_wnd.h"
#include "link/device_link.h"
#include "link/hid_link.h"
#include "link/tcp_link.h"
#include "link/timers.h"
#include "channels/delay_calculator.h"
#include "channels/levels.h"
#include "channels/strip.h"
#include "model/model.h"
#include "presets/firmware_update.h"
#include "view/channel_marker.h"
#include "view/layout.h"
#include "view/model_layout.h"

namespace kestra {
class CDialogLogo;
class CDialogFile;

class CLoadPercent;

// What a test may change about the window's surroundings. The program uses
// the defaults: the processor's address from the build settings, the USB
// devices of the system and the single-instance rule.
struct KestraDlgOptions {
    net::Endpoint tcpEndpoint{};
    TcpLinkTiming tcpTiming{};
    // Null: the system's HID interfaces through SetupAPI.
    HidTransport* hidTransport = nullptr;
    bool singleInstance = true;
    // Runs right before the first worker thread starts.
    std::function<void()> beforeLinksStart;
    // The machine-model chooser at start-up and after a disconnection; a
    // test that is not about it lays the window out for the type in force.
    bool modelChooser = true;
    // Stands for the screen's horizontal DPI when not 0, so that every DPI
    // band can be laid out on one screen; the window's template font grows
    // with it, so the template's own places scale as on that screen.
    int screenDpi = 0;
    // How long the firmware update's progress dialog waits for the
    // processor's next block request before it gives up.
    int firmwareStallMs = FIRMWARE_STALL_MS;
};

class CKestraDlg : public CDialogEx, private TimerUi, public EntryBoxDirectory {
public:
    explicit CKestraDlg(CWnd* parent = nullptr, KestraDlgOptions options = {});
    ~CKestraDlg() override;

    DeviceLink& Link() { return m_link; }
    ReadBack& Reader() { return m_timers.readBack(); }
    int ReadBackState() { return m_timers.readBack().ReadBackState(); }
    // Whether any link thread may still run.
    bool LinksRunning() const { return m_linksRunning; }
    int LaidOutDeviceType() const { return m_laidOutType; }

    void EnsureSingleInstance();
    void ReadScreenDpi();
    // Start-up defaults of the model, shown in every control that holds them.
    void ResetAllParameters();
    // The delay, level, mute and phase controls of all 16 channels and the master.
    void RefreshChannelStrip();
    // The equaliser and crossover controls of the current channel.
    void RefreshEqControls();
    // The band boxes and the graph follow m_peqMode.
    void UpdateEqEditMode();
    void RedrawChannelButtons();
    void RedrawCurveButtons();
    void RedrawLinkButtons();
    void RedrawDelayUnitButtons();
    void RedrawBridgeButtons();
    // The current channel's bands and filters, every channel's copies, the
    // plot size, the channel and the mode handed to the response graph.
    void RefreshGraph(bool redraw);
    Spectrum& Graph() { return m_spectrum.Core(); }
    // Loads the link-button skin of the channel's group (1) or the neutral one (0).
    int LoadLinkButtonBitmap(unsigned channelBit, CBitmap& bitmap);
    uint8_t RelayoutOnInfo() const { return m_relayoutOnInfo; }
    void RelayoutAll();
    // The layout snapshot the last relayout used.
    const LayoutSnapshot& LastLayout() const { return m_layout; }
    void OnAbout();
    // The entry box of a row, or null.
    CWnd* FindEntryBox(BoxRef box) override;

    // ---- Presets on the processor and channel names (presets/win) ---------
    // Each runs its small dialog modally and, on OK, sends at once: the save
    // the name (the store follows with the next writer pass), the load its
    // request (then the read-back), the delete its mask while it stays open.
    void OnSavePresetToDevice();
    void OnLoadPresetFromDevice();
    void OnDeletePresetsOnDevice();
    void RenameChannel(int channel);
    // A double click on one of the 16 channel select buttons.
    void OnRenameChannel(UINT id);

    // ---- Setup (presets/win): the dialog from the title bar's setup button;
    // its actions and its mix volume come back as messages ----
    void OnSetup();
    LRESULT OnSetupAction(WPARAM action, LPARAM powerWord);
    LRESULT OnHighMixLevel(WPARAM level, LPARAM);

    // ---- The Preset Manager and the preset text file (presets/win) --------
    // Button 1410: the Preset Manager, modal.
    void OnPresetManager();
    // The Preset Manager while it is up, or null.
    const CDialogFile* OpenPresetManager() const { return m_openPresetManager; }
    // WM_PRESET_ACTION: a PresetManagerAction from the Preset Manager.
    LRESULT OnPresetAction(WPARAM action, LPARAM arg);
    // The current settings to a text file; a text file checked whole, then
    // applied and shown ("File error,..." when values were replaced).
    void OnSavePresetToPc();
    void OnLoadPresetFromPc();

    // ---- Firmware update (presets/win) ------------------------------------
    // The import of an image file: its dialog, the checks and 0x14.
    void OnImportFirmwareFile();
    // The processor is in its update mode (posted by the link).
    LRESULT OnDeviceBootMode(WPARAM, LPARAM);
    // FC and the progress dialog, after asking for an image when none is
    // held; false when no image could be had.
    bool StartFirmwareUpdate();
    FirmwareUpdateState FirmwareState() const { return m_firmware.State(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Esc never close the main window.
    void OnOK() override {}
    void OnCancel() override {}

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HCURSOR OnQueryDragIcon();
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnSelectChannel(UINT id);
    // The curve buttons beside the graph (graph/win).
    void OnBnClickedCurveButton(UINT id);
    LRESULT OnNcHitTest(CPoint point);
    void OnClose();
    void OnTimer(UINT_PTR id);
    void OnOkButton() {}
    void OnMinimizeButton();
    void OnCloseButton();

    // Equaliser and crossover (eq/win).
    void OnBnClickedBandButton(UINT id);
    void OnBnClickedBypassEq();
    void OnBnClickedEqMode();
    void OnBnClickedResetEq();
    void OnCbnSelchangeFilter(UINT id);
    LRESULT OnFilterSetupChanged(WPARAM setting, LPARAM selection);
    void OnVScroll(UINT code, UINT position, CWnd* control);

    LRESULT OnDeviceInfoReceived(WPARAM, LPARAM);
    LRESULT OnDeviceDisconnected(WPARAM, LPARAM);
    LRESULT OnEqUserReceived(WPARAM, LPARAM);
    LRESULT OnEqUser2Received(WPARAM, LPARAM);
    LRESULT OnEqUser3Received(WPARAM, LPARAM);
    LRESULT OnChannelNameChanged(WPARAM channel, LPARAM);
    LRESULT OnLinkNotice(WPARAM message, LPARAM);
    LRESULT OnPresetSaved(WPARAM, LPARAM);
    LRESULT OnHidRemoved(WPARAM, LPARAM);
    LRESULT OnProgressDone(WPARAM, LPARAM);
    LRESULT OnHidUnexpectedProductId(WPARAM productId, LPARAM);
    LRESULT OnDeviceChange(WPARAM event, LPARAM data);

    // The equaliser grid's and the crossover boxes' notifications (eq/win).
    void OnEnSetfocusBandEdit(UINT id);
    void OnEnSetfocusHighPassFreq();
    void OnEnSetfocusLowPassFreq();
    void OnEnKillfocusBandFreq(UINT id);
    void OnEnKillfocusBandGain(UINT id);
    void OnEnKillfocusBandQ(UINT id);
    void OnEnKillfocusHighPassFreq();
    void OnEnKillfocusLowPassFreq();
    // The channel strip's boxes (channels/win).
    void OnKillFocusGainEdit(UINT id);
    void OnKillFocusDelayEdit(UINT id);
    void OnKillFocusMasterVolume();
    LRESULT OnEditFocus(WPARAM key, LPARAM);
    LRESULT OnLevelStep(WPARAM channel, LPARAM);
    LRESULT OnLevelCommit(WPARAM channel, LPARAM);
    LRESULT OnDelayChanged(WPARAM, LPARAM);

    // ---- Channel strip buttons (channels/win) ----
public:
    // A level from outside (a read-back, a file), with the slider; 0..600 only.
    void SetChannelGain(int channel, int value);
    // The level text of a channel into a level box.
    void SetGainEditText(int channel, int id);
    // Yes or No to bridging two channels (IDYES, IDNO).
    int ConfirmBridge(int first, int second);
    // The bridge toggles of the eight pairs, one rule for all.
    void ToggleBridge12() { ToggleBridgePair(0); }
    void ToggleBridge34() { ToggleBridgePair(1); }
    void ToggleBridge56() { ToggleBridgePair(2); }
    void ToggleBridge78() { ToggleBridgePair(3); }
    void ToggleBridge910() { ToggleBridgePair(4); }
    void ToggleBridge1112() { ToggleBridgePair(5); }
    void ToggleBridge1314() { ToggleBridgePair(6); }
    void ToggleBridge1516() { ToggleBridgePair(7); }
    // A click on the link button of the channel of this bit.
    void ToggleLinkMember(unsigned channelBit);
    void CopyLeaderSettings(int group);

protected:
    void OnMuteButton(UINT id);
    void OnMasterMute();
    void OnPhaseButton(UINT id);
    void OnBridgeButton(UINT id);
    void OnLinkButton(UINT id);
    // The hidden pair boxes 1058, 1198, 1248 and 1278 run their pair's toggle.
    void OnSelchangePairBridge(UINT id);
    // The hidden box 1199: its selection, stored.
    int OnSelchangeQuadBridge();

private:
    void ToggleBridgePair(int pair);
    // The question in the interface language, the two channels' names in it.
    int AskStripQuestion(const StripQuestion& question);
    // ---- end of the channel strip buttons ----

    // ---- The delay tools (channels/win): the unit buttons, Delay Group, Sub
    // Setup and the delay calculator, and what their results do ----
public:
    const Distances& DelayCalcValues() const { return m_delayCalcValues; }

protected:
    void OnDelayUnitButton();
    void OnDelayUnitButtonOf(UINT id);
    void OnDelayGroup();
    void OnSubSetup();
    void OnDelayCalc();
    LRESULT OnGroupsChanged(WPARAM result, LPARAM mask);
    LRESULT OnDelayCalcResult(WPARAM channel, LPARAM steps);

    // ---- Routing grid, input source and high-level mix-in (routing/win) ----
public:
    // The cell operation on (output, InputChannel); cells without one do nothing.
    void OnRoutingCellClicked(int output, int input);

protected:
    // BN_CLICKED of any of the grid's cells, STN_CLICKED of a label that stands for its cell.
    void OnRoutingCell(UINT id);
    void OnRoutingLabelClicked(UINT id);
    void OnCbnSelchangeInputSource();
    void OnBnClickedHighMix();
    void OnStnClickedHighMix();

protected:
    // ---- The input mix-level dialog (routing/win) ----
    void OnBnClickedInputVol();

    DECLARE_MESSAGE_MAP()

private:
    // TimerUi: what the link's timers need of the window.
    void StartTimer(int id, int periodMs) override;
    void StopTimer(int id) override;
    void RunProgressDialog() override;
    void ShowImportFailed() override;
    bool HoldReadBack() override { return m_choosersOpen > 0; }
    void SetConnectionText(bool connected) override;
    void PostDeviceDisconnected() override;
    void ShowSaveModeNumber() override;
    // The source's name into the source caption; the item of the source
    // selected and the mix-in switch shown for it (routing/win).
    void ShowInputSourceCaption(int source) override;
    void SyncInputSourceCombo(int source, int deviceType) override;
    // The routing labels relabelled and repainted for the change of source.
    void UpdateInputSourceLabels(int shownSource, int source, int deviceType) override;
    void ShowCurrentPresetName() override;
    void DrawNetworkStateIcon() override;
    void ShowLinkTypeIcon() override;

    // The controls that follow a value dragged on the response graph.
    class GraphControls : public GraphSyncUi {
    public:
        explicit GraphControls(CKestraDlg& window) : m_window(window) {}
        void InvalidateBandButton(int band) override;
        void InvalidateGainResetButton() override;
        void SetHighPassText(int hz) override;
        void SetLowPassText(int hz) override;
        void ShowBandFrequency(int band, int hz) override;
        void ShowBandQ(int band, double q) override;
        void ShowBandGain(int band, int raw) override;

    private:
        CKestraDlg& m_window;
    };

    void DrawChannelMarker();
    // Runs the machine-model chooser, then lays the window out.
    void ChooseModel();

    void InitChannelSliders();
    void InitGainEdits();
    void InitBandFreqEdits();
    void InitBandGainEdits();
    void InitBandQEdits();
    void SubclassDelayEdits();
    void InitFilterFreqEdits();
    void InitComboBoxes();
    void InitMasterVolume();
    void InitBandSliders();
    void InitLabelTexts();
    void ShowChannelName(int channel);
    // Control set-up that depends on the DPI band alone (view/win).
    void CreateEditFont();
    void LayoutEqButtons();
    void LayoutTitleButtons();
    void SetPopupTitleHeight();
    void SizeLinkTypeIcon();
    // The layout for the device type (view/win), in RelayoutAll's order.
    void LoadBackgroundSkin();
    void LayoutToolButtons();
    void LayoutChannelButtons();
    void LayoutGainEdits();
    void LayoutMuteButtons();
    void LayoutPhaseButtons();
    void LayoutChannelSliders();
    void LayoutDelayEdits();
    void LayoutDelayLabels();
    void LayoutDelayUnitButtons();
    void LayoutRoutingCells();
    void InitRoutingLabelTexts();
    void LayoutRoutingLabels();
    void LayoutBridgeButtons();
    void LayoutLinkButtons();
    void LayoutCurveButtons();
    void LayoutStatusLabels();
    // The captions of the equaliser rows, the strip rows and the master volume.
    void LayoutCaptions();
    LRESULT OnApplyModelLayout(WPARAM, LPARAM);
    void ShowModelName();
    void FillInputSourceCombo(int deviceType);
    // Applies the places of one group, as the layout core gives them.
    void ApplyPlacements(LayoutGroup group);
    bool m_relayingOut = false;  // within RelayoutAll, redraw suspended
    std::vector<int> m_shownByLayout;  // sorted ids the relayout under way shows
    void StartTcpThreads();
    void StartHidThreads();
    // Ends and joins every worker thread while serving the messages that a
    // dispatcher may be sending to this window meanwhile.
    void StopLinkThreads();
    void InvalidateItem(int id, BOOL erase = TRUE);
    // The level box of a channel.
    CEdit& GainEdit(int channel);
    void ShowLevelViews(const std::vector<LevelView>& views);
    void ApplyEqView(const EqView& view);
    // The level, master or band slider with this id, or null.
    CNewSliderCtrl* SliderById(int id);
    void ApplyGraphCommand(const EqViewCommand& command);
    void ShowCrossoverInGraph(CrossoverSetting setting);

    KestraDlgOptions m_options;
    HICON m_hIcon = nullptr;
    std::vector<BYTE> m_screenTemplate;  // template 102 scaled to screenDpi
    WindowLinkEvents m_events;
    DeviceLink m_link;
    TcpLink m_tcpLink;
    std::unique_ptr<HidTransport> m_ownHidTransport;
    std::unique_ptr<HidLink> m_hidLink;
    LinkTimers m_timers;
    bool m_linksRunning = false;
    HDEVNOTIFY m_hidNotification = nullptr;

    CNewSliderCtrl m_levelSliders[CHANNEL_COUNT];
    CNewSliderCtrl m_masterSlider;
    CNewSliderCtrl m_bandSliders[BAND_COUNT];
    CBandEditRow<CBandFreqEdit> m_bandFreqEdits;
    CBandEditRow<CBandGainEdit> m_bandGainEdits;
    CBandEditRow<CBandQEdit> m_bandQEdits;
    CEidtLowCutFreq m_hpfFreqEdit;
    CEditHighCutFreq m_lpfFreqEdit;
    CEditDelayBox m_delayEdits[CHANNEL_COUNT];
    // The level boxes: CH1 to CH6 each of its own class, CH7 to CH16 in m_gainEdits.
    std::tuple<CEditGainFL, CEditGainFR, CEditGainRL, CEditGainRR, CEditGainCenter, CEditGainSubwoofer> m_fixedGainEdits;
    CEditGain m_gainEdits[CHANNEL_COUNT - 6];
    CEditSystemVol m_masterEdit;
    CMyComboBox m_combos[10];
    CStatic m_modeLabels[3];
    CBrush m_bkBrush;
    CBrush m_blackBrush;
    CBitmap m_bkBitmap;
    BITMAP m_bkInfo{};
    int m_laidOutType = -1;
    // What the layout in progress (or the last one) reads of the model.
    LayoutSnapshot m_layout;
    CFont m_editFont;
    // Captions, small captions (delay and routing labels), input-row title.
    CFont m_labelFonts[3];
    int m_peqMode = 1;
    CSpectrum m_spectrum{g_model, &m_link.ModelMutex()};
    GraphControls m_graphControls{*this};
    ChannelMarker m_marker;
    // The TCP-state pictures, loaded once; the link-type picture shown.
    // What an indicator static shows: the bitmap and the size it was
    // stretched to, so a paint that changes nothing loads nothing.
    class IndicatorPicture {
    public:
        IndicatorPicture() = default;
        IndicatorPicture(const IndicatorPicture&) = delete;
        IndicatorPicture& operator=(const IndicatorPicture&) = delete;
        // The static does not release a picture it was given: the last one
        // goes with the window object, after the window itself.
        ~IndicatorPicture() { if (m_picture) ::DeleteObject(m_picture); }
        void Show(HWND control, int bitmapId);

    private:
        HBITMAP m_picture = nullptr;
        int m_bitmapId = 0, m_cx = 0, m_cy = 0;
    };
    IndicatorPicture m_linkTypePicture;
    IndicatorPicture m_tcpStatePicture;
    // Set when the user picked a model: the first identification lays the
    // window out again.
    uint8_t m_relayoutOnInfo = 0;
    // Model choosers up (one after a disconnection may open inside another);
    // the read-back waits for the layout that follows them.
    int m_choosersOpen = 0;
    // The innermost chooser up, told of an identification as it comes.
    CDialogLogo* m_openChooser = nullptr;
    // The Preset Manager while it is up: it ends with the program.
    CDialogFile* m_openPresetManager = nullptr;
    // WM_CLOSE has been handled: no chooser stays up or opens any more.
    bool m_closing = false;
    // The read-back's progress dialog while it runs.
    CLoadPercent* m_readBackProgress = nullptr;
    // The slot whose name the preset caption holds; slot 0's "Default" is
    // what the label initialisation writes.
    int m_shownPresetSlot = 0;
    // The delay calculator's distances of its last calculation.
    Distances m_delayCalcValues{};
    FirmwareUpdate m_firmware{m_link, m_options.firmwareStallMs};
    FirmwareStatusStep m_firmwareStatus;
    // Timer 11's part of the firmware update: the status text 1277.
    void OnFirmwareStatusTick();
    void ShowFirmwareStatus(FirmwareStatusText text);
};

// v scaled from 96 dpi to the screen's DPI (DpiBand and the two-argument
// form are the layout core's, view/layout.h).
int ScaleByDpi(int v);

// The size of a bitmap resource of the program; {0, 0} when it is missing.
LayoutSize ResourceBitmapSize(int id);

// The device type the skin was last loaded for; 255 before the first.
extern int g_skinDeviceType;

// Invalidates, with erase, the part of the parent that the child covers, so
// that the skin and a transparent control over it are drawn again.
void RedrawControlArea(CWnd& parent, int id);

}  // namespace kestra
