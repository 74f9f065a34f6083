#!/usr/bin/env python3
"""The page at rest, in each engine (Chromium, WebKitGTK, Firefox ESR): the whole browser's
CPU time (every process under its driver) while it waits at a question after a real key,
against the same browser on about:blank over the same window; and the first real key's
time to the next frame. A benchmark, not a test of speed: it prints its figures (and
writes them to the artefacts folder for the suite's output) and fails only when the page
is not at rest (its audio still running) or a browser does not start.

The window is LEAD_S to LEAD_S + WINDOW_S after the key (3-11 s; shorter than a day on a
tablet, long enough to see a context left running, which costs about 25 ms of CPU a
second)."""
import argparse
import os
import pathlib
import sys
import time

import browsers

LEAD_S, WINDOW_S = 3, 8
TICK = os.sysconf("SC_CLK_TCK")

# The first real key's time from the event to the frame after it, kept by the page.
FIRST_KEY = ("document.addEventListener('keydown', e => requestAnimationFrame(() =>"
             "  window.glxFirstKey = performance.now() - e.timeStamp), {capture: true, once: true});"
             "document.getElementById('screen').focus();")


def tree_cpu(root):
    """CPU seconds (user and system) of root and every process under it, now."""
    children, times = {}, {}
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        pid = int(entry.name)
        children.setdefault(int(fields[1]), []).append(pid)
        times[pid] = (int(fields[11]) + int(fields[12])) / TICK
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        total += times.get(pid, 0.0)
        todo += children.get(pid, [])
    return total


def cpu_over_window(root):
    time.sleep(LEAD_S)
    before = tree_cpu(root)
    time.sleep(WINDOW_S)
    return tree_cpu(root) - before


def real_enter(browser):
    if browser.name == "firefox":
        browser.command("WebDriver:PerformActions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": "\ue007"}, {"type": "keyUp", "value": "\ue007"}]}]})
        browser.command("WebDriver:ReleaseActions")
    else:
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(browser.driver).send_keys("\ue007").perform()


def root_pid(browser):
    if browser.name == "firefox":
        return browser.proc.pid
    return browser.driver.service.process.pid


def measure(make, server):
    browser = make()
    try:
        root = root_pid(browser)
        browser.run("location.href = 'about:blank'")
        time.sleep(1)
        blank = cpu_over_window(root)
        browser.get(server.url + "index.html")
        browser.run(FIRST_KEY)
        real_enter(browser)  # the title: to the menu, its question and its chime
        page = cpu_over_window(root)
        state = browser.run("return glandiax.audio ? glandiax.audio() : 'unknown'")
        first_key = browser.run("return window.glxFirstKey")
        return blank, page, state, first_key
    finally:
        browser.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--out")
    args = parser.parse_args()
    server = browsers.Server(args.site)
    rows, resting = [], True
    try:
        for make in (browsers.chromium, browsers.webkit, browsers.firefox):
            blank, page, state, first_key = measure(make, server)
            rows.append((make.__name__, blank, page, page / blank if blank else float("nan"),
                         state, first_key))
            resting = resting and state == "suspended"
    finally:
        server.stop()
    lines = ["the page at rest: whole-browser CPU %d-%d s after a real key at a question"
             % (LEAD_S, LEAD_S + WINDOW_S),
             "%-9s %12s %10s %7s %10s %16s" % ("engine", "about:blank", "page", "ratio",
                                               "audio", "first key (ms)")]
    for name, blank, page, ratio, state, first_key in rows:
        lines.append("%-9s %11.2fs %9.2fs %7.2f %10s %16s" % (
            name, blank, page, ratio, state,
            "%.1f" % first_key if isinstance(first_key, (int, float)) else "-"))
    text = "\n".join(lines) + "\n"
    print(text, end="")
    if args.out:
        pathlib.Path(args.out).parent.mkdir(parents=True, exist_ok=True)
        pathlib.Path(args.out).write_text(text, encoding="utf-8")
    if not resting:
        print("the page's audio is not at rest after its tones", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
