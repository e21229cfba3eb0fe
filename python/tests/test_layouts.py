"""Layouts: every rectangle is the single view of its settings, aim(view=k) re-aims one view alone, tours."""

import numpy as np
import pytest

from conftest import noise_frame
import wrp

SOURCE, OUTPUT = (200, 150), (128, 96)
COMMON = dict(mount="ceiling", pitch=-30, fov=80, interp="bilinear", threads=2)


def planes(frame, width, height):
    """Y, U, V of a packed I420 frame as 2-D arrays."""
    y = frame[: width * height].reshape(height, width)
    u = frame[width * height : width * height * 5 // 4].reshape(height // 2, width // 2)
    v = frame[width * height * 5 // 4 :].reshape(height // 2, width // 2)
    return y, u, v


def rectangle(frame, x, y, w, h):
    return [p[r0 : r0 + rh, c0 : c0 + cw] for p, (c0, r0, cw, rh) in
            zip(planes(frame, *OUTPUT), [(x, y, w, h), (x // 2, y // 2, w // 2, h // 2), (x // 2, y // 2, w // 2, h // 2)])]


def single(frame, size, **settings):
    return planes(wrp.Corrector(SOURCE, size, **{**COMMON, **settings})(frame), *size)


def expect_view(frame, out, rect, **settings):
    x, y, w, h = rect
    for got, want in zip(rectangle(out, x, y, w, h), single(frame, (w, h), **settings)):
        np.testing.assert_array_equal(got, want)


def test_a_2x2_layout_is_its_four_views_and_one_view_re_aims_alone():
    frame = noise_frame(*SOURCE)
    c = wrp.Corrector(SOURCE, OUTPUT, layout="2x2", yaw=20, **COMMON)
    out = c(frame)
    quadrants = [(k % 2 * 64, k // 2 * 48, 64, 48) for k in range(4)]
    for k, rect in enumerate(quadrants):
        expect_view(frame, out, rect, yaw=20 + 90 * k - (360 if k == 3 else 0))

    c.aim(view=1, yaw=-100, fov=60)
    again = c(frame)
    expect_view(frame, again, quadrants[1], yaw=-100, fov=60)
    for k in (0, 2, 3):
        for a, b in zip(rectangle(out, *quadrants[k]), rectangle(again, *quadrants[k])):
            np.testing.assert_array_equal(a, b)
    assert c.view_settings[1] == {"yaw": -100, "fov": 60}

    # The base settings move every view; view 1 keeps its own yaw and fov.
    c.aim(pitch=-40)
    moved = c(frame)
    expect_view(frame, moved, quadrants[0], yaw=20, pitch=-40)
    expect_view(frame, moved, quadrants[1], yaw=-100, fov=60, pitch=-40)
    c.aim(view=1, yaw=None, fov=None)
    expect_view(frame, c(frame), quadrants[1], yaw=110, pitch=-40)


def test_a_list_of_views():
    frame = noise_frame(*SOURCE)
    views = "x=0 y=0 width=80 height=96 yaw=-45 kind=equirect hfov=120; x=80 y=16 width=48 height=64 yaw=60"
    out = wrp.Corrector(SOURCE, OUTPUT, views=views, **COMMON)(frame)
    expect_view(frame, out, (0, 0, 80, 96), view="equirect", yaw=-45, fov=120)
    expect_view(frame, out, (80, 16, 48, 64), yaw=60)


@pytest.mark.parametrize("settings, aim, error", [
    (dict(layout="3x3"), None, ValueError),
    (dict(layout="2x2", mode=0), None, ValueError),
    (dict(views="width=64 height=48 yaw=east"), None, ValueError),
    (dict(views="width=64 height=48; x=32 width=64 height=48"), None, wrp.LayoutError),
    (dict(layout="2x2"), dict(view=4, yaw=0), IndexError),
    (dict(layout="2x2"), dict(view=0, lens_fov=100), TypeError),
    (dict(), dict(view=0, yaw=0), ValueError),
    (dict(layout="2x2"), dict(view=0, fov=500), ValueError),
])
def test_refusals(settings, aim, error):
    with pytest.raises(error):
        c = wrp.Corrector(SOURCE, OUTPUT, **settings)
        c.aim(**aim)


def test_tours_dwell_then_move_the_shorter_way():
    presets = [(170, -30, 60), (-170, -50, 80)]
    assert wrp.tour_view(presets, 2, 1, 1.0) == {"yaw": 170, "pitch": -30, "fov": 60}
    half = wrp.tour_view(presets, 2, 1, 2.5)
    assert abs(abs(half["yaw"]) - 180) < 1e-9 and half["pitch"] == pytest.approx(-40)
    assert wrp.tour_view(presets, 2, 1, 3.0)["yaw"] == pytest.approx(-170)
    with pytest.raises(ValueError):
        wrp.tour_view([], 2, 1, 0)
    with pytest.raises(wrp.SizeError):
        wrp.tour_view(presets, 2, 1, -1.0)
