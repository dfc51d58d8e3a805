"""The HTTP side of the stand-in: HTTP/1.0 on 127.0.0.1 only, form parsing, gzip framing with an
exact "Content-Uncompressed", the record of every request, the scripted faults and the control
endpoints under /_control/ that tests use to script faults and read the record."""

import hashlib
import json
import socket
import struct
import sys
import threading
import traceback
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .service import Request, redacted

MAX_BODY = 4 * 1024 * 1024
STALL_LIMIT = 30.0
FAULT_KINDS = {"status", "hostip", "stored", "plain", "truncate", "stall", "error", "reset"}


def parse_form(body):
    """Form pairs in order, values decoded; the reader's bodies begin with "&"."""
    pairs = []
    for piece in body.split("&"):
        if not piece:
            continue
        name, _, value = piece.partition("=")
        pairs.append((urllib.parse.unquote_plus(name), urllib.parse.unquote_plus(value, errors="replace")))
    return pairs


_packed = {}
_packed_lock = threading.Lock()
PACKED_KEPT = 256


def gzip_bytes(data, level):
    """A gzip member; level 0 gives stored blocks only, which is valid gzip too. Equal bodies
    (the same page asked again, a second reader) are packed once."""
    key = (level, len(data), hashlib.sha1(data).digest())
    with _packed_lock:
        packed = _packed.get(key)
    if packed is None:
        packer = zlib.compressobj(level, zlib.DEFLATED, 31)
        packed = packer.compress(data) + packer.flush()
        with _packed_lock:
            if len(_packed) >= PACKED_KEPT:
                _packed.clear()
            _packed[key] = packed
    return packed


class FaultScript:
    """Faults for coming requests, each used by the first request whose path it matches."""

    def __init__(self):
        self.lock = threading.Lock()
        self.entries = []
        self.release = threading.Event()

    def add(self, entries):
        checked = []
        for entry in entries:
            if not isinstance(entry, dict) or entry.get("kind") not in FAULT_KINDS:
                raise ValueError("each fault needs a kind among %s" % ", ".join(sorted(FAULT_KINDS)))
            entry = dict(entry)
            entry["times"] = int(entry.get("times", 1))
            checked.append(entry)
        with self.lock:
            self.entries.extend(checked)

    def clear(self):
        with self.lock:
            self.entries.clear()
        self.release.set()

    def take(self, path):
        with self.lock:
            for entry in self.entries:
                if path.startswith(entry.get("path", "")):
                    entry["times"] -= 1
                    if entry["times"] <= 0:
                        self.entries.remove(entry)
                    return entry
        return None


class StandInServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, service, quiet=False):
        self.service = service
        self.quiet = quiet
        self.faults = FaultScript()
        self.records = []
        self.records_lock = threading.Lock()
        super().__init__(("127.0.0.1", port), Handler)

    def record(self, entry):
        with self.records_lock:
            entry["seq"] = len(self.records) + 1
            self.records.append(entry)

    def note(self, entry, **fields):
        """Adds what became known of a recorded request; the list may be read at that moment."""
        with self.records_lock:
            entry.update(fields)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "StandIn"
    sys_version = ""

    def log_message(self, fmt, *args):  # the request line only: forms carry secrets
        if not self.server.quiet:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def log_request(self, code="-", size="-"):
        if not self.server.quiet:
            path = urllib.parse.urlsplit(self.path).path
            sys.stderr.write("%s %s %s\n" % (self.command, path, code))

    # Sending ------------------------------------------------------------------------------------

    def _send(self, status, body, headers=(), declared=None, cut=None):
        self.send_response_only(status)
        self.log_request(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if declared is None else declared))
        self.end_headers()
        self.wfile.write(body if cut is None else body[:cut])
        self.wfile.flush()

    def _reset(self):
        self.wfile.flush()
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def _plain(self, status, text):
        self._send(status, text.encode("utf-8"), [("Content-Type", "text/plain; charset=utf-8")])

    def _json(self, status, value):
        self._send(status, json.dumps(value, indent=1).encode("utf-8"),
                   [("Content-Type", "application/json")])

    # Requests -----------------------------------------------------------------------------------

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/_control/"):
            return self.control_get(path)
        self._plain(405, "The services answer POST requests only.\n")

    def _read_body(self):
        length = self.headers.get("Content-Length")
        try:
            length = int(length) if length is not None else 0
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            return None
        return self.rfile.read(length)

    def do_POST(self):
        parts = urllib.parse.urlsplit(self.path)
        body = self._read_body()
        if body is None:
            return self._plain(413, "The request body is missing its length or too long.\n")
        if parts.path.startswith("/_control/"):
            return self.control_post(parts.path, body)
        try:
            form = parse_form(body.decode("latin-1"))
        except ValueError:
            return self._plain(400, "The form could not be read.\n")
        query = urllib.parse.parse_qsl(parts.query, keep_blank_values=True)
        request = Request(parts.path, query, form)
        record = {"method": "POST", "path": parts.path, "query": redacted(query),
                  "form": redacted(form)}
        self.server.record(record)
        try:
            reply = self.server.service.handle(request)
        except Exception:  # a fault of the stand-in itself: answer, keep serving
            traceback.print_exc(file=sys.stderr)
            self.server.note(record, status=500, checks=dict(request.checks))
            return self._plain(500, "The stand-in server failed on this request.\n")
        fault = self.server.faults.take(parts.path)
        self.server.note(record, checks=dict(request.checks),
                         plainPasswordSeen=self.server.service.plain_password_seen(request),
                         fault=fault["kind"] if fault else None)
        self.reply(reply, request, fault, record)

    def reply(self, reply, request, fault, record):
        kind = fault["kind"] if fault else None
        if kind == "reset" and not fault.get("bytes"):
            self.server.note(record, status=None)
            return self._reset()
        if kind == "status":
            status = int(fault.get("status", 500))
            self.server.note(record, status=status)
            return self._plain(status, fault.get("text", "Scripted failure.\n"))
        body = reply.body
        if kind == "error":
            from .replies import error_document
            body = error_document(fault.get("text", "The server is busy.")).encode("utf-8")
        headers = [("Content-Type", "text/xml; charset=utf-8" if reply.xml else "text/plain; charset=utf-8")]
        if reply.status == 200 and request.f("fmt") == "gzip" and kind != "plain":
            headers.append(("Content-Uncompressed", str(len(body))))
            body = gzip_bytes(body, 0 if kind == "stored" else 9)
        if kind == "hostip":
            headers.append(("HostIP", fault.get("host", "127.0.0.1")))
        self.server.note(record, status=reply.status)
        if kind == "truncate":
            cut = int(fault.get("bytes", len(body) // 2))
            return self._send(reply.status, body, headers, cut=max(0, min(cut, len(body) - 1)))
        if kind in ("stall", "reset"):
            cut = max(0, min(int(fault.get("bytes", len(body) // 2)), len(body) - 1))
            self._send(reply.status, body, headers, cut=cut)
            if kind == "reset":
                return self._reset()
            self.server.faults.release.wait(min(float(fault.get("seconds", 5)), STALL_LIMIT))
            return
        self._send(reply.status, body, headers)

    # Control ------------------------------------------------------------------------------------

    def control_get(self, path):
        server = self.server
        if path == "/_control/requests":
            with server.records_lock:
                return self._json(200, {"requests": list(server.records)})
        if path == "/_control/outbox":
            with server.service.lock:
                return self._json(200, {"sent": list(server.service.outbox)})
        if path == "/_control/accounts":
            with server.service.lock:
                accounts = [{"name": a.name, "email": a.email, "token": a.version,
                             "feeds": a.feed_ids()} for a in server.service.accounts.values()]
            return self._json(200, {"accounts": accounts})
        self._plain(404, "Unknown control path.\n")

    def control_post(self, path, body):
        # A JSON content type keeps plain cross-site form posts out of the control endpoints.
        if self.headers.get("Content-Type", "").split(";")[0].strip() != "application/json":
            return self._plain(415, "Control requests are JSON.\n")
        try:
            value = json.loads(body.decode("utf-8") or "{}")
            if not isinstance(value, dict):
                raise ValueError("a JSON object is expected")
        except ValueError as exc:
            return self._plain(400, "Bad control request: %s\n" % exc)
        server = self.server
        try:
            if path == "/_control/script":
                if value.get("clear"):
                    server.faults.clear()
                server.faults.release.clear()
                server.faults.add(value.get("faults", []))
                return self._json(200, {"pending": len(server.faults.entries)})
            if path == "/_control/release":
                server.faults.release.set()
                return self._json(200, {})
            if path == "/_control/reset":
                server.faults.clear()
                with server.records_lock:
                    server.records.clear()
                server.service.reset()
                return self._json(200, {})
            if path == "/_control/publish":
                article = server.service.publish(int(value["feed"]), str(value.get("title", "")),
                                                 str(value.get("description", "")))
                return self._json(200, {"id": article.id})
            if path == "/_control/server":
                with server.service.lock:
                    for name in ("tz", "version", "dev"):
                        if name in value:
                            server.service.server[name] = value[name]
                return self._json(200, dict(server.service.server))
        except (KeyError, ValueError, TypeError) as exc:
            return self._plain(400, "Bad control request: %s\n" % exc)
        self._plain(404, "Unknown control path.\n")
