// The long transfers against the emulated processor: the whole preset memory
// backed up and restored for each block total, and the firmware update over
// both links with each link's block size and the image's checksum.
#include "tests/e2e/emulator_rig.h"

#include <filesystem>
#include <numeric>

#include "link/all_presets.h"
#include "temp_path.h"

using namespace kestra;
using namespace kestra::e2e;

namespace {

constexpr LinkKind kLinks[] = {LinkKind::Tcp, LinkKind::Hid};

std::string TempPath(const char* name) { return test::UniqueTempPath(name).string(); }

}  // namespace

TEST_CASE("The whole preset memory is backed up and restored for each block total") {
    struct Row { int date; int blocks; int lines; };
    const Row rows[] = {{191013, 522, 16706}, {201006, 678, 21698}, {201007, 706, 22594}};
    for (LinkKind link : kLinks) {
        for (const Row& row : rows) {
            CAPTURE(LinkName(link));
            CAPTURE(row.date);
            const std::string version = emu::MakeVersionText(*emu::FindDeviceKind("10ch"), row.date);
            Rig source(link, version);
            source.processor.FillPattern(11);
            source.Connect();
            source.link.SendBackupRequest();
            source.Carry();
            CHECK(source.link.allPresetsReadBlock == row.blocks);
            const auto text = source.link.TakeAllPresetsText();
            REQUIRE(text);
            CHECK(text->starts_with("2\r\n" + std::to_string(row.lines) + "\r\n"));
            CHECK(*text == BuildAllPresetsText(source.processor.PresetMemory()));
            CHECK(std::count(text->begin(), text->end(), '\n') == row.lines);
            // Every restore block re-scans the file's bytes from its start, which costs
            // seconds under the sanitizers: the restore runs on one link; the
            // other carries the same payloads in its own frames.
            if (link == LinkKind::Hid) continue;

            Rig target(link, version);
            target.processor.FillPattern(12);
            REQUIRE(target.processor.PresetMemory() != source.processor.PresetMemory());
            target.Connect();
            const std::string path = TempPath("restore.ini");
            WriteUtf16File(path, *text);
            REQUIRE(target.link.HoldAllPresetsFile(path, ReadFileBytes(path).value()));
            REQUIRE(target.link.SendAllPresetsBlock(0));
            target.Carry();
            CHECK(target.processor.restoreBlocksStored == row.blocks);
            CHECK(target.link.allPresetsWriteBlock == row.blocks);
            CHECK(target.processor.PresetMemory() == source.processor.PresetMemory());
            CHECK(target.SentPayloads(0x1C).size() == static_cast<std::size_t>(row.blocks));
            std::filesystem::remove(path);
        }
    }
}

TEST_CASE("Firmware update over both links with the link's block size and the checksum") {
    for (LinkKind link : kLinks) {
        CAPTURE(LinkName(link));
        const std::size_t blockSize = link == LinkKind::Tcp ? FW_BLOCK_TCP : FW_BLOCK_HID;
        // Three blocks and a few bytes, none of the data 0xFF, then the sum.
        std::vector<uint8_t> image(3 * blockSize + 5);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 251);
        image.push_back(Checksum8(image));

        Rig rig(link);
        rig.Connect();
        REQUIRE(rig.link.LoadFirmwareImage(image, "system_Jorra.img") == FirmwareImport::Ok);
        rig.link.SendCommandByte(0x14);
        rig.Carry();
        REQUIRE(rig.processor.Firmware().bootMode);
        if (link == LinkKind::Tcp) {
            CHECK(rig.bootModes == 1);  // reply 254
        } else {
            CHECK(rig.session.ShowsBootProductId());  // the USB link sees the update-mode id
        }
        // The window side's boot-mode handler starts the update.
        REQUIRE(rig.link.BeginFirmwareUpdate());
        rig.Carry();

        const auto& fw = rig.processor.Firmware();
        CHECK(fw.result == emu::FirmwareResult::Ok);
        CHECK(fw.updatesCompleted == 1);
        CHECK(!fw.bootMode);
        CHECK(fw.data.size() == 4 * blockSize);
        CHECK(fw.firmwareLength == image.size() - 1);
        CHECK(std::equal(image.begin(), image.end() - 1, fw.data.begin()));
        CHECK(std::all_of(fw.data.begin() + image.size() - 1, fw.data.end(), [](uint8_t b) { return b == 0xFF; }));
        CHECK(fw.checksum == image.back());
        // The processor restarts: the connection drops, and over USB the
        // normal product id is what comes back.
        CHECK(rig.session.Closed());
        CHECK_FALSE(rig.session.ShowsBootProductId());
        CHECK(rig.link.fwUpdateMode == 0);
        CHECK(rig.link.progress == 1000);
        CHECK(!rig.link.HasFirmwareImage());
        // Blocks 0..3, then FE with the sum, then FF.
        CHECK(rig.SentPayloads(0xFD).size() == 4);
        CHECK(rig.SentPayloads(0xFE) == std::vector<std::vector<uint8_t>>{{0xFE, image.back()}});
        CHECK(rig.SentPayloads(0xFF).size() == 1);
        if (link == LinkKind::Tcp) {
            CHECK(rig.SentPayloads(0xFD)[0].size() == TCP_FW_PAYLOAD);
        } else {
            CHECK(rig.SentPayloads(0xFD)[0].size() == 3 + FW_BLOCK_HID);
        }
    }
}

TEST_CASE("Commands the update mode drops never reach the processor") {
    Rig rig(LinkKind::Tcp);
    rig.Connect();
    std::vector<uint8_t> image(100, 0x21);
    image.push_back(Checksum8(image));
    REQUIRE(rig.link.LoadFirmwareImage(image, "system_Jorra.img") == FirmwareImport::Ok);
    rig.link.SendCommandByte(0x14);
    rig.Carry();
    REQUIRE(rig.link.BeginFirmwareUpdate());
    rig.wire.clear();
    rig.link.SendInfoQuery();
    rig.link.SendBackupRequest();
    rig.Carry();
    CHECK(rig.SentPayloads(0x01).empty());
    CHECK(rig.SentPayloads(0x18).empty());
    CHECK(rig.processor.Firmware().result == emu::FirmwareResult::Ok);
}
