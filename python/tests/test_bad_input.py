"""Bad frames and settings: a clear TypeError or ValueError, or the library's refusal by name; nothing written."""

import math

import numpy as np
import pytest

from conftest import noise_frame
import wrp

SOURCE, OUTPUT = (64, 48), (40, 30)  # packed: 72 x 64 in, 45 x 40 out
GOOD = noise_frame(*SOURCE).reshape(72, 64)
Y, U, V = np.zeros((48, 64), np.uint8), np.zeros((24, 32), np.uint8), np.zeros((24, 32), np.uint8)


@pytest.fixture
def corrector():
    return wrp.Corrector(SOURCE, OUTPUT, yaw=10)


BAD_FRAMES = [
    ("a list of bytes", list(range(10)), ValueError, "has 10 planes"),
    ("a string", "frame", TypeError, "must be a numpy uint8 array, got str"),
    ("float32", GOOD.astype(np.float32), TypeError, "dtype uint8, got float32"),
    ("int8", GOOD.astype(np.int8), TypeError, "dtype uint8, got int8"),
    ("uint16", GOOD.astype(np.uint16), TypeError, "dtype uint8, got uint16"),
    ("too few rows", GOOD[:70], ValueError, "shape (70, 64); a 64x48 I420 frame is shaped (72, 64) or (4608,)"),
    ("transposed", np.ascontiguousarray(GOOD.T), ValueError, "shape (64, 72)"),
    ("one byte short", GOOD.ravel()[:-1], ValueError, "shape (4607,)"),
    ("three axes", GOOD.reshape(72, 32, 2), ValueError, "shape (72, 32, 2)"),
    ("every other column", np.zeros((72, 128), np.uint8)[:, ::2], ValueError, "not C-contiguous"),
    ("Fortran order", np.asfortranarray(GOOD), ValueError, "not C-contiguous"),
    ("two planes for I420", (Y, U), ValueError, "has 2 planes; a 64x48 I420 frame is a tuple (y, u, v)"),
    ("a small U plane", (Y, U[:23], V), ValueError, "frame[1] (U) has shape (23, 32), expected (24, 32)"),
    ("a float V plane", (Y, U, V.astype(float)), TypeError, "frame[2] (V) must have dtype uint8"),
    ("a strided Y plane", (np.zeros((48, 128), np.uint8)[:, ::2], U, V), ValueError, "frame[0] (Y) is not C-contiguous"),
]


@pytest.mark.parametrize("what,frame,error,message", BAD_FRAMES, ids=[b[0] for b in BAD_FRAMES])
def test_bad_frames_are_refused_and_nothing_is_written(corrector, what, frame, error, message):
    out = np.full((45, 40), 7, np.uint8)
    with pytest.raises(error) as caught:
        corrector(frame, out=out)
    assert message in str(caught.value)
    assert (out == 7).all()


BAD_OUTS = [
    ("read-only", lambda: np.frombuffer(bytes(1800), np.uint8), ValueError, "out is read-only"),
    ("wrong size", lambda: np.zeros((46, 40), np.uint8), ValueError, "out has shape (46, 40)"),
    ("wrong dtype", lambda: np.zeros((45, 40), np.int16), TypeError, "out must have dtype uint8"),
    ("not contiguous", lambda: np.zeros((45, 80), np.uint8)[:, ::2], ValueError, "out is not C-contiguous"),
    ("the frame itself", lambda: None, ValueError, "out overlaps the frame"),
]


@pytest.mark.parametrize("what,make,error,message", BAD_OUTS, ids=[b[0] for b in BAD_OUTS])
def test_bad_outs_are_refused(corrector, what, make, error, message):
    frame = GOOD.copy()
    out = make()
    if out is None:  # a frame whose first bytes are its own output
        out = frame.ravel()[:1800]
    before = frame.copy()
    with pytest.raises(error) as caught:
        corrector(frame, out=out)
    assert message in str(caught.value)
    assert (frame == before).all()


# Output planes that share bytes: each would overwrite the other's samples.
# Y is 30 x 40, U and V 15 x 20 (I420).
def _half_over_each_other():
    shared = np.full(450, 7, np.uint8)
    return shared[:300].reshape(15, 20), shared[150:].reshape(15, 20)


ALIASED_OUTS = [
    ("U and V one array", lambda y, u, v: (y, u, u)),
    ("U inside Y", lambda y, u, v: (y, y.ravel()[:300].reshape(15, 20), v)),
    ("V inside Y, at its end", lambda y, u, v: (y, u, y.ravel()[-300:].reshape(15, 20))),
    ("U and V half over each other", lambda y, u, v: (y, *_half_over_each_other())),
]


@pytest.mark.parametrize("what,make", ALIASED_OUTS, ids=[a[0] for a in ALIASED_OUTS])
def test_output_planes_that_overlap_are_refused_and_nothing_is_written(corrector, what, make):
    y, u, v = np.full((30, 40), 7, np.uint8), np.full((15, 20), 7, np.uint8), np.full((15, 20), 7, np.uint8)
    out = make(y, u, v)
    frame = GOOD.copy()
    with pytest.raises(ValueError) as caught:
        corrector(frame, out=out)
    assert "out's planes overlap each other" in str(caught.value)
    assert all((plane == 7).all() for plane in out) and (frame == GOOD).all()


def test_a_capacity_whose_map_bytes_wrap_is_refused():
    # 2147287047 x 859072106 entries of four bytes wrapped to 512 bytes and crashed the interpreter.
    with pytest.raises(wrp.CapacityError):
        wrp.Corrector((64, 64), (64, 64), capacity=(2147287047, 859072106))


BAD_SETTINGS = [
    (dict(tlt=3), TypeError, "unexpected keyword argument 'tlt'"),
    (dict(mode=15, view="flat"), ValueError, "mode and view exclude each other"),
    (dict(mode="view-angel"), ValueError, "mode must be 0-17 or a name of wrp.modes(), got 'view-angel'"),
    (dict(mode=1.5), TypeError, "mode must be an integer"),
    (dict(lens="fisheye"), ValueError, "lens must be one of 'equidistant', 'equisolid'"),
    (dict(view=3), TypeError, "view must be one of 'flat'"),
    (dict(yaw="ten"), TypeError, "yaw must be a number, got str"),
    (dict(fov=(90, 60, 1)), ValueError, "fov must be 2 numbers, got 3"),
    (dict(kb=(0.1, 0.2)), ValueError, "kb must be 4 numbers, got 2"),
    (dict(tilt=30), ValueError, "tilt has no effect on the flat view (read by modes 15-17)"),
    (dict(mode=15, yaw=30), ValueError, "yaw has no effect on mode 15 (read by camera views)"),
    (dict(mode=15, interp="bilinear"), ValueError, "interp has no effect on mode 15"),
    (dict(mode=3, center=(30.5, 20)), ValueError, "center is in whole source pixels for a mode"),
    (dict(fill=(16.5, 128, 128)), TypeError, "fill must be an integer, got float"),  # a wrong kind
    # Ranges are the parameter table's, as in the tool and the element.
    (dict(fill=(70000, 128, 128)), ValueError, "fill must be 0 to 65535, got 70000"),
    (dict(view="equirect", fov=(361, 90)), ValueError, "fov must be 0 to 360, got 361"),
    (dict(lens_fov=400), ValueError, "lens_fov must be above 0 up to 360, got 400"),
    (dict(radius=-1), ValueError, "radius must be above 0 up to 32767, got -1"),
    (dict(radius=0), ValueError, "radius must be above 0 up to 32767, got 0"),
    (dict(lens="kb", focal=(0, 10)), ValueError, "focal must be above 0 up to 1e+06, got 0"),
    (dict(mode=18), ValueError, "mode must be 0 to 17, got 18"),
    (dict(mode=9, zoom=1001), ValueError, "zoom must be 0 to 1000, got 1001"),
    (dict(yaw=math.nan), ValueError, "yaw must be a finite number, got nan"),
    (dict(pitch=math.inf), ValueError, "pitch must be a finite number, got inf"),
]


@pytest.mark.parametrize("settings,error,message", BAD_SETTINGS, ids=[str(s[0]) for s in BAD_SETTINGS])
def test_bad_settings_are_refused_with_a_message(settings, error, message):
    with pytest.raises(error) as caught:
        wrp.Corrector(SOURCE, OUTPUT, **settings)
    assert message in str(caught.value)


REFUSALS = [
    (dict(fov=0), wrp.ViewFieldOfViewError),
    (dict(view="equirect", fov=(360, 181)), wrp.ViewFieldOfViewError),
    (dict(lens_fov=360), wrp.LensFieldOfViewError),
    (dict(lens="orthographic", lens_fov=200), wrp.LensFieldOfViewError),
    (dict(lens="kb", kb=(-0.5, 0, 0, 0), lens_fov=220), wrp.DistortionError),
    (dict(mode=13, view_point=(98, 50)), wrp.ViewError),
]


@pytest.mark.parametrize("settings,error", REFUSALS, ids=[str(r[0]) for r in REFUSALS])
def test_refusals_raise_the_status_by_name_and_leave_the_view(settings, error):
    frame = noise_frame(*SOURCE)
    with pytest.raises(error) as caught:
        wrp.Corrector(SOURCE, OUTPUT, **settings)
    assert isinstance(caught.value, wrp.Error)
    assert caught.value.status_name in str(caught.value) and caught.value.status < 0
    c = wrp.Corrector(SOURCE, OUTPUT, yaw=10)
    before, settings_before = c(frame), c.settings
    with pytest.raises(error):
        c.aim(**settings)
    assert c(frame).tobytes() == before.tobytes() and c.settings == settings_before


@pytest.mark.parametrize("kwargs,error", [
    (dict(output_size=(80, 40), capacity=(64, 48)), wrp.OutputExceedsCapacityError),
    (dict(output_size=(40, 30), capacity=(0, 48)), ValueError),
    (dict(output_size=(40, 30), threads=0), ValueError),
    (dict(output_size=(40, 30), format="rgb565"), ValueError),
    (dict(output_size=(40,)), ValueError),
    (dict(output_size="40x30"), TypeError),
])
def test_bad_sizes_and_options(kwargs, error):
    with pytest.raises(error):
        wrp.Corrector(SOURCE, **kwargs)
