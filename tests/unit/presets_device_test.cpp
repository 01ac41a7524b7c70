// Preset and channel names as the processor stores them, and the small
// dialogs' rules: what save, rename and delete send.
#include <doctest/doctest.h>

#include <string>
#include <vector>

#include "presets/device_presets.h"
#include "unit/test_code_page.h"
#include "unit/link_test_util.h"

namespace kestra {

namespace {

using test::Bytes;

// In code page 936 each TEN_CJK character takes two bytes, and in 65001 three, so the same text
// fills the 20-byte field at different character counts.
const test::TestCodePage GBK(936);
const test::TestCodePage UTF8(65001);

// Ten different CJK characters, two bytes each in code page 936.
const std::u16string TEN_CJK = u"低音左前右高中后环绕";

// Zero-pads stored bytes to the full NAME_BYTES width, so expected fields compare whole, trailing
// zeros included.
Bytes FieldOf(std::string_view bytes) {
    Bytes field(NAME_BYTES, 0);
    std::copy(bytes.begin(), bytes.end(), field.begin());
    return field;
}

// Expected command payload: the code byte, the slot or channel index, then the padded name field.
Bytes Payload(uint8_t code, uint8_t index, std::string_view name) {
    Bytes p{code, index};
    const Bytes field = FieldOf(name);
    p.insert(p.end(), field.begin(), field.end());
    return p;
}

}  // namespace

TEST_CASE("name fields: at most 20 bytes, cut before a character that would not fit whole") {
    const std::string tenGbk = GBK.ToAnsi(TEN_CJK);
    // The cutting rows depend on these ten characters filling exactly 20 bytes.
    REQUIRE(tenGbk.size() == 20);
    struct Row {
        const char* what;
        std::u16string name;
        const CodePage& codePage;
        std::string stored;  // the field up to its first zero
    };
    // Worked: A plus ten CJK characters needs 21 bytes, so the tenth is dropped whole, leaving A
    // plus 18 bytes. A surrogate pair counts as one four-byte character in 65001: A plus four of
    // them fills 17 bytes, and a fifth would reach 21.
    const Row rows[] = {
        {"two letters", u"AB", GBK, "AB"},
        {"empty", u"", GBK, ""},
        {"ten double-byte characters fill the field", TEN_CJK, GBK, tenGbk},
        {"an eleventh does not fit", TEN_CJK + u"音", GBK, tenGbk},
        {"a letter before ten keeps nine, never half of the tenth", u"A" + TEN_CJK, GBK, "A" + tenGbk.substr(0, 18)},
        {"seven three-byte characters keep six", TEN_CJK.substr(0, 7), UTF8, UTF8.ToAnsi(TEN_CJK.substr(0, 6))},
        {"twenty letters fill it without a zero", u"abcdefghijklmnopqrst", UTF8, "abcdefghijklmnopqrst"},
        {"twenty-one letters keep twenty", u"abcdefghijklmnopqrstu", UTF8, "abcdefghijklmnopqrst"},
        {"a surrogate pair is one character", u"A\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5", UTF8,
         "A" + UTF8.ToAnsi(u"\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5")},
    };
    for (const Row& r : rows) {
        CAPTURE(r.what);
        const NameBytes field = NameField(r.name, r.codePage);
        CHECK(Bytes(field.begin(), field.end()) == FieldOf(r.stored));
        // FieldBytes gives the field up to its first zero, or all 20 bytes when there is none, as
        // the twenty-letter row shows.
        CHECK(std::string(FieldBytes(field)) == r.stored);
    }
}

TEST_CASE("name fields read back: up to the first zero or all 20 bytes, converted from the code page") {
    NameBytes full{};
    const std::string tenGbk = GBK.ToAnsi(TEN_CJK);
    std::copy(tenGbk.begin(), tenGbk.end(), full.begin());
    CHECK(FieldName(full, GBK) == TEN_CJK);
    // The bytes after the first zero, here X, are ignored.
    NameBytes sub{'S', 'u', 'b', 0, 'X'};
    CHECK(FieldName(sub, GBK) == u"Sub");
    CHECK(FieldName(NameBytes{}, GBK).empty());
}

TEST_CASE("saving a preset: the chosen slot's field and name go out at once, the store for that slot follows") {
    test::LinkFixture f;
    const NameBytes two = NameField(u"Two", UTF8), four = NameField(u"Four", UTF8);
    f.link.SetPresetName(2, two);
    f.link.SetPresetName(4, four);
    // Slots 2 and 4 already hold names and the current slot is 1, so the checks below can show
    // what the save touches.
    f.link.presetSlot = 1;

    REQUIRE(SavePresetToDevice(f.link, 3, u"AB", GBK));
    // Only the name command 0x12 goes out at once; the store waits for SendPendingSavePreset.
    CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{Payload(0x12, 3, "AB")});
    CHECK(f.link.presetSlot == 3);
    f.link.presetSlot = 2;  // the processor's next information reply
    REQUIRE(f.link.SendPendingSavePreset());
    // The store still names slot 3, although presetSlot was changed to 2 in between.
    CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{Bytes{0x0D, 3}});

    SavePresetToDevice(f.link, 3, TEN_CJK, GBK);
    CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{Payload(0x12, 3, GBK.ToAnsi(TEN_CJK))});
    // The save changes only slot 3's name and leaves the names of slots 2 and 4 as they were.
    CHECK(f.link.PresetName(2) == two);
    CHECK(f.link.PresetName(4) == four);
    CHECK(SlotNames(f.link, GBK)[3] == TEN_CJK);

    // An empty name still sends a full field of zeros.
    SavePresetToDevice(f.link, 3, u"", GBK);
    CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{Payload(0x12, 3, "")});
}

TEST_CASE("renaming a channel: its field goes out as 19, channel, 20 bytes; an empty name shows the default") {
    test::LinkFixture f;
    REQUIRE(RenameChannelOnDevice(f.link, 3, u"Sub", GBK));
    CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{Payload(0x19, 3, "Sub")});
    // The link holds the new channel name at once.
    CHECK(f.link.ChannelName(3) == "Sub");

    RenameChannelOnDevice(f.link, 3, u"", GBK);
    CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{Payload(0x19, 3, "")});
    // An empty name shows CH followed by the index plus one, so channel 3 shows CH4.
    CHECK(f.link.ChannelName(3) == "CH4");
    // Index 16 is refused, and nothing is sent.
    CHECK_FALSE(RenameChannelOnDevice(f.link, 16, u"X", GBK));
    CHECK(test::SentPayloads(f.link).empty());
}

TEST_CASE("deleting presets: the choice, All, and the acknowledgement only after this opening's command") {
    int mask = 0;
    for (int preset : {2, 5}) mask = TogglePreset(mask, preset);
    // Preset n toggles bit n-1, so presets 2 and 5 give 0x12; presets 0 and 7 leave the mask
    // unchanged.
    CHECK(mask == 0x12);
    CHECK(TogglePreset(mask, 0) == mask);
    CHECK(TogglePreset(mask, 7) == mask);
    // All sets every bit when the choice is partial, and clears every bit when the choice is
    // already full.
    CHECK(ToggleAllPresets(mask) == ALL_PRESETS_MASK);
    CHECK(ToggleAllPresets(ALL_PRESETS_MASK) == 0);

    test::LinkFixture f;
    f.link.presetDeleteAck = 1;  // a late acknowledgement for an earlier opening
    BeginDeletePresets(f.link);
    // BeginDeletePresets discards an acknowledgement left over from an earlier opening.
    CHECK_FALSE(TakeDeleteAck(f.link));

    // Without confirmation the call returns false and sends nothing.
    CHECK_FALSE(SendConfirmedDelete(f.link, mask, false));
    CHECK(test::SentPayloads(f.link).empty());
    f.link.presetDeleteAck = 1;
    REQUIRE(SendConfirmedDelete(f.link, mask, true));
    // The confirmed send clears the acknowledgement first, so only a reply to this command can
    // count.
    CHECK(f.link.presetDeleteAck == 0);
    // 0x1B, followed by the mask as 0x12, 0x00.
    CHECK(test::SentPayloads(f.link) == std::vector<Bytes>{Bytes{0x1B, 0x12, 0x00}});
    // A TCP reply of 0x10 is the acknowledgement.
    test::ReplyTcp(f.link, {0x10});
    CHECK(TakeDeleteAck(f.link));
    // TakeDeleteAck consumes the acknowledgement, so a second call returns false.
    CHECK_FALSE(TakeDeleteAck(f.link));
}

}  // namespace kestra
