"""Builds the Python package wrp for pip and python3 -m build (pyproject.toml).

The package's Python files come from python/wrp/; the extension wrp._wrp and libwrp_camera.so.0, which it
loads from beside itself, come from a CMake build of this tree (tests, tool and plugin left out) in
build/pip/. Nothing is downloaded.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
BUILD_BASE = "build/pip"


def project_version():
    """The one version of the project: the top CMakeLists.txt's."""
    found = re.search(r"project\(wrp VERSION (\d+\.\d+\.\d+)", (ROOT / "CMakeLists.txt").read_text())
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        temp = pathlib.Path(self.build_temp).resolve()
        build, stage = temp / "cmake", temp / "stage"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), *generator, "-DCMAKE_BUILD_TYPE=Release",
                        "-DWRP_BUILD_TESTS=OFF", "-DWRP_BUILD_TOOLS=OFF", "-DWRP_BUILD_GSTREAMER=OFF",
                        "-DWRP_BUILD_PYTHON=ON", "-DWRP_PYTHON_BUNDLE_LIBRARY=ON", "-DWRP_PYTHON_INSTALL_DIR=.",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "wrp_python"], check=True)
        shutil.rmtree(stage, ignore_errors=True)
        subprocess.run(["cmake", "--install", str(build), "--prefix", str(stage), "--component", "python"],
                       check=True, stdout=subprocess.DEVNULL)
        installed = stage / "wrp"
        extension = pathlib.Path(self.get_ext_fullpath(ext.name))
        extension.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(next(installed.glob("_wrp*.so")), extension)
        # A wheel holds no symbolic links: the library goes in once, under the name the extension loads
        # (libwrp_camera.so.0, a link to the versioned file in the install).
        for link in installed.glob("libwrp_camera.so.*"):
            if link.is_symlink():
                shutil.copyfile(link.resolve(), extension.parent / link.name)


os.makedirs(ROOT / BUILD_BASE, exist_ok=True)
setup(
    version=project_version(),
    packages=["wrp"],
    package_dir={"": "python"},
    package_data={"wrp": ["*.pyi", "py.typed"]},
    ext_modules=[Extension("wrp._wrp", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
    zip_safe=False,
)
