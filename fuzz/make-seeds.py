#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers (fuzz/corpus/<fuzzer>/), in the
input layout of FuzzInput.h: one environment byte, then a record per operand
(a kind byte and a little-endian payload). Rerun after a layout change:
    python3 fuzz/make-seeds.py
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The table of edge values in FuzzInput.h: its length (kEdgeValueCount there)
# and the indices of its entries.
EDGE_VALUE_COUNT = 24
ZERO, NEG_ZERO, INF, NEG_INF, NAN, NEG_NAN, SNAN, NAN_PAYLOAD = 0, 1, 2, 3, 4, 5, 6, 7
DENORM_MIN, NEG_DENORM_MIN, MAX_SUBNORMAL, MIN_NORMAL, NEG_MIN_NORMAL = 8, 9, 10, 11, 12
MAX, NEG_MAX, ONE, NEG_ONE, BIG, NEG_BIG, HALF, EPSILON, THREE, TENTH, SQRT_MAX = range(13, EDGE_VALUE_COUNT)


def small(value, width):
    """Kind 2: an integer multiple of 1/4 between -32 and 31.75."""
    q = int(round(value * 4))
    assert -128 <= q <= 127 and q / 4 == value, value
    return bytes([2]) + struct.pack("<b", q) + bytes(width - 1)


def edge_value(index, width):
    """Kind 3: an entry of the table of edge values."""
    return bytes([3, index]) + bytes(width - 1)


def raw_bits(bits, width):
    return bytes([0]) + bits.to_bytes(width, "little")


def subnormal(mantissa, width):
    """Kind 5: zero exponent, the given mantissa bits (and sign)."""
    return bytes([5]) + mantissa.to_bytes(width, "little")


def as_records(values, width):
    out = b""
    for v in values:
        if isinstance(v, bytes):
            out += v
        elif isinstance(v, tuple):  # (edge-value index,)
            out += edge_value(v[0], width)
        else:
            out += small(v, width)
    return out


def write(fuzzer, name, data):
    directory = os.path.join(HERE, "corpus", fuzzer)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]


def matrix_input(environment, placement, a, b, m, af=None, bf=None, mf=None):
    """A, B, M for the double types, then for the float types."""
    af, bf, mf = af or a, bf or b, mf or m
    return (bytes([environment]) + bytes(placement) + as_records(a + b + m, 8) + as_records(af + bf + mf, 4))


def matrix_seeds():
    f = "matrix_kernel_fuzzer"
    ints = [((i * 7) % 11) - 5 for i in range(16)]
    translated = IDENTITY[:12] + [5, -2, 0.5, 1]
    write(f, "identity-times-integers", matrix_input(0, [0, 1, 3], IDENTITY, ints, translated))
    # Row 0 of A all ones, column 0 of B (2^p, 1, 1, -2^p): summed left to right
    # the result is 0; pairwise 1; from the right 2.
    a = [1, 0, 0, 0] * 4
    b = [(BIG,), 1, 1, (NEG_BIG,)] + [0] * 12
    scaled = [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 6, -8, 1]
    write(f, "grouping-and-scaled-inverse", matrix_input(0, [2, 5, 7], a, b, scaled))
    # A zero row in the 3x3 block, and an infinite M(3,3).
    zero_row = [0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1]
    infinite_corner = IDENTITY[:12] + [1, 2, 3, (INF,)]
    write(f, "zero-row-and-infinite-corner", matrix_input(0, [0, 0, 0], IDENTITY, [(INF,)] + ints[1:], zero_row,
                                                           mf=infinite_corner))
    # Every entry of the edge-value table (zeros, infinities, NaNs, subnormals, limits), in turn.
    edges = [(i % EDGE_VALUE_COUNT,) for i in range(48)]
    write(f, "edge-value-table", matrix_input(0, [1, 2, 3], edges[:16], edges[16:32], edges[32:]))
    # Subnormals under flush to zero and denormals are zero, rounding toward zero.
    subnormals = [subnormal((i * 0x9E3779B97F4A7C15) & ((1 << 52) - 1), 8) for i in range(48)]
    subnormals_f = [subnormal((i * 0x9E3779B9) & ((1 << 23) - 1), 4) for i in range(48)]
    data = bytes([0x8F, 3, 1, 4]) + b"".join(subnormals) + b"".join(subnormals_f)
    write(f, "subnormals-flush-to-zero", data)
    # Orthogonal rows of squared length 10: the default and AVX kernels differ here.
    rows = [0, 0, 1, 0, 1, 3, 0, 0, 3, -1, 0, 0, 0, 0, 0, 1]
    write(f, "orthogonal-rows-length-ten", matrix_input(0x81, [0, 0, 0], rows, IDENTITY, rows))
    rng = random.Random(20240601)
    data = bytes([0, 1, 2, 3]) + b"".join(raw_bits(rng.getrandbits(64), 8) for _ in range(48)) + b"".join(
        raw_bits(rng.getrandbits(32), 4) for _ in range(48))
    write(f, "raw-bits", data)


def volume_input(values):
    return bytes([0]) + as_records(values, 4)


def volume_seeds():
    f = "volume_fuzzer"
    sphere = [0, 0, 2, 1]
    plane = [0, 0, 1, -5]
    box = [0, 0, 0, 1, 1, 1]
    other = [3, 0, 0, 1, 0.5, 2]
    point = [(NAN,), 5, 0]
    corners = []
    for i in range(8):
        corners += [1.5 if i & 4 else 0.5, 3 if i & 2 else 1, 5 if i & 1 else 1]
    matrix = [0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 3, -4, 5, 1]
    write(f, "edge-cases", volume_input(sphere + plane + box + other + point + corners + matrix))
    edges = [(i % EDGE_VALUE_COUNT,) for i in range(63)]
    write(f, "edge-value-table", volume_input(edges))
    sphere = [1, 2, 3, -1]  # negative radius
    plane = [0, 0, 0, 0]  # zero normal
    box = [2, 0, 0.25, 0.5, 0.75, -0.5]  # a negative half extent
    other = [-1, 0, 0, 0, (NEG_ZERO,), 0]  # a point, -0 among its extents
    point = [(NEG_INF,), (INF,), 1]
    write(f, "negative-extents-and-zero-normal", volume_input(sphere + plane + box + other + point + corners + matrix))
    rng = random.Random(20240602)
    write(f, "raw-bits", bytes([0]) + b"".join(raw_bits(rng.getrandbits(32), 4) for _ in range(63)))


def raw_float(value):
    """Kind 0: the float's raw bits."""
    return bytes([0]) + struct.pack("<f", value)


def frustum_seeds():
    """Environment byte, a frustum byte (bit 0: six raw planes; else a camera
    with the depth range in bits 1-2 and bit 3 for the float matrix), the
    frustum's values, then 24 boxes of six values (a sphere takes the first
    four)."""
    f = "frustum_fuzzer"
    rng = random.Random(5)
    camera = [0, 0, 0, 0, 0, -1, 1.0, 1.5, 0.1, 1000.0]
    boxes = [rng.uniform(-100, 100) for _ in range(24 * 6)]
    for depth_range in range(3):
        for matrix in (0, 8):
            name = "camera-range%d%s" % (depth_range, "-float" if matrix else "")
            write(f, name, bytes([0, depth_range * 2 | matrix]) + b"".join(raw_float(v) for v in camera + boxes))
    # Rounding down with flush-to-zero and denormals-are-zero.
    write(f, "camera-round-down-ftz", bytes([0x80 | 1 | 4 | 8, 0]) + b"".join(raw_float(v) for v in camera + boxes))
    cube = [1, 0, 0, 1, -1, 0, 0, 1, 0, 1, 0, 1, 0, -1, 0, 1, 0, 0, 1, 1, 0, 0, -1, 1]
    values = [rng.choice([0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 1e-30, 1e30]) for _ in range(24 * 6)]
    write(f, "raw-unit-cube", bytes([0, 1]) + b"".join(raw_float(v) for v in cube + values))


if __name__ == "__main__":
    matrix_seeds()
    volume_seeds()
    frustum_seeds()
