// The firmware import with any file name and any contents, on either link,
// in or out of the question that a processor in its update mode raises, with
// an update running or not: the outcome must follow from the name, the length
// and the sum alone, and a refusal must leave the image held before as it was
// (a bad sum: none).
//
// Input: one set-up byte (bits 0-2: device type, bit 3: variant, bit 4: USB,
// bit 5: asking, bit 6: an update runs), a name length byte, the name (UTF-8),
// then the file's contents.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/file_bytes.h"
#include "link/frame.h"
#include "presets/firmware_image.h"
#include "presets/firmware_update.h"

namespace {

const std::string& Folder() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/kestra_fuzz_fw_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestra;
    if (size < 2) return 0;
    const uint8_t setup = data[0];
    const size_t nameLength = std::min<size_t>(data[1], size - 2);
    std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
    // A folder separator or NUL would name another file than the one written.
    if (name.empty() || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos || name == "." || name == "..")
        return 0;
    const std::vector<uint8_t> contents(data + 2 + nameLength, data + size);
    const std::string path = Folder() + "/" + name;
    if (!WriteFileBytes(path, contents)) return 0;

    Model model;
    model.deviceType = setup & 7;
    model.deviceVariant = (setup >> 3) & 1;
    DeviceLink link(model);
    link.hidConnected = (setup >> 4) & 1;
    FirmwareUpdate update(link);
    const bool asking = (setup >> 5) & 1;
    const bool busy = (setup >> 6) & 1;
    const std::vector<uint8_t> before = {0x05, 0x05};
    if (link.LoadFirmwareImage(before, "held.img") != FirmwareImport::Ok) std::abort();
    if (asking) update.BeginAsking();
    if (busy) link.BeginFirmwareUpdate();

    const FirmwareImportResult r = update.Import(path);
    std::remove(path.c_str());

    const bool nameOk = FirmwareNameAccepted(Utf8ToUtf16(name), model.deviceType, model.deviceVariant, asking);
    const bool sumOk = contents.size() >= 2 &&
                       Checksum8(std::span(contents).first(contents.size() - 1)) == contents.back();
    FirmwareImportOutcome expected = FirmwareImportOutcome::Accepted;
    if (!nameOk) expected = FirmwareImportOutcome::WrongName;
    else if (busy) expected = FirmwareImportOutcome::Busy;
    else if (!sumOk) expected = FirmwareImportOutcome::BadChecksum;
    if (r.outcome != expected) std::abort();
    const bool held = link.HasFirmwareImage();
    switch (r.outcome) {
    case FirmwareImportOutcome::Accepted:
        if (!held || link.fwChecksum.load() != contents.back() || link.FirmwareImagePath() != path) std::abort();
        break;
    case FirmwareImportOutcome::BadChecksum:
        if (held || r.message != 155) std::abort();
        break;
    default:
        if (!held || link.FirmwareImagePath() != "held.img" || r.message != 154) std::abort();
        break;
    }
    return 0;
}
