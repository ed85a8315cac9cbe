"""Asserts that a merged run is one run: python3 same_as_one_run.py FILES
ONE_REPORT MERGED_REPORT ONE_MANIFEST MERGED_MANIFEST. The merged report is
the one run's lines sorted by the bytes of their paths, byte for byte;
every one of FILES files is in it once; the merged manifest is the one
run's, sorted the same way (of one source, its copy before its fixity
check), but for the time of each line and where its run started."""
import base64
import json
import sys


def path_bytes(value):
    return value.encode() if isinstance(value, str) else base64.b64decode(value["bytes"])


def sorted_lines(path, field):
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8").splitlines(keepends=True)
    return sorted(lines, key=lambda line: path_bytes(json.loads(line)[field]))


def without_time(lines):
    stripped = []
    for line in lines:
        entry = json.loads(line)
        del entry["time"]
        entry.pop("run", None)  # where and when each run started
        stripped.append(entry)
    return stripped


def main():
    files, one_report, merged_report, one_manifest, merged_manifest = sys.argv[1:]
    expected = sorted_lines(one_report, "file")
    with open(merged_report, "rb") as f:
        merged = f.read().decode("utf-8")
    paths = [path_bytes(json.loads(line)["file"]) for line in merged.splitlines()]
    assert len(paths) == int(files), f"{len(paths)} files merged, {files} in the archive"
    assert len(set(paths)) == len(paths), "a file merged twice"
    assert merged == "".join(expected), "the merged report is not the one run's, sorted"
    one = without_time(sorted_lines(one_manifest, "source"))
    with open(merged_manifest, "rb") as f:
        many = without_time(f.read().decode("utf-8").splitlines())
    assert one, "the run wrote no copy"
    assert many == one, "the merged manifest is not the one run's"
    print(f"merged: {len(paths)} files, {len(one)} copies, the same as one run")


main()
