"""Every NetCDF file moravel-run writes, opened as a Python user opens it: xarray.open_dataset
with every warning turned into an error, the values decoded by the CF conventions (the fill
value after a hydrograph's end as NaN, time as a duration) and compared with the long CSV
table read by the csv module.

    xarray_open.py MORAVEL_RUN EXAMPLES_DIR

Exit code 77 (skipped) when xarray or its NetCDF backend is not installed."""
import csv
import math
import os
import subprocess
import sys
import tempfile
import warnings

try:
    import numpy
    import xarray
    import netCDF4  # noqa: F401 (the backend xarray opens NetCDF-4 files with)
except ImportError as missing:
    print(f"skipped: {missing.name} not installed (python3-xarray, python3-netcdf4; scripts/install-deps)")
    sys.exit(77)

warnings.simplefilter("error")

run, examples = sys.argv[1], sys.argv[2]
project = os.path.abspath(os.path.join(examples, "zlewnia.kpr"))
SEED, COUNT = 5, 200


def moravel(*args):
    subprocess.run([run, *args, "--quiet"], check=True)


def long_table(path):
    """The long table's rows as {(realisation, hour): discharge}, after checking its form."""
    with open(path, "rb") as f:
        raw = f.read()
    assert not raw.startswith(b"\xef\xbb\xbf"), "a byte-order mark"
    assert raw.count(b"\n") == raw.count(b"\r\n"), "a line not ending in CR LF"
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["realisation", "hour", "discharge"], rows[0]
    return {(int(r), int(h)): float(q) for r, h, q in rows[1:]}


def check(path, table, first):
    with xarray.open_dataset(path) as ds:
        ds.load()
        for name in ("history", "institution", "references", "source"):
            assert ds.attrs.get(name), f"{path}: no {name}"
        assert ds.attrs["Conventions"] == "CF-1.8"
        assert "moravel-run" in ds.attrs["history"]
        realisations = ds["realisation"].values
        assert list(realisations) == list(range(first, first + len(realisations))), realisations[:3]
        hours = ds["time"].values
        assert hours.dtype.kind == "m", hours.dtype  # a duration
        assert list(hours // numpy.timedelta64(1, "h")) == list(range(1, len(hours) + 1))
        lengths = ds["hydrograph_length"].values // numpy.timedelta64(1, "h")
        discharge = ds["discharge"].values
        rows = 0
        for k, r in enumerate(realisations):
            for h in range(len(hours)):
                q = discharge[k, h]
                if h < lengths[k]:
                    # Both are the same single-precision number.
                    assert numpy.float32(table[(int(r), h + 1)]) == q, (path, r, h)
                    rows += 1
                else:
                    assert math.isnan(q), (path, r, h)
        assert rows == len(table), (path, rows, len(table))


with tempfile.TemporaryDirectory() as work:
    at = lambda *names: os.path.join(work, *names)  # noqa: E731
    common = ["--separator", ",", "--seed", str(SEED), "--series", str(COUNT)]
    moravel(project, *common, "--out", at("s.csv"), "--hydrographs", at("h.nc"), "--hydrographs-csv", at("h.csv"))
    moravel(project, *common, "--first", "0", "--count", "120", "--out", at("f0"))
    moravel(project, *common, "--first", "120", "--count", "80", "--out", at("f1"))
    moravel("merge", at("f1"), at("f0"), "--hydrographs-csv", "--out", at("m"))
    moravel("merge", at("f1"), "--partial", "--hydrographs-csv", "--out", at("p"))
    with open(at("projekty.csv"), "w", encoding="utf-8") as f:
        f.write(f"{project},{COUNT},{SEED}\n")
    moravel("manifest", at("projekty.csv"), "--separator", ",", "--hydrographs-csv", "--out", at("z"))

    series = long_table(at("h.csv"))
    check(at("h.nc"), series, 0)
    for folder, first in (("m", 0), (os.path.join("z", "001-zlewnia"), 0), ("p", 120)):
        table = long_table(at(folder, "hydrogramy.csv"))
        assert table == {key: q for key, q in series.items() if key[0] >= first}, folder
        check(at(folder, "hydrogramy.nc"), table, first)
print("xarray opened every hydrograph file without a warning")
