#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_correction into fuzz/corpus/.

Each seed is [plane bytes][parameter block], laid out as fuzz_correction.cpp
decodes it: the capacity, then three initialisation records. The seeds give
the fuzzer a successful initialisation in every mode and format, each kind of
stride (natural, bottom-up, any int32, multiples of 65536) and each refusal.
"""
import os
import random
import struct

MAX_CAPACITY, MAX_OUTPUT, MAX_SOURCE = 200, 200, 400
NATURAL, BOTTOM_UP, ANY, TIMES_65536 = range(4)
NAN, INF, MINUS_INF, LARGEST = (k << 4 for k in range(4))
SRC_Y, SRC_U, SRC_V, DST_Y, DST_U, DST_V = (1 << k for k in range(6))
PARAMETERS_DEFAULT = 0x3FF  # all ten at -1


def size(value):
    """A size or capacity from the whole range: the low three bits clear."""
    assert value >= -2
    return struct.pack("<h", (value + 2) << 3)


def record(mode=0, fmt=1, src=(160, 120), dst=(128, 64), stride_y=(NATURAL, 0),
           stride_uv=(NATURAL, 0), dst_pad=(0, 0), ints=(0,) * 6, floats=(0.0,) * 4,
           defaults=PARAMETERS_DEFAULT, change=0, delta=1, src_format=0, replaced=0, nulls=None):
    out = struct.pack("<bBB", mode, src_format, fmt)
    out += size(src[0]) + size(src[1]) + size(dst[0]) + size(dst[1])
    for kind, raw in (stride_y, stride_uv):
        out += struct.pack("<Bi", kind, raw)
    for pad in dst_pad:  # natural + pad; a negative pad: bottom-up, natural + |pad|
        out += struct.pack("<Bh", 0 if pad >= 0 else 1, abs(pad))
    out += struct.pack("<6i", *ints) + struct.pack("<4f", *floats)
    # replaced: floats (bits 0-3) set to NaN, +inf, -inf or the largest float
    # (bits 4-5); nulls: the planes of the changed frame passed as null.
    out += struct.pack("<HBBbB", defaults, replaced, change, delta, 0 if nulls is None else 0xC0 | nulls)
    assert len(out) == 73
    return out


def seed(capacity, records, plane_bytes):
    assert len(records) == 3
    return plane_bytes + size(capacity[0]) + size(capacity[1]) + b"".join(records)


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(here, exist_ok=True)
    rng = random.Random(7)
    planes = bytes(rng.randrange(256) for _ in range(96))
    seeds = {}
    refusals = [
        record(mode=18),                                   # -16
        record(fmt=4),                                     # -8
        record(dst=(200, 200)),                            # -23 against a 128 x 96 capacity
        record(stride_y=(ANY, 1 << 30)),                   # -24
    ]
    for mode in range(18):
        for fmt in (1, 2, 3):
            good = record(mode=mode, fmt=fmt, src=(161, 119), dst=(127, 63), stride_y=(NATURAL, 3),
                          change=(mode + fmt) % 12)
            bottom_up = record(mode=mode, fmt=fmt, src=(96, 80), dst=(64, 48),
                               stride_y=(BOTTOM_UP, 0), stride_uv=(BOTTOM_UP, 2), dst_pad=(4, -6))
            seeds[f"mode{mode:02d}-format{fmt}"] = seed(
                (128, 96), [good, refusals[(mode + fmt) % 4], bottom_up], planes)
    # Parameters of their own rather than defaults, far strides that still fit.
    seeds["parameters"] = seed((64, 64), [
        record(mode=0, dst=(64, 32), ints=(80, 60, 50, 40, 100, 314), defaults=0),
        record(mode=12, dst=(64, 64), floats=(98.0, 50.0, 0.0, 0.0), defaults=0x0FF),  # -17
        record(mode=15, fmt=3, dst=(33, 31), floats=(0.0, 0.0, 30.0, -45.0), defaults=0x0FF),
    ], planes)
    # Rows a page multiple apart, so that guard pages lie between them: a read
    # before a row's first byte (up to 15 bytes, a 16-byte window ending at
    # an entry near the row's start) faults.
    seeds["row-gaps"] = seed((200, 200), [
        record(mode=0, src=(16, 16), dst=(200, 200), stride_y=(TIMES_65536, 1), stride_uv=(TIMES_65536, 1)),
        record(mode=6, fmt=2, src=(32, 32), dst=(200, 200), stride_y=(TIMES_65536, -1),
               stride_uv=(TIMES_65536, -1)),
        record(mode=11, src=(64, 64), dst=(200, 200), stride_y=(TIMES_65536, 2), stride_uv=(TIMES_65536, 1)),
    ], planes)
    seeds["far-strides"] = seed((32, 32), [
        record(mode=3, src=(40, 30), dst=(32, 32), stride_y=(TIMES_65536, 256),
               stride_uv=(TIMES_65536, -128)),
        record(mode=9, src=(40, 30), dst=(32, 32), stride_y=(ANY, -(1 << 31))),
        record(mode=16, fmt=3, src=(39, 29), dst=(31, 31), stride_y=(ANY, 1 << 24),
               stride_uv=(ANY, -(1 << 25))),
    ], planes)
    # Format 3 with odd chroma strides, the fisheye centre on the bottom
    # corners: pairs read one byte before the lowest row and after the last.
    seeds["odd-pair-strides"] = seed((64, 48), [
        record(mode=0, fmt=3, src=(96, 80), dst=(64, 48), stride_uv=(BOTTOM_UP, 1),
               ints=(0, 79, 1, 20, 100, 0), defaults=0x3C0),
        record(mode=0, fmt=3, src=(96, 80), dst=(64, 48), stride_uv=(NATURAL, 1),
               ints=(95, 79, 1, 20, 100, 0), defaults=0x3C0),
        record(mode=2, fmt=3, src=(95, 79), dst=(63, 47), stride_uv=(NATURAL, 2),
               ints=(94, 78, 1, 20, 100, 0), defaults=0x3C0),
    ], planes)
    # Views without a place: NaN view point, infinite tilt, and a finite
    # angle whose square is infinite; the third one is valid.
    seeds["non-finite-views"] = seed((64, 64), [
        record(mode=12, dst=(64, 64), floats=(40.0, 50.0, 0.0, 0.0), defaults=0, replaced=NAN | 0b0001),
        record(mode=15, fmt=3, dst=(33, 31), defaults=0, replaced=INF | 0b0100),
        record(mode=17, dst=(48, 32), defaults=0, replaced=LARGEST | 0b1000),
    ], planes)
    # Null planes: one the frame reads (-21), ones it never touches (format
    # 3's V planes, the chroma of a one-row output), every plane of an empty
    # output.
    seeds["null-planes"] = seed((64, 64), [
        record(mode=6, dst=(64, 48), nulls=SRC_U),
        record(mode=9, fmt=3, dst=(63, 47), nulls=SRC_V | DST_V),
        record(mode=13, dst=(64, 1), nulls=SRC_U | SRC_V | DST_U | DST_V),
    ], planes)
    seeds["null-planes-empty"] = seed((8, 8), [
        record(mode=1, dst=(0, 9), nulls=0x3F),
        record(mode=16, fmt=3, dst=(9, 0), nulls=0x3F),
        record(mode=4, dst=(1, 1), nulls=DST_U | DST_V | SRC_U | SRC_V),
    ], planes)
    # A one-column output has no chroma sample but chroma rows: with null
    # chroma planes and a chroma stride, no row pointer may be formed.
    seeds["null-chroma-one-column"] = seed((64, 64), [
        record(mode=4, dst=(1, 51), dst_pad=(0, 18), nulls=SRC_U | SRC_V | DST_U | DST_V),
        record(mode=10, fmt=3, dst=(1, 40), dst_pad=(0, -30), nulls=SRC_U | DST_U),
        record(mode=14, dst=(60, 1), dst_pad=(0, 40), nulls=DST_U | DST_V),
    ], planes)
    seeds["empty"] = seed((0, 0), [
        record(src=(0, 0), dst=(0, 0)),
        record(src=(-2, 5), dst=(0, 7)),
        record(mode=5, fmt=3, src=(1, 1), dst=(0, 0), change=3, delta=2),
    ], b"")
    for name, data in seeds.items():
        with open(os.path.join(here, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
