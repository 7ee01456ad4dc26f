"""Models of the formats other than Quake's own that carry a flags field,
made small and valid by their layout, for the page's tests and the
benchmark (which has no Selenium)."""
import struct


def md3_model(flags):
    """An MD3 model (IDP3 version 15) of a frame and a surface of one
    triangle, its offsets inside it; its flags `flags` at 72."""
    one, minus = struct.pack("<f", 1), struct.pack("<f", -1)
    frame = minus * 3 + one * 3 + bytes(12) + one + b"frame".ljust(16, b"\0")
    triangles, shaders = 108, 120
    st, vertices = shaders + 68, shaders + 68 + 24
    surface = (b"IDP3" + b"surface".ljust(64, b"\0")
               + struct.pack("<10i", 0, 1, 1, 3, 1, triangles, shaders, st, vertices, vertices + 24)
               + struct.pack("<3i", 0, 1, 2) + b"skin".ljust(64, b"\0") + struct.pack("<i", 0)
               + bytes(8) + one + bytes(8) + one + b"\x01" * 24)
    frames_at, surfaces_at = 108, 108 + 56
    return (b"IDP3" + struct.pack("<i", 15) + b"models/rocket".ljust(64, b"\0")
            + struct.pack("<I8i", flags, 1, 0, 1, 0, frames_at, surfaces_at, surfaces_at,
                          surfaces_at + len(surface))
            + frame + surface)


def iqm_model(flags):
    """An Inter-Quake model (INTERQUAKEMODEL version 2): its header of 124
    bytes, whose size field is its length, and a block of text; its flags
    `flags` at 24."""
    text = b"rocket\0\0"
    return (b"INTERQUAKEMODEL\0" + struct.pack("<5I", 2, 124 + len(text), flags, len(text), 124)
            + bytes(88) + text)
