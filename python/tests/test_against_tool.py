"""The module's frames equal the wrp tool's, byte for byte: modes and camera views."""

import pytest

from conftest import noise_frame, run_tool
import wrp

SOURCE = (320, 240)

# (output size, settings): each mode family with its parameters, and camera
# views over every lens, view kind, mount and sampling.
CASES = [
    ((480, 120), dict(mode=0, rotation=5, radial_scale=30)),
    ((480, 120), dict(mode="panorama-reversed", center=(150, 110), radius=100)),
    ((360, 180), dict(mode=3, zoom=80)),
    ((360, 180), dict(mode=5)),
    ((320, 240), dict(mode=6, center=(170, 125), radius=110)),
    ((320, 240), dict(mode=9, zoom=60, radial_scale=40)),
    ((320, 240), dict(mode=12, view_point=(30, 60))),
    ((320, 240), dict(mode=13, view_point=(70, 20), zoom=120)),
    ((320, 240), dict(mode=14)),
    ((320, 240), dict(mode=15, tilt=30, pan=20)),
    ((320, 240), dict(mode=16, tilt=-45, pan=200)),
    ((320, 240), dict(mode=17, tilt=10.5, pan=-30)),
    ((256, 192), dict(view="flat", lens="equidistant", lens_fov=190, yaw=20, pitch=-30, fov=90,
                      interp="bilinear", fill=(16, 128, 128))),
    ((256, 128), dict(view="equirect", lens="equisolid", fov=(180, 90), pitch=-20)),
    ((256, 128), dict(view="cylindrical", lens="orthographic", fov=(200, 80), roll=10, interp="bilinear")),
    ((200, 150), dict(view="flat", lens="stereographic", lens_fov=220, roll=-35, yaw=-60, fill=(0, 0, 255))),
    ((240, 160), dict(view="flat", lens="kb", kb=(0.02, -0.01, 0.003, -0.0005), focal=(70, 72), yaw=15)),
    ((256, 96), dict(view="equirect", mount="ceiling", fov=(360, 60), pitch=-30, interp="bilinear")),
    ((288, 64), dict(view="equirect", mount="ceiling", fov=(360, 80), elevation=-40)),
    ((240, 180), dict(view="flat", mount="ceiling", yaw=30, elevation=-25, interp="bilinear")),
    ((240, 180), dict(view="flat", center=(150.5, 118.25), radius=105.5, fov=(100, 80), threads=3)),
    ((240, 180), dict(view="flat", format="nv12", yaw=-40, interp="bilinear")),
    ((64, 48), dict(view="flat", fov=150, yaw=20, interp="nearest", antialias=True)),
    ((320, 240), dict(mode=15, tilt=25, pan=-10, format="nv12", threads=2)),
]


def case_id(case):
    return "-".join(f"{k}={v}" for k, v in case[1].items() if k in ("mode", "view", "lens", "format"))


@pytest.mark.parametrize("output_size,settings", CASES, ids=[case_id(c) for c in CASES])
def test_equals_the_tool(tool, tmp_path, output_size, settings):
    frame = noise_frame(*SOURCE, seed=len(settings))
    ours = wrp.Corrector(SOURCE, output_size, **settings)(frame)
    assert ours.tobytes() == run_tool(tool, tmp_path, frame, SOURCE, output_size, settings)


@pytest.mark.parametrize("mode,settings", [(0, dict(zoom=90)), (9, {}), (16, dict(tilt=35, pan=60))])
def test_modes_equal_the_four_function_library(tool, tmp_path, mode, settings):
    """The tool's --library wrp corrects through wrp.h, whose maps the modes share."""
    frame = noise_frame(*SOURCE, seed=mode)
    c = wrp.Corrector(SOURCE, mode=mode, **settings)
    expected = run_tool(tool, tmp_path, frame, SOURCE, c.output_size, dict(mode=mode, **settings),
                        extra=("--library", "wrp"))
    assert c(frame).tobytes() == expected


def test_default_output_sizes_follow_the_mode_family():
    assert wrp.Corrector(SOURCE, mode=0).output_size == (480, 120)
    assert wrp.Corrector(SOURCE, mode=4).output_size == (360, 180)
    assert wrp.Corrector(SOURCE, mode=15).output_size == SOURCE
    assert wrp.Corrector(SOURCE, view="equirect").output_size == SOURCE
    # The tool's and the element's rule, from the library: even sides.
    assert wrp.Corrector((321, 241), view="flat").output_size == (320, 240)
    assert wrp.Corrector((321, 241), mode=3).output_size == (360, 180)


@pytest.mark.parametrize("settings", [dict(mode=9), dict(view="flat", yaw=10, interp="bilinear"),
                                      dict(view="equirect", format="nv12", fov=(180, 120))])
def test_odd_sources_equal_the_tool(tool, tmp_path, settings):
    source, output = (321, 239), (250, 186)
    frame = noise_frame(*source, seed=9)
    ours = wrp.Corrector(source, output, **settings)(frame)
    assert ours.tobytes() == run_tool(tool, tmp_path, frame, source, output, settings)
