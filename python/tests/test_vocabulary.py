"""The module's keywords and names against the front ends' tables (src/frontend), as the tool and the
element are checked against them: one set of names, ranges and defaults."""

import json
import os
import subprocess

import pytest

from conftest import noise_frame
import wrp

TABLE = os.environ.get("WRP_FRONTEND_TABLE")
assert TABLE, "the tests need the table dump (CTest passes WRP_FRONTEND_TABLE)"
TABLES = json.loads(subprocess.run([TABLE], check=True, capture_output=True, text=True).stdout)
ROWS = TABLES["parameters"]
SOURCE = (64, 48)


def keyword(row):
    return row["name"].replace("-", "_")


def names(table):
    return tuple(name for _, name in TABLES["names"][table])


def test_names_and_keywords_are_the_tables():
    # The table's keywords, then the calibration file's (a path and a camera's name: no table type) and
    # the layouts' (a layout's name, a list of views).
    assert wrp.SETTINGS == tuple(keyword(r) for r in ROWS) + ("calibration", "camera", "layout", "views")
    assert (wrp.LENSES, wrp.VIEWS, wrp.MOUNTS, wrp.INTERPOLATIONS, wrp.FORMATS) == (
        names("lens"), names("view"), names("mount"), names("interpolation"), names("format"))
    modes = wrp.modes()
    assert [(m["mode"], m["name"]) for m in modes] == [tuple(n) for n in TABLES["names"]["mode"]]
    for m in modes:
        readers = [keyword(r) for r in ROWS if not r["target"] and r["modes"] >> m["mode"] & 1]
        assert m["parameters"] == readers, m["name"]


def test_older_mode_names_are_taken():
    frame = noise_frame(*SOURCE)
    for value, alias in TABLES["aliases"]["mode"]:
        assert wrp.Corrector(SOURCE, mode=alias)(frame).tobytes() == wrp.Corrector(SOURCE, mode=value)(frame).tobytes()


def settings_reading(row, value):
    """Settings of a target that reads the row, with the row at `value`."""
    settings = {}
    if not row["target"]:
        readers = [m for m in range(18) if row["modes"] >> m & 1]
        if readers:
            settings["mode"] = readers[0]
    settings[keyword(row)] = value if row["count"] == 1 else (value,) * row["count"]
    return settings


NUMERIC = [r for r in ROWS if r["names"] == ""]


@pytest.mark.parametrize("row", NUMERIC, ids=[r["name"] for r in NUMERIC])
def test_keyword_ranges_are_the_tables(row):
    whole = row["type"] == 0
    low = row["min"] + 1 if row["above_min"] else row["min"]
    for inside in (low, row["max"]):
        value = int(inside) if whole else float(inside)
        try:
            wrp.Corrector(SOURCE, **settings_reading(row, value))
        except wrp.Error:
            pass  # the library may refuse a combination; the keyword's range took it
        except ValueError as error:
            assert "must be" not in str(error), error
    for outside in (row["min"] if row["above_min"] else row["min"] - 1, row["max"] + 1):
        value = int(outside) if whole else float(outside)
        with pytest.raises(ValueError, match=f"{keyword(row)} must be"):
            wrp.Corrector(SOURCE, **settings_reading(row, value))


@pytest.mark.parametrize("row", [r for r in ROWS if r["names"]], ids=[r["name"] for r in ROWS if r["names"]])
def test_every_name_of_a_choice_is_taken(row):
    for _, name in TABLES["names"][row["names"]] + TABLES["aliases"][row["names"]]:
        settings = settings_reading(row, name)
        try:
            wrp.Corrector(SOURCE, **settings)
        except wrp.Error:
            pass  # a refusal of the library, not of the name
    with pytest.raises(ValueError):
        wrp.Corrector(SOURCE, **settings_reading(row, "no-such-name"))


def test_antialias_takes_booleans_and_names():
    """A shrinking view: on (True) averages each pixel's footprint; auto, the default, is off for nearest."""
    frame = noise_frame(*SOURCE)
    shrinking = dict(view="flat", fov=170, interp="nearest")
    shown = {value: wrp.Corrector(SOURCE, (16, 12), antialias=value, **shrinking)(frame).tobytes()
             for value in (True, "on", False, "off", "auto")}
    assert shown[True] == shown["on"] != shown[False] == shown["off"] == shown["auto"]
    assert wrp.Corrector(SOURCE, (16, 12), **shrinking)(frame).tobytes() == shown["auto"]
    with pytest.raises(ValueError, match="antialias must be one of"):
        wrp.Corrector(SOURCE, antialias="sometimes")
