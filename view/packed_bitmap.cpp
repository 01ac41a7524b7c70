/*
 * Turns a packed skin bitmap back into the DIB header, colour table and pixel bits it was packed
 * from. UnpackBitmap reads the input once through a bounds-checked Reader, checks the header
 * against the shapes it accepts, and collects the distinct rows and the runs as pointers into the
 * input. It then checks that the runs cover every row exactly and that the total matches the
 * header's image size. Only after every check passes does it write out, so a false result always
 * leaves out empty.
 */
#include "view/packed_bitmap.h"

#include <cstring>

namespace kestra {

namespace {

constexpr uint32_t INFO_HEADER_BYTES = 40;
constexpr uint32_t BI_RGB_CODE = 0, BI_RLE8_CODE = 1, BI_RLE4_CODE = 2;
// The largest skin is a few hundred KiB of bits; anything near this is not one.
constexpr uint64_t MAX_BITS = 64u << 20;

// Cursor over the input that never reads past left; each read moves p forward and returns false
// instead of running short.
struct Reader {
    const uint8_t* p;
    size_t left;

    bool U32(uint32_t& v) {
        if (left < 4) return false;
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4, left -= 4;
        return true;
    }
    // Hands back a pointer into the input rather than a copy, so rows stay valid only as long as
    // data does.
    bool Bytes(size_t n, const uint8_t*& at) {
        if (left < n) return false;
        at = p;
        p += n, left -= n;
        return true;
    }
};

uint32_t Field32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Field16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Row {
    const uint8_t* bytes;
    uint32_t length;
};

}  // namespace

bool UnpackBitmap(const uint8_t* data, size_t size, UnpackedDib& out) {
    out = UnpackedDib{};
    // A null data pointer is read as zero bytes, so it fails the magic check below.
    Reader in{data, data ? size : 0};
    const uint8_t* magic = nullptr;
    if (!in.Bytes(4, magic) || std::memcmp(magic, "KSK1", 4) != 0) return false;

    uint32_t infoBytes = 0;
    const uint8_t* info = nullptr;
    // infoBytes of at least 40 keeps the fixed-offset Field32/Field16 reads below (up to offset
    // 36) inside the header.
    if (!in.U32(infoBytes) || infoBytes < INFO_HEADER_BYTES || !in.Bytes(infoBytes, info)) return false;
    const uint32_t headerSize = Field32(info);
    const auto width = static_cast<int32_t>(Field32(info + 4));
    const auto height = static_cast<int32_t>(Field32(info + 8));
    const uint16_t planes = Field16(info + 12), bpp = Field16(info + 14);
    const uint32_t compression = Field32(info + 16), sizeImage = Field32(info + 20), colours = Field32(info + 32);
    // A negative height marks a top-down DIB; INT32_MIN is refused because negating it at the
    // rowCount step would overflow.
    if (headerSize != INFO_HEADER_BYTES || planes != 1 || width <= 0 || height == 0 || height == INT32_MIN) return false;
    const bool coded = compression == BI_RLE8_CODE || compression == BI_RLE4_CODE;
    const bool shape = (compression == BI_RGB_CODE && (bpp == 4 || bpp == 8 || bpp == 24)) ||
                       (compression == BI_RLE8_CODE && bpp == 8) || (compression == BI_RLE4_CODE && bpp == 4);
    if (!shape) return false;
    // A palette may hold at most 2^bpp entries (none at 24 bpp), and infoBytes must be exactly the
    // header plus the table: 8 bpp with 256 colours needs 40 + 1024 = 1064.
    if (colours > (bpp <= 8 ? (1u << bpp) : 0u) || infoBytes != INFO_HEADER_BYTES + 4 * colours) return false;
    // DIB rows pad to 32 bits: width 10 at 24 bpp is 240 bits, (240 + 31) / 32 = 8 words, so 32
    // bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    const uint64_t rowCount = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);

    uint32_t distinct = 0;
    if (!in.U32(distinct) || distinct == 0 || distinct > rowCount) return false;
    std::vector<Row> rows(distinct);
    for (Row& r : rows) {
        if (!in.U32(r.length) || !in.Bytes(r.length, r.bytes)) return false;
        // An uncoded row must be exactly one padded row long; coded rows vary.
        if (!coded && r.length != stride) return false;
    }

    uint32_t runCount = 0;
    if (!in.U32(runCount) || runCount == 0 || runCount > rowCount) return false;
    struct Run { uint32_t row, repeat; };
    std::vector<Run> runs(runCount);
    uint64_t covered = 0, bits = 0;
    for (Run& r : runs) {
        if (!in.U32(r.row) || !in.U32(r.repeat) || r.row >= distinct || r.repeat == 0) return false;
        covered += r.repeat;
        if (covered > rowCount) return false;
        // A coded row ends with its end-of-line mark (the last one with the
        // end-of-bitmap mark instead).
        bits += static_cast<uint64_t>(r.repeat) * (rows[r.row].length + (coded ? 2 : 0));
        // Caps the total before the reserve below, so a forged header cannot ask for a huge
        // allocation.
        if (bits > MAX_BITS) return false;
    }
    if (covered != rowCount || in.left != 0 || bits != sizeImage) return false;

    out.info.assign(info, info + infoBytes);
    out.bits.reserve(static_cast<size_t>(bits));
    for (const Run& r : runs) {
        const Row& row = rows[r.row];
        for (uint32_t k = 0; k < r.repeat; ++k) {
            out.bits.insert(out.bits.end(), row.bytes, row.bytes + row.length);
            if (coded) {
                out.bits.push_back(0);
                out.bits.push_back(0);
            }
        }
    }
    // Turns the last row's 0,0 end-of-line into 0,1, the RLE end-of-bitmap mark.
    if (coded) out.bits.back() = 1;  // end of bitmap
    return true;
}

}  // namespace kestra
