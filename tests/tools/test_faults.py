"""Faults scripted per call: each is used once by the first matching request, then the server
answers normally again."""

import http.client
import socket
import unittest

from standin_harness import COMMON_QUERY, WAIT, StandInCase, form_body

import urllib.parse

RSS = "/tolvfeed/rss?" + urllib.parse.urlencode(COMMON_QUERY)
BODY = form_body([("fmt", "gzip"), ("pv", "2"), ("maxsize", "85")]).encode()


def raw_exchange(port, path=RSS, body=BODY):
    """Sends one request on a plain socket; returns (header bytes, body bytes read before the
    peer closed) or raises the socket's error."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
    try:
        sock.sendall(b"POST %s HTTP/1.0\r\nContent-Length: %d\r\n\r\n%s" % (path.encode(), len(body), body))
        data = b""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
        head, _, rest = data.partition(b"\r\n\r\n")
        return head.decode("latin-1"), rest
    finally:
        sock.close()


def declared_length(head):
    for line in head.split("\r\n"):
        if line.lower().startswith("content-length:"):
            return int(line.split(":")[1])
    return None


class FaultTest(StandInCase):
    def script(self, *faults):
        self.server.control("script", {"faults": list(faults)})

    def test_status_codes_are_answered_once(self):
        for status in (301, 404, 500, 503):
            with self.subTest(status=status):
                self.script({"kind": "status", "status": status, "path": "/tolvfeed/rss"})
                self.assertEqual(self.server.post("/tolvfeed/rss?").status, status)
                self.assertEqual(self.server.post("/tolvfeed/rss?").status, 200)

    def test_a_fault_waits_for_a_request_of_its_path(self):
        self.script({"kind": "status", "status": 500, "path": "/tolvfeed/image"})
        self.assertEqual(self.server.post("/tolvfeed/rss?").status, 200)
        self.assertEqual(self.server.post("/tolvfeed/image?", [("url", "x")]).status, 500)
        records = self.server.requests()
        self.assertEqual([r["fault"] for r in records], [None, "status"])

    def test_times_repeats_a_fault(self):
        self.script({"kind": "status", "status": 500, "times": 2})
        self.assertEqual([self.server.post("/tolvfeed/rss?").status for _ in range(3)], [500, 500, 200])

    def test_hostip_redirect_header_on_a_normal_reply(self):
        self.script({"kind": "hostip", "host": "127.0.0.2"})
        response = self.server.post("/tolvfeed/rss?", [("maxsize", "85")])
        self.assertEqual(response.status, 200)
        self.assertEqual(response.header("HostIP"), "127.0.0.2")
        self.assertIsNotNone(response.xml().find("bookmarks"))
        self.assertIsNone(self.server.post("/tolvfeed/rss?").header("HostIP"))

    def test_error_document_replaces_the_reply(self):
        self.script({"kind": "error", "text": "Maintenance until noon."})
        doc = self.server.post("/tolvfeed/rss?").xml()
        self.assertEqual(doc.tag, "tolvfeed")
        self.assertEqual([c.tag for c in doc], ["error"])
        self.assertEqual(doc.find("error").text, "Maintenance until noon.")

    def test_plain_fault_sends_the_reply_without_gzip(self):
        self.script({"kind": "plain"})
        response = self.server.post("/tolvfeed/rss?")
        self.assertIsNone(response.header("Content-Uncompressed"))
        self.assertTrue(response.raw.startswith(b"<?xml"))

    def test_truncated_body_declares_more_than_it_sends(self):
        self.script({"kind": "truncate", "bytes": 100})
        head, body = raw_exchange(self.server.port)
        self.assertIn(" 200 ", head.split("\r\n")[0])
        self.assertEqual(len(body), 100)
        self.assertGreater(declared_length(head), 100)
        self.script({"kind": "truncate", "bytes": 10})
        with self.assertRaises(http.client.IncompleteRead):
            self.server.post("/tolvfeed/rss?")

    def test_stalled_body_holds_the_connection_until_released(self):
        self.script({"kind": "stall", "bytes": 64, "seconds": WAIT})
        sock = socket.create_connection(("127.0.0.1", self.server.port), timeout=WAIT)
        try:
            sock.sendall(b"POST %s HTTP/1.0\r\nContent-Length: %d\r\n\r\n%s" % (RSS.encode(), len(BODY), BODY))
            data = b""
            while b"\r\n\r\n" not in data or len(data.partition(b"\r\n\r\n")[2]) < 64:
                chunk = sock.recv(4096)
                self.assertTrue(chunk, "the stalled reply ended before its first bytes")
                data += chunk
            head, _, body = data.partition(b"\r\n\r\n")
            self.assertEqual(len(body), 64)
            self.server.control("release", {})
            rest = sock.recv(4096)
            self.assertEqual(rest, b"", "after the stall the connection closes without the rest")
            self.assertGreater(declared_length(head.decode()), 64)
        finally:
            sock.close()

    def test_reset_connection_before_and_during_the_body(self):
        for fault in ({"kind": "reset"}, {"kind": "reset", "bytes": 20}):
            with self.subTest(fault=fault):
                self.script(fault)
                try:
                    head, body = raw_exchange(self.server.port)
                except ConnectionResetError:
                    continue
                # The reset may be seen as an early end: never a whole reply.
                self.assertLess(len(body), declared_length(head) or 1)
        self.assertEqual(self.server.post("/tolvfeed/rss?").status, 200)

    def test_bad_fault_scripts_are_refused(self):
        response = self.server.raw("POST", "/_control/script", b'{"faults": [{"kind": "explode"}]}',
                                   {"Content-Type": "application/json"})
        self.assertEqual(response.status, 400)
        response = self.server.raw("POST", "/_control/script", b'{"faults": []}',
                                   {"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(response.status, 415)


if __name__ == "__main__":
    unittest.main()
