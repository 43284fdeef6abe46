#!/usr/bin/env python3
"""Turns the Growth/* results of ostrel_batch_bench (Google Benchmark JSON,
--benchmark_out_format=json) into a Markdown table of nanoseconds per box and
an SVG plot (log-log: n against ns per box), without plotting libraries.

    taskset -c 2 build/default/bench/ostrel_batch_bench --benchmark_filter=Growth \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out=growth.json --benchmark_out_format=json
    python3 bench/plot-batch-growth.py growth.json docs/batch-growth.svg
"""
import json
import math
import sys


def load(path):
    series = {}
    for b in json.load(open(path))["benchmarks"]:
        if not b["name"].startswith("Growth/"):
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name, n = b["run_name"].rsplit("/", 1) if "run_name" in b else b["name"].rsplit("/", 1)
        n = int(n)
        ns = b["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]] / n
        series.setdefault(name[len("Growth/"):], {})[n] = ns
    return series


def size_label(n):
    for unit, scale in (("Mi", 1 << 20), ("Ki", 1 << 10)):
        if n >= scale:
            return f"{n // scale} {unit}"
    return str(n)


def table(series, box_bytes=33):
    names = sorted(series)
    sizes = sorted({n for s in series.values() for n in s})
    lines = ["| n | working set | " + " | ".join(f"{name} (ns/box)" for name in names) + " |",
             "|---|---|" + "---|" * len(names)]
    for n in sizes:
        ws = n * box_bytes
        ws_label = f"{ws / (1 << 20):.1f} MiB" if ws >= 1 << 20 else f"{ws / 1024:.1f} KiB"
        cells = [f"{series[name][n]:.2f}" if n in series[name] else "" for name in names]
        lines.append(f"| {size_label(n)} | {ws_label} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def svg(series, path):
    width, height, left, right, top, bottom = 720, 420, 70, 180, 30, 50
    sizes = sorted({n for s in series.values() for n in s})
    values = [v for s in series.values() for v in s.values()]
    x0, x1 = math.log2(sizes[0]), math.log2(sizes[-1])
    y0, y1 = math.floor(math.log2(min(values))), math.ceil(math.log2(max(values)))
    px = lambda n: left + (math.log2(n) - x0) / (x1 - x0) * (width - left - right)
    py = lambda v: height - bottom - (math.log2(v) - y0) / (y1 - y0) * (height - top - bottom)
    colours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e"]
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{left}" y="18" font-size="14">ClassifyBoxes: CPU time per box against n (one core, medians)</text>']
    for n in sizes:
        out.append(f'<line x1="{px(n):.1f}" y1="{top}" x2="{px(n):.1f}" y2="{height - bottom}" stroke="#eee"/>')
        out.append(f'<text x="{px(n):.1f}" y="{height - bottom + 16}" text-anchor="middle">{size_label(n)}</text>')
    for e in range(y0, y1 + 1):
        v = 2.0 ** e
        out.append(f'<line x1="{left}" y1="{py(v):.1f}" x2="{width - right}" y2="{py(v):.1f}" stroke="#eee"/>')
        out.append(f'<text x="{left - 6}" y="{py(v) + 4:.1f}" text-anchor="end">{v:g}</text>')
    out.append(f'<text x="{(left + width - right) / 2}" y="{height - 12}" text-anchor="middle">boxes (32 bytes each, plus a result byte)</text>')
    out.append(f'<text x="16" y="{(top + height - bottom) / 2}" transform="rotate(-90 16 {(top + height - bottom) / 2})" text-anchor="middle">ns per box</text>')
    for i, name in enumerate(sorted(series)):
        colour = colours[i % len(colours)]
        points = " ".join(f"{px(n):.1f},{py(v):.1f}" for n, v in sorted(series[name].items()))
        out.append(f'<polyline points="{points}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for n, v in sorted(series[name].items()):
            out.append(f'<circle cx="{px(n):.1f}" cy="{py(v):.1f}" r="3" fill="{colour}"/>')
        out.append(f'<text x="{width - right + 10}" y="{top + 20 + 18 * i}" fill="{colour}">{name}</text>')
    out.append("</svg>")
    open(path, "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    data = load(sys.argv[1])
    print(table(data))
    if len(sys.argv) > 2:
        svg(data, sys.argv[2])
