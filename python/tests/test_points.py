"""Points without maps and calibration files: the module's point calls agree with the maps and
with the wrp tool, and calibration= gives the file's lens, fitted to the source with a warning."""

import pathlib
import subprocess

import numpy as np
import pytest

from conftest import noise_frame, run_tool
import wrp

SAMPLES = pathlib.Path(__file__).resolve().parents[2] / "samples" / "calibration"
DS = dict(view="flat", fov=110, yaw=25, pitch=-10, lens="ds", xi=-0.2, alpha=0.6, focal=60,
          principal=(99.5, 74.5), lens_fov=200)


def pixel_centres(width, height):
    x, y = np.meshgrid(np.arange(width) + 0.5, np.arange(height) + 0.5)
    return np.column_stack([x.ravel(), y.ravel()])


def test_output_points_are_the_tools_and_go_both_ways(tool):
    c = wrp.Corrector((200, 150), (96, 72), **DS)
    centres = pixel_centres(96, 72)
    source = c.output_to_source(centres)
    assert source.shape == (96 * 72, 2) and source.dtype == np.float64
    said = subprocess.run(
        [str(tool), "point", "--size", "200x150", "-o", "96x72", "--from", "output", "--to", "source",
         "--view", "flat", "--fov", "110", "--yaw", "25", "--pitch", "-10", "--lens", "ds", "--xi", "-0.2",
         "--alpha", "0.6", "--focal", "60", "--principal", "99.5,74.5", "--lens-fov", "200"],
        input="".join(f"{x} {y}\n" for x, y in centres), capture_output=True, text=True, check=True).stdout
    np.testing.assert_allclose(np.loadtxt(said.splitlines()), source, rtol=0, atol=1e-6)
    shown = ~np.isnan(source[:, 0])
    assert shown.sum() > 96 * 72 // 2
    back = c.source_to_output(source[shown])
    np.testing.assert_allclose(back, centres[shown], atol=0.05)
    rays = c.source_to_rays(source[shown])
    np.testing.assert_allclose(np.linalg.norm(rays, axis=1), 1.0, atol=1e-12)
    np.testing.assert_allclose(c.rays_to_source(rays), source[shown], atol=1e-3)
    assert np.isnan(c.source_to_rays([1.0, 1.0])).all()  # one point: outside the lens's circle


def test_aim_at_source_centres_the_point():
    c = wrp.Corrector((200, 150), (64, 48), **dict(DS, mount="ceiling"))
    yaw, pitch = c.aim_at_source(150.25, 40.5)
    c.aim(yaw=yaw, pitch=pitch)
    np.testing.assert_allclose(c.output_to_source([32.0, 24.0]), [150.25, 40.5], atol=0.01)


def test_point_calls_refuse_wrong_shapes_and_mode_views():
    c = wrp.Corrector((200, 150), **DS)
    with pytest.raises(ValueError, match="N x 3"):
        c.rays_to_source(np.zeros((4, 2)))
    with pytest.raises(TypeError):
        c.source_to_output("middle")
    with pytest.raises(wrp.ViewError):
        wrp.Corrector((200, 150), mode=3).source_to_rays([[100.0, 75.0]])


def test_calibration_gives_the_files_lens_fitted_to_the_source(tool, tmp_path):
    frame = noise_frame(320, 256)
    settings = dict(view="equirect", fov=(360, 100), calibration=SAMPLES / "camchain-ds-eucm.yaml", camera="cam1")
    with pytest.warns(UserWarning, match="made at 1280x1024, the source is 320x256"):
        c = wrp.Corrector((320, 256), (256, 72), **settings)
    ours = c(frame).tobytes()
    theirs = run_tool(tool, tmp_path, frame, (320, 256), (256, 72), dict(view="equirect", fov=(360, 100)),
                      extra=["--calibration", str(SAMPLES / "camchain-ds-eucm.yaml"), "--camera", "cam1"])
    assert ours == theirs


def test_calibration_refusals_name_the_file_line_and_field(tmp_path):
    bad = tmp_path / "bad.yaml"
    bad.write_text("cam0:\n  camera_model: ds\n  intrinsics: [0.1, 0.5]\n")
    with pytest.raises(ValueError, match=r"bad.yaml:3: cam0.intrinsics: has 2 numbers"):
        wrp.Corrector((320, 256), view="flat", calibration=bad)
    with pytest.raises(ValueError, match="another aspect ratio"):
        wrp.Corrector((320, 240), view="flat", calibration=SAMPLES / "camchain-ds-eucm.yaml")
    with pytest.raises(ValueError, match="no effect on mode 3"):
        wrp.Corrector((320, 256), mode=3, calibration=SAMPLES / "camchain-ds-eucm.yaml")
    with pytest.raises(ValueError, match="give calibration= too"):
        wrp.Corrector((320, 256), view="flat", camera="cam1")
