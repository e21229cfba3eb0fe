"""Re-aiming: many times without memory growth, and never a torn frame while other threads correct."""

import gc
import os
import threading
import time
import tracemalloc

import numpy as np

from conftest import noise_frame
import wrp

SOURCE, OUTPUT = (320, 240), (256, 192)


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_a_thousand_re_aims_do_not_grow_memory():
    frame = noise_frame(*SOURCE)
    c = wrp.Corrector(SOURCE, OUTPUT, interp="bilinear", threads=2)
    out = c(frame)
    for yaw in range(50):  # both handles made, the allocator settled
        c.aim(yaw=yaw)
        c(frame, out=out)
    gc.collect()
    tracemalloc.start()
    rss_before = resident_bytes()
    traced_before = tracemalloc.get_traced_memory()[0]
    for step in range(1000):
        c.aim(yaw=step % 90 - 45, pitch=step % 30)
        c(frame, out=out)
    gc.collect()
    traced_growth = tracemalloc.get_traced_memory()[0] - traced_before
    rss_growth = resident_bytes() - rss_before
    tracemalloc.stop()
    assert traced_growth < 16 * 1024, traced_growth
    assert rss_growth < 1024 * 1024, rss_growth  # one leaked map of this size would be 1.4 MB


def test_a_re_aim_changes_only_what_it_names():
    c = wrp.Corrector(SOURCE, OUTPUT, lens="equisolid", yaw=10, pitch=5, fov=80)
    c.aim(yaw=25)
    assert c.settings == dict(lens="equisolid", yaw=25, pitch=5, fov=80)
    c.aim(pitch=None)  # back to the default
    assert c.settings == dict(lens="equisolid", yaw=25, fov=80)
    frame = noise_frame(*SOURCE, seed=2)
    fresh = wrp.Corrector(SOURCE, OUTPUT, lens="equisolid", yaw=25, fov=80)
    assert c(frame).tobytes() == fresh(frame).tobytes()
    c.aim(mode=15, tilt=20)  # a mode drops the view's settings
    assert c.settings == dict(mode=15, tilt=20)
    assert c(frame).tobytes() == wrp.Corrector(SOURCE, OUTPUT, mode=15, tilt=20)(frame).tobytes()
    c.aim(view="equirect")
    assert c.settings == dict(view="equirect")


def test_frames_are_never_torn_by_a_re_aim_on_another_thread():
    frame = noise_frame(*SOURCE, seed=3)
    views = [dict(yaw=-30, pitch=0, interp="bilinear"), dict(yaw=30, pitch=20, interp="bilinear")]
    expected = [wrp.Corrector(SOURCE, OUTPUT, **v)(frame).tobytes() for v in views]
    c = wrp.Corrector(SOURCE, OUTPUT, threads=3, **views[0])
    stop = threading.Event()
    torn, counts = [], [0, 0]

    def correct():
        out = np.empty_like(c(frame))
        while not stop.is_set():
            got = c(frame, out=out).tobytes()
            if got in expected:
                counts[expected.index(got)] += 1
            else:
                torn.append(got)

    workers = [threading.Thread(target=correct) for _ in range(3)]
    for w in workers:
        w.start()
    for step in range(200):
        c.aim(**views[(step + 1) % 2])
        # Some frame through each view, however the threads are scheduled.
        frames = sum(counts) + len(torn)
        deadline = time.monotonic() + 10
        while sum(counts) + len(torn) == frames and time.monotonic() < deadline:
            time.sleep(0.0002)
    stop.set()
    for w in workers:
        w.join()
    assert not torn
    assert counts[0] > 0 and counts[1] > 0
