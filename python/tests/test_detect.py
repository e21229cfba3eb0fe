"""wrp.detect_circle on rendered fisheye frames whose circle is known, and the tool agreeing with it."""

import subprocess

import numpy as np
import pytest

import wrp

WIDTH, HEIGHT = 800, 450
CENTER, RADIUS = (412.3, 221.6), 252.4  # cut at the top and bottom


def fisheye(center=CENTER, radius=RADIUS, dark_from=None, dark_to=None, seed=1):
    """A textured disc on a dark, noisy surround, its rim anti-aliased by 4 x 4 samples a pixel."""
    rng = np.random.default_rng(seed)
    offsets = (np.arange(4) + 0.5) / 4
    xs = (np.arange(WIDTH)[:, None] + offsets).ravel()
    ys = (np.arange(HEIGHT)[:, None] + offsets).ravel()
    x, y = np.meshgrid(xs, ys)
    dx, dy = x - center[0], y - center[1]
    phi = np.arctan2(dy, dx) % (2 * np.pi)
    r = np.hypot(dx, dy) / radius
    scene = 120 + 40 * np.sign(np.sin(9 * phi + rng.uniform(0, 6)) * np.sin(12 * r)) + 20 * np.cos(3 * phi)
    scene *= 1 - 0.4 * r * r  # vignetting
    if dark_from is not None:
        scene[(phi >= np.radians(dark_from)) & (phi < np.radians(dark_to))] = 16
    luma = np.where(r < 1, scene, 16.0).reshape(HEIGHT, 4, WIDTH, 4).mean(axis=(1, 3))
    return np.clip(luma + rng.normal(0, 2, luma.shape), 0, 255).astype(np.uint8)


def assert_circle(found, center=CENTER, radius=RADIUS):
    assert np.hypot(found["center"][0] - center[0], found["center"][1] - center[1]) <= 1.0, found
    assert abs(found["radius"] - radius) <= max(1.0, 0.003 * radius), found
    assert 0.25 <= found["confidence"] <= 1.0


def test_finds_the_circle_in_a_plane_or_frames():
    luma = fisheye()
    assert_circle(wrp.detect_circle(luma))
    # Rows of any stride: a packed I420 frame's luma rows, and the plane upside down.
    packed = np.zeros((HEIGHT * 3 // 2, WIDTH), np.uint8)
    packed[:HEIGHT] = luma
    assert_circle(wrp.detect_circle(packed[:HEIGHT]))
    assert_circle(wrp.detect_circle(luma[::-1]), center=(CENTER[0], HEIGHT - CENTER[1]))
    # A BGR picture is read by its green.
    bgr = np.random.default_rng(5).integers(0, 256, (HEIGHT, WIDTH, 3), dtype=np.uint8)
    bgr[:, :, 1] = luma
    assert wrp.detect_circle(bgr) == wrp.detect_circle(luma)
    # Each frame lit on one half of the rim only; together they show all of it.
    halves = [fisheye(dark_from=0, dark_to=200), fisheye(dark_from=180, dark_to=360, seed=2)]
    both = wrp.detect_circle(halves)
    assert_circle(both)
    assert both["confidence"] > 0.9
    for half in halves:
        try:
            assert wrp.detect_circle(half)["confidence"] < 0.6
        except wrp.NoCircleError:
            pass


def test_agrees_with_the_tool(tool, tmp_path):
    luma = fisheye()
    frame = np.concatenate([luma.ravel(), np.full(WIDTH * HEIGHT // 2, 128, np.uint8)])
    (tmp_path / "in.y4m").write_bytes(f"YUV4MPEG2 W{WIDTH} H{HEIGHT} F25:1 C420jpeg\nFRAME\n".encode() + frame.tobytes())
    line = subprocess.run([str(tool), "detect", "in.y4m"], cwd=tmp_path, capture_output=True, text=True, check=True)
    found = wrp.detect_circle(luma)
    x, y, r = (f"{v:.2f}".rstrip("0").rstrip(".") for v in (*found["center"], found["radius"]))
    assert line.stdout == f"--center {x},{y} --radius {r}\n"


def test_refusals():
    with pytest.raises(wrp.NoCircleError):
        wrp.detect_circle(np.random.default_rng(3).integers(0, 256, (HEIGHT, WIDTH), dtype=np.uint8))
    with pytest.raises(wrp.SizeError):
        wrp.detect_circle(np.zeros((20, 20), np.uint8))
    with pytest.raises(TypeError):
        wrp.detect_circle(fisheye().astype(np.float32))
    with pytest.raises(TypeError):
        wrp.detect_circle("frame.png")
    with pytest.raises(ValueError):
        wrp.detect_circle(np.zeros((HEIGHT, WIDTH, 4), np.uint8))
    with pytest.raises(ValueError):
        wrp.detect_circle(fisheye()[:, ::2])  # samples of a row apart
    with pytest.raises(ValueError):
        wrp.detect_circle([fisheye(), fisheye()[:-2]])
    with pytest.raises(ValueError):
        wrp.detect_circle([])


def packed(luma):
    """An I420 frame of the luma plane, grey chroma."""
    return np.concatenate([luma.ravel(), np.full(WIDTH * HEIGHT // 2, 128, np.uint8)])


@pytest.mark.parametrize("target", [dict(view="flat", fov=120), dict(mode="radial")])
def test_corrector_circle_auto(target):
    frame = packed(fisheye())
    c = wrp.Corrector((WIDTH, HEIGHT), circle="auto", **target)
    out = c(frame)
    settings = c.settings
    assert "circle" not in settings
    found = dict(center=settings["center"], radius=settings["radius"], confidence=1.0)
    assert_circle(found)
    if "mode" in target:
        assert all(isinstance(v, int) for v in (*settings["center"], settings["radius"]))
    given = wrp.Corrector((WIDTH, HEIGHT), center=settings["center"], radius=settings["radius"], **target)
    assert given(frame).tobytes() == out.tobytes()
    # Found once: a later frame with another circle changes nothing.
    c(packed(fisheye(center=(CENTER[0] + 30, CENTER[1]))))
    assert c.settings == settings


def test_corrector_circle_auto_without_a_circle():
    c = wrp.Corrector((WIDTH, HEIGHT), view="flat", circle="auto")
    noise = np.random.default_rng(4).integers(0, 256, WIDTH * HEIGHT * 3 // 2, dtype=np.uint8)
    with pytest.raises(wrp.NoCircleError):
        c(noise)
    assert c.settings["circle"] == "auto"  # the next frame is searched again
    c(packed(fisheye()))
    assert_circle(dict(center=c.settings["center"], radius=c.settings["radius"], confidence=1.0))
