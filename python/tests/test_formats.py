"""Every format in OpenCV's shapes: BGR by default for (H, W, 3), channels as grey planes, 16-bit, maps for cv2.remap."""

import numpy as np
import pytest

import wrp

SOURCE, OUTPUT = (161, 121), (90, 64)
VIEW = dict(view="flat", yaw=20, pitch=-10, fov=160)  # the corners look beyond the lens: fill

# name: (shape of a SOURCE frame, dtype); planar YUV in the packed (rows, W) form needs even sides, so flat.
PICTURES = {
    "bgr": ((121, 161, 3), np.uint8), "rgb": ((121, 161, 3), np.uint8),
    "rgba": ((121, 161, 4), np.uint8), "bgra": ((121, 161, 4), np.uint8),
    "argb": ((121, 161, 4), np.uint8), "abgr": ((121, 161, 4), np.uint8),
    "gray": ((121, 161), np.uint8), "gray16": ((121, 161), np.uint16),
    "rgb48": ((121, 161, 3), np.uint16), "rgba64": ((121, 161, 4), np.uint16),
}


def noise(shape, dtype, seed=1, bits=None):
    top = 1 << min(bits or 16, 8 * np.dtype(dtype).itemsize)
    return np.random.default_rng(seed).integers(0, top, shape, dtype=dtype)


def test_every_format_name_corrects_its_frames_in_their_shape_and_dtype():
    assert set(PICTURES) | {"i420", "yv12", "nv12", "nv21", "nv16", "i422", "i444", "yuy2", "uyvy", "p010",
                            "i420-10", "i422-10", "i444-10"} == set(wrp.FORMATS)
    cw = (SOURCE[0] + 1) // 2
    ocw = (OUTPUT[0] + 1) // 2
    planar = {  # name: (flat samples in, flat samples out, dtype)
        "i420": (161 * 121 + 2 * cw * 61, 90 * 64 + 2 * ocw * 32, np.uint8),
        "nv16": (161 * 121 + 2 * cw * 121, 90 * 64 + 2 * ocw * 64, np.uint8),
        "i444": (3 * 161 * 121, 3 * 90 * 64, np.uint8),
        "p010": (161 * 121 + 2 * cw * 61, 90 * 64 + 2 * ocw * 32, np.uint16),
        "i422-10": (161 * 121 + 2 * cw * 121, 90 * 64 + 2 * ocw * 64, np.uint16),
    }
    for name, (samples, out_samples, dtype) in planar.items():
        out = wrp.Corrector(SOURCE, OUTPUT, format=name, **VIEW)(noise((samples,), dtype, bits=10))
        assert out.shape == (out_samples,) and out.dtype == dtype, name
    for name, (shape, dtype) in PICTURES.items():
        out = wrp.Corrector(SOURCE, OUTPUT, format=name, **VIEW)(noise(shape, dtype))
        assert out.shape == (OUTPUT[1], OUTPUT[0]) + shape[2:] and out.dtype == dtype, name
    yuy2 = wrp.Corrector((160, 121), (90, 64), format="yuy2", **VIEW)(noise((121, 160, 2), np.uint8))
    assert yuy2.shape == (64, 90, 2)


def test_a_three_channel_uint8_frame_without_a_format_is_bgr():
    frame = noise((121, 161, 3), np.uint8, seed=2)
    c = wrp.Corrector(SOURCE, OUTPUT, interp="bilinear", **VIEW)
    got = c(frame)
    assert c.format == "bgr"
    assert got.tobytes() == wrp.Corrector(SOURCE, OUTPUT, format="bgr", interp="bilinear", **VIEW)(frame).tobytes()
    # Fill is the format's black: RGB 0, where I420 would show video black (16).
    missed = c.maps()[0] < 0
    assert missed.any() and (got[missed] == 0).all()
    # And I420 frames still go through it, as I420.
    i420 = noise((161 * 121 + 2 * 81 * 61,), np.uint8, seed=3)
    assert c(i420).tobytes() == wrp.Corrector(SOURCE, OUTPUT, interp="bilinear", **VIEW)(i420).tobytes()
    assert c.format == "i420"


@pytest.mark.parametrize("interp", ["nearest", "bilinear"])
def test_each_channel_is_corrected_as_a_grey_picture(interp):
    frame = noise((121, 161, 4), np.uint8, seed=4)
    rgba = wrp.Corrector(SOURCE, OUTPUT, format="rgba", interp=interp, fill=(10, 20, 30), **VIEW)(frame)
    for channel, fill in enumerate((10, 20, 30, 255)):
        grey = wrp.Corrector(SOURCE, OUTPUT, format="gray", interp=interp, fill=(fill, 0, 0), **VIEW)
        assert grey(np.ascontiguousarray(frame[:, :, channel])).tobytes() == rgba[:, :, channel].tobytes(), channel
    # BGRA is RGBA with R and B swapped, both ways; the fill is the same colour (R, G, B).
    bgra = wrp.Corrector(SOURCE, OUTPUT, format="bgra", interp=interp, fill=(10, 20, 30), **VIEW)
    swapped = np.ascontiguousarray(frame[:, :, [2, 1, 0, 3]])
    assert bgra(swapped).tobytes() == rgba[:, :, [2, 1, 0, 3]].tobytes()


def test_sixteen_bit_grey_with_bytes_on_top_is_eight_bit_grey_nearest():
    frame = noise((121, 161), np.uint8, seed=5)
    narrow = wrp.Corrector(SOURCE, OUTPUT, format="gray", fill=(16, 0, 0), **VIEW)(frame)
    wide = wrp.Corrector(SOURCE, OUTPUT, format="gray16", fill=(16 << 8, 0, 0), **VIEW)(frame.astype(np.uint16) << 8)
    assert (wide >> 8).astype(np.uint8).tobytes() == narrow.tobytes() and (wide & 0xFF == 0).all()


def test_ten_bit_planes_and_p010_agree():
    # The same 10-bit picture as I420_10 (low bits) and as P010 (top bits, chroma interleaved).
    w, h = 160, 120
    cw, ch = w // 2, h // 2
    y, u, v = noise((h, w), np.uint16, 6, 10), noise((ch, cw), np.uint16, 7, 10), noise((ch, cw), np.uint16, 8, 10)
    settings = dict(interp="bilinear", **VIEW)
    planes = wrp.Corrector((w, h), (90, 64), format="i420-10", **settings)((y, u, v))
    p010 = wrp.Corrector((w, h), (90, 64), format="p010", **settings)((y << 6, np.stack([u, v], -1) << 6))
    assert isinstance(p010, tuple) and p010[1].shape == (32, 90)
    assert (p010[0] >> 6).tobytes() == planes[0].tobytes() and (p010[0] & 63 == 0).all()
    assert (p010[1][:, 0::2] >> 6).tobytes() == planes[1].tobytes()
    assert (p010[1][:, 1::2] >> 6).tobytes() == planes[2].tobytes()
    assert planes[0].max() <= 1023


@pytest.mark.parametrize("what,frame,error,message", [
    ("uint8 for gray16", np.zeros((121, 161), np.uint8), TypeError, "dtype uint16, got uint8"),
    ("four channels for bgr", np.zeros((121, 161, 4), np.uint8), ValueError, "shaped (121, 161, 3) or (58443,)"),
    ("planes for rgb", (np.zeros((121, 161), np.uint8),), TypeError, "is one array shaped"),
])
def test_frames_that_do_not_fit_their_format_are_refused(what, frame, error, message):
    name = "gray16" if "gray16" in what else "rgb" if "rgb" in what else "bgr"
    c = wrp.Corrector(SOURCE, OUTPUT, format=name, **VIEW)
    with pytest.raises(error) as caught:
        c(frame)
    assert message in str(caught.value)


def test_maps_are_what_cv2_remap_takes():
    import cv2  # python3-opencv is one of the module suite's packages
    frame = noise((121, 161, 3), np.uint8, seed=9)
    frame = cv2.GaussianBlur(frame, (9, 9), 3)  # smooth: the two bilinear roundings stay close
    for interp, flag, tolerance in (("nearest", cv2.INTER_NEAREST, 0), ("bilinear", cv2.INTER_LINEAR, 2)):
        c = wrp.Corrector(SOURCE, OUTPUT, format="bgr", interp=interp, antialias=False, **VIEW)
        map_x, map_y = c.maps()
        assert map_x.dtype == np.float32 and map_x.shape == (OUTPUT[1], OUTPUT[0]) == map_y.shape
        ours = c(frame)
        theirs = cv2.remap(frame, map_x, map_y, flag, borderMode=cv2.BORDER_CONSTANT, borderValue=0)
        shown = map_x >= 0
        assert shown.mean() > 0.5 and (~shown).any()  # the view shows the picture and some fill
        difference = np.abs(ours.astype(int) - theirs.astype(int))[shown]
        # Nearest: cv2 rounds half to even where we round half up; such ties are rare.
        assert (difference <= tolerance).mean() > 0.999, interp
        assert (ours[~shown] == 0).all()
