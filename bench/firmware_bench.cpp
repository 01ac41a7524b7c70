// The firmware transfer of a 1 MiB image over each link, the program's link
// core and the emulated processor joined in-process with no pacing: what the
// program itself costs per block, whatever the processor's pace. Prints;
// asserts nothing.
#include <chrono>
#include <cstdio>
#include <vector>

// The rig's checks are test assertions; here they cost nothing.
#define DOCTEST_CONFIG_DISABLE
#include "tests/e2e/emulator_rig.h"

using namespace kestra;

int main() {
    std::printf("kestra firmware transfer benchmark (1 MiB image, in-process emulator, no pacing)\n");
    std::vector<uint8_t> image(1 << 20);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 251);
    image.push_back(Checksum8(image));
    for (LinkKind kind : {LinkKind::Tcp, LinkKind::Hid}) {
        const char* name = kind == LinkKind::Tcp ? "TCP" : "USB";
        const size_t block = kind == LinkKind::Tcp ? FW_BLOCK_TCP : FW_BLOCK_HID;
        e2e::Rig rig(kind);
        rig.Connect();
        rig.session.SetLog({});
        if (rig.link.LoadFirmwareImage(image, "system_Jorra.img") != FirmwareImport::Ok) return 1;
        rig.link.SendCommandByte(0x14);
        rig.Carry();
        const auto start = std::chrono::steady_clock::now();
        rig.link.BeginFirmwareUpdate();
        rig.Carry();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const bool ok = rig.processor.Firmware().result == emu::FirmwareResult::Ok;
        const size_t blocks = (image.size() - 1 + block - 1) / block;
        std::printf("  %s: %zu blocks of %zu bytes in %.1f ms (%.1f MiB/s, %.2f us per block)%s\n", name, blocks, block, ms,
                    1000.0 / ms, ms * 1000.0 / static_cast<double>(blocks), ok ? "" : "  -- update did not complete");
    }
    return 0;
}
