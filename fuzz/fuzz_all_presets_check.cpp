// The restore check on any bytes: a file it accepts can be sent whole, block
// by block, with exactly the blocks its line count declares.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "presets/all_presets_file.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int dates[] = {191013, 201006, 201007};
    const std::span<const uint8_t> file(data + 1, size - 1);
    const AllPresetsCheck check = CheckAllPresetsFile(file, dates[data[0] % 3]);
    if (!check.accepted) {
        if (check.blocks != 0) std::abort();
        return 0;
    }
    if (check.blocks != 522 && check.blocks != 678 && check.blocks != 706) std::abort();
    for (unsigned b : {0u, static_cast<unsigned>(check.blocks) - 1})
        if (!ReadAllPresetsBlock(file, b)) std::abort();
    return 0;
}
