// The firmware update's rules: the import of an image file by name, size and
// sum, the processor's announcements, the stall watch and timer 11's text.
#include <doctest/doctest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "presets/firmware_image.h"
#include "presets/firmware_update.h"
#include "res/resource.h"
#include "temp_path.h"
#include "unit/link_test_util.h"

namespace kestra {

namespace {

using test::Bytes;
namespace fs = std::filesystem;

// A scratch folder whose files carry the names under test.
struct ImageFolder {
    fs::path dir = test::UniqueTempPath("fw_images");
    ImageFolder() { fs::create_directories(dir); }
    ~ImageFolder() { fs::remove_all(dir); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return Utf8(path);
    }
    static std::string Utf8(const fs::path& path) {
        const auto text = path.u8string();
        return std::string(text.begin(), text.end());
    }
    // Zeros throughout: the sum of the firmware (0) is its last byte, so any
    // length is a good image; sparse where the file system allows, so that it
    // costs no disk. Its last byte is written past the end rather than the
    // file resized: mingw's resize asks Windows for the free space of the
    // file's volume first, by listing every volume, which under Wine has
    // failed on a busy machine ("File too large").
    std::string Zeros(const std::string& name, uint64_t bytes) const {
        const std::string path = Write(name, {});
        if (bytes > 0) {
            std::ofstream out(dir / name, std::ios::binary);
            out.seekp(static_cast<std::streamoff>(bytes - 1));
            out.put('\0');
            REQUIRE(out.good());
        }
        REQUIRE(fs::file_size(dir / name) == bytes);
        return path;
    }
};

struct Flow {
    Model model;
    test::RecordingEvents events;
    DeviceLink link{model, &events};
    FirmwareUpdate update{link, 1000};
    explicit Flow(int type = DEVICE_16CH, int variant = 0) {
        model.deviceType = type;
        model.deviceVariant = variant;
    }
    std::vector<Bytes> Sent() { return test::SentPayloads(link); }
};

const Bytes GOOD = {0x01, 0x02, 0x03};

}  // namespace

TEST_CASE("image names: each processor's own, exactly; any of the six while the update mode asks") {
    ImageFolder folder;
    struct Row { int type, variant; const char* name; bool accepted; };
    const Row rows[] = {
        {DEVICE_6CH, 0, "system_Kelvo.img", true},   {DEVICE_8CH, 0, "system_Cobri.img", true},
        {DEVICE_8CH, 1, "system_Dalvo.img", true},   {DEVICE_12CH, 0, "system_Ferno.img", true},
        {DEVICE_10CH, 0, "system_Gavit.img", true},  {DEVICE_16CH, 0, "system_Jorra.img", true},
        {DEVICE_8CH, 0, "system_Dalvo.img", false},  {DEVICE_8CH, 1, "system_Cobri.img", false},
        {DEVICE_12CH, 0, "System_Ferno.img", false}, {DEVICE_12CH, 0, "system_Ferno.IMG", false},
        {DEVICE_12CH, 0, "system_Jorra.img", false}, {DEVICE_12CH, 0, "system_Ferno.img.bak", false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CAPTURE(row.type);
        Flow f(row.type, row.variant);
        const FirmwareImportResult r = f.update.Import(folder.Write(row.name, GOOD));
        CHECK((r.outcome == FirmwareImportOutcome::Accepted) == row.accepted);
        CHECK(r.message == (row.accepted ? 0u : unsigned{IDS_FW_ERROR_FILE}));
        CHECK(f.link.HasFirmwareImage() == row.accepted);
        CHECK(f.Sent().size() == (row.accepted ? 1u : 0u));
    }
    // The processor announced its update mode with no image held: any of the
    // six names, whatever type was connected, and no 0x14 to a processor that
    // is in its update mode already.
    for (const FirmwareImage& image : FIRMWARE_IMAGES) {
        Flow f(DEVICE_12CH);
        REQUIRE(f.update.OnBootMode());
        f.update.BeginAsking();
        const std::string name(image.name.begin(), image.name.end());
        CAPTURE(name);
        CHECK(f.update.Import(folder.Write(name, GOOD)).outcome == FirmwareImportOutcome::Accepted);
        CHECK(f.Sent().empty());
        CHECK(f.update.EndAsking());
        // The question over, names are exact again.
        CHECK(f.update.Import(folder.Write("system_Zzz.img", GOOD)).message == unsigned{IDS_FW_ERROR_FILE});
    }
    // A name outside the six is refused in the question too.
    Flow f;
    f.update.BeginAsking();
    CHECK(f.update.Import(folder.Write("System_Jorra.img", GOOD)).message == unsigned{IDS_FW_ERROR_FILE});
    CHECK_FALSE(f.update.EndAsking());
}

TEST_CASE("image contents: the sum, the empty file, a file that cannot be read") {
    ImageFolder folder;
    struct Row { const char* what; Bytes bytes; FirmwareImportOutcome outcome; unsigned message; };
    const Row rows[] = {
        {"good", GOOD, FirmwareImportOutcome::Accepted, 0},
        {"bad sum", {0x01, 0x02, 0x04}, FirmwareImportOutcome::BadChecksum, IDS_FW_ERROR_CHECKSUM},
        {"empty", {}, FirmwareImportOutcome::BadChecksum, IDS_FW_ERROR_CHECKSUM},
        {"one byte", {0x00}, FirmwareImportOutcome::BadChecksum, IDS_FW_ERROR_CHECKSUM},
    };
    for (const Row& row : rows) {
        CAPTURE(row.what);
        Flow f;
        // An image held before: a bad sum leaves none, a good import replaces it.
        REQUIRE(f.update.Import(folder.Write("system_Jorra.img", {0x07, 0x07})).outcome == FirmwareImportOutcome::Accepted);
        f.Sent();
        const FirmwareImportResult r = f.update.Import(folder.Write("system_Jorra.img", row.bytes));
        CHECK(r.outcome == row.outcome);
        CHECK(r.message == row.message);
        CHECK(r.stopWriter == (row.message == 0));
        CHECK(f.link.HasFirmwareImage() == (row.message == 0));
        CHECK(f.update.State() == (row.message == 0 ? FirmwareUpdateState::Loaded : FirmwareUpdateState::NoImage));
        if (row.message == 0) {
            CHECK(f.Sent() == std::vector<Bytes>{{0x14}});
            CHECK(f.link.fwChecksum.load() == 0x03);
        } else {
            CHECK(f.Sent().empty());
        }
    }
    // Cancel, a path that is gone and a folder by the image's name change nothing.
    Flow f;
    REQUIRE(f.update.Import(folder.Write("system_Jorra.img", {0x07, 0x07})).outcome == FirmwareImportOutcome::Accepted);
    const std::string held = f.link.FirmwareImagePath();
    f.Sent();
    CHECK(f.update.Import({}).outcome == FirmwareImportOutcome::Cancelled);
    CHECK(f.update.Import({}).message == 0);
    fs::create_directories(folder.dir / "sub" / "system_Jorra.img");
    for (const fs::path& path : {folder.dir / "gone" / "system_Jorra.img", folder.dir / "sub" / "system_Jorra.img"}) {
        CAPTURE(path.string());
        const FirmwareImportResult r = f.update.Import(ImageFolder::Utf8(path));
        CHECK(r.outcome != FirmwareImportOutcome::Accepted);
        CHECK(r.message == unsigned{IDS_FW_ERROR_FILE});
        CHECK(f.link.FirmwareImagePath() == held);
    }
    CHECK(f.Sent().empty());
}

TEST_CASE("an image larger than 65535 blocks of the link in use is refused before it is read") {
    ImageFolder folder;
    struct Row { bool usb; uint64_t firmwareBytes; bool accepted; };
    const Row rows[] = {
        {true, 3'669'960, true}, {true, 3'669'961, false}, {false, 33'553'920, true}, {false, 33'553'921, false},
    };
    for (const Row& row : rows) {
        CAPTURE(row.usb);
        CAPTURE(row.firmwareBytes);
        Flow f;
        f.link.hidConnected = row.usb ? 1 : 0;
        REQUIRE(f.update.Import(folder.Write("system_Jorra.img", GOOD)).outcome == FirmwareImportOutcome::Accepted);
        const FirmwareImportResult r = f.update.Import(folder.Zeros("system_Jorra.img", row.firmwareBytes + 1));
        CHECK((r.outcome == FirmwareImportOutcome::Accepted) == row.accepted);
        if (!row.accepted) {
            CHECK(r.outcome == FirmwareImportOutcome::TooLarge);
            CHECK(r.message == unsigned{IDS_FW_ERROR_FILE});
            CHECK(f.link.fwChecksum.load() == 0x03);  // the image before stays
        }
    }
    // The link refuses such an image too, whoever hands it over.
    Flow f;
    f.link.hidConnected = 1;
    CHECK(f.link.LoadFirmwareImage(Bytes(3'669'962, 0), "x.img") == FirmwareImport::TooLarge);
}

TEST_CASE("the update: announcement, blocks, a second announcement, the end") {
    ImageFolder folder;
    for (bool usb : {false, true}) {
        CAPTURE(usb);
        Flow f;
        f.link.hidConnected = usb ? 1 : 0;
        const auto reply = [&](const Bytes& p) { usb ? test::ReplyHid(f.link, p) : test::ReplyTcp(f.link, p); };
        const auto sent = [&] { return usb ? test::DrainHid(f.link).size() : f.Sent().size(); };
        CHECK(f.update.State() == FirmwareUpdateState::NoImage);
        REQUIRE(f.update.Import(folder.Write("system_Jorra.img", GOOD)).outcome == FirmwareImportOutcome::Accepted);
        CHECK(f.update.State() == FirmwareUpdateState::Loaded);
        sent();
        REQUIRE(f.update.OnBootMode());
        REQUIRE(f.update.Begin(0));
        CHECK(f.update.State() == FirmwareUpdateState::Updating);
        CHECK(f.link.fwUpdateMode.load() == 1);
        CHECK(sent() == 1);  // FC
        CHECK_FALSE(f.update.OnBootMode());
        // An import meanwhile is refused and the image in use stays.
        const FirmwareImportResult busy = f.update.Import(folder.Write("system_Jorra.img", {0x09, 0x09}));
        CHECK(busy.outcome == FirmwareImportOutcome::Busy);
        CHECK(busy.message == unsigned{IDS_FW_ERROR_FILE});
        CHECK(f.link.fwChecksum.load() == 0x03);
        reply({0xFF, 0x00, 0x00});
        CHECK(f.link.fwRequests.load() == 1);
        CHECK(f.link.fwLastBlockSent.load() == 1);
        reply({0xFF, 0x00, 0x01});
        reply({0xFF, 0xFF, 0xFF});
        CHECK(f.link.progress.load() == 1000);
        f.update.DialogEnded(false);
        CHECK(f.update.State() == FirmwareUpdateState::Done);
        CHECK_FALSE(f.link.HasFirmwareImage());
        // A new import leaves Done.
        REQUIRE(f.update.Import(folder.Write("system_Jorra.img", GOOD)).outcome == FirmwareImportOutcome::Accepted);
        CHECK(f.update.State() == FirmwareUpdateState::Loaded);
    }
}

TEST_CASE("announcements while the question is open are ignored; no image after it ends nothing") {
    Flow f;
    REQUIRE(f.update.OnBootMode());
    f.update.BeginAsking();
    CHECK(f.update.State() == FirmwareUpdateState::Asking);
    CHECK_FALSE(f.update.OnBootMode());
    CHECK_FALSE(f.update.EndAsking());
    CHECK_FALSE(f.update.Begin(0));
    CHECK(f.link.fwUpdateMode.load() == 0);
    CHECK(f.Sent().empty());
    // A USB processor with an image started by the link itself: the window
    // ignores the announcement that follows.
    ImageFolder folder;
    REQUIRE(f.update.Import(folder.Write("system_Jorra.img", GOOD)).outcome == FirmwareImportOutcome::Accepted);
    f.link.BeginFirmwareUpdate();
    CHECK_FALSE(f.update.OnBootMode());
}

TEST_CASE("a processor that stops asking: the watch gives up, mode and image stay, a late request is answered") {
    ImageFolder folder;
    Flow f;
    REQUIRE(f.update.Import(folder.Write("system_Jorra.img", GOOD)).outcome == FirmwareImportOutcome::Accepted);
    REQUIRE(f.update.Begin(10'000));
    f.Sent();
    CHECK_FALSE(f.update.Stalled(10'999));
    test::ReplyTcp(f.link, {0xFF, 0x00, 0x00});  // a request restarts the time
    CHECK_FALSE(f.update.Stalled(10'999));
    CHECK_FALSE(f.update.Stalled(11'998));
    CHECK(f.update.Stalled(11'999));
    f.update.DialogEnded(true);
    CHECK(f.update.State() == FirmwareUpdateState::Stalled);
    CHECK(f.link.fwUpdateMode.load() == 1);
    CHECK(f.link.HasFirmwareImage());
    // The processor comes back: the checksum request, the end.
    test::ReplyTcp(f.link, {0xFF, 0x00, 0x01});
    CHECK(f.Sent() == std::vector<Bytes>{{0xFE, 0x03}});
    test::ReplyTcp(f.link, {0xFF, 0xFF, 0xFF});
    CHECK(f.update.State() == FirmwareUpdateState::Done);
    // A stalled update whose processor announces itself again starts over.
    REQUIRE(f.update.Import(folder.Write("system_Jorra.img", GOOD)).outcome == FirmwareImportOutcome::Accepted);
    REQUIRE(f.update.Begin(0));
    f.update.DialogEnded(f.update.Stalled(5000));
    REQUIRE(f.update.State() == FirmwareUpdateState::Stalled);
    CHECK(f.update.OnBootMode());
}

TEST_CASE("timer 11's status text: Updating, Updated, then empty on the 14th tick") {
    FirmwareStatusStep step;
    using T = FirmwareStatusText;
    struct Tick { bool updateMode; std::optional<T> text; };
    std::vector<Tick> ticks = {{false, std::nullopt}, {true, T::Updating}, {true, std::nullopt}, {false, T::Updated}};
    for (int i = 1; i < FirmwareStatusStep::UPDATED_TICKS; ++i) ticks.push_back({false, std::nullopt});
    ticks.push_back({false, T::Empty});
    ticks.push_back({false, std::nullopt});
    for (size_t i = 0; i < ticks.size(); ++i) {
        CAPTURE(i);
        CHECK(step.OnTick(ticks[i].updateMode) == ticks[i].text);
    }
    // An update that began and ended between two ticks is still reported.
    CHECK(step.UpdateBegan() == T::Updating);
    CHECK(step.OnTick(false) == T::Updated);
}

}  // namespace kestra
