// The resources as the program uses them. Wine ignores the thread's UI
// language, so the program finds strings and templates by explicit language
// id; these tests do the same.
#include <windows.h>
#include <commctrl.h>

#include <doctest/doctest.h>

#include <cstring>
#include <cwctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/gdi.h"
#include "res/bitmap_ids.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace {

// Windows language ids (Chinese PRC, US English, German, French, Italian); every lookup below
// passes one of them explicitly to FindResourceExW, so each language's copy is read without
// falling back to another.
constexpr WORD ZH = 2052, EN = 1033, DE = 1031, FR = 1036, IT = 1040;
// The five languages that every localised string and dialog is expected to exist in; loops over
// this array check all of them.
constexpr WORD LANGS[] = {ZH, EN, DE, FR, IT};

// Converts UTF-16 to UTF-8 so that doctest can print both sides of a failed comparison as readable
// text; an empty input returns early because a zero-length conversion would report zero.
std::string Utf8(const std::wstring& w)
{
    if (w.empty()) return {};
    // The first call, with a null buffer, only returns the byte count; the second call fills the
    // string sized from that count.
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Returns a pointer to the raw bytes of the resource in the executable (null module) for exactly
// this type, name and language, or null when that language's copy does not exist.
const WORD* FindRes(LPCWSTR type, LPCWSTR name, WORD lang)
{
    HRSRC r = FindResourceExW(nullptr, type, name, lang);
    if (!r) return nullptr;
    return static_cast<const WORD*>(LockResource(LoadResource(nullptr, r)));
}

// One string of a language's table, or nothing when its block is missing.
std::optional<std::wstring> LoadStringLang(UINT id, WORD lang)
{
    // String ids are stored in blocks of sixteen under the block name id / 16 + 1; for example, id
    // 35 lives in block 3 at index 3.
    const WORD* p = FindRes(RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), lang);
    if (!p) return std::nullopt;
    // Each entry is a WORD length followed by that many UTF-16 units with no terminator, so the
    // earlier entries are skipped by their lengths; an unused slot has length 0 and yields an
    // empty string rather than nullopt.
    for (UINT i = 0; i < id % 16; ++i) p += 1 + *p;
    return std::wstring(reinterpret_cast<const wchar_t*>(p + 1), *p);
}

// One control of an extended dialog template, holding only the fields the tests compare; cls is
// lower-cased when parsed.
struct DialogItem {
    int id;
    std::wstring cls;
    DWORD style;
    std::wstring text;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

// A parsed extended dialog template: the window style, its size in dialog units, its caption and
// its controls in template order.
struct Dialog {
    DWORD style;
    int cx, cy;
    std::wstring caption;
    std::vector<DialogItem> items;

    // Linear search that returns the first control with this id, or null. The main window test
    // separately checks that ids are unique, so the first match is the only one.
    const DialogItem* Find(int id) const
    {
        for (const auto& item : items)
            if (item.id == id) return &item;
        return nullptr;
    }
};

// True when any of the given bits is set, not only when all of them are set.
bool Has(DWORD style, DWORD bits)
{
    return (style & bits) != 0;
}

// Template DWORDs are reached through WORD pointers, so the value is copied out byte-wise instead
// of being read through a DWORD pointer.
DWORD Read32(const WORD* p)
{
    DWORD v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A name or an ordinal; the predefined control classes come as ordinals.
std::wstring ReadSzOrOrd(const WORD*& p)
{
    // The predefined class ordinals 0x80 to 0x85, in ordinal order.
    static const wchar_t* const classes[] = {L"button", L"edit", L"static", L"listbox", L"scrollbar", L"combobox"};
    // 0xFFFF marks an ordinal: the next WORD is the number and the field takes two WORDs. Unknown
    // ordinals come back as "#" plus the number.
    if (*p == 0xFFFF) {
        WORD ord = p[1];
        p += 2;
        if (ord >= 0x80 && ord <= 0x85) return classes[ord - 0x80];
        return L"#" + std::to_wstring(ord);
    }
    // Otherwise the field is a null-terminated UTF-16 string. A lone 0 WORD gives an empty string
    // and advances one WORD, which is how absent menus and classes appear.
    std::wstring s(reinterpret_cast<const wchar_t*>(p));
    p += s.size() + 1;
    return s;
}

// Walks a DLGTEMPLATEEX by WORD offsets. It returns nullopt only when the language's copy is
// missing, and it fails the test outright for any other template format.
std::optional<Dialog> LoadDialog(int id, WORD lang)
{
    const WORD* base = FindRes(RT_DIALOG, MAKEINTRESOURCEW(id), lang);
    if (!base) return std::nullopt;
    // The version 1 and 0xFFFF signature pair marks the extended format; the fixed offsets below
    // are valid only for that format.
    REQUIRE(base[0] == 1);  // DLGTEMPLATEEX
    REQUIRE(base[1] == 0xFFFF);
    Dialog d;
    // Words 2 to 5 hold the help id and extended style, so the style DWORD starts at word 6.
    d.style = Read32(base + 6);
    // The control count is word 8; x and y (words 9 and 10) are skipped, and the size is taken
    // from words 11 and 12.
    int count = base[8];
    d.cx = short(base[11]);
    d.cy = short(base[12]);
    const WORD* p = base + 13;
    ReadSzOrOrd(p);  // menu
    ReadSzOrOrd(p);  // class
    d.caption = ReadSzOrOrd(p);
    // The font block exists only when DS_SETFONT is set. Skipping it is needed so that the first
    // control is found at the right place.
    if (d.style & DS_SETFONT) {
        p += 3;  // point size, weight, italic and charset
        ReadSzOrOrd(p);
    }
    // Each control starts on a DWORD boundary counted from the template start. p is always
    // WORD-aligned, so the offset modulo 4 is 0 or 2, and one WORD of padding is enough.
    auto align = [&] {
        auto offset = reinterpret_cast<const BYTE*>(p) - reinterpret_cast<const BYTE*>(base);
        if (offset % 4) p += 1;
    };
    for (int i = 0; i < count; ++i) {
        align();
        DialogItem item;
        // Item words 0 to 3 are the help id and extended style, words 4 and 5 the style, 6 to 9
        // the rectangle, and 10 and 11 the DWORD id; the class follows at word 12.
        item.style = Read32(p + 4);
        item.x = short(p[6]);
        item.y = short(p[7]);
        item.cx = short(p[8]);
        item.cy = short(p[9]);
        item.id = int(Read32(p + 10));
        p += 12;
        item.cls = ReadSzOrOrd(p);
        for (auto& c : item.cls) c = wchar_t(towlower(c));  // class names ignore case
        item.text = ReadSzOrOrd(p);
        // The creation-data count is in bytes, not WORDs, so the skip is done on a byte pointer;
        // the next iteration's align() restores DWORD alignment.
        WORD extra = *p++;
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + extra);
        d.items.push_back(item);
    }
    return d;
}

// Loads a bitmap through the program's own loader, reads its dimensions and frees it again.
// Returns nullopt when the loader fails.
std::optional<SIZE> BitmapSize(int id)
{
    HBITMAP h = LoadResourceBitmap(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    if (!h) return std::nullopt;
    BITMAP bm{};
    GetObjectW(h, sizeof bm, &bm);
    DeleteObject(h);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

using kestra::res::BandBitmaps;
using Sizes = std::array<SIZE, 5>;

}  // namespace

// Spot-checks exact texts in chosen languages, including padding and full-width or degree
// characters that must come through the resource compiler unchanged.
TEST_CASE("string tables hold the program's texts in each language")
{
    struct Row {
        UINT id;
        WORD lang;
        const wchar_t* text;
    };
    const Row rows[] = {
        {IDS_APP_TITLE, EN, L"Prompt"},
        {IDS_APP_TITLE, ZH, L"提示"},
        {IDS_IMPORT_FAILED, EN, L"Import failed"},
        {IDS_ALREADY_RUNNING, EN, L"The software is running!"},
        {IDS_SAVE_SUCCESS, EN, L"Save the data successfully!"},
        {IDS_ABOUTBOX, EN, L"About"},
        {IDS_ABOUTBOX, ZH, L"关于"},
        // leading spaces and non-ASCII characters survive the UTF-8 sources
        {IDS_SLOPE_OFF, EN, L"     OFF"},
        {IDS_PHASE_NORMAL, EN, L"  0°"},
        {IDS_PHASE_INVERTED, DE, L" 180°"},
        {IDS_PRESET_PREFIX, EN, L"Preset："},
        {IDS_SRC_PREFIX, EN, L"SRC: "},
        {IDS_SAVE_MODE, EN, L"SaveMode: %i"},
        // per-language input names
        {IDS_IN_OPT_L, FR, L"Opt-G"},
        {IDS_IN_OPT_L, IT, L"Opt-S"},
        {IDS_IN_OPT_R, IT, L"Opt-D"},
        {IDS_IN_OPT_L, ZH, L"光左"},
        {IDS_IN_COA_L, FR, L"COA-G"},
        {IDS_IN_COA_R, ZH, L"同右"},
        {IDS_IN_HL1, ZH, L"高/低1"},
        {IDS_IN_HI12, ZH, L"高12"},
        {IDS_IN_LOW6, EN, L"Low.6"},
        {IDS_ENTER, DE, L"Bitte eingeben"},
        {IDS_ENTER, FR, L"Insérer"},
        {IDS_ENTER, IT, L"Inserire"},
        {IDS_ENTER, ZH, L"进入"},
        {IDS_LINK, FR, L"Lien"},
        {IDS_LINK, ZH, L"联调"},
        {IDS_CH16, ZH, L"CH16"},
        {IDS_LINKWITZ_RILEY, EN, L"Linkwitz Riley"},
        {IDS_SRC_HL_LEVEL, EN, L"H/L Level"},
    };
    // CAPTURE attaches the id and language to any failure in this iteration, so the failing row is
    // identified.
    for (const Row& row : rows) {
        CAPTURE(row.id);
        CAPTURE(row.lang);
        auto text = LoadStringLang(row.id, row.lang);
        // REQUIRE ends the test if the language lacks the block; dereferencing an empty optional
        // afterwards would be undefined.
        REQUIRE(text);
        CHECK(Utf8(*text) == Utf8(row.text));
    }
}

// These two input names must read the same, untranslated, in all five languages.
TEST_CASE("AUX3 and AUX4 are named alike in every language")
{
    for (WORD lang : LANGS) {
        CAPTURE(lang);
        const auto aux3 = LoadStringLang(IDS_IN_AUX3, lang);
        const auto aux4 = LoadStringLang(IDS_IN_AUX4, lang);
        REQUIRE(aux3);
        REQUIRE(aux4);
        CHECK(Utf8(*aux3) == "AUX3");
        CHECK(Utf8(*aux4) == "AUX4");
    }
}

// Every non-empty English string must also be non-empty in each language of LANGS; English itself
// is included in that loop.
TEST_CASE("every English string has a text in the four other languages")
{
    int strings = 0;
    // Block names 1 to 0x1000 cover every possible 16-bit string id, since 4096 blocks of 16 make
    // 65536 ids.
    for (UINT block = 1; block <= 0x1000; ++block) {
        if (!FindRes(RT_STRING, MAKEINTRESOURCEW(block), EN)) continue;
        // The ids held by this block; block 1 holds ids 0 to 15.
        for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
            auto en = LoadStringLang(id, EN);
            // The English block was found just above, so the optional is always set here. An empty
            // entry is an unused slot in the block and is skipped.
            if (en->empty()) continue;
            ++strings;
            for (WORD lang : LANGS) {
                CAPTURE(id);
                CAPTURE(lang);
                auto text = LoadStringLang(id, lang);
                REQUIRE(text);
                CHECK_FALSE(text->empty());
            }
        }
    }
    // Guards against a scan that found nothing and would otherwise pass vacuously.
    CHECK(strings > 0);
}

// For each language, checks the About box caption, size and version controls, the progress
// dialog's frame and controls, and the model chooser's owner-drawn buttons.
TEST_CASE("About and progress dialogs exist in all five languages")
{
    const std::pair<WORD, const wchar_t*> captions[] = {
        {EN, L"About"}, {DE, L"Information"}, {FR, L"Information"}, {IT, L"Informazione"}, {ZH, L"关于"}};
    for (auto [lang, caption] : captions) {
        CAPTURE(lang);
        auto about = LoadDialog(IDD_ABOUTBOX, lang);
        REQUIRE(about);
        CHECK(Utf8(about->caption) == Utf8(caption));
        CHECK(about->cx == 170);
        CHECK(about->cy == 75);
        REQUIRE(about->Find(IDC_ABOUT_SW_VERSION));
        CHECK(about->Find(IDC_ABOUT_SW_VERSION)->text == L"20_02_220905");
        REQUIRE(about->Find(IDC_ABOUT_FW_VERSION));
        CHECK(about->Find(IDC_ABOUT_FW_VERSION)->cls == L"static");
        REQUIRE(about->Find(IDOK));
        // A push button's type sits in the low four style bits, so the other bits are masked off
        // before comparing with BS_DEFPUSHBUTTON.
        CHECK((about->Find(IDOK)->style & 0xF) == BS_DEFPUSHBUTTON);

        auto progress = LoadDialog(IDD_LOADPERCENT, lang);
        REQUIRE(progress);
        CHECK(progress->cx == 294);
        CHECK(progress->cy == 92);
        // WS_CAPTION is WS_BORDER | WS_DLGFRAME. With WS_BORDER required on the next line, this
        // check passes only when WS_DLGFRAME is clear.
        CHECK((progress->style & WS_CAPTION) != WS_CAPTION);  // no caption bar
        CHECK(Has(progress->style, WS_BORDER));                 // a thin border, not a dialog frame
        CHECK_FALSE(Has(progress->style, DS_MODALFRAME));
        const DialogItem* bar = progress->Find(IDC_LOAD_PROGRESS);
        REQUIRE(bar);
        CHECK(bar->cls == L"msctls_progress32");
        REQUIRE(progress->Find(IDCANCEL));
        CHECK(Has(progress->Find(IDCANCEL)->style, WS_DISABLED));

        auto chooser = LoadDialog(IDD_DIALOG_LOGO, lang);
        REQUIRE(chooser);
        for (int id : {IDC_LOGO_MODEL1, IDC_LOGO_MODEL7, IDC_LOGO_ENTER, IDCANCEL}) {
            REQUIRE(chooser->Find(id));
            // BS_TYPEMASK isolates the button type so that other style bits such as WS_TABSTOP do
            // not affect the comparison.
            CHECK((chooser->Find(id)->style & BS_TYPEMASK) == BS_OWNERDRAW);
        }
        for (int id : {IDC_LOGO_NAME1, IDC_LOGO_NAME6}) {
            REQUIRE(chooser->Find(id));
            CHECK(Has(chooser->Find(id)->style, SS_NOTIFY));
        }
        REQUIRE(chooser->Find(IDOK));
        CHECK_FALSE(Has(chooser->Find(IDOK)->style, WS_VISIBLE));
    }
    // The progress dialog's texts follow the language.
    auto en = LoadDialog(IDD_LOADPERCENT, EN);
    REQUIRE(en);
    std::set<std::wstring> texts;
    // Only the English texts are checked, and only for presence in the template, whichever control
    // holds them.
    for (const auto& item : en->items) texts.insert(item.text);
    CHECK(texts.count(L"Loading, please do not disconnect or turn off the DSP power"));
    CHECK(texts.count(L"Please wait, thank you!"));
}

// Only the Chinese copy of the main template is loaded. Every id from the program's id tables, and
// a list of single controls, must exist once with the expected class and style.
TEST_CASE("main window template holds every control of the id tables")
{
    auto dlg = LoadDialog(IDD_KESTRA_DIALOG, ZH);
    REQUIRE(dlg);
    CHECK(dlg->cx == 759);
    CHECK(dlg->cy == 414);
    // Masking the three bits and expecting WS_POPUP alone means no caption bar and no border.
    CHECK((dlg->style & (WS_POPUP | WS_CAPTION | WS_BORDER)) == WS_POPUP);

    std::set<int> ids;
    for (const auto& item : dlg->items) {
        CAPTURE(item.id);
        // set::insert reports false in .second for an id seen before, so each duplicate id fails
        // separately.
        CHECK(ids.insert(item.id).second);  // one control per id
    }

    enum Kind { OwnerDrawn, EditBox, Trackbar, Label, Combo };
    // Checks one id for one control kind; REQUIRE stops the test when the id is absent, so later
    // lines can use Find without a null check.
    auto check = [&](int id, Kind kind) {
        CAPTURE(id);
        const DialogItem* item = dlg->Find(id);
        REQUIRE(item);
        switch (kind) {
        case OwnerDrawn:
            CHECK(item->cls == L"button");
            CHECK((item->style & BS_TYPEMASK) == BS_OWNERDRAW);
            break;
        case EditBox:
            CHECK(item->cls == L"edit");
            CHECK(Has(item->style, ES_CENTER));
            break;
        case Trackbar:
            CHECK(item->cls == L"msctls_trackbar32");
            // The trackbar style literal is used because the commctrl style name is not relied on
            // here.
            CHECK(Has(item->style, 0x0002));  // TBS_VERT
            break;
        case Label: CHECK(item->cls == L"static"); break;
        case Combo:
            CHECK(item->cls == L"combobox");
            // The low two bits select simple, drop-down or drop-down list; the list must also be
            // owner-drawn with fixed item heights.
            CHECK((item->style & 0x3) == CBS_DROPDOWNLIST);
            CHECK(Has(item->style, CBS_OWNERDRAWFIXED));
            break;
        }
    };
    using namespace kestra::res;
    // A generic lambda, so any int container from the id tables can be passed whatever its length.
    auto all = [&](const auto& table, Kind kind) {
        for (int id : table) check(id, kind);
    };
    all(CHANNEL_BUTTON_IDS, OwnerDrawn);
    all(MUTE_BUTTON_IDS, OwnerDrawn);
    all(PHASE_BUTTON_IDS, OwnerDrawn);
    all(LINK_BUTTON_IDS, OwnerDrawn);
    all(BRIDGE_BUTTON_IDS, OwnerDrawn);
    all(DELAY_UNIT_BUTTON_IDS, OwnerDrawn);
    all(CURVE_BUTTON_IDS, OwnerDrawn);
    all(BAND_RESET_BUTTON_IDS, OwnerDrawn);
    all(LEVEL_SLIDER_IDS, Trackbar);
    all(BAND_SLIDER_IDS, Trackbar);
    all(GAIN_EDIT_IDS, EditBox);
    all(DELAY_EDIT_IDS, EditBox);
    all(BAND_FREQ_EDIT_IDS, EditBox);
    all(BAND_GAIN_EDIT_IDS, EditBox);
    all(BAND_Q_EDIT_IDS, EditBox);
    all(DELAY_LABEL_IDS, Label);
    all(BAND_NUMBER_LABEL_IDS, Label);
    all(MODE_LABEL_IDS, Label);
    all(COMBO_BOX_IDS, Combo);
    for (int id : {IDC_MASTER_MUTE, IDC_MINIMIZE, IDC_CLOSE, IDC_SETUP, IDC_BYPASS_EQ, IDC_EQ_MODE, IDC_RESET_EQ,
                   IDC_INPUT_VOL, IDC_PRESET_MANAGER, IDC_DELAY_CALC, IDC_SUB_SETUP, IDC_DELAY_GROUP,
                   IDC_HIGH_MIX_CHECK})
        check(id, OwnerDrawn);
    check(IDC_MASTER_SLIDER, Trackbar);
    for (int id : {IDC_MASTER_EDIT, IDC_HPF_FREQ, IDC_LPF_FREQ}) check(id, EditBox);
    for (int id : {IDC_FREQ_CAPTION, IDC_CONNECTION_TEXT, IDC_MODEL_NAME, IDC_INPUT_ROW_TITLE, IDC_VERSION_TEXT,
                   IDC_LINK_TYPE_ICON, IDC_NET_STATE_ICON, IDC_SPECTRUM})
        check(id, Label);
    // The routing grid has 16 rows of 20 cells, each cell paired with a label of the same row and
    // column.
    for (int o = 0; o < 16; ++o) {
        for (int j = 0; j < 20; ++j) {
            check(ROUTING_CELL_IDS[o][j], OwnerDrawn);
            check(ROUTING_LABEL_IDS[o][j], Label);
            // the labels that the window shows forward clicks to their cells
            bool clickable = o < 12 && j < 14;
            CAPTURE(o);
            CAPTURE(j);
            // check() above has already required this label to exist, so Find cannot return null
            // here.
            CHECK(Has(dlg->Find(ROUTING_LABEL_IDS[o][j])->style, SS_NOTIFY) == clickable);
        }
    }
    CHECK(Has(dlg->Find(IDC_HIGH_MIX_LABEL)->style, SS_NOTIFY));

    // Texts the click handlers and the layout read from the template.
    CHECK(Utf8(dlg->Find(MUTE_BUTTON_IDS[15])->text) == "非静音");
    CHECK(Utf8(dlg->Find(IDC_MASTER_MUTE)->text) == "非静音");
    CHECK(dlg->Find(BAND_NUMBER_LABEL_IDS[30])->text == L"31");
    CHECK(dlg->Find(IDC_SCALE_BOTTOM)->text == L"-15");
    CHECK(dlg->Find(ROUTING_LABEL_IDS[3][14])->text == L"AUX3");
    CHECK(dlg->Find(ROUTING_LABEL_IDS[3][15])->text == L"AUX4");

    // Hidden in the template: the five pair-mode combos, the save-mode and
    // source captions, the version text and the two status pictures.
    for (int i = 0; i < 10; ++i) {
        CAPTURE(i);
        CHECK(Has(dlg->Find(COMBO_BOX_IDS[i])->style, WS_VISIBLE) == (i >= 5));
    }
    for (int id : {IDC_SAVE_MODE_LABEL, IDC_SOURCE_MODE_LABEL, IDC_VERSION_TEXT, IDC_LINK_TYPE_ICON,
                   IDC_NET_STATE_ICON}) {
        CAPTURE(id);
        CHECK_FALSE(Has(dlg->Find(id)->style, WS_VISIBLE));
    }
    CHECK(Has(dlg->Find(IDC_PRESET_LABEL)->style, WS_VISIBLE));

    // The processor's version text and the firmware status are hidden
    // statics; the window also carries buttons it never shows.
    for (int id : {IDC_DEVICE_VERSION_TEXT, IDC_FIRMWARE_STATUS}) {
        CAPTURE(id);
        check(id, Label);
        CHECK_FALSE(Has(dlg->Find(id)->style, WS_VISIBLE));
    }
    // These ids are given directly instead of through a named table; each must be a hidden button.
    for (int id : {1258, 1269, 1270, 1271, 1272, 1273, 1274, 1408}) {
        CAPTURE(id);
        REQUIRE(dlg->Find(id));
        CHECK(dlg->Find(id)->cls == L"button");
        CHECK_FALSE(Has(dlg->Find(id)->style, WS_VISIBLE));
    }
}

namespace {

// Appends a flat int array to out.
template <size_t N>
void Collect(std::vector<int>& out, const std::array<int, N>& ids)
{
    out.insert(out.end(), ids.begin(), ids.end());
}
// Flattens an array of BandBitmaps rows. Each row goes through the first overload, so BandBitmaps
// is itself a std::array of ints.
template <size_t N>
void Collect(std::vector<int>& out, const std::array<BandBitmaps, N>& rows)
{
    for (const auto& row : rows) Collect(out, row);
}

// Compares the five bitmaps of one table with five expected sizes, index by index. Index 0 is the
// DPI_96 step and index 4 the DPI_192 step, going by the skin sizes below.
void CheckSizes(const char* what, const BandBitmaps& ids, const Sizes& sizes)
{
    for (int band = 0; band < 5; ++band) {
        CAPTURE(what);
        CAPTURE(band);
        auto size = BitmapSize(ids[size_t(band)]);
        REQUIRE(size);
        CHECK(size->cx == sizes[size_t(band)].cx);
        CHECK(size->cy == sizes[size_t(band)].cy);
    }
}

}  // namespace

// Every bitmap id in the program's tables must load with a non-zero size, every combo PNG must
// carry the PNG signature, and the main icon must load.
TEST_CASE("every skin bitmap loads")
{
    using namespace kestra::res;
    std::vector<int> ids;
    Collect(ids, SKIN_BITMAPS);
    // A braced list of pointers must share one type, so the tables are grouped by shape: single
    // rows here, arrays of rows in the next list. The lone Collect calls take tables of other
    // types.
    for (const auto* t : {&CHANNEL_SLIDER_THUMB_BITMAPS, &CHANNEL_SLIDER_TRACK_AFTER_BITMAPS,
                          &CHANNEL_SLIDER_TRACK_UPTO_BITMAPS, &MASTER_SLIDER_THUMB_BITMAPS,
                          &MASTER_SLIDER_TRACK_AFTER_BITMAPS, &MASTER_SLIDER_TRACK_UPTO_BITMAPS,
                          &BAND_SLIDER_TRACK_BITMAPS, &BAND_SLIDER_THUMB_BITMAPS, &ROUTING_ON_BITMAPS,
                          &ROUTING_OFF_BITMAPS, &BAND_FLAT_BITMAPS, &BAND_NOT_FLAT_BITMAPS, &MUTE_ON_BITMAPS,
                          &MUTE_OFF_BITMAPS, &MASTER_MUTE_ON_BITMAPS, &MASTER_MUTE_OFF_BITMAPS,
                          &MINIMIZE_PRESSED_BITMAPS, &MINIMIZE_NORMAL_BITMAPS, &CLOSE_PRESSED_BITMAPS,
                          &CLOSE_NORMAL_BITMAPS, &SETUP_PRESSED_BITMAPS, &SETUP_NORMAL_BITMAPS,
                          &CURVE_HIDDEN_BITMAPS, &HIGH_MIX_UNAVAILABLE_BITMAPS, &HIGH_MIX_ON_BITMAPS,
                          &HIGH_MIX_OFF_BITMAPS, &LINK_NEUTRAL_BITMAPS, &PHASE_INVERTED_BITMAPS,
                          &PHASE_NORMAL_BITMAPS, &DELAY_UNIT_BITMAPS, &TOOL_NARROW_PRESSED_BITMAPS,
                          &TOOL_NARROW_NORMAL_BITMAPS, &TOOL_WIDE_PRESSED_BITMAPS, &TOOL_WIDE_NORMAL_BITMAPS,
                          &EQ_ACTION_PRESSED_BITMAPS, &EQ_ACTION_NORMAL_BITMAPS, &LINK_TYPE_USB_BITMAPS,
                          &LINK_TYPE_TCP_BITMAPS, &LOGO_BACKGROUND_BITMAPS, &LOGO_ENTER_NORMAL_BITMAPS,
                          &LOGO_ENTER_PRESSED_BITMAPS})
        Collect(ids, *t);
    for (const auto* t : {&CHANNEL_BUTTON_SELECTED_BITMAPS, &CHANNEL_BUTTON_NORMAL_BITMAPS, &BRIDGE_DISABLED_BITMAPS,
                          &BRIDGE_ON_BITMAPS, &BRIDGE_OFF_BITMAPS})
        Collect(ids, *t);
    Collect(ids, CURVE_SHOWN_BITMAPS);
    Collect(ids, LINK_GROUP_BITMAPS);
    Collect(ids, TCP_STATE_BITMAPS);
    for (int id : ids) {
        CAPTURE(id);
        auto size = BitmapSize(id);
        REQUIRE(size);
        CHECK(size->cx > 0);
        CHECK(size->cy > 0);
    }

    for (int id : COMBO_DROP_PNGS) {
        CAPTURE(id);
        HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"PNG");
        REQUIRE(r);
        // More than eight bytes are required so that the eight-byte signature comparison stays
        // inside the resource.
        REQUIRE(SizeofResource(nullptr, r) > 8);
        CHECK(std::memcmp(LockResource(LoadResource(nullptr, r)), "\x89PNG\r\n\x1a\n", 8) == 0);
    }

    // LoadImageW asks for the 32 by 32 icon image; the handle is destroyed only when loading
    // succeeded.
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0);
    CHECK(icon);
    if (icon) DestroyIcon(static_cast<HICON>(icon));
}

namespace {

// What the skin generator drew: each bitmap's size and a few of its pixels.
struct BitmapCheck {
    // Each entry gives a resource id, the expected width and height, and four sample pixels with
    // their expected COLORREFs.
    int id, width, height;
    struct {
        int x, y;
        COLORREF colour;
    } pixels[4];
};
// The entries are generated into the included file at build time.
constexpr BitmapCheck BITMAP_CHECKS[] = {
#include "bitmap_checks.inc"
};

// EnumResourceNamesW callback that adds integer resource ids to the std::set passed in out. Named
// resources are ignored, and returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectBitmapName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out)
{
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::set<int>*>(out)->insert(int(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

}  // namespace

// The skins are stored with a palette, run-length coded and packed: each
// must still come out of the program's loader at its size and with its
// colours.
TEST_CASE("every bitmap resource loads at its size with its colours")
{
    std::set<int> resources;
    // Enumerates the executable's custom "SKIN" resources.
    EnumResourceNamesW(GetModuleHandleW(nullptr), L"SKIN", CollectBitmapName, reinterpret_cast<LONG_PTR>(&resources));
    std::set<int> generated;
    for (const auto& b : BITMAP_CHECKS) generated.insert(b.id);
    // Set equality catches both a skin resource without a generated check and a check whose
    // resource is absent.
    CHECK(resources == generated);

    // GetPixel reads from a device context, so each bitmap is selected into a memory DC compatible
    // with the screen.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    for (const auto& b : BITMAP_CHECKS) {
        CAPTURE(b.id);
        HBITMAP bitmap = LoadResourceBitmap(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(b.id));
        REQUIRE(bitmap);
        BITMAP bm{};
        GetObjectW(bitmap, sizeof bm, &bm);
        CHECK(bm.bmWidth == b.width);
        CHECK(bm.bmHeight == b.height);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (const auto& p : b.pixels) {
            CAPTURE(p.x);
            CAPTURE(p.y);
            CHECK(GetPixel(dc, p.x, p.y) == p.colour);
        }
        // The previous object is put back first, because a bitmap still selected into a DC cannot
        // be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

namespace {

// A bitmap's pixels as 32-bit top-down rows.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height)
{
    BITMAPINFO info = TopDownDibInfo(width, height);
    // The pixel count is computed in size_t so that width times height cannot overflow int.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) pixels.clear();
    return pixels;
}

}  // namespace

// Packing keeps each distinct row once; what the program loads must be, pixel
// for pixel, the bitmap the skin generator drew (its BMP file in the build).
TEST_CASE("every packed skin loads as exactly the generator's BMP file")
{
    // For each generated skin, the BMP file written into KESTRA_SKIN_BMP_DIR at build time is
    // compared pixel by pixel with what the program's loader makes of the packed resource.
    for (const auto& b : BITMAP_CHECKS) {
        CAPTURE(b.id);
        const std::wstring file = std::wstring(KESTRA_SKIN_BMP_DIR L"/") + std::to_wstring(b.id) + L".bmp";
        // LR_LOADFROMFILE makes the name a file path, and the null module is required for that
        // flag.
        HBITMAP drawn = static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        REQUIRE(drawn);
        HBITMAP loaded = LoadResourceBitmap(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(b.id));
        REQUIRE(loaded);
        const std::vector<uint32_t> expected = PixelsOf(drawn, b.width, b.height);
        const std::vector<uint32_t> got = PixelsOf(loaded, b.width, b.height);
        // Both handles are freed before the checks, because a failing REQUIRE would leave the test
        // early.
        DeleteObject(drawn);
        DeleteObject(loaded);
        // An empty reference would make the comparison meaningless; an empty result from the
        // loaded bitmap still fails the equality check below.
        REQUIRE(!expected.empty());
        CHECK(got == expected);
    }
}

TEST_CASE("bitmaps have the sizes the layout takes from them")
{
    using namespace kestra::res;
    // The window is as large as its skin; at DPI_192 the four smaller types
    // stretch their DPI_96 skin.
    const Sizes skin = {{{1328, 725}, {1518, 932}, {1898, 1139}, {2277, 1294}, {1328, 725}}};
    // Skin types 0 to 3 share one set of sizes. Type 4 has its own, and its DPI_192 entry is not a
    // copy of its DPI_96 entry.
    for (int type = 0; type < 4; ++type) CheckSizes("skin", SKIN_BITMAPS[size_t(type)], skin);
    CheckSizes("16-channel skin", SKIN_BITMAPS[4], {{{1328, 750}, {1518, 966}, {1898, 1178}, {2277, 1338}, {2467, 1553}}});

    const Sizes channelSlider = {{{50, 99}, {57, 126}, {62, 152}, {76, 176}, {81, 206}}};
    CheckSizes("channel slider, after", CHANNEL_SLIDER_TRACK_AFTER_BITMAPS, channelSlider);
    CheckSizes("channel slider, up to", CHANNEL_SLIDER_TRACK_UPTO_BITMAPS, channelSlider);

    const Sizes curve = {{{32, 12}, {36, 14}, {44, 18}, {52, 20}, {60, 22}}};
    CheckSizes("curve, hidden", CURVE_HIDDEN_BITMAPS, curve);
    for (const auto& ids : CURVE_SHOWN_BITMAPS) CheckSizes("curve, shown", ids, curve);

    const Sizes linkType = {{{26, 16}, {30, 18}, {38, 24}, {41, 26}, {46, 28}}};
    CheckSizes("link type, USB", LINK_TYPE_USB_BITMAPS, linkType);
    CheckSizes("link type, TCP", LINK_TYPE_TCP_BITMAPS, linkType);

    const Sizes cell = {{{12, 12}, {15, 15}, {18, 18}, {21, 21}, {24, 24}}};
    CheckSizes("routing on", ROUTING_ON_BITMAPS, cell);
    CheckSizes("routing off", ROUTING_OFF_BITMAPS, cell);

    // Shared with the machine-model chooser.
    const Sizes picture = {{{10, 10}, {12, 12}, {15, 15}, {17, 17}, {20, 20}}};
    CheckSizes("model picture, selected", HIGH_MIX_ON_BITMAPS, picture);
    CheckSizes("model picture, other", HIGH_MIX_OFF_BITMAPS, picture);
    const Sizes cancel = {{{50, 32}, {64, 41}, {78, 50}, {87, 56}, {103, 66}}};
    CheckSizes("close, pressed", CLOSE_PRESSED_BITMAPS, cancel);
    CheckSizes("close, normal", CLOSE_NORMAL_BITMAPS, cancel);
    CheckSizes("chooser background", LOGO_BACKGROUND_BITMAPS,
               {{{600, 312}, {750, 390}, {900, 468}, {1048, 544}, {1200, 624}}});
    const Sizes enter = {{{100, 23}, {124, 28}, {140, 33}, {174, 38}, {196, 44}}};
    CheckSizes("enter, normal", LOGO_ENTER_NORMAL_BITMAPS, enter);
    CheckSizes("enter, pressed", LOGO_ENTER_PRESSED_BITMAPS, enter);

    // The 31 band sliders sit side by side, one track width apart, under the
    // grid's columns (pitch w + 2), and the band buttons fit their column.
    const int pitch[5] = {33, 38, 47, 57, 61};
    // The master slider ends above the master mute button.
    const int masterSliderY[5] = {81, 107, 135, 160, 180};
    const int masterMuteY[5] = {219, 282, 346, 397, 459};
    // Relations between bitmap sizes that the layout depends on, one scale step at a time.
    for (size_t band = 0; band < 5; ++band) {
        CAPTURE(band);
        CHECK(BitmapSize(BAND_SLIDER_TRACK_BITMAPS[band])->cx == pitch[band]);
        CHECK(BitmapSize(BAND_FLAT_BITMAPS[band])->cx <= pitch[band]);
        CHECK(BitmapSize(BAND_NOT_FLAT_BITMAPS[band])->cx == BitmapSize(BAND_FLAT_BITMAPS[band])->cx);
        // The master slider track, placed at masterSliderY, must end above the master mute button;
        // at DPI_96, 81 plus the track height must not exceed 219.
        CHECK(masterSliderY[band] + BitmapSize(MASTER_SLIDER_TRACK_AFTER_BITMAPS[band])->cy <= masterMuteY[band]);
        CHECK(BitmapSize(MASTER_MUTE_ON_BITMAPS[band])->cx == BitmapSize(MASTER_MUTE_OFF_BITMAPS[band])->cx);
    }
}

// Rows 0 to 11 of the routing label table must follow a fixed id numbering.
TEST_CASE("routing label ids of CH1 to CH12 follow their numbering")
{
    using kestra::res::ROUTING_LABEL_IDS;
    for (int o = 0; o < 12; ++o) {
        CAPTURE(o);
        // Columns 0 to 11 run 12 per row from 1552. For example, row 1, column 2 is 1552 + 12 + 2
        // = 1566, and row 11, column 11 is 1695.
        for (int b = 0; b < 12; ++b) CHECK(ROUTING_LABEL_IDS[size_t(o)][size_t(b)] == 1552 + 12 * o + b);
        // Columns 12 and 13 follow in pairs from 1696, so row 0 gets 1696 and 1697 and row 11 gets
        // 1718 and 1719.
        CHECK(ROUTING_LABEL_IDS[size_t(o)][12] == 1696 + 2 * o);
        CHECK(ROUTING_LABEL_IDS[size_t(o)][13] == 1697 + 2 * o);
    }
}

namespace {

// Dialog procedure with no behaviour: it returns TRUE only for WM_INITDIALOG, so the default focus
// is set, and FALSE for everything else, so the system handles those messages.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}

// Creates a modeless, ownerless dialog straight from the raw template of the given language. The
// test fails when that language's template is absent.
HWND CreateFromTemplate(int id, WORD lang)
{
    const WORD* tmpl = FindRes(RT_DIALOG, MAKEINTRESOURCEW(id), lang);
    REQUIRE(tmpl);
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(tmpl), nullptr,
                                      QuietDialogProc, 0);
}

// Class names are lower-cased so that they compare with the lower-case names used elsewhere; names
// longer than 63 characters would be truncated.
std::wstring ClassOf(HWND wnd)
{
    wchar_t name[64] = {};
    GetClassNameW(wnd, name, 64);
    std::wstring s = name;
    for (auto& c : s) c = wchar_t(towlower(c));
    return s;
}

}  // namespace

// The mix-level template exists only in Chinese and must hold the full 16 by 20 grid of edit boxes
// and sliders, plus its headers, row labels, title and buttons.
TEST_CASE("mix-level dialog template: one template, every cell, header and row label of the tables")
{
    using namespace kestra::res;
    for (WORD lang : {EN, DE, FR, IT}) CHECK_FALSE(FindRes(RT_DIALOG, MAKEINTRESOURCEW(IDD_INPUT_VOL), lang));
    auto dlg = LoadDialog(IDD_INPUT_VOL, ZH);
    REQUIRE(dlg);
    // Of the five bits, only WS_POPUP and WS_SYSMENU may be set, so the dialog has no caption or
    // border and starts hidden.
    CHECK((dlg->style & (WS_POPUP | WS_CAPTION | WS_BORDER | WS_SYSMENU | WS_VISIBLE)) == (WS_POPUP | WS_SYSMENU));
    // The 320 edit boxes and 320 sliders of the 16 × 20 grid, plus 16, 20 and 3 further items.
    CHECK(dlg->items.size() == 320 + 320 + 16 + 20 + 3);
    std::set<int> ids;
    for (const auto& item : dlg->items) CHECK(ids.insert(item.id).second);
    for (int o = 0; o < 16; ++o)
        for (int b = 0; b < 20; ++b) {
            CAPTURE(o);
            CAPTURE(b);
            const DialogItem* box = dlg->Find(MIX_EDIT_IDS[o][b]);
            const DialogItem* slider = dlg->Find(MIX_SLIDER_IDS[o][b]);
            REQUIRE(box);
            REQUIRE(slider);
            CHECK(box->cls == L"edit");
            CHECK(Has(box->style, ES_CENTER | ES_AUTOHSCROLL | WS_TABSTOP));
            CHECK_FALSE(Has(box->style, WS_BORDER));
            CHECK(slider->cls == L"msctls_trackbar32");
            // The trackbar style literals are used in place of the commctrl names.
            CHECK(Has(slider->style, 0x0008 | 0x0010));  // TBS_BOTH, TBS_NOTICKS
            CHECK_FALSE(Has(slider->style, 0x0002));     // not TBS_VERT
        }
    for (int id : MIX_COLUMN_LABEL_IDS) {
        CAPTURE(id);
        REQUIRE(dlg->Find(id));
        CHECK((dlg->Find(id)->style & SS_TYPEMASK) == SS_CENTER);
    }
    // Every row order names the same twenty labels, each as large as the table says.
    for (const auto& order : MIX_ROW_LABEL_IDS)
        CHECK(std::set<int>(order.begin(), order.end()) == std::set<int>(MIX_ROW_LABEL_IDS[0].begin(), MIX_ROW_LABEL_IDS[0].end()));
    for (int id : MIX_ROW_LABEL_IDS[0]) {
        CAPTURE(id);
        const DialogItem* label = dlg->Find(id);
        REQUIRE(label);
        CHECK((label->style & SS_TYPEMASK) == SS_CENTER);
        CHECK(label->cx == MIX_ROW_LABEL_TEMPLATE_SIZE[0]);
        CHECK(label->cy == MIX_ROW_LABEL_TEMPLATE_SIZE[1]);
    }
    const DialogItem* title = dlg->Find(IDC_MIX_TITLE);
    REQUIRE(title);
    // The title's rectangle in dialog units: x, y, width and height.
    CHECK(std::array<short, 4>{title->x, title->y, title->cx, title->cy} == std::array<short, 4>{10, 6, 305, 9});
    const DialogItem* ok = dlg->Find(IDOK);
    REQUIRE(ok);
    CHECK((ok->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    CHECK_FALSE(Has(ok->style, WS_VISIBLE));
    REQUIRE(dlg->Find(IDCANCEL));
    CHECK((dlg->Find(IDCANCEL)->style & BS_TYPEMASK) == BS_OWNERDRAW);
}

TEST_CASE("the templates create real windows with every control")
{
    // Registers the common control classes (trackbar, progress and the others). Without them,
    // templates naming those classes fail to create.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    REQUIRE(InitCommonControlsEx(&icc));
    using namespace kestra::res;

    HWND main = CreateFromTemplate(IDD_KESTRA_DIALOG, ZH);
    REQUIRE(main);
    std::vector<int> ids;
    for (const auto* t : {&CHANNEL_BUTTON_IDS, &LEVEL_SLIDER_IDS, &GAIN_EDIT_IDS, &DELAY_EDIT_IDS, &MUTE_BUTTON_IDS,
                          &PHASE_BUTTON_IDS, &LINK_BUTTON_IDS, &DELAY_LABEL_IDS, &DELAY_UNIT_BUTTON_IDS,
                          &CURVE_BUTTON_IDS})
        ids.insert(ids.end(), t->begin(), t->end());
    for (const auto* t : {&BAND_SLIDER_IDS, &BAND_FREQ_EDIT_IDS, &BAND_GAIN_EDIT_IDS, &BAND_Q_EDIT_IDS,
                          &BAND_RESET_BUTTON_IDS, &BAND_NUMBER_LABEL_IDS})
        ids.insert(ids.end(), t->begin(), t->end());
    // These two tables are two-dimensional, so they are flattened row by row.
    for (const auto* t : {&ROUTING_CELL_IDS, &ROUTING_LABEL_IDS})
        for (const auto& row : *t) ids.insert(ids.end(), row.begin(), row.end());
    ids.insert(ids.end(), BRIDGE_BUTTON_IDS.begin(), BRIDGE_BUTTON_IDS.end());
    ids.insert(ids.end(), COMBO_BOX_IDS.begin(), COMBO_BOX_IDS.end());
    for (int id : ids) {
        CAPTURE(id);
        // GetDlgItem returns null when no child with that id was created.
        CHECK(GetDlgItem(main, id));
    }
    for (int id : LEVEL_SLIDER_IDS) {
        CAPTURE(id);
        CHECK(ClassOf(GetDlgItem(main, id)) == L"msctls_trackbar32");
    }
    CHECK(ClassOf(GetDlgItem(main, IDC_INPUT_SOURCE)) == L"combobox");
    CHECK_FALSE(IsWindowVisible(GetDlgItem(main, IDC_PAIR12_MODE)));
    DestroyWindow(main);

    for (WORD lang : LANGS) {
        CAPTURE(lang);
        HWND progress = CreateFromTemplate(IDD_LOADPERCENT, lang);
        REQUIRE(progress);
        CHECK(ClassOf(GetDlgItem(progress, IDC_LOAD_PROGRESS)) == L"msctls_progress32");
        CHECK_FALSE(IsWindowEnabled(GetDlgItem(progress, IDCANCEL)));
        DestroyWindow(progress);
        // The About box and the model chooser must also create in every language.
        for (int id : {IDD_ABOUTBOX, IDD_DIALOG_LOGO}) {
            HWND dlg = CreateFromTemplate(id, lang);
            CHECK(dlg);
            if (dlg) DestroyWindow(dlg);
        }
    }
}

namespace {

// EnumChildWindows callback that appends each window, descendants included, to the vector passed
// in out, and keeps enumerating.
BOOL CALLBACK CollectChild(HWND child, LPARAM out)
{
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
    return TRUE;
}

// Width in pixels of `text` on one line in the control's font.
int TextWidth(HWND control, const std::wstring& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r.right - r.left;
}

}  // namespace

// Every non-icon static of the About box, in every language, must fit its text on one line within
// its client width.
TEST_CASE("every text of the About box fits its control on one line in each language")
{
    // A processor's version text is 14 characters; this is as wide as they come.
    const std::wstring widestVersion = L"20G_B_220905WW";
    for (WORD lang : LANGS) {
        CAPTURE(lang);
        HWND about = CreateFromTemplate(IDD_ABOUTBOX, lang);
        REQUIRE(about);
        std::vector<HWND> children;
        EnumChildWindows(about, CollectChild, reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
            // Only text statics are measured; SS_ICON statics hold an icon, not a text.
            if (ClassOf(child) != L"static" || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
            wchar_t buffer[128] = {};
            GetWindowTextW(child, buffer, 128);
            std::wstring text = buffer;
            // The firmware version field is measured with the widest version text, since the
            // template's own text is not what it shows at run time.
            if (GetDlgCtrlID(child) == IDC_ABOUT_FW_VERSION) text = widestVersion;
            RECT client{};
            GetClientRect(child, &client);
            CAPTURE(Utf8(text));
            // The client rectangle starts at 0, so right is the width available.
            CHECK(TextWidth(child, text) <= client.right);
        }
        DestroyWindow(about);
    }
}

// Checks that the loaded comctl32 is version 6 and that the embedded manifest asks for asInvoker
// and DPI awareness.
TEST_CASE("the manifest picks common controls 6, no elevation and DPI awareness")
{
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    REQUIRE(InitCommonControlsEx(&icc));
    // The loader took comctl32 from the version 6 side-by-side assembly.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
    std::wstring lower = path;
    for (auto& c : lower) c = wchar_t(towlower(c));
    CAPTURE(Utf8(lower));
    // Only a side-by-side assembly load puts this version 6 assembly folder name into the module
    // path.
    CHECK(lower.find(L"common-controls_6595b64144ccf1df_6.0.") != std::wstring::npos);

    // Wine reports every process DPI aware and never elevates, so these two
    // are read from the manifest itself.
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    REQUIRE(r);
    // The manifest is not null-terminated, so the string is built from the resource size.
    std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, r))), SizeofResource(nullptr, r));
    CHECK(manifest.find("level=\"asInvoker\"") != std::string::npos);
    CHECK(manifest.find("<dpiAware>true</dpiAware>") != std::string::npos);
}
