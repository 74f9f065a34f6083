#!/usr/bin/env python3
"""The page's figures in headless Chromium: page load to the title screen drawn, keydown to
the screen updated, the script time while waiting at a question, and the site's size. Not a
test: run it by hand after scripts/web.sh --build-only (or scripts/test.sh):
    /usr/bin/python3 tests/web/bench_page.py --site build-web/site --twin build-test/tests/web/screens_twin
"""
import argparse
import gzip
import pathlib
import statistics
import time

import browsers


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--twin", required=True)
    parser.add_argument("--loads", type=int, default=31)
    args = parser.parse_args()

    server = browsers.Server(args.site)
    url = server.url + "index.html"
    chromium = browsers.chromium()
    driver = chromium.driver
    driver.set_script_timeout(300)
    rows = []
    try:
        # Page load: navigation start to the title screen drawn (the page's own mark); each
        # a fresh start (the tab keeps its consultations over a reload): from the server
        # (its service worker bypassed), from the file system (the single file), and with
        # the network cut, from the service worker's cache.
        def median_load(page):
            loads = []
            for _ in range(args.loads):
                chromium.get(page)
                loads.append(driver.execute_script(
                    "return performance.getEntriesByName('glandiax-ready')[0].startTime"))
            return statistics.median(loads)
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
        rows.append(("page load to title screen drawn, median (ms)", median_load(url), "<= 150"))
        driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": False})
        single_url = (pathlib.Path(args.site) / "glandiax.html").resolve().as_uri()
        rows.append(("  from the file system, glandiax.html (ms)", median_load(single_url),
                     "<= 150"))
        driver.get(url)
        driver.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]())")
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})
        rows.append(("  offline, from the service worker's cache (ms)", median_load(url),
                     "<= 150"))
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

        # Keydown to screen updated: every key of the walks to all conclusions, dispatched
        # as keydown events, timed to the end of the handler and the layout that follows.
        walks = [["Enter"] + browsers.typed(p["answers"])
                 for p in browsers.conclusion_paths(args.twin)]
        times = []
        for walk in walks:
            chromium.get(url)
            times += driver.execute_script(
                "const screen = document.getElementById('screen');"
                "return arguments[0].map(key => {"
                "  const t = performance.now();"
                "  screen.dispatchEvent(new KeyboardEvent('keydown',"
                "      {key: key, bubbles: true, cancelable: true}));"
                "  document.getElementById('rows').offsetHeight;"
                "  return performance.now() - t; })", walk)
        rows.append(("keydown to screen updated, median (ms)", statistics.median(times), "<= 2"))
        rows.append(("keydown to screen updated, p99 (ms)", percentile(times, 99), "<= 8"))
        rows.append(("  keys timed", len(times), ""))

        # Main-thread time (script, style, layout: Chromium's TaskDuration; its ScriptDuration
        # stays 0 in headless mode) while the page waits 5 s at the menu question.
        chromium.get(url)
        driver.execute_script("glandiax.key('Enter')")
        time.sleep(3)  # past the menu chime and the drawing
        driver.execute_cdp_cmd("Performance.enable", {})

        def script_ms():
            metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
            return 1000 * next(m["value"] for m in metrics if m["name"] == "TaskDuration")
        before = script_ms()
        time.sleep(5)
        rows.append(("main-thread time waiting 5 s at a question (ms)",
                     float(script_ms() - before), "<= 5"))
        # The same metric over 20 ms of busy script, to show that it counts.
        before = script_ms()
        driver.execute_script("const t = performance.now(); while (performance.now() - t < 20);")
        rows.append(("  the metric over a 20 ms busy script (ms)", float(script_ms() - before), ""))
    finally:
        chromium.quit()
        server.stop()

    site = pathlib.Path(args.site)
    files = [f for f in site.rglob("*") if f.is_file() and f.name != "glandiax.html"]
    gz = sum(len(gzip.compress(f.read_bytes(), 9)) for f in files)
    # the sections' maps, which the worker keeps too: the budget grows by what they weigh
    maps = sum(len(gzip.compress(f.read_bytes(), 9)) for f in (site / "maps").glob("*.svg"))
    single = (site / "glandiax.html").read_bytes()
    rows.append(("site, gzipped, font included, maps apart (KB)", (gz - maps) / 1024, "<= 150"))
    rows.append(("  the maps, gzipped (KB)", maps / 1024, ""))
    rows.append(("single file glandiax.html (KB)", len(single) / 1024, "<= 400"))
    rows.append(("  gzipped (KB)", len(gzip.compress(single, 9)) / 1024, ""))
    print("%-56s %10s %10s" % ("measure", "value", "goal"))
    for name, value, goal in rows:
        print("%-56s %10s %10s" % (name, ("%.2f" % value) if isinstance(value, float)
                                   else value, goal))


if __name__ == "__main__":
    main()
