/*
 * Reports how many GDI objects the process holds. It asks GetGuiResources first, and when that
 * answers zero it counts the entries with a nonzero type across all 0x10000 slots of the handle
 * table read from the process environment block.
 */
#include "gdi_count.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>

namespace kestra::test {

namespace {

// One entry of the shared GDI handle table.
struct GdiHandleEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr int GDI_HANDLE_COUNT = 0x10000;

const GdiHandleEntry* HandleTable()
{
#ifdef _WIN64
    const auto* peb = reinterpret_cast<const uint8_t*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    return *reinterpret_cast<const GdiHandleEntry* const*>(peb + 0xF8);
#else
    return nullptr;
#endif
}

}  // namespace

int GdiObjectCount()
{
    if (const DWORD n = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS))
        return static_cast<int>(n);
    const GdiHandleEntry* table = HandleTable();
    // Builds other than 64-bit get no table, so a zero from GetGuiResources there yields -1 rather
    // than a count.
    if (!table)
        return -1;
    int count = 0;
    for (int i = 0; i < GDI_HANDLE_COUNT; ++i)
        if (table[i].type != 0)
            ++count;
    return count;
}

}  // namespace kestra::test
