#!/usr/bin/env python3
"""The whole program refreshing from the stand-in server over loopback, beside Newsboat reloading
the same items served as RSS files from loopback.

For each size (feeds x items): sample data is generated, the stand-in serves it, and
  - the stand-in's own CPU for one refresh, asked the way the reader asks (first and repeated),
  - the real `tolvane --headless` with a fresh profile: one cold refresh, then a warm one (a
    restart that finds every item stored already),
  - Newsboat with a fresh cache: a cold reload, then a warm one,
are measured for client CPU (user + system), wall time and peak RSS. A refresh has ended when the
client's CPU time has not moved for a second after the last reply page; that quiet second is not
counted in the wall time.

    bench/whole_program.py --build build/release [--sizes 50x40,500x40,50x400] [--json FILE]

Newsboat is a Debian package the script installs when it is missing (--no-install to skip it).
Nothing here is part of the tests."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
from email.utils import formatdate
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SERVER = os.path.join(ROOT, "tools", "content-server", "server.py")
QUIET_SECONDS = 1.0
LIMIT_SECONDS = 300
COMMON_QUERY = [("pl", "wm"), ("device", "bench"), ("v", "2.6.0"), ("br", ".PLGN"), ("dist", "")]
CATEGORY = 10


def make_data(folder, feeds, items):
    """A data folder with one category of `feeds` RSS 2.0 files of `items` recent items each."""
    os.makedirs(os.path.join(folder, "feeds"))
    now = int(time.time())
    entries = []
    for f in range(feeds):
        parts = ['<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel>'
                 "<title>Bench feed %d</title><link>http://bench.sample.test/%d/</link>" % (f, f)]
        for i in range(items):
            parts.append(
                "<item><title>Feed %d item %d: the council approves the harbour plan</title>"
                "<link>http://bench.sample.test/%d/%d</link><pubDate>%s</pubDate>"
                "<description>&lt;p&gt;%s&lt;/p&gt;</description></item>"
                % (f, i, f, i, formatdate(now - (f * items + i) * 60, usegmt=True),
                   "The meeting went on late into the night. " * 12))
        parts.append("</channel></rss>\n")
        name = "feeds/f%d.rss" % f
        with open(os.path.join(folder, name), "w", encoding="utf-8") as handle:
            handle.write("".join(parts))
        entries.append({"id": 1000 + f, "title": "Bench feed %d" % f, "file": name,
                        "link": "http://bench.sample.test/%d/rss" % f, "web": "http://bench.sample.test/%d/" % f})
    directory = {"server": {"tz": "0000", "version": 260, "dev": ""}, "feeds": entries,
                 "categories": [{"id": CATEGORY, "name": "01. Bench", "feeds": [e["id"] for e in entries]}]}
    with open(os.path.join(folder, "directory.json"), "w", encoding="utf-8") as handle:
        json.dump(directory, handle)
    with open(os.path.join(folder, "images.json"), "w", encoding="utf-8") as handle:
        handle.write("{}")


def cpu_seconds(pid):
    """User + system CPU of a running process from /proc."""
    with open("/proc/%d/stat" % pid) as handle:
        fields = handle.read().rpartition(")")[2].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


class StandIn:
    def __init__(self, data):
        # Without a key "epw" and "hash" are taken unchecked: the benchmark's account needs none.
        self.process = subprocess.Popen(
            [sys.executable, SERVER, "--data", data, "--port", "0", "--quiet", "--key", "/nonexistent"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = int(self.process.stdout.readline())
        self.url = "http://127.0.0.1:%d" % self.port

    def post(self, path, form, user=None):
        query = list(COMMON_QUERY) + ([("user", user)] if user else [])
        body = "".join("&%s=%s" % (k, urllib.parse.quote_plus(v)) for k, v in form).encode()
        request = urllib.request.Request(self.url + path + urllib.parse.urlencode(query), data=body)
        with urllib.request.urlopen(request, timeout=120) as reply:
            return reply.read().decode("utf-8", "replace")

    def rss_requests(self, before=0):
        """How many feed requests the stand-in has had (beyond before); None while it is still
        writing a reply, so that a page being written is never taken for a quiet client."""
        with urllib.request.urlopen(self.url + "/_control/requests", timeout=30) as reply:
            records = [r for r in json.loads(reply.read())["requests"] if "/tolvfeed/rss" in json.dumps(r)]
        if any("status" not in r for r in records):
            return None
        return len(records) - before

    def refresh_like_the_reader(self, user):
        """One whole refresh, page after page; the stand-in's CPU for it."""
        before = cpu_seconds(self.process.pid)
        form = [("fmt", "gzip"), ("pv", "2"), ("epw", "x"), ("maxsize", "85"), ("maxitems", "0")]
        text = self.post("/tolvfeed/rss?", form, user)
        while "<remain>" in text:
            remain = text.split("<remain>")[1].split("</remain>")[0]
            text = self.post("/tolvfeed/rss?", [("fmt", "gzip"), ("pv", "2"), ("epw", "x"), ("remain", remain)], user)
        return cpu_seconds(self.process.pid) - before

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def measure(args, env, cwd, activity, profile=None):
    """Runs a client until its CPU has been quiet for QUIET_SECONDS after activity() last moved.
    Returns (cpu seconds, wall seconds, peak RSS in MiB). With profile, `perf record` samples the
    client into that file for the whole run."""
    start = time.monotonic()
    if profile:
        args = ["perf", "record", "--call-graph", "dwarf", "-F", "199", "-o", profile, "--"] + args
    process = subprocess.Popen(args, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    client = process.pid
    while profile and client == process.pid and time.monotonic() - start < 10:
        # Under perf the client is perf's child.
        try:
            with open("/proc/%d/task/%d/children" % (process.pid, process.pid)) as handle:
                children = handle.read().split()
            client = int(children[0]) if children else client
        except OSError:
            pass
        time.sleep(0.01)
    last_cpu, last_change, last_seen = -1.0, start, activity()
    ended = None
    while time.monotonic() - start < LIMIT_SECONDS:
        time.sleep(0.05)
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid != 0:
            # A client that ends by itself before being told to (a crash) measured no refresh.
            sys.stderr.write("%s ended by itself with status %d\n" % (args[0], status))
            ended = usage
            last_change = time.monotonic()
            break
        try:
            cpu = cpu_seconds(client)
        except OSError:
            continue
        seen = activity()
        if cpu != last_cpu or seen != last_seen:
            last_cpu, last_seen, last_change = cpu, seen, time.monotonic()
        elif seen and time.monotonic() - last_change >= QUIET_SECONDS:
            break
    wall = last_change - start
    usage = ended
    if usage is None:
        os.kill(client, signal.SIGTERM)
        _, _, usage = os.wait4(process.pid, 0)
    process.returncode = 0  # reaped here, not by Popen
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss / 1024.0, ended is None


def reader_runs(build, standin, feeds, items, work, record=None):
    profile = os.path.join(work, "profile")
    env = dict(os.environ, XDG_CONFIG_HOME=profile + "/config", XDG_DATA_HOME=profile + "/data",
               XDG_CACHE_HOME=profile + "/cache", XDG_RUNTIME_DIR=profile + "/run",
               TOLVANE_SERVER_URL=standin.url)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    for sub in ("config", "data", "cache", "run"):
        os.makedirs(os.path.join(profile, sub), mode=0o700)
    reply = standin.post("/tolvfeed/newUser?", [("hash", "x"), ("unique", "B1"), ("username", "bench"),
                                                ("email", "bench@sample.test")])
    password = reply.split("<password>")[1].split("</password>")[0]
    standin.post("/tolvfeed/rss?", [("epw", "x"), ("noitems", "1"), ("folderadd", "%d\rPLGN_c\r_" % CATEGORY)],
                 "bench")
    subprocess.run([os.path.join(build, "bench", "seed_profile"), "bench", password, str(feeds * items + 1000),
                    str(items)],
                   env=env, check=True)
    program = os.path.join(build, "ui", "screens", "tolvane")
    runs = {}
    for label in ("cold", "warm"):
        before = standin.rss_requests() or 0
        runs[label] = measure([program, "--headless"], env, work, lambda: standin.rss_requests(before),
                              "%s.%s" % (record, label) if record else None)
    return runs


class QuietFiles(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def newsboat_runs(data, feeds, work):
    files = ThreadingHTTPServer(("127.0.0.1", 0), partial(QuietFiles, directory=data))
    threading.Thread(target=files.serve_forever, daemon=True).start()
    try:
        urls = os.path.join(work, "urls")
        with open(urls, "w") as handle:
            for f in range(feeds):
                handle.write("http://127.0.0.1:%d/feeds/f%d.rss\n" % (files.server_address[1], f))
        config = os.path.join(work, "newsboat.conf")
        with open(config, "w") as handle:
            handle.write("max-items 0\nreload-threads 1\nshow-read-feeds yes\n")
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work + "/config", XDG_DATA_HOME=work + "/data")
        args = ["newsboat", "-u", urls, "-c", os.path.join(work, "cache.db"), "-C", config, "-x", "reload"]
        return {label: measure(args, env, work, lambda: 1) for label in ("cold", "warm")}
    finally:
        files.shutdown()


def ensure_newsboat(install):
    if shutil.which("newsboat") is not None:
        return True
    if not install:
        return False
    subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "install", "-y", "--no-install-recommends",
                    "newsboat"], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return shutil.which("newsboat") is not None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--sizes", default="50x40,500x40,50x400")
    parser.add_argument("--json", help="also write the measurements to this file")
    parser.add_argument("--profile", help="record the reader's runs with perf into FILE-SIZE.cold and FILE-SIZE.warm")
    parser.add_argument("--no-newsboat", action="store_true", help="measure the reader alone")
    parser.add_argument("--no-install", action="store_true", help="do not install Newsboat when it is missing")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    have_newsboat = ensure_newsboat(not args.no_install)
    results = []
    for size in args.sizes.split(","):
        feeds, items = (int(x) for x in size.split("x"))
        work = tempfile.mkdtemp(prefix="tolvane-whole-")
        try:
            data = os.path.join(work, "data")
            make_data(data, feeds, items)
            standin = StandIn(data)
            try:
                standin.post("/tolvfeed/newUser?", [("hash", "x"), ("unique", "W1"), ("username", "warmup")])
                standin.post("/tolvfeed/rss?", [("epw", "x"), ("noitems", "1"),
                                                ("folderadd", "%d\rPLGN_c\r_" % CATEGORY)], "warmup")
                server_first = standin.refresh_like_the_reader("warmup")
                server_again = standin.refresh_like_the_reader("warmup")
                reader = reader_runs(args.build, standin, feeds, items, work,
                                     "%s-%s" % (os.path.abspath(args.profile), size) if args.profile else None)
            finally:
                standin.stop()
            newsboat = newsboat_runs(data, feeds, work) if have_newsboat and not args.no_newsboat else None
        finally:
            shutil.rmtree(work, ignore_errors=True)
        result = {"size": size, "server_cpu_first": server_first, "server_cpu_again": server_again,
                  "reader": reader, "newsboat": newsboat}
        results.append(result)
        print(json.dumps(result), flush=True)
    if args.json:
        with open(args.json, "w") as handle:
            json.dump(results, handle, indent=1)


if __name__ == "__main__":
    main()
