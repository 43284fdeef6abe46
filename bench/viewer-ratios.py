#!/usr/bin/env python3
"""The table of ostrel_viewer_bench's JSON output: per stage, the medians of
ours and of glm's two builds (microseconds per frame of the scene) and the
ratio of ours to each and to the better of the two.

    taskset -c 6 ostrel_viewer_bench --benchmark_repetitions=10 \\
        --benchmark_report_aggregates_only=true --benchmark_format=json > run.json
    bench/viewer-ratios.py run.json            # CPU time (the default)
    bench/viewer-ratios.py --real run.json     # wall-clock time
"""
import json
import sys


def main(argv):
    field = "cpu_time"
    if argv and argv[0] == "--real":
        field, argv = "real_time", argv[1:]
    if len(argv) != 1:
        sys.exit(__doc__)
    with open(argv[0]) as f:
        run = json.load(f)
    median = {}
    for b in run["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        stage, _, side = b.get("run_name", b["name"]).split("/")
        median.setdefault(stage, {})[side] = b[field]
    context = run["context"]
    for key in ("ostrel_processor", "ostrel_compiler", "ostrel_build_type", "ostrel_kernel_set", "viewer_ostrel_animate",
                "viewer_ostrel_spheres"):
        print(f"{key}: {context.get(key, '?')}")
    for key in sorted(k for k in context if k.startswith("viewer_agreement_")):
        print(f"{key}: {context[key]}")
    print(f"\n| stage | ours | glm | glm -march=native | ours / glm | ours / native | ours / better |")
    print("|---|---|---|---|---|---|---|")
    order = ["frame", "animate", "compose", "hierarchy", "normals", "boxes", "spheres", "cull", "pick"]
    for stage in order + sorted(set(median) - set(order)):
        sides = median.get(stage, {})
        ours, glm, native = sides.get("ostrel"), sides.get("glm"), sides.get("glm-native")
        if ours is None or glm is None:
            continue
        better = glm if native is None else min(glm, native)
        native_time = "-" if native is None else f"{native:.0f}"
        native_ratio = "-" if native is None else f"{ours / native:.2f}"
        print(f"| {stage} | {ours:.0f} | {glm:.0f} | {native_time} | {ours / glm:.2f} | {native_ratio} "
              f"| {ours / better:.2f} |")
    for stage in order:
        for side, value in sorted(median.get(stage, {}).items()):
            if side not in ("ostrel", "glm", "glm-native"):
                print(f"{stage}/{side}: {value:.0f}")


if __name__ == "__main__":
    main(sys.argv[1:])
