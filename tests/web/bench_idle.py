#!/usr/bin/env python3
"""The page at rest, in each engine (Chromium, WebKitGTK, Firefox ESR): the whole browser's
CPU time (every process under its driver) while it waits at a question after a real key,
against a browser of the same engine on about:blank over the same window after a key; the
page's while the cursor still blinks after the key; and the first real key's time to the
next frame. A benchmark, not a test of speed: it prints its figures (and writes them to the
artefacts folder for the suite's output) and fails only when the page is not at rest (its
audio still running) or a browser does not start.

At rest is REST_S after the key, for WINDOW_S: the cursor has stopped blinking 5 s after
the key (each of its frames costs WebKitGTK on Xvfb about 20 ms of CPU, as a blinking
square on an empty page does), and the audio context, suspended after the key's tones, is
closed 5 s later (one left running costs about 25 ms of CPU a second, one suspended
Firefox's content process 10 ms). The blink is BLINK_S after the key, to its end: the first
key's own frames behind it."""
import argparse
import os
import pathlib
import sys
import time

import browsers

REST_S, WINDOW_S = 10, 10
BLINK_S, BLINK_END_S = 1, 5
TICK = os.sysconf("SC_CLK_TCK")

# The first real key's time from the event to the frame after it, kept by the page.
FIRST_KEY = ("document.addEventListener('keydown', e => requestAnimationFrame(() =>"
             "  window.glxFirstKey = performance.now() - e.timeStamp), {capture: true, once: true});"
             "document.getElementById('screen').focus();")


def tree_cpu(root):
    """CPU seconds (user and system) of root and of every process under it, now, by pid."""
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
    tree, todo = {}, [root]
    while todo:
        pid = todo.pop()
        tree[pid] = times.get(pid, 0.0)
        todo += children.get(pid, [])
    return tree


def cpu_over(root, start, end, since):
    """The CPU time from `start` to `end` seconds after the moment `since`."""
    time.sleep(max(0.0, since + start - time.monotonic()))
    before = tree_cpu(root)
    time.sleep(max(0.0, since + end - time.monotonic()))
    # (a process gone meanwhile, a browser's spare one, is left out, not taken off)
    return sum(t - before.get(pid, 0.0) for pid, t in tree_cpu(root).items())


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


def after_a_key(make, url):
    """A fresh browser at `url` (about:blank or the page): a real Enter, then its CPU while
    the cursor blinks and at rest, the page's audio state and its first key's time."""
    browser = make()
    try:
        root = root_pid(browser)
        if url:
            browser.get(url)
            browser.run(FIRST_KEY)
        else:
            browser.run("location.href = 'about:blank'")
            time.sleep(0.5)
        real_enter(browser)  # the page's title: to the menu, its question and its chime
        key = time.monotonic()
        blinking = cpu_over(root, BLINK_S, BLINK_END_S, key)
        rest = cpu_over(root, REST_S, REST_S + WINDOW_S, key)
        if not url:
            return blinking, rest, None, None
        return (blinking, rest, browser.run("return glandiax.audio ? glandiax.audio() : 'unknown'"),
                browser.run("return window.glxFirstKey"))
    finally:
        browser.quit()


def measure(make, server):
    # Each in a browser of its own, at the same time from its start: a browser's own work at
    # a time of its own (Chromium's, about 0.1 s half a minute after its start, a plain page
    # or this one) falls alike in both.
    _, blank, _, _ = after_a_key(make, None)
    blinking, page, state, first_key = after_a_key(make, server.url + "index.html")
    return blank, blinking, page, state, first_key


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--out")
    args = parser.parse_args()
    server = browsers.Server(args.site)
    rows, resting = [], True
    try:
        for make in (browsers.chromium, browsers.webkit, browsers.firefox):
            blank, blinking, page, state, first_key = measure(make, server)
            rows.append((make.__name__, blank, blinking, page,
                         page / blank if blank else float("nan"), state, first_key))
            resting = resting and state in ("suspended", "closed")
    finally:
        server.stop()
    lines = ["the page at rest: whole-browser CPU %d-%d s after a real key at a question, "
             "about:blank the same; blinking: %d-%d s after the key"
             % (REST_S, REST_S + WINDOW_S, BLINK_S, BLINK_END_S),
             "%-9s %12s %10s %7s %10s %10s %16s" % ("engine", "about:blank", "page", "ratio",
                                                    "blinking", "audio", "first key (ms)")]
    for name, blank, blinking, page, ratio, state, first_key in rows:
        lines.append("%-9s %11.2fs %9.2fs %7.2f %9.2fs %10s %16s" % (
            name, blank, page, ratio, blinking, state,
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
