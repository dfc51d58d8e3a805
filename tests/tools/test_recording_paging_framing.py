"""Request recording, paging with "remain", and gzip framing of replies."""

import http.client
import struct
import threading
import time
import unittest
import zlib
from unittest import mock

from standin_harness import DATA, WAIT, StandInCase

from standin import httpd, replies
from standin.catalogue import Catalogue
from standin.service import ContentService, Request


def feed_ids_of(doc):
    return [int(c.get("id")) for c in doc.iter("channel")]


class RecordingTest(StandInCase):
    def test_every_request_is_recorded_with_query_and_form_fields_in_order(self):
        self.server.post("/tolvfeed/rss?", [("favfeed", "1"), ("c", "1"), ("tokens", "-1,0;"),
                                            ("maxsize", "85"), ("c", "2")])
        self.server.post("/tolvfeed/client?", [("force", "1")])
        records = self.server.requests()
        self.assertEqual([r["path"] for r in records], ["/tolvfeed/rss", "/tolvfeed/client"])
        self.assertEqual([r["seq"] for r in records], [1, 2])
        first = records[0]
        self.assertEqual(first["query"][:3], [["pl", "wm"], ["device", "test"], ["v", "2.6.0"]])
        self.assertIn(["dist", ""], first["query"])
        self.assertEqual(first["form"], [["fmt", "gzip"], ["pv", "2"], ["favfeed", "1"], ["c", "1"],
                                         ["tokens", "-1,0;"], ["maxsize", "85"], ["c", "2"]])
        self.assertEqual(first["status"], 200)
        self.assertIsNone(first["fault"])

    def test_secret_fields_are_never_recorded(self):
        secrets = [("epw", "c2VjcmV0LXBhc3N3b3Jk"), ("dpw", "hunter2"), ("sess", "sk-1234"),
                   ("hash", "aGFzaA==")]
        self.server.post("/tolvfeed/delicious?", secrets + [("duser", "ann")])
        record = self.server.requests()[0]
        values = " ".join(v for _, v in record["form"])
        for _, secret in secrets:
            self.assertNotIn(secret, values)
        self.assertIn(["duser", "ann"], record["form"])
        self.assertEqual([k for k, _ in record["form"]][2:6], ["epw", "dpw", "sess", "hash"])

    def test_a_record_does_not_change_while_the_list_is_being_read(self):
        # A request's record gains its status and checks while it is answered. Were that to happen
        # while a reader walks the list, the reader's request would fail. Here the test holds the
        # list as a reader does, at the moment the request's answer is ready.
        answering = threading.Event()
        proceed = threading.Event()

        class Plain:
            status, body, xml = 200, b"ok", False

        class HeldService:
            def handle(self, request):
                answering.set()
                proceed.wait(WAIT)
                return Plain()

            def plain_password_seen(self, request):
                return False

        server = httpd.StandInServer(0, HeldService(), quiet=True)
        serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05})
        serving.start()
        answers = []

        def post():
            connection = http.client.HTTPConnection("127.0.0.1", server.server_address[1],
                                                    timeout=WAIT)
            try:
                connection.request("POST", "/tolvfeed/client?", body=b"&force=1")
                answers.append(connection.getresponse().status)
            finally:
                connection.close()

        poster = threading.Thread(target=post)
        poster.start()
        try:
            self.assertTrue(answering.wait(WAIT))
            with server.records_lock:
                seen = [dict(r) for r in server.records]
                proceed.set()
                time.sleep(0.3)  # the answer is written by now, unless it waits for the list
                self.assertEqual([dict(r) for r in server.records], seen)
            poster.join(WAIT)
            self.assertEqual(answers, [200])
            self.assertEqual(server.records[0]["status"], 200)
        finally:
            proceed.set()
            poster.join(WAIT)
            server.shutdown()
            serving.join()
            server.server_close()

class PagingTest(StandInCase):
    def collect_pages(self, form):
        pages = [self.server.post("/tolvfeed/rss?", form).xml()]
        while pages[-1].find("remain") is not None:
            token = pages[-1].find("remain").text
            self.assertLess(len(pages), 20)
            pages.append(self.server.post("/tolvfeed/rss?", [("remain", token), ("maxsize", "5")]).xml())
        return pages

    def test_a_small_maxsize_pages_the_reply_until_remain_is_absent(self):
        pages = self.collect_pages([("tokens", "-1,0;"), ("maxsize", "5")])
        self.assertGreater(len(pages), 2)
        self.assertIsNotNone(pages[0].find("bookmarks"))
        for page in pages[1:]:
            self.assertIsNone(page.find("bookmarks"), "the directory comes once, on the first page")
            self.assertLessEqual(len(list(page.iter("item"))), 6)
        seen = [f for page in pages for f in feed_ids_of(page)]
        self.assertEqual(len(seen), len(set(seen)), "no feed is sent twice")
        self.assertEqual(set(seen), {101, 102, 103, 201, 202, 203, 301, 401, 501, 601, 602})

    def test_one_page_holds_everything_under_a_large_maxsize(self):
        pages = self.collect_pages([("tokens", "-1,0;"), ("maxsize", "85")])
        self.assertEqual(len(pages), 1)

    def test_a_paging_token_serves_once_and_unknown_tokens_are_refused(self):
        first = self.server.post("/tolvfeed/rss?", [("maxsize", "5")]).xml()
        token = first.find("remain").text
        self.server.post("/tolvfeed/rss?", [("remain", token)])
        again = self.server.post("/tolvfeed/rss?", [("remain", token)]).xml()
        self.assertIn("not known", again.find("error").text)

    def test_a_remain_of_feed_ids_asks_for_those_feeds_only(self):
        doc = self.server.post("/tolvfeed/rss?", [("sfp", "1"), ("tokens", "-1,1;202,"),
                                                  ("remain", "202"), ("maxsize", "85")]).xml()
        self.assertEqual(feed_ids_of(doc), [202])
        doc = self.server.post("/tolvfeed/rss?", [("remain", "101,103"), ("maxsize", "85")]).xml()
        self.assertEqual(feed_ids_of(doc), [101, 103])

    def test_stored_tokens_leave_out_what_the_reader_has(self):
        doc = self.server.post("/tolvfeed/rss?", [("maxsize", "85")]).xml()
        tokens = "-1,%s;" % doc.get("token") + "".join(
            "%s,%s;" % (c.get("id"), c.get("token")) for c in doc.iter("channel"))
        again = self.server.post("/tolvfeed/rss?", [("tokens", tokens), ("maxsize", "85")]).xml()
        self.assertIsNone(again.find("bookmarks"))
        self.assertEqual(feed_ids_of(again), [])
        # An older token gets the newer items and the whole current list of the feed.
        older = self.server.post("/tolvfeed/rss?", [("tokens", "-1,1;101,4;"),
                                                    ("remain", "101")]).xml()
        channel = older.find("channel")
        self.assertEqual([i.get("id") for i in channel.iter("item")], ["101006", "101005"])
        self.assertEqual(channel.find("articles").text.split(","),
                         ["101006", "101005", "101004", "101003", "101002", "101001"])

    def test_a_published_item_is_all_that_the_next_refresh_sends(self):
        doc = self.server.post("/tolvfeed/rss?", [("maxsize", "85")]).xml()
        tokens = "-1,%s;" % doc.get("token") + "".join(
            "%s,%s;" % (c.get("id"), c.get("token")) for c in doc.iter("channel"))
        self.assertEqual(self.server.control("publish", {"feed": 202, "title": "Weir gates open"}),
                         {"id": 202004})
        again = self.server.post("/tolvfeed/rss?", [("tokens", tokens), ("maxsize", "85")]).xml()
        self.assertEqual(feed_ids_of(again), [202])
        channel = again.find("channel")
        self.assertEqual(channel.get("token"), "4")
        self.assertEqual([i.find("title").text for i in channel.iter("item")], ["Weir gates open"])
        self.assertEqual(channel.find("articles").text, "202004,202003,202002,202001")

    def test_noitems_sends_the_directory_without_channels(self):
        doc = self.server.post("/tolvfeed/rss?", [("noitems", "1"), ("maxsize", "85")]).xml()
        self.assertIsNotNone(doc.find("bookmarks"))
        self.assertEqual(feed_ids_of(doc), [])

    def test_maxitems_caps_each_feed(self):
        doc = self.server.post("/tolvfeed/rss?", [("maxitems", "2"), ("maxsize", "85")]).xml()
        for channel in doc.iter("channel"):
            self.assertLessEqual(len(list(channel.iter("item"))), 2)
            self.assertLessEqual(len(channel.find("articles").text.split(",")), 2)


def deflate_block_types(gzip_data):
    """BTYPE of each deflate block, walking stored blocks by their lengths; stops at the first
    compressed block (its length cannot be known without decoding)."""
    flags = gzip_data[3]
    pos = 10
    if flags & 4:
        pos += 2 + struct.unpack("<H", gzip_data[pos:pos + 2])[0]
    for bit in (8, 16):
        if flags & bit:
            pos = gzip_data.index(b"\0", pos) + 1
    if flags & 2:
        pos += 2
    types = []
    while True:
        header = gzip_data[pos]
        btype = (header >> 1) & 3
        types.append(btype)
        if btype != 0:
            return types
        length, nlength = struct.unpack("<HH", gzip_data[pos + 1:pos + 5])
        assert length ^ nlength == 0xFFFF
        pos += 5 + length
        if header & 1:
            return types


class GzipFramingTest(StandInCase):
    def test_content_uncompressed_is_the_exact_inflated_length(self):
        for service, form in [("/tolvfeed/rss?", [("maxsize", "85")]),
                              ("/tolvfeed/browser?", []),
                              ("/tolvfeed/content?", [("url", "http://harbour-courier.sample.test/2024/03/night-ferry")]),
                              ("/adserver/ads?", [("w", "240"), ("h", "40")])]:
            with self.subTest(service=service):
                response = self.server.post(service, form)
                self.assertEqual(response.status, 200)
                self.assertEqual(int(response.header("Content-Length")), len(response.raw))
                self.assertEqual(response.raw[:2], b"\x1f\x8b")
                inflated = zlib.decompress(response.raw, 31)
                self.assertEqual(int(response.header("Content-Uncompressed")), len(inflated))
                trailer_size = struct.unpack("<I", response.raw[-4:])[0]
                self.assertEqual(trailer_size, len(inflated))

    def test_without_fmt_gzip_the_reply_is_plain(self):
        response = self.server.post("/tolvfeed/browser?", [("pv", "2")], gzip_reply=False)
        self.assertIsNone(response.header("Content-Uncompressed"))
        self.assertTrue(response.raw.startswith(b"<?xml"))

    def test_normal_replies_use_compressed_blocks_and_the_stored_fault_stored_ones(self):
        normal = self.server.post("/tolvfeed/rss?", [("maxsize", "85")])
        self.assertNotEqual(deflate_block_types(normal.raw)[0], 0)
        self.server.control("script", {"faults": [{"kind": "stored", "path": "/tolvfeed/rss"}]})
        stored = self.server.post("/tolvfeed/rss?", [("maxsize", "85")])
        self.assertEqual(set(deflate_block_types(stored.raw)), {0})
        self.assertEqual(zlib.decompress(stored.raw, 31), normal.body)
        self.assertEqual(int(stored.header("Content-Uncompressed")), len(normal.body))



class ReplyReuseTest(unittest.TestCase):
    """A refresh asked again builds no channel anew and packs no equal body twice, until the
    served items change."""

    def refresh(self, service):
        return service.handle(Request("/tolvfeed/rss", [], [("maxsize", "1000")])).body

    def test_channels_are_built_once_per_change_of_the_items(self):
        service = ContentService(Catalogue(DATA).load(shift_dates=False), clock=lambda: 1700000000)
        with mock.patch.object(replies, "channel", wraps=replies.channel) as built:
            first = self.refresh(service)
            made = built.call_count
            self.assertGreater(made, 5)
            self.assertEqual(self.refresh(service), first)
            self.assertEqual(built.call_count, made)
            article = service.publish(101, "Late news", "Just in")
            after = self.refresh(service)
            self.assertIn(("<item id=\"%d\">" % article.id).encode(), after)
            self.assertGreater(built.call_count, made)
            service.reset()
            self.assertEqual(self.refresh(service), first)

    def test_an_equal_body_is_packed_once(self):
        body = b"<tolvfeed>" + b"<x>reuse</x>" * 500 + b"</tolvfeed>"
        with mock.patch.object(httpd.zlib, "compressobj", wraps=zlib.compressobj) as packer:
            once = httpd.gzip_bytes(body, 9)
            again = httpd.gzip_bytes(bytes(body), 9)
            other = httpd.gzip_bytes(body + b" ", 9)
        self.assertEqual(once, again)
        self.assertEqual(packer.call_count, 2)
        self.assertEqual(zlib.decompress(other, 31), body + b" ")


if __name__ == "__main__":
    unittest.main()
