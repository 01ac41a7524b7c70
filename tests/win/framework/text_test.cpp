// CString and the string table by explicit language.
#include "probe_dialog.h"

#include <doctest/doctest.h>

using probe::Narrow;

// The expected text shows that %s takes a wide string here, that %.1f of 0.0 gives "0.0", that
// -%.1f of 60.0 gives "-60.0", and that %02X of 0xAB gives "AB".
TEST_CASE("CString formats with the Windows conversions and edits by value")
{
    CString s;
    s.Format(L"%s=%d|%.1fdB|-%.1fdB|%02X", L"CH16", -7, 0.0, 60.0, 0xAB);
    CHECK(Narrow(s) == "CH16=-7|0.0dB|-60.0dB|AB");

    CString long_;
    long_.Format(L"%s", std::wstring(5000, L'x').c_str());  // longer than any fixed buffer
    CHECK(long_.GetLength() == 5000);

    CString name(L"Front Left");
    CHECK(Narrow(name.Left(5)) == "Front");
    CHECK(Narrow(name.Right(4)) == "Left");
    CHECK(Narrow(name.Mid(6)) == "Left");
    // A start past the end yields an empty string instead of failing, and Left(99) likewise clamps
    // to the whole string.
    CHECK(name.Mid(20).IsEmpty());
    CHECK(Narrow(name.Left(99)) == "Front Left");
    CHECK(name.Find(L"Left") == 6);
    CHECK(name.ReverseFind(L'x') == -1);
    CHECK(name.CompareNoCase(L"FRONT LEFT") == 0);
    CHECK(name + L"!" == CString(L"Front Left!"));

    CString ext(L"file.TXT");
    // ReverseFind returns 4 for the dot, so Mid(5) is "TXT", which operator!= sees as different
    // from "txt"; only CompareNoCase ignores case.
    CHECK(ext.Mid(ext.ReverseFind(L'.') + 1) != CString(L"txt"));  // the comparison is exact

    CString buffer;
    wchar_t* raw = buffer.GetBuffer(16);
    lstrcpyW(raw, L"abc");
    // With no length, ReleaseBuffer measures up to the first terminator, which gives 3 here.
    buffer.ReleaseBuffer();
    CHECK(buffer.GetLength() == 3);
    buffer.GetBuffer(8)[1] = L'X';
    // An explicit length keeps only the first two characters, so the "c" after the replaced one is
    // dropped.
    buffer.ReleaseBuffer(2);
    CHECK(Narrow(buffer) == "aX");

    const char ansi[] = "CH1\0junk";
    // Without a length, FromAnsi stops at the embedded null, so "junk" never reaches the result.
    CHECK(Narrow(CString::FromAnsi(ansi)) == "CH1");
    CHECK(Narrow(CString::FromAnsi("ABCDEFGH", 3)) == "ABC");  // a full 20-byte field has no terminator
    CHECK(CString(L"Sub 1").ToAnsi() == "Sub 1");
}

TEST_CASE("strings load in the asked language and fall back only where that language has no table")
{
    struct Case {
        WORD language;
        UINT id;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {1033, IDS_ABOUT, true, "About"},
        {1031, IDS_ABOUT, true, "Info"},
        {2052, IDS_ABOUT, true, "关于"},
        {1031, IDS_BRIDGE, true, "%s und %s brücken?"},
        {1031, 0xE000, true, "Prompt"},  // the German module has no block of it
        {2052, IDS_RESET, false, ""},    // the Chinese block exists, the string does not
        {1033, IDS_RESET, true, "Reset EQ"},
        {1033, 4321, false, ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.language);
        CAPTURE(c.id);
        CString text(L"unchanged");
        // A failed load must leave the string as it was, which is why every case starts from
        // "unchanged".
        CHECK(text.LoadString(AfxGetResourceHandle(), c.id, c.language) == (c.found ? TRUE : FALSE));
        if (c.found) CHECK(Narrow(text) == c.text);
        else CHECK(Narrow(text) == "unchanged");
    }

    CString any;
    // 1040 has no table, so only a non-empty result is required, whatever language it came from.
    CHECK(any.LoadString(AfxGetResourceHandle(), IDS_ABOUT, 1040));  // no Italian at all: the system's choice
    CHECK_FALSE(any.IsEmpty());

    // Format with a string id loads its format string in the language set here, so the German
    // pattern gets filled with both channel names.
    AfxSetResourceLanguage(1031);
    CString question;
    question.Format(IDS_BRIDGE, L"CH1", L"CH2");
    // The language goes back to 0 right after the Format, before the check, so later loads are not
    // held to German.
    AfxSetResourceLanguage(0);
    CHECK(Narrow(question) == "CH1 und CH2 brücken?");
}
