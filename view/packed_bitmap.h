// The skin bitmaps as the program's resources hold them, written by
// tools/skingen. The skins are flat pictures whose rows repeat hundreds of
// times, which a DIB's own run-length coding cannot say, so each distinct row
// of the DIB's bits is stored once with the runs of rows that repeat it:
//
//   "KSK1"
//   u32 n, then n bytes: the BITMAPINFOHEADER and its colour table
//   u32 d, then d rows: u32 length, then the row's bytes as the DIB stores
//       them (run-length coded rows without their end-of-line mark)
//   u32 r, then r runs, bottom row first: u32 row index, u32 repeat
//
// all little-endian. Unpacking gives back the DIB byte for byte, which the
// window side hands to GDI as LoadBitmap hands a bitmap resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestra {

struct UnpackedDib {
    std::vector<uint8_t> info;  // BITMAPINFOHEADER and colour table
    std::vector<uint8_t> bits;
};

// False, leaving out empty, unless data is a whole packed bitmap whose
// header, colour table, rows and runs agree with each other.
bool UnpackBitmap(const uint8_t* data, size_t size, UnpackedDib& out);

}  // namespace kestra
