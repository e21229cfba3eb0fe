"""Shared pieces of the wrp module's tests: frames and the wrp tool."""

import os
import pathlib
import subprocess

import numpy as np
import pytest

import wrp

BUILD = pathlib.Path(__file__).resolve().parents[2] / "build"


def packed_bytes(width, height):
    """Bytes of a tightly packed 4:2:0 frame of any size."""
    return width * height + 2 * ((width + 1) // 2) * ((height + 1) // 2)


def noise_frame(width, height, seed=1):
    """A flat uint8 frame of random bytes: every source sample tells where it came from."""
    return np.random.default_rng(seed).integers(0, 256, packed_bytes(width, height), dtype=np.uint8)


@pytest.fixture(scope="session")
def tool():
    """The wrp tool of this build (CTest passes WRP_TOOL)."""
    path = pathlib.Path(os.environ.get("WRP_TOOL", BUILD / "tools" / "wrp"))
    assert path.exists(), f"the wrp tool is not built ({path}): the tests compare against it"
    return path


# Corrector settings -> the tool's options.
TOOL_OPTIONS = {
    "mode": "--mode", "view": "--view", "center": "--center", "radius": "--radius",
    "radial_scale": "--radial-scale", "zoom": "--zoom", "rotation": "--rotation", "view_point": "--view-point",
    "tilt": "--tilt", "pan": "--pan", "lens": "--lens", "lens_fov": "--lens-fov", "kb": "--kb",
    "focal": "--focal", "mount": "--mount", "yaw": "--yaw", "pitch": "--pitch", "roll": "--roll",
    "elevation": "--elevation",
    "fov": "--fov", "interp": "--interp", "antialias": "--antialias", "fill": "--fill", "threads": "--threads",
    "format": "--format",
}


def tool_arguments(settings):
    out = []
    for name, value in settings.items():
        if isinstance(value, bool):
            value = "true" if value else "false"
        if isinstance(value, (tuple, list)):
            value = ",".join(repr(v) for v in value)
        out += [TOOL_OPTIONS[name], str(value)]
    return out


def run_tool(tool, tmp_path, frame, source_size, output_size, settings, extra=()):
    """The tool's correction of one raw frame (bytes)."""
    src, dst = tmp_path / "in.yuv", tmp_path / "out.yuv"
    src.write_bytes(frame.tobytes())
    (w, h), (ow, oh) = source_size, output_size
    subprocess.run([str(tool), "correct", str(src), str(dst), "--size", f"{w}x{h}", "--out-size", f"{ow}x{oh}",
                    "--quiet", *tool_arguments(settings), *extra], check=True)
    return dst.read_bytes()


def correct(source_size, output_size, frame, **settings):
    return wrp.Corrector(source_size, output_size, **settings)(frame)
