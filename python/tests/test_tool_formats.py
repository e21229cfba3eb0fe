"""The tool's formats against the module: raw frames of --format, Y4M colour spaces and PNG pictures in RGB."""

import subprocess

import cv2  # python3-opencv is one of the module suite's packages
import numpy as np
import pytest

from conftest import run_tool
import wrp

SOURCE, OUTPUT = (161, 121), (90, 64)
VIEW = dict(view="flat", yaw=20, pitch=-10, fov=150, interp="bilinear")
TOOL_VIEW = ["--view", "flat", "--yaw", "20", "--pitch", "-10", "--fov", "150", "--interp", "bilinear"]


def random_frame(name, size, seed=1):
    """A flat frame of `name` with every sample a valid value (10-bit formats 10 bits)."""
    rng = np.random.default_rng(seed)
    wide = name in ("p010", "i420-10", "i422-10", "i444-10", "gray16", "rgb48", "rgba64")
    samples = flat_samples(name, *size)
    frame = rng.integers(0, 1 << 16 if wide else 256, samples, dtype=np.uint16 if wide else np.uint8)
    if name in ("i420-10", "i422-10", "i444-10"):
        frame &= 0x3FF
    if name == "p010":
        frame &= 0xFFC0
    return frame


def flat_samples(name, width, height):
    cw, ch = (width + 1) // 2, (height + 1) // 2
    luma = width * height
    return {
        "i420": luma + 2 * cw * ch, "nv12": luma + 2 * cw * ch, "p010": luma + 2 * cw * ch,
        "i420-10": luma + 2 * cw * ch, "nv16": luma + 2 * cw * height, "i422": luma + 2 * cw * height,
        "i422-10": luma + 2 * cw * height, "i444": 3 * luma, "i444-10": 3 * luma, "yuy2": 4 * cw * height,
        "uyvy": 4 * cw * height, "gray": luma, "gray16": luma, "rgb": 3 * luma, "bgr": 3 * luma,
        "rgba": 4 * luma, "rgb48": 3 * luma, "rgba64": 4 * luma,
    }[name]


@pytest.mark.parametrize("name", ["nv16", "i422", "i444", "yuy2", "uyvy", "p010", "i420-10", "i422-10",
                                  "i444-10", "gray", "gray16", "rgb", "bgr", "rgba", "rgb48"])
def test_raw_frames_of_every_format_are_what_the_module_gives(tool, tmp_path, name):
    frame = random_frame(name, SOURCE)
    got = run_tool(tool, tmp_path, frame, SOURCE, OUTPUT, {}, extra=["--format", name, *TOOL_VIEW])
    want = wrp.Corrector(SOURCE, OUTPUT, format=name, **VIEW)(frame)
    assert got == want.tobytes()


Y4M_SPACES = [("C422", "i422"), ("C444", "i444"), ("C420p10", "i420-10"), ("C422p10", "i422-10"),
              ("C444p10", "i444-10"), ("Cmono", "gray"), ("Cmono16", "gray16")]


@pytest.mark.parametrize("space,name", Y4M_SPACES)
def test_y4m_colour_spaces_keep_their_format(tool, tmp_path, space, name):
    frames = [random_frame(name, SOURCE, seed) for seed in (1, 2)]
    src, dst = tmp_path / "in.y4m", tmp_path / "out.y4m"
    src.write_bytes(f"YUV4MPEG2 W{SOURCE[0]} H{SOURCE[1]} F25:1 {space}\n".encode() +
                    b"".join(b"FRAME\n" + f.tobytes() for f in frames))
    subprocess.run([str(tool), "correct", str(src), str(dst), "--out-size", f"{OUTPUT[0]}x{OUTPUT[1]}", "--quiet",
                    *TOOL_VIEW], check=True)
    header, *body = dst.read_bytes().split(b"FRAME\n")
    assert space.encode() in header.split() and f"W{OUTPUT[0]}".encode() in header.split()
    c = wrp.Corrector(SOURCE, OUTPUT, format=name, **VIEW)
    assert body == [c(f).tobytes() for f in frames]


@pytest.mark.parametrize("depth", [8, 16])
def test_png_pictures_are_corrected_in_rgb_at_their_depth(tool, tmp_path, depth):
    dtype = np.uint8 if depth == 8 else np.uint16
    rng = np.random.default_rng(depth)
    bgr = rng.integers(0, 1 << depth, (SOURCE[1], SOURCE[0], 3), dtype=dtype)
    bgr = cv2.GaussianBlur(bgr, (5, 5), 1.5)
    src, dst = tmp_path / "in.png", tmp_path / "out.png"
    assert cv2.imwrite(str(src), bgr)
    subprocess.run([str(tool), "correct", str(src), str(dst), "--out-size", f"{OUTPUT[0]}x{OUTPUT[1]}", "--quiet",
                    *TOOL_VIEW], check=True)
    out = cv2.imread(str(dst), cv2.IMREAD_UNCHANGED)
    assert out.dtype == dtype and out.shape == (OUTPUT[1], OUTPUT[0], 3)
    rgb = np.ascontiguousarray(bgr[:, :, ::-1])
    want = wrp.Corrector(SOURCE, OUTPUT, format="rgb" if depth == 8 else "rgb48", **VIEW)(rgb)
    # No YUV round trip: the tool's picture is the module's RGB correction exactly.
    assert out[:, :, ::-1].tobytes() == want.tobytes()
    if depth == 16:
        assert (out & 0xFF).any()  # the low bytes are kept


def test_grey_png_stays_grey(tool, tmp_path):
    grey = np.random.default_rng(3).integers(0, 256, (SOURCE[1], SOURCE[0]), dtype=np.uint8)
    src, dst = tmp_path / "in.png", tmp_path / "out.png"
    assert cv2.imwrite(str(src), grey)
    subprocess.run([str(tool), "correct", str(src), str(dst), "--out-size", f"{OUTPUT[0]}x{OUTPUT[1]}", "--quiet",
                    *TOOL_VIEW], check=True)
    out = cv2.imread(str(dst), cv2.IMREAD_UNCHANGED)
    assert out.shape == (OUTPUT[1], OUTPUT[0])
    assert out.tobytes() == wrp.Corrector(SOURCE, OUTPUT, format="gray", **VIEW)(grey).tobytes()
