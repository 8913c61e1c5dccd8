#!/usr/bin/env python3
"""What the test command's build trees cost, in CPU-minutes per stage and per kind of step.

Usage: python3 scripts/build-cost.py [TREE ...]     (default: every build/ci-* tree)

Ninja's log gives each build step's start and end. The test command builds with as many jobs as
there are cores, so a step's wall time is close to the CPU time it took; the sum over a tree is its
build cost. The tests' cost is the sum of the test times ctest last wrote (Testing/Temporary/
LastTest.log). The last line divides the whole by two: the command's time on two free cores, which
must stay under 45 minutes.
"""
import collections
import pathlib
import re
import sys

KINDS = (
    # (kind, test on the output path), first match wins
    ("JUCE", lambda out: out.endswith((".o", ".obj")) and "/zr_juce.dir/" in out),
    ("tests compile", lambda out: out.endswith((".o", ".obj")) and ("/tests/" in out or out.startswith("tests/"))),
    ("native compile", lambda out: out.endswith((".o", ".obj")) and out.startswith("native/")),
    ("app compile", lambda out: out.endswith((".o", ".obj")) and out.startswith("app/")),
    ("runner/tools compile", lambda out: out.endswith((".o", ".obj")) and out.startswith(("runner/", "tools/"))),
    ("other compile", lambda out: out.endswith((".o", ".obj"))),
    ("moc/rcc", lambda out: "autogen" in out or "mocs_compilation" in out),
    # A test program's link and its test discovery run as one step.
    ("links, test discovery", lambda out: True),
)


def kind_of(output):
    return next(name for name, matches in KINDS if matches(output))


def ninja_steps(tree):
    """Each step once (a step with several outputs has one line per output): seconds, first output."""
    log = tree / ".ninja_log"
    if not log.exists():
        return None
    steps = {}
    for line in log.read_text(errors="replace").splitlines():
        fields = line.split("\t")
        if line.startswith("#") or len(fields) < 5:
            continue
        start, end, _mtime, output, command_hash = fields[:5]
        # A rebuilt step appears again with a new time: its last run counts.
        steps.setdefault(command_hash, {})[(start, end)] = output
    result = []
    for runs in steps.values():
        (start, end), output = max(runs.items(), key=lambda item: int(item[0][1]))
        result.append(((int(end) - int(start)) / 1000.0, output))
    return result


def test_seconds(tree):
    log = tree / "Testing" / "Temporary" / "LastTest.log"
    if not log.exists():
        return 0.0
    return sum(float(t) for t in re.findall(r"Test time =\s*([0-9.]+) sec", log.read_text(errors="replace")))


def main():
    trees = [pathlib.Path(arg) for arg in sys.argv[1:]] or sorted(pathlib.Path("build").glob("ci-*"))
    whole = 0.0
    for tree in trees:
        steps = ninja_steps(tree)
        if steps is None:
            print(f"{tree}: no .ninja_log")
            continue
        by_kind = collections.Counter()
        for seconds, output in steps:
            by_kind[kind_of(output)] += seconds
        build = sum(by_kind.values())
        tests = test_seconds(tree)
        whole += build + tests
        print(f"== {tree}: build {build / 60:.1f} CPU-min, tests {tests / 60:.1f} min (sum of test times)")
        for name, seconds in by_kind.most_common():
            print(f"   {name:22s} {seconds / 60:7.1f} min")
        longest = sorted(steps, reverse=True)[:5]
        print("   longest steps: " + ", ".join(f"{output} {seconds:.0f} s" for seconds, output in longest))
    print(f"whole: {whole / 60:.1f} CPU-min; on two free cores about {whole / 120:.0f} min")


if __name__ == "__main__":
    main()
