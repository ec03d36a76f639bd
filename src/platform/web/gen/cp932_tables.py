#!/usr/bin/env python3
"""Writes the CP932 tables of the browser build, taken from the C library's iconv.

The desktop converts text to and from CP932 through the C library; the browser's C
library has no CP932. The browser build carries these tables instead, made here on
the build machine from the very iconv the desktop uses, so that TAV.ini and every
line on the wire come out as the same bytes on both.

usage: cp932_tables.py OUT.inc OUT_CHARS.txt
  OUT.inc        C++ tables (kSingle, kPairLeads/kPairs, kEncode) for Cp932Iconv.cpp
  OUT_CHARS.txt  every character CP932 can carry, one text line (for the font subset)
"""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]

EINVAL = 22


def opener(to, frm):
    cd = libc.iconv_open(to, frm)
    if cd in (None, ctypes.c_void_p(-1).value, 2**64 - 1):
        sys.exit(f"iconv cannot convert {frm.decode()} to {to.decode()}")
    return cd


def convert(cd, data):
    """(0, bytes) on success, else (errno, None)."""
    libc.iconv(cd, None, None, None, None)
    inbuf = ctypes.create_string_buffer(data, len(data))
    inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
    inleft = ctypes.c_size_t(len(data))
    outbuf = ctypes.create_string_buffer(16)
    outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
    outleft = ctypes.c_size_t(16)
    r = libc.iconv(cd, ctypes.byref(inptr), ctypes.byref(inleft), ctypes.byref(outptr), ctypes.byref(outleft))
    if r == ctypes.c_size_t(-1).value:
        return ctypes.get_errno(), None
    if inleft.value != 0:
        return 84, None
    return 0, outbuf.raw[:16 - outleft.value]


def main():
    out_inc, out_chars = sys.argv[1], sys.argv[2]
    dec = opener(b"UTF-8", b"CP932")
    enc = opener(b"CP932", b"UTF-8")
    LEAD, NONE = 0xFFFF, 0xFFFE
    single = []
    leads = []
    for b in range(0x80, 0x100):
        err, out = convert(dec, bytes([b]))
        if err == EINVAL:
            single.append(LEAD)
            leads.append(b)
        elif err == 0 and out:
            single.append(ord(out.decode("utf-8")[0]))
        else:
            single.append(NONE)
    pairs = []
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for s in single:
        if s not in (LEAD, NONE):
            chars.add(chr(s))
    for lead in leads:
        row = []
        for trail in range(256):
            err, out = convert(dec, bytes([lead, trail]))
            cp = ord(out.decode("utf-8")[0]) if err == 0 and out else 0
            if cp > 0xFFFF:
                cp = 0
            row.append(cp)
            if cp:
                chars.add(chr(cp))
        pairs.append(row)
    encode = []
    for cp in range(0x80, 0x10000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        err, out = convert(enc, chr(cp).encode("utf-8"))
        if err == 0 and out and len(out) in (1, 2):
            encode.append((cp, out[0] if len(out) == 1 else (out[0] << 8) | out[1]))

    def rows(values, per=16):
        return ",\n".join("  " + ", ".join(f"0x{v:04X}" for v in values[i:i + per]) for i in range(0, len(values), per))

    with open(out_inc, "w", encoding="ascii") as f:
        f.write("// Made by cp932_tables.py from the C library's iconv; do not edit.\n")
        f.write("constexpr std::uint16_t kLeadMark = 0xFFFF, kNoneMark = 0xFFFE;\n")
        f.write(f"constexpr std::uint16_t kSingle[128] = {{\n{rows(single)}\n}};\n")
        f.write(f"constexpr unsigned char kPairLeads[{len(leads)}] = {{{', '.join(f'0x{b:02X}' for b in leads)}}};\n")
        flat = [v for row in pairs for v in row]
        f.write(f"constexpr std::uint16_t kPairs[{len(leads)} * 256] = {{  // [lead row * 256 + trail]\n{rows(flat)}\n}};\n")
        f.write(f"constexpr std::uint32_t kEncode[{len(encode)}] = {{  // code point << 16 | CP932 bytes\n")
        f.write(",\n".join("  " + ", ".join(f"0x{(cp << 16) | code:08X}u" for cp, code in encode[i:i + 8])
                           for i in range(0, len(encode), 8)))
        f.write("\n};\n")
    with open(out_chars, "w", encoding="utf-8") as f:
        f.write("".join(sorted(c for c in chars if c.isprintable() or c == "\u3000")) + "\n")


main()
