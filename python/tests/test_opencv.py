"""With OpenCV: cv2's I420 layout in and out, and the Kannala-Brandt lens where cv2.fisheye puts its points."""

import numpy as np
import pytest

import wrp

cv2 = pytest.importorskip("cv2")

SOURCE, OUTPUT = (640, 480), (320, 240)
K = np.array([[190.0, 0, 322.3], [0, 188.0, 236.8], [0, 0, 1]])
D = np.array([0.03, -0.012, 0.004, -0.0006])


def test_cv2_frames_round_trip_and_the_lens_agrees_with_cv2_fisheye():
    # Flat view along the lens axis, 90 degrees: output pixel centre (x, y)
    # looks along ((x + 0.5 - W/2) / f, (y + 0.5 - H/2) / f, 1) with f = W/2.
    f = OUTPUT[0] / 2
    rng = np.random.default_rng(7)
    pixels = np.stack([rng.integers(20, OUTPUT[0] - 20, 12), rng.integers(20, OUTPUT[1] - 20, 12)], axis=1)
    rays = ((pixels + 0.5 - np.array(OUTPUT) / 2) / f).reshape(-1, 1, 2)
    where = cv2.fisheye.distortPoints(rays, K, D).reshape(-1, 2)

    picture = np.zeros((SOURCE[1], SOURCE[0], 3), np.uint8)
    for u, v in where:  # cv2's pixel centres are on integers
        cv2.circle(picture, (int(round(u)), int(round(v))), 2, (255, 255, 255), -1)
    i420 = cv2.cvtColor(picture, cv2.COLOR_BGR2YUV_I420)
    assert i420.shape == (SOURCE[1] * 3 // 2, SOURCE[0])

    c = wrp.Corrector(SOURCE, OUTPUT, lens="kb", focal=(K[0, 0], K[1, 1]), principal=(K[0, 2], K[1, 2]),
                      kb=tuple(D), lens_fov=180, fov=90)
    out = c(i420)
    assert out.shape == (OUTPUT[1] * 3 // 2, OUTPUT[0])
    back = cv2.cvtColor(out, cv2.COLOR_YUV2BGR_I420)
    assert back.shape == (OUTPUT[1], OUTPUT[0], 3)

    gray = back.min(axis=2)
    for x, y in pixels:
        assert gray[y, x] > 200, (x, y)
    # The dots, and little else: about 13 output pixels per dot at this scale.
    assert (gray > 200).sum() < 40 * len(pixels)
