#!/usr/bin/python3
"""How much the Python module adds to the camera library's own calls (not a test).

Times, in one process and interleaved, a 1080p frame corrected from Python
(wrp.Corrector, one thread) beside the same WRPC_Correct call made directly
(through ctypes, whose call costs about a microsecond), and a re-aim from
Python (Corrector.aim) beside WRPC_Configure of the same view. Prints
medians and the ratios Python / C.

  PYTHONPATH=build/python /usr/bin/python3 python/bench/bench_python.py [--rounds N] [--library build/libwrp_camera.so]
"""

import argparse
import ctypes
import os
import pathlib
import platform
import statistics
import time

import numpy as np

import wrp

WIDTH, HEIGHT = 1920, 1080
VIEW = dict(lens="equidistant", lens_fov=190, yaw=20, pitch=-30, fov=90)


class Image(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int32) for n in ("format", "width", "height", "strideY", "strideU", "strideV")] + \
               [(n, ctypes.c_void_p) for n in ("planeY", "planeU", "planeV")]


class Lens(ctypes.Structure):
    _fields_ = [("projection", ctypes.c_int32), ("reserved", ctypes.c_int32)] + \
               [(n, ctypes.c_double) for n in ("centerX", "centerY", "radius", "fovDegrees", "fx", "fy", "cx", "cy",
                                               "skew")] + [("k", ctypes.c_double * 4)] + \
               [(n, ctypes.c_double) for n in ("xi", "alpha", "beta", "omegaRadians")] + \
               [("tangential", ctypes.c_double * 2), ("affine", ctypes.c_double * 3),
                ("polynomial", ctypes.c_double * 8), ("inversePolynomial", ctypes.c_double * 20)]


assert ctypes.sizeof(Lens) == 408, "Lens is wrp_camera.h's WRPCLens"


class View(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("mount", ctypes.c_int32)] + \
               [(n, ctypes.c_double) for n in ("yawDegrees", "pitchDegrees", "rollDegrees", "hfovDegrees",
                                               "vfovDegrees", "elevationDegrees")] + \
               [(n, ctypes.c_int32) for n in ("mode", "centerX", "centerY", "radius", "radialScalePercent",
                                              "zoomPercent", "rotation")] + \
               [(n, ctypes.c_float) for n in ("viewXPercent", "viewYPercent", "tiltDegrees", "panDegrees")] + \
               [("reserved", ctypes.c_int32)]


assert ctypes.sizeof(View) == 104, "View is wrp_camera.h's WRPCView"


class Sampling(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int32) for n in ("interpolation", "fillY", "fillU", "fillV", "antialias")]


assert ctypes.sizeof(Sampling) == 20, "Sampling is wrp_camera.h's WRPCSampling"


def image(frame):
    """An I420 WRPCImage over a flat 1080p frame."""
    cw, ch = WIDTH // 2, HEIGHT // 2
    base = frame.ctypes.data
    return Image(1, WIDTH, HEIGHT, WIDTH, cw, cw, base, base + WIDTH * HEIGHT, base + WIDTH * HEIGHT + cw * ch)


class DirectCalls:
    """The same view through the C library's own functions."""

    def __init__(self, library, interpolation, yaw):
        self.lib = ctypes.CDLL(str(library))
        self.handle = ctypes.c_void_p()
        assert self.lib.WRPC_Create(WIDTH, HEIGHT, ctypes.byref(self.handle)) == 0
        self.lens, self.view, self.sampling = Lens(), View(), Sampling()
        self.lib.WRPC_DefaultLens(ctypes.byref(self.lens), WIDTH, HEIGHT)
        self.lib.WRPC_DefaultView(ctypes.byref(self.view))
        self.lib.WRPC_DefaultSampling(ctypes.byref(self.sampling))
        # As the module sets them: the field of view, and the focal length it fixes.
        self.lens.fovDegrees = VIEW["lens_fov"]
        self.lens.fx = self.lens.fy = self.lens.radius / (self.lens.fovDegrees * 3.14159265358979323846 / 360.0)
        self.lens.cx, self.lens.cy = self.lens.centerX - 0.5, self.lens.centerY - 0.5
        self.view.pitchDegrees, self.view.hfovDegrees = VIEW["pitch"], VIEW["fov"]
        self.sampling.interpolation = interpolation
        self.geometry = image(np.zeros(1, np.uint8))
        self.configure(yaw)

    def configure(self, yaw):
        self.view.yawDegrees = yaw
        g = ctypes.byref(self.geometry)
        assert self.lib.WRPC_Configure(self.handle, g, g, ctypes.byref(self.lens), ctypes.byref(self.view),
                                       ctypes.byref(self.sampling)) == 0

    def correct(self, src, dst):
        assert self.lib.WRPC_Correct(self.handle, ctypes.byref(src), ctypes.byref(dst)) == 0


def per_call(function, calls):
    start = time.perf_counter()
    for i in range(calls):
        function(i)
    return (time.perf_counter() - start) / calls


def compare(name, python, c, rounds, calls):
    """Medians over interleaved rounds, and their ratio."""
    py_times, c_times = [], []
    for _ in range(rounds):
        py_times.append(per_call(python, calls))
        c_times.append(per_call(c, calls))
    py_ms, c_ms = statistics.median(py_times) * 1e3, statistics.median(c_times) * 1e3
    print(f"{name:44s} python {py_ms:8.3f} ms   C {c_ms:8.3f} ms   python/C {py_ms / c_ms:6.3f}")


def cpu_name():
    for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return platform.processor()


def main():
    # build/python/wrp/__init__.py -> build/libwrp_camera.so
    default_library = pathlib.Path(wrp.__file__).resolve().parents[2] / "libwrp_camera.so"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--library", default=default_library if default_library.exists() else "libwrp_camera.so.0")
    args = parser.parse_args()
    print(f"{cpu_name()}, {os.cpu_count()} cores, {time.strftime('%Y-%m-%d', time.gmtime())}, wrp {wrp.__version__}, "
          f"1920x1080 I420, one thread")

    frame = np.random.default_rng(1).integers(0, 256, WIDTH * HEIGHT * 3 // 2, dtype=np.uint8)
    out = np.empty_like(frame)
    src, dst = image(frame), image(out)
    for interp, number in (("nearest", 0), ("bilinear", 1)):
        corrector = wrp.Corrector((WIDTH, HEIGHT), (WIDTH, HEIGHT), interp=interp, **VIEW)
        direct = DirectCalls(args.library, number, VIEW["yaw"])
        assert corrector(frame).tobytes() == (direct.correct(src, dst) or out).tobytes()
        compare(f"frame, {interp}, out= reused", lambda i: corrector(frame, out=out),
                lambda i: direct.correct(src, dst), args.rounds, 20)
        compare(f"frame, {interp}, a new output each frame", lambda i: corrector(frame),
                lambda i: direct.correct(src, dst), args.rounds, 20)
        yaws = [VIEW["yaw"] + (i % 10) for i in range(10)]
        compare(f"re-aim (yaw), {interp}", lambda i: corrector.aim(yaw=yaws[i % 10]),
                lambda i: direct.configure(yaws[i % 10]), args.rounds, 5)


if __name__ == "__main__":
    main()
