"""Frame forms, formats, odd sizes, out= and threads: the same bytes whichever way a frame comes."""

import numpy as np
import pytest

from conftest import noise_frame, packed_bytes
import wrp

VIEW = dict(view="flat", yaw=25, pitch=-10, fov=100, interp="bilinear")


def planes(flat, width, height, semi_planar=False):
    """The planes of a packed frame, as views of it."""
    cw, ch = (width + 1) // 2, (height + 1) // 2
    y = flat[: width * height].reshape(height, width)
    chroma = flat[width * height:]
    if semi_planar:
        return (y, chroma.reshape(ch, 2 * cw))
    return (y, chroma[: cw * ch].reshape(ch, cw), chroma[cw * ch:].reshape(ch, cw))


@pytest.mark.parametrize("source,output", [((320, 240), (200, 150)), ((321, 241), (201, 151)), ((64, 3), (3, 1))])
@pytest.mark.parametrize("format", ["i420", "nv12"])
def test_packed_and_planes_agree(source, output, format):
    frame = noise_frame(*source)
    c = wrp.Corrector(source, output, format=format, **VIEW)
    flat = c(frame)
    assert flat.shape == (packed_bytes(*output),)
    semi = format == "nv12"
    by_planes = c(planes(frame, *source, semi))
    assert isinstance(by_planes, tuple)
    assert np.concatenate([p.ravel() for p in by_planes]).tobytes() == flat.tobytes()
    if source[0] % 2 == 0 and source[1] % 2 == 0:
        image = c(frame.reshape(source[1] * 3 // 2, source[0]))
        expected_shape = (output[1] * 3 // 2, output[0]) if output[0] % 2 == 0 and output[1] % 2 == 0 else flat.shape
        assert image.shape == expected_shape and image.tobytes() == flat.tobytes()
    if semi:  # chroma pairs as a (H/2, W/2, 2) array
        y, uv = planes(frame, *source, True)
        pairs = c((y, uv.reshape(uv.shape[0], -1, 2)))
        assert pairs[1].tobytes() == by_planes[1].tobytes()


def swap_chroma(flat, width, height, semi_planar):
    """I420 <-> YV12 (the two planes) or NV12 <-> NV21 (each pair)."""
    out = flat.copy()
    n = width * height
    if semi_planar:
        out[n::2], out[n + 1::2] = flat[n + 1::2], flat[n::2]
        return out
    c = ((width + 1) // 2) * ((height + 1) // 2)
    out[n:n + c], out[n + c:] = flat[n + c:], flat[n:n + c]
    return out


@pytest.mark.parametrize("base,swapped,semi", [("i420", "yv12", False), ("nv12", "nv21", True)])
def test_swapped_chroma_formats_carry_the_same_planes(base, swapped, semi):
    source, output = (160, 120), (130, 90)
    frame = noise_frame(*source, seed=3)
    expected = wrp.Corrector(source, output, format=base, **VIEW)(frame)
    got = wrp.Corrector(source, output, format=swapped, **VIEW)(swap_chroma(frame, *source, semi))
    assert swap_chroma(got, *output, semi).tobytes() == expected.tobytes()


def test_nv12_chroma_is_i420_chroma_interleaved():
    source, output = (161, 121), (99, 77)
    frame = noise_frame(*source, seed=4)
    y, u, v = planes(frame, *source)
    nv12 = np.concatenate([y.ravel(), np.stack([u, v], axis=-1).ravel()])
    i420_out = wrp.Corrector(source, output, format="i420", **VIEW)((y, u, v))
    nv12_out = wrp.Corrector(source, output, format="nv12", **VIEW)(nv12)
    oy, ouv = planes(nv12_out, *output, True)
    assert oy.tobytes() == i420_out[0].tobytes()
    assert ouv[:, 0::2].tobytes() == i420_out[1].tobytes() and ouv[:, 1::2].tobytes() == i420_out[2].tobytes()


@pytest.mark.parametrize("threads", [2, 3, 7, 64])
@pytest.mark.parametrize("settings", [VIEW, dict(mode=16, tilt=20, pan=30)])
def test_bands_on_threads_equal_one_thread(threads, settings):
    source, output = (320, 240), (250, 187)  # odd height: the last band is odd
    frame = noise_frame(*source, seed=threads)
    one = wrp.Corrector(source, output, **settings)(frame)
    many = wrp.Corrector(source, output, threads=threads, **settings)
    assert many.threads == threads
    assert many(frame).tobytes() == one.tobytes()


def test_out_is_written_and_returned():
    source, output = (320, 240), (200, 150)
    frame = noise_frame(*source, seed=5)
    c = wrp.Corrector(source, output, **VIEW)
    expected = c(frame)
    out = np.full(expected.shape, 7, np.uint8)
    assert c(frame, out=out) is out
    assert out.tobytes() == expected.tobytes()
    out_planes = [np.zeros((150, 200), np.uint8), np.zeros((75, 100), np.uint8), np.zeros((75, 100), np.uint8)]
    assert c(frame, out=out_planes) is out_planes  # a list of planes works as a tuple does
    assert np.concatenate([p.ravel() for p in out_planes]).tobytes() == expected.tobytes()


def test_read_only_frames_are_accepted():
    frame = noise_frame(160, 120)
    frame.flags.writeable = False
    assert wrp.Corrector((160, 120), **VIEW)(frame).shape == frame.shape
