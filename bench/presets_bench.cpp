// The whole-device restore's costs: preparing its last block (every block
// re-reads and re-scans the file from line 0) and a 706-block restore with a
// processor that acknowledges at once, and the preset text file's write and
// read. Prints; asserts nothing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "link/all_presets.h"
#include "link/device_link.h"
#include "presets/all_presets_file.h"
#include "link/file_bytes.h"
#include "presets/preset_text_file.h"

using namespace kestra;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Keeps the fastest of the runs, in milliseconds, so one run slowed by the scheduler does not show
// in the figure.
template <class F>
double BestOf(int runs, F&& f)
{
    // Starts above any real time, so the first run always becomes the best.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        f();
        best = std::min(best, Ms(Clock::now() - t));
    }
    return best;
}

}  // namespace

int main()
{
    // 706 blocks of 32 bytes each, filled with i * 7 cut to a byte.
    std::vector<uint8_t> memory(32 * 706);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> file = AllPresetsFileBytes(BuildAllPresetsText(memory));
    // The clock count in the name keeps separate runs apart in the shared temporary directory.
    const auto path = std::filesystem::temp_directory_path() / ("kestra_bench_" + std::to_string(Clock::now().time_since_epoch().count()) + ".ini");
    WriteFileBytes(path.string(), file);

    std::printf("block 705 from memory (scan of 22594 lines): %.3f ms\n",
                BestOf(20, [&] { (void)ReadAllPresetsBlock(file, 705); }));
    std::printf("restore check of the whole 706-block file: %.3f ms\n",
                BestOf(20, [&] { (void)CheckAllPresetsFile(file, 211212); }));

    Model model;
    DeviceLink link(model);
    link.HoldAllPresetsFile(path.string(), file);
    // Each run pops every slot it queued, so the ring does not fill up over the twenty runs.
    std::printf("block 705 queued from the held file: %.3f ms\n", BestOf(20, [&] {
                    link.SendAllPresetsBlock(705);
                    SerialTxRing::Slot s;
                    while (link.serialTx.TryPop(s)) {}
                }));

    // The chain as the reply dispatcher drives it, without any pacing.
    int sent = 0;
    const auto t = Clock::now();
    link.SendAllPresetsBlock(0);
    for (;;) {
        SerialTxRing::Slot s;
        if (!link.serialTx.TryPop(s)) break;
        ++sent;
        const auto frame = s.View();
        // The acknowledgement echoes the frame's bytes 3 and 4 back to the dispatcher. Each reply
        // lets the chain queue its next block, and the loop ends when nothing more is queued.
        const uint8_t ack[] = {0x12, frame[3], frame[4]};
        link.DispatchPayload(ack, LinkKind::Tcp);
    }
    std::printf("706-block restore without pacing: %d blocks in %.1f ms (%.3f ms per block)\n", sent,
                Ms(Clock::now() - t), Ms(Clock::now() - t) / std::max(sent, 1));

    Model preset;
    std::printf("preset text file: write %.3f ms, read %.3f ms\n",
                BestOf(20, [&] { (void)PresetTextFileBytes(preset); }),
                BestOf(20, [&] { (void)ReadPresetText(PresetTextFileBytes(preset), 600); }));
    std::filesystem::remove(path);
    return 0;
}
