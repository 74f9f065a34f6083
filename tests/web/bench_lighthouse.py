#!/usr/bin/env python3
"""Lighthouse's four scores for the site as web/serve.py serves it on 127.0.0.1 (its
headers, gzip), in Debian's Chromium, with no network beyond the machine: the mobile run
(a phone's screen, a slow network and CPU simulated) and the desktop one, each with the
figures the performance score is made of. A benchmark for performance: its scores are
printed (and written to the artefacts folder for the suite's output), never judged, as they
move with the load of a shared machine. Accessibility, best practices and SEO are judged:
below 100 in either run, or a run that gives no score, fails.

Usage: bench_lighthouse.py --site SITE --lighthouse CLI_JS [--out FILE]"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

import browsers

CHROMIUM = "/usr/bin/chromium"
RUNS = (("mobile", []), ("desktop", ["--preset=desktop"]))
JUDGED = ("accessibility", "best-practices", "seo")
FIGURES = (("first-contentful-paint", "FCP"), ("largest-contentful-paint", "LCP"),
           ("total-blocking-time", "TBT"), ("cumulative-layout-shift", "CLS"),
           ("speed-index", "SI"))


def lighthouse(cli, url, extra, folder):
    """One run's report (Lighthouse's JSON), or an error saying why there is none."""
    report = pathlib.Path(folder, "report.json")
    profile = tempfile.mkdtemp(prefix="glx-lighthouse-")
    try:
        run = subprocess.run(
            ["node", cli, url, "--output=json", "--output-path=" + str(report), "--quiet",
             "--chrome-flags=--headless=new --no-sandbox --disable-gpu --user-data-dir=" + profile,
             *extra],
            env={"CHROME_PATH": CHROMIUM, "PATH": "/usr/bin:/bin", "HOME": folder},
            capture_output=True, text=True, timeout=240)
        if run.returncode != 0 or not report.exists():
            raise RuntimeError("lighthouse exited %d: %s" % (run.returncode, run.stderr[-2000:]))
        result = json.loads(report.read_text(encoding="utf-8"))
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    if result.get("runtimeError"):
        raise RuntimeError("lighthouse: %s" % result["runtimeError"])
    scores = {name: category["score"] for name, category in result["categories"].items()}
    if any(score is None for score in scores.values()):
        raise RuntimeError("lighthouse gave no score for %s" % scores)
    return result


# Lighthouse's own trace sometimes misses the load on a busy machine ("Please run
# Lighthouse again", NO_NAVSTART): that run has no figures, so it is run again, twice at most.
def steady_lighthouse(cli, url, extra, folder):
    for attempt in range(3):
        try:
            return lighthouse(cli, url, extra, folder)
        except RuntimeError as error:
            if attempt == 2 or "run Lighthouse again" not in str(error):
                raise
            print("lighthouse: its trace missed the load; run again", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--lighthouse", required=True, help="lighthouse's cli/index.js")
    parser.add_argument("--out")
    args = parser.parse_args()
    server = browsers.Server(args.site)
    url = server.url + "index.html"
    lines = ["%-8s %11s %13s %14s %4s  %s" % ("run", "performance", "accessibility",
                                               "best-practices", "SEO", "figures")]
    failures, version = [], "?"
    folder = tempfile.mkdtemp(prefix="glx-lighthouse-out-")
    try:
        for name, extra in RUNS:
            result = steady_lighthouse(args.lighthouse, url, extra, folder)
            version = result.get("lighthouseVersion", version)
            score = {k: round(100 * v["score"]) for k, v in result["categories"].items()}
            audits = result["audits"]
            lines.append("%-8s %11d %13d %14d %4d  %s" % (
                name, score["performance"], score["accessibility"], score["best-practices"],
                score["seo"], "  ".join("%s %s" % (short, audits[key]["displayValue"])
                                        for key, short in FIGURES)))
            for category in JUDGED:
                if score[category] < 100:
                    below = [a["id"] for a in (audits[r["id"]] for r in
                             result["categories"][category]["auditRefs"])
                             if a.get("score") is not None and a["score"] < 1]
                    failures.append("%s %s: %d (%s)" % (name, category, score[category],
                                                        ", ".join(below)))
    finally:
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    lines.insert(0, "Lighthouse %s, the site served by web/serve.py" % version)
    text = "\n".join(lines) + "\n"
    print(text, end="")
    if args.out:
        pathlib.Path(args.out).parent.mkdir(parents=True, exist_ok=True)
        pathlib.Path(args.out).write_text(text, encoding="utf-8")
    for failure in failures:
        print("below 100: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
