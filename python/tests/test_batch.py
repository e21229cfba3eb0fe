"""wrp.batch on a Dask LocalCluster of two worker processes: the same files as `wrp batch`, byte for byte,
and a second run that skips what is done."""

import os
import subprocess

import numpy as np
import pytest
from dask.distributed import Client, LocalCluster

import wrp.batch

from conftest import noise_frame

OPTIONS = ["--view", "flat", "--fov", "100", "--yaw", "20", "--interp", "bilinear", "--threads", "1"]


def y4m(frames, width, height):
    return b"YUV4MPEG2 W%d H%d F25:1\n" % (width, height) + b"".join(b"FRAME\n" + f.tobytes() for f in frames)


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as c:
            yield c


@pytest.fixture
def archive(tmp_path):
    folder = tmp_path / "archive"
    folder.mkdir()
    for i in range(5):
        frames = [noise_frame(64, 48, seed=10 * i + k) for k in range(3)]
        (folder / ("clip%d.y4m" % i)).write_bytes(y4m(frames, 64, 48))
    (folder / "notes.y4m").write_bytes(b"not a stream\n")
    return folder


def test_dask_equals_wrp_batch_and_resumes(client, archive, tmp_path, tool):
    assert len(client.scheduler_info()["workers"]) == 2
    here = subprocess.run([str(tool), "batch", str(archive), "--out-dir", str(tmp_path / "here"), *OPTIONS],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    assert here.returncode == 1, here.stdout + here.stderr  # notes.y4m fails
    assert "5 done, 0 skipped, 1 failed" in here.stdout

    there = str(tmp_path / "there")
    results = wrp.batch.correct_files(client, [str(archive)], there, OPTIONS, tool=str(tool))
    names = ["clip%d.y4m" % i for i in range(5)]
    assert [os.path.basename(r.input) for r in results] == names + ["notes.y4m"]
    assert [r.outcome for r in results] == ["done"] * 5 + ["failed"]
    assert "not a Y4M stream" in results[-1].reason, results[-1].reason
    assert wrp.batch.summary(results).startswith("5 done, 0 skipped, 1 failed\n  failed: ")
    for i in range(5):
        name = "clip%d.y4m" % i
        assert (tmp_path / "there" / name).read_bytes() == (tmp_path / "here" / name).read_bytes(), name
    assert sorted(os.listdir(tmp_path / "there")) == ["clip%d.y4m" % i for i in range(5)]

    # A finished file is not done again; a missing one is.
    os.remove(tmp_path / "there" / "clip3.y4m")
    again = wrp.batch.correct_files(client, [str(archive)], str(tmp_path / "there"), OPTIONS, tool=str(tool))
    assert [r.outcome for r in again] == ["skipped"] * 3 + ["done", "skipped", "failed"]
    assert (tmp_path / "there" / "clip3.y4m").read_bytes() == (tmp_path / "here" / "clip3.y4m").read_bytes()


def test_files_of_takes_folders_as_the_tool_does(tmp_path):
    (tmp_path / "b.mp4").write_bytes(b"")
    (tmp_path / "a.mp4").write_bytes(b"")
    (tmp_path / ".hidden.mp4").write_bytes(b"")
    (tmp_path / "sub").mkdir()
    assert wrp.batch.files_of([str(tmp_path), "x.mkv"]) == [str(tmp_path / "a.mp4"), str(tmp_path / "b.mp4"),
                                                            "x.mkv"]
