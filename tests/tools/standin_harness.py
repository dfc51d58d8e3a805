"""Starts the stand-in server as the reader's tests do (a subprocess on a free port that prints
the port first) and talks to it the way the reader does: POSTed forms whose body begins with "&"."""

import base64
import gzip
import http.client
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SERVER = os.path.join(ROOT, "tools", "content-server", "server.py")
DATA = os.path.join(ROOT, "tools", "sample-data")
sys.path.insert(0, os.path.join(ROOT, "tools", "content-server"))

COMMON_QUERY = [("pl", "wm"), ("device", "test"), ("v", "2.6.0"), ("br", ".PLGN"), ("dist", "")]
WAIT = 5  # seconds: bounded waits only


def make_key(folder, traditional=False):
    """A 1024-bit key made by openssl; returns (pem path, modulus, public exponent)."""
    if shutil.which("openssl") is None:
        raise unittest.SkipTest("openssl is not installed")
    path = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024",
                    "-out", path], check=True, capture_output=True, timeout=30)
    if traditional:
        subprocess.run(["openssl", "rsa", "-in", path, "-out", path, "-traditional"],
                       check=True, capture_output=True, timeout=30)
    modulus = subprocess.run(["openssl", "rsa", "-in", path, "-noout", "-modulus"], check=True,
                             capture_output=True, text=True, timeout=30).stdout
    text = subprocess.run(["openssl", "rsa", "-in", path, "-noout", "-text"], check=True,
                          capture_output=True, text=True, timeout=30).stdout
    exponent = int(text.split("publicExponent:")[1].split()[0])
    return path, int(modulus.strip().split("=")[1], 16), exponent


def reader_encrypt(text, modulus, exponent):
    """What the reader sends: the UTF-8 bytes as one number, to the public power, 128 bytes, base64
    with a line feed after every 76 characters."""
    block = pow(int.from_bytes(text.encode("utf-8"), "big"), exponent, modulus).to_bytes(128, "big")
    b64 = base64.b64encode(block).decode("ascii")
    return "\n".join(b64[i:i + 76] for i in range(0, len(b64), 76))


def form_body(pairs, encode=True):
    out = []
    for name, value in pairs:
        out.append("&%s=%s" % (name, urllib.parse.quote_plus(value) if encode else value))
    return "".join(out)


class Response:
    def __init__(self, status, headers, raw):
        self.status = status
        self.headers = headers
        self.raw = raw

    def header(self, name):
        return self.headers.get(name.lower())

    @property
    def body(self):
        if self.header("Content-Uncompressed"):
            return gzip.decompress(self.raw)
        return self.raw

    @property
    def text(self):
        return self.body.decode("utf-8")

    def xml(self):
        return ET.fromstring(self.body)


class StandIn:
    def __init__(self, key_path=None, data=None, extra=()):
        args = [sys.executable, SERVER, "--data", data or DATA, "--port", "0", "--quiet", "--fixed-dates"]
        args += ["--key", key_path or os.path.join(tempfile.gettempdir(), "no-such-key.pem")]
        args += list(extra)
        self.errors = ""
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.strip().isdigit():
            self.process.kill()
            raise RuntimeError("server did not print its port: %r %s" % (line, self.process.stderr.read()))
        self.port = int(line)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(WAIT)
        # What the server said on the way (the port line aside), for tests of its messages.
        self.errors = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()

    def raw(self, method, path, body=b"", headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            data = response.read()
            return Response(response.status, {k.lower(): v for k, v in response.getheaders()}, data)
        finally:
            connection.close()

    def post(self, service, form=(), user=None, gzip_reply=True, encode=True, query_extra=()):
        query = list(COMMON_QUERY) + ([("user", user)] if user else []) + list(query_extra)
        pairs = list(form)
        if gzip_reply:
            pairs = [("fmt", "gzip"), ("pv", "2")] + pairs
        body = form_body(pairs, encode).encode("ascii")
        path = service + urllib.parse.urlencode(query)
        return self.raw("POST", path, body,
                        {"Content-Type": "application/x-www-form-urlencoded; charset=utf-8"})

    def control(self, path, value=None):
        if value is None:
            response = self.raw("GET", "/_control/" + path)
        else:
            response = self.raw("POST", "/_control/" + path, json.dumps(value).encode(),
                                {"Content-Type": "application/json"})
        return json.loads(response.body or b"{}")

    def requests(self):
        return self.control("requests")["requests"]


class StandInCase(unittest.TestCase):
    """One server per test class, its state reset before each test."""
    key = None

    @classmethod
    def setUpClass(cls):
        cls.server = StandIn(cls.key)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.server.control("reset", {})
