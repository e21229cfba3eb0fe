"""What the module says about itself: its stubs, its modes and its names."""

import ast
import os
import pathlib
import subprocess

from conftest import noise_frame
import wrp

STUB = ast.parse((pathlib.Path(__file__).parents[1] / "wrp" / "_wrp.pyi").read_text())


def test_every_status_has_its_exception_in_the_stubs():
    stubbed = {n.name for n in STUB.body if isinstance(n, ast.ClassDef) and n.name.endswith("Error")}
    module = {name for name in dir(wrp) if isinstance(getattr(wrp, name), type)
              and issubclass(getattr(wrp, name), wrp.Error)}
    assert module == stubbed
    names = {getattr(wrp, name).status_name for name in module - {"Error"}}
    assert len(names) == len(module) - 1 and "WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY" in names
    assert wrp.OutputExceedsCapacityError.status_name == "WRPC_ERR_OUTPUT_EXCEEDS_CAPACITY"


def test_the_stubs_list_every_setting():
    settings = next(n for n in STUB.body if isinstance(n, ast.ClassDef) and n.name == "Settings")
    assert [a.target.id for a in settings.body if isinstance(a, ast.AnnAssign)] == list(wrp.SETTINGS)


def test_modes_by_name_are_modes_by_number():
    modes = wrp.modes()
    assert [m["mode"] for m in modes] == list(range(18))
    frame = noise_frame(160, 120)
    for m in modes[::3]:
        by_number = wrp.Corrector((160, 120), mode=m["mode"])
        by_name = wrp.Corrector((160, 120), mode=m["name"])
        assert by_name.output_size == by_number.output_size
        assert by_name(frame).tobytes() == by_number(frame).tobytes()
    assert modes[15]["parameters"] == ["zoom", "tilt", "pan"]
    assert set(wrp.LENSES) == {"equidistant", "equisolid", "orthographic", "stereographic", "kb", "ds", "eucm",
                               "unified", "fov", "polynomial"}


def test_the_package_tool_and_library_give_the_projects_version(tool):
    version = os.environ["WRP_VERSION"]  # the project's, from CMake
    assert wrp.__version__ == version
    said = subprocess.run([str(tool), "--version"], check=True, capture_output=True, text=True).stdout
    assert said == f"wrp {version}\n"
    assert wrp.Corrector.__module__ == "wrp"
