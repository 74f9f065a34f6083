#!/usr/bin/env python3
"""The real program in a pseudo-terminal writing --fhir: a conclusion, its correction by
F2, a return to the menu and its correction by F2 at the menu; the resources validate and
each correction is the next version of the consultation it corrects, and the files hold the
bytes the page's record log gives for the same keys (its own times and identity aside). Then
two programs append to one file at once: every line whole."""
import argparse
import fcntl
import json
import os
import re
import pty
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest

ARGS = None
F2 = b"\x1bOQ"


def run_program(args, keys, timeout=60):
    """Starts the program on a new 80 x 25 pseudo-terminal, types `keys` ahead, and waits
    for it to end; its exit status."""
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TERM": "xterm", "HOME": "/tmp"}
        os.execve(ARGS.program, [ARGS.program] + args, env)
    output = bytearray()

    def read():
        while True:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return
            if not data:
                return
            output.extend(data)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    time.sleep(0.3)  # the title screen, then everything typed ahead
    os.write(fd, keys)
    deadline = time.time() + timeout
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            reader.join(2)
            os.close(fd)
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.05)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    raise AssertionError("the program did not end: " + output[-400:].decode("utf-8", "replace"))


def validate(path):
    schema = subprocess.run([sys.executable, os.path.join(ARGS.validators, "validate.py"),
                             "--schema", ARGS.schema, path], capture_output=True, text=True)
    library = subprocess.run(["node", os.path.join(ARGS.validators, "validate.js"), ARGS.tools, path],
                             capture_output=True, text=True)
    return schema, library


class TerminalFhir(unittest.TestCase):
    def setUp(self):
        os.makedirs(ARGS.work, exist_ok=True)

    def fresh(self, name):
        path = os.path.join(ARGS.work, name)
        if os.path.exists(path):
            os.unlink(path)
        return path

    def test_corrections_are_the_next_version_and_every_resource_validates(self):
        path = self.fresh("corrections.ndjson")
        text = self.fresh("corrections.txt")
        keys = (b"\r7\r1\r1\r"     # the ketoacidotic coma
                + F2 + b"2\r1\r"   # back, another answer: a correction with its conclusion
                + b"\r7\r3\r"      # a consultation left for the menu at its first question
                + F2 + b"2\r"      # back into it from the menu, on to the hypoglycaemic coma
                + b"\x1b")         # Escape at the finish step ends the program
        self.assertEqual(run_program(["--quiet", "--fhir", path, "--record", text], keys), 0)
        # The page's log for the same keys: the same bytes, but for the times and identity.
        names = ["run=0123456789abcdef"]
        for part in re.findall(rb"\x1bOQ|\x1b|.", keys, re.S):
            names.append({b"\r": "Enter", F2: "F2", b"\x1b": "Escape"}.get(part, part.decode()))
        page = json.loads(subprocess.run([ARGS.twin], input="\n".join(names + ["#", "$"]) + "\n",
                                         capture_output=True, text=True, check=True).stdout)
        ident = re.compile(r"\b[0-9a-f]{16}-(\d+)")
        stamp = re.compile(r"\d{4}-\d\d-\d\d(T\d\d:\d\d:\d\d[+-]\d\d:\d\d| \d\d:\d\d)")
        same = lambda t: ident.sub(r"ID-\1", stamp.sub("T", t))
        # The page saves what stands: of each consultation the last record the file has.
        with open(text, encoding="utf-8") as f:
            records = [r + "\n\n" for r in f.read().split("\n\n") if r]
        last = {}
        for r in records:
            last[re.search(r"^Запись: (\S+?)(,|$)", r, re.M).group(1)] = r
        self.assertEqual(len(records), 4)
        self.assertEqual(same("".join(last.values())), same(page[0]))
        with open(path, encoding="utf-8") as f:
            self.assertEqual(same(f.read()), same(page[1]))
        self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
        with open(path, encoding="utf-8") as f:
            resources = [json.loads(line) for line in f]
        self.assertEqual([r["status"] for r in resources], ["completed", "amended", "stopped", "amended"])
        first, fixed, left, resumed = resources
        self.assertEqual(fixed["id"], first["id"])
        self.assertEqual(fixed["identifier"], first["identifier"])
        self.assertEqual((first["meta"]["versionId"], fixed["meta"]["versionId"]), ("1", "2"))
        self.assertNotEqual(left["id"], first["id"])
        self.assertEqual(resumed["id"], left["id"])
        self.assertEqual(resumed["meta"]["versionId"], "2")
        for r in resources:
            self.assertNotIn("subject", r)
            self.assertEqual(r["language"], "ru")
            self.assertRegex(r["authored"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
            asked = r["contained"][0]["item"]
            answered = r["item"]
            self.assertEqual([i["linkId"] for i in asked], [i["linkId"] for i in answered])
        conclusion = [i for i in resumed["item"] if i["linkId"] == "conclusion"]
        self.assertIn("ЭТО ГИПОГЛИКЕМИЧЕСКАЯ КОМА", conclusion[0]["answer"][0]["valueString"])
        schema, library = validate(path)
        self.assertEqual(schema.returncode, 0, schema.stdout)
        self.assertEqual(library.returncode, 0, library.stdout)

    def test_two_programs_appending_at_once_never_tear_a_line(self):
        path = self.fresh("shared.ndjson")
        count = 40
        keys = b"\r" + b"7\r2\r\r" * count + b"8\r"
        results = [None, None]

        def one(i):
            results[i] = run_program(["--quiet", "--fhir", path], keys, timeout=120)

        threads = [threading.Thread(target=one, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, [0, 0])
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.assertEqual(lines.pop(), "", "the file ends with a line's end")
        self.assertEqual(len(lines), 2 * count)
        ids = set()
        for line in lines:
            ids.add(json.loads(line)["id"])
        self.assertEqual(len(ids), 2 * count, "no two consultations share an identity")
        schema, library = validate(path)
        self.assertEqual(schema.returncode, 0, schema.stdout)
        self.assertEqual(library.returncode, 0, library.stdout)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    for a in ("--program", "--twin", "--schema", "--tools", "--validators", "--work"):
        ap.add_argument(a, required=True)
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
