// The skins' packed form: the DIB comes back byte for byte, and anything that
// does not hold together is refused whole.
#include <doctest/doctest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "view/packed_bitmap.h"

using namespace kestra;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds packed skin blobs and checks UnpackBitmap against them. Packed::Write lays out a 4-byte
// magic, a length-prefixed BITMAPINFOHEADER with its colour table, a count of distinct rows each
// with its length, and a list of (row index, repeat) runs that spell out the image's rows in
// order, every integer 32-bit little-endian as Put32 appends it. UnpackBitmap must rebuild the
// DIB's info bytes and pixel bits, and on any inconsistency return false and leave both empty.
void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A BITMAPINFOHEADER with its colour table.
Bytes Info(int32_t width, int32_t height, uint16_t bpp, uint32_t compression, uint32_t sizeImage, uint32_t colours) {
    // Fields in BITMAPINFOHEADER order: size 40, width, height, one plane, bit count, compression,
    // image size, both resolution fields, colours used and important both set to colours, then one
    // 4-byte entry per colour.
    Bytes h;
    Put32(h, 40);
    Put32(h, static_cast<uint32_t>(width));
    Put32(h, static_cast<uint32_t>(height));
    h.push_back(1), h.push_back(0);
    h.push_back(static_cast<uint8_t>(bpp)), h.push_back(0);
    Put32(h, compression);
    Put32(h, sizeImage);
    Put32(h, 2835), Put32(h, 2835), Put32(h, colours), Put32(h, colours);
    for (uint32_t c = 0; c < colours; ++c) Put32(h, 0x00102030u * (c + 1));
    return h;
}

struct Packed {
    Bytes info;
    std::vector<Bytes> rows;
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    // The default magic is the only one accepted; the refusal cases swap it to show another is
    // rejected.
    const char* magic = "KSK1";

    Bytes Write() const {
        Bytes out(magic, magic + 4);
        Put32(out, static_cast<uint32_t>(info.size()));
        out.insert(out.end(), info.begin(), info.end());
        Put32(out, static_cast<uint32_t>(rows.size()));
        for (const Bytes& r : rows) {
            Put32(out, static_cast<uint32_t>(r.size()));
            out.insert(out.end(), r.begin(), r.end());
        }
        Put32(out, static_cast<uint32_t>(runs.size()));
        // Each run names an index into rows and how many consecutive image rows repeat that stored
        // row.
        for (const auto& [row, repeat] : runs) Put32(out, row), Put32(out, repeat);
        return out;
    }
};

// Five rows of 6 pixels in RLE4, bottom row first: A A B A A.
const Bytes ROW_A{6, 0x11};            // six pixels of colour 1
const Bytes ROW_B{0, 6, 0x01, 0x23, 0x45, 0};  // absolute: 0 1 2 3 4 5, padded to a word
Packed Rle4() {
    // each row with its end mark: four A rows of 2 + 2 bytes, one B of 6 + 2
    const uint32_t bits = 4 * (2 + 2) + (6 + 2);
    // Compression 2 is BI_RLE4; runs {0,2}, {1,1}, {0,2} lay out A A B A A, five rows for height
    // 5, and bits works out to 4 × (2 + 2) + (6 + 2) = 24, the header's image size.
    return {Info(6, 5, 4, 2, bits, 6), {ROW_A, ROW_B}, {{0, 2}, {1, 1}, {0, 2}}};
}

}  // namespace

TEST_CASE("a packed bitmap gives back its header, colour table and bits as the DIB holds them") {
    SUBCASE("run-length coded rows get their end marks back") {
        const Packed p = Rle4();
        UnpackedDib dib;
        const Bytes blob = p.Write();
        REQUIRE(UnpackBitmap(blob.data(), blob.size(), dib));
        CHECK(dib.info == p.info);
        // Each stored row gets an end-of-line mark 0,0 after it except the last, which ends with
        // the end-of-bitmap mark 0,1, giving 24 bytes in all.
        const Bytes expected{6, 0x11, 0, 0, 6, 0x11, 0, 0, 0, 6, 0x01, 0x23, 0x45, 0, 0, 0,
                             6, 0x11, 0, 0, 6, 0x11, 0, 1};
        CHECK(dib.bits == expected);
    }
    SUBCASE("uncompressed rows follow each other, each a whole stride; a top-down height counts its rows") {
        // 2 pixels of 24 bits: 6 bytes and 2 of padding per row.
        const Bytes r0{1, 2, 3, 4, 5, 6, 0, 0}, r1{9, 9, 9, 8, 8, 8, 0, 0};
        // Height -3 is top-down but still means three rows, laid out by runs {1,1}, {0,2} as r1,
        // r0, r0; the stride of 2 × 3 bytes rounds up to 8, three strides make the image size 24,
        // and uncompressed rows get no marks.
        const Packed p{Info(2, -3, 24, 0, 24, 0), {r0, r1}, {{1, 1}, {0, 2}}};
        UnpackedDib dib;
        const Bytes blob = p.Write();
        REQUIRE(UnpackBitmap(blob.data(), blob.size(), dib));
        Bytes expected = r1;
        expected.insert(expected.end(), r0.begin(), r0.end());
        expected.insert(expected.end(), r0.begin(), r0.end());
        CHECK(dib.bits == expected);
    }
}

TEST_CASE("a packed bitmap that does not hold together is refused, whatever part is wrong") {
    const Packed good = Rle4();
    // The good blob's image size, as Rle4 computes it.
    const uint32_t bits = 24;
    // Each case changes one part of the good blob: runs totalling 4 or 6 rows instead of 5, a run
    // naming row 2 of two stored rows, a run of zero, an image size 2 bytes off, 17 colours where
    // 4 bits index at most 16, RLE4 on 8-bit pixels, a size field of 124 on a 40-byte header, or
    // width 0.
    const struct {
        const char* what;
        Packed p;
    } cases[] = {
        {"another magic", [&] { Packed p = good; p.magic = "KSK2"; return p; }()},
        {"runs cover fewer rows than the height", [&] { Packed p = good; p.runs.back().second = 1; return p; }()},
        {"runs cover more rows than the height", [&] { Packed p = good; p.runs.back().second = 3; return p; }()},
        {"a run of a row that is not there", [&] { Packed p = good; p.runs[1].first = 2; return p; }()},
        {"a run of no rows", [&] { Packed p = good; p.runs.push_back({0, 0}); return p; }()},
        {"bits of another size than the header says", [&] { Packed p = good; p.info = Info(6, 5, 4, 2, bits + 2, 6); return p; }()},
        {"a colour table longer than the bits allow", [&] { Packed p = good; p.info = Info(6, 5, 4, 2, bits, 17); return p; }()},
        {"RLE4 coding of 8-bit pixels", [&] { Packed p = good; p.info = Info(6, 5, 8, 2, bits, 6); return p; }()},
        {"a header of another size", [&] { Packed p = good; p.info[0] = 124; return p; }()},
        {"no width", [&] { Packed p = good; p.info = Info(0, 5, 4, 2, bits, 6); return p; }()},
        {"an uncompressed row shorter than its stride", [] {
             // The header promises 8 bytes, one 24-bit stride for 2 pixels, but the only stored
             // row holds 6.
             return Packed{Info(2, 1, 24, 0, 8, 0), {Bytes{1, 2, 3, 4, 5, 6}}, {{0, 1}}};
         }()},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        const Bytes blob = c.p.Write();
        UnpackedDib dib;
        CHECK_FALSE(UnpackBitmap(blob.data(), blob.size(), dib));
        // A refused blob must leave dib with no info and no bits.
        CHECK(dib.bits.empty());
        CHECK(dib.info.empty());
    }

    // Cut anywhere, or with a byte too many, the good one is refused too.
    const Bytes blob = good.Write();
    UnpackedDib dib;
    // Every prefix shorter than the whole blob, down to length 0, must be refused, wherever the
    // cut falls.
    for (size_t n = 0; n < blob.size(); ++n) {
        CAPTURE(n);
        CHECK_FALSE(UnpackBitmap(blob.data(), n, dib));
    }
    Bytes longer = blob;
    longer.push_back(0);
    // A trailing byte is refused too, so the runs must end the blob exactly.
    CHECK_FALSE(UnpackBitmap(longer.data(), longer.size(), dib));
    CHECK_FALSE(UnpackBitmap(nullptr, 0, dib));
    // The same dib, after all these refusals, still accepts the good blob, so failures leave
    // nothing behind that blocks a later unpack.
    CHECK(UnpackBitmap(blob.data(), blob.size(), dib));
}
