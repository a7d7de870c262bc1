#!/usr/bin/env python3
"""Writes the 4-bit test bitmaps: one image stored uncompressed, RLE4-compressed (with
encoded runs, odd absolute runs, a delta and end-of-line codes), cut short, and with a
broken header. The test holds the same image rows and checks every decoded pixel."""
import struct

# Top row first; one hex digit per pixel (palette index). The '.' pixels are skipped by the
# delta in the RLE4 version and therefore read back as index 0.
ROWS = [
    "0123456789ABC",
    "FFFFFFFFFFFFF",
    "1212121212121",
    "0..........9E",
    "ABCDE00000005",
    "7777777F77777",
]
W, H = len(ROWS[0]), len(ROWS)
PALETTE = [(0, 0, 0), (0x80, 0, 0), (0, 0x80, 0), (0x80, 0x80, 0), (0, 0, 0x80), (0x80, 0, 0x80),
           (0, 0x80, 0x80), (0xC0, 0xC0, 0xC0), (0x80, 0x80, 0x80), (0xFF, 0, 0), (0, 0xFF, 0),
           (0xFF, 0xFF, 0), (0, 0, 0xFF), (0xFF, 0, 0xFF), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF)]


def px(row, x):
    c = row[x]
    return 0 if c == "." else int(c, 16)


def header(size_image, compression, bitcount=4):
    return struct.pack("<IiiHHIIiiII", 40, W, H, 1, bitcount, compression, size_image, 2835,
                       2835, 16, 16) + b"".join(struct.pack("BBBB", b, g, r, 0)
                                                for (r, g, b) in PALETTE)


def bmp(info, bits):
    data = info + bits
    return struct.pack("<2sIHHI", b"BM", 14 + len(data), 0, 0, 14 + len(info)) + data


def raw_bits():
    stride = ((W * 4 + 31) // 32) * 4
    out = b""
    for row in reversed(ROWS):
        line = bytearray(stride)
        for x in range(W):
            v = px(row, x)
            line[x // 2] |= v << 4 if x % 2 == 0 else v
        out += bytes(line)
    return out


def absolute(vals):
    data = bytearray([0, len(vals)])
    packed = bytearray((len(vals) + 1) // 2)
    for i, v in enumerate(vals):
        packed[i // 2] |= v << 4 if i % 2 == 0 else v
    data += packed
    if len(packed) % 2:
        data.append(0)
    return bytes(data)


def rle4_bits():
    out = bytearray()
    for row in reversed(ROWS):  # bottom row first
        vals = [px(row, x) for x in range(W)]
        if row.startswith("7777777F"):
            out += bytes([7, 0x77]) + bytes([1, 0xF0]) + bytes([5, 0x77])
        elif row.startswith("ABCDE"):
            out += absolute(vals[:5]) + bytes([7, 0x00]) + bytes([1, 0x50])
        elif "." in row:
            out += bytes([1, 0x00]) + bytes([0, 2, 10, 0]) + bytes([2, 0x9E])
        elif row.startswith("1212"):
            out += bytes([13, 0x12])
        elif row.startswith("FFFF"):
            out += bytes([6, 0xFF, 7, 0xFF])
        else:
            out += absolute(vals)
        out += bytes([0, 0])  # end of line
    out += bytes([0, 1])  # end of bitmap
    return bytes(out)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


rle = rle4_bits()
write("img4.bmp", bmp(header(0, 0), raw_bits()))
write("img_rle4.bmp", bmp(header(len(rle), 2), rle))
cut = rle[:len(rle) // 2]  # about three rows, no end marker
write("img_rle4_cut.bmp", bmp(header(len(cut), 2), cut))
write("img_bad.bmp", bmp(header(0, 0, bitcount=3), raw_bits()))


def icon(size, colour_index):
    """A square 4-bit icon filled with one palette colour, its top-left quarter transparent."""
    stride = ((size * 4 + 31) // 32) * 4
    xor = b""
    for y in reversed(range(size)):  # bottom-up; black under the transparent mask
        line = bytearray(stride)
        for x in range(size):
            v = 0 if x < size // 2 and y < size // 2 else colour_index
            line[x // 2] |= v << 4 if x % 2 == 0 else v
        xor += bytes(line)
    mstride = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):  # bottom-up rows, like the colour bits
        line = bytearray(mstride)
        for x in range(size):
            if x < size // 2 and y < size // 2:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(line)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                       16, 0) + b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    return info + xor + mask


images = [icon(32, 9), icon(16, 12)]  # red 32 x 32, blue 16 x 16
offset = 6 + 16 * len(images)
entries = b""
for size, img in zip((32, 16), images):
    entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(img), offset)
    offset += len(img)
write("icon.ico", struct.pack("<HHH", 0, 1, len(images)) + entries + b"".join(images))


# One 3 by 2 image in each header kind the platform loads: the 40-byte header (its masks after
# it), the 108-byte and the 124-byte ones (their masks inside), uncompressed 24-bit and
# BI_BITFIELDS 16-bit 5-6-5 and 32-bit with an alpha mask. Top row red, green, blue; bottom
# row white, black, yellow; the alpha differs per pixel and must not matter.
KIND_ROWS = [[(0xFF, 0, 0), (0, 0xFF, 0), (0, 0, 0xFF)],
             [(0xFF, 0xFF, 0xFF), (0, 0, 0), (0xFF, 0xFF, 0)]]
ALPHA = [0xFF, 0x80, 0x00]
MASKS = {16: (0xF800, 0x07E0, 0x001F, 0), 32: (0xFF0000, 0xFF00, 0xFF, 0xFF000000)}


def kind_bits(bits):
    stride = ((3 * bits + 31) // 32) * 4
    out = b""
    for row in reversed(KIND_ROWS):
        line = b""
        for x, (r, g, b) in enumerate(row):
            if bits == 24:
                line += struct.pack("BBB", b, g, r)
            elif bits == 16:
                line += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
            else:
                line += struct.pack("<I", ALPHA[x] << 24 | r << 16 | g << 8 | b)
        out += line + bytes(stride - len(line))
    return out


def kind_info(size, bits, table=0):
    fields = bits in MASKS
    info = struct.pack("<IiiHHIIiiII", size, 3, 2, 1, bits, 3 if fields else 0, 0, 2835, 2835,
                       table, 0)
    r, g, b, a = MASKS[bits] if fields else (0, 0, 0, 0)
    if size == 40:
        # A colour table of `table` entries (a palette hint the pixels come after), grey.
        return (info + (struct.pack("<III", r, g, b) if fields else b"") +
                b"\x80\x80\x80\x00" * table)
    info += struct.pack("<IIII", r, g, b, a)
    info += struct.pack("<I", 0x73524742)  # LCS_sRGB
    info += bytes(36 + 12)  # endpoints, gamma
    if size == 124:
        info += struct.pack("<IIII", 4, 0, 0, 0)  # intent, no profile
    assert len(info) == size
    return info


for size in (40, 108, 124):
    for bits in (24, 16, 32):
        write("hdr%d_%d.bmp" % (size, bits), bmp(kind_info(size, bits), kind_bits(bits)))

# The 40-byte header of a 24-bit and a 16-bit 5-6-5 image with a two-entry colour table
# (biClrUsed) between the header (and its masks) and the pixels.
for bits in (24, 16):
    write("tbl40_%d.bmp" % bits, bmp(kind_info(40, bits, table=2), kind_bits(bits)))
