"""Bad requests get a clear answer and the server keeps serving; a sample feed file that cannot be
read is skipped with one line naming it, and the rest of the data is served."""

import base64
import json
import os
import shutil
import struct
import tempfile
import unittest

from standin_harness import DATA, StandIn, StandInCase

from standin.catalogue import Catalogue, DataError


class BadRequestTest(StandInCase):
    def test_bad_requests_get_an_error_status_and_the_server_carries_on(self):
        cases = [
            ("GET", "/tolvfeed/rss?pl=wm", b"", {}, 405),
            ("POST", "/tolvfeed/nothing?", b"&fmt=gzip", {}, 404),
            ("POST", "/../../etc/passwd", b"", {}, 404),
            ("POST", "/tolvfeed/rss?", b"", {"Content-Length": "99999999999"}, 413),
            ("POST", "/tolvfeed/rss?", b"", {"Content-Length": "-5"}, 413),
            ("GET", "/_control/nothing", b"", {}, 404),
            ("POST", "/_control/script", b"{not json", {"Content-Type": "application/json"}, 400),
            ("POST", "/_control/script", b"[1, 2]", {"Content-Type": "application/json"}, 400),
        ]
        for method, path, body, headers, status in cases:
            with self.subTest(method=method, path=path):
                self.assertEqual(self.server.raw(method, path, body, headers).status, status)
        self.assertEqual(self.server.post("/tolvfeed/rss?").status, 200)

    def test_odd_field_values_give_error_documents_not_failures(self):
        odd = [("feeddelete", "%ZZ"), ("tokens", ";;,;abc,def;-1"), ("maxsize", "lots"),
               ("remain", "pg.unknown"), ("maxitems", "-3")]
        for name, value in odd:
            with self.subTest(name=name):
                response = self.server.post("/tolvfeed/rss?", [(name, value)], encode=False)
                self.assertEqual(response.status, 200)
                response.xml()
        images = [[("url", "http://pictures.sample.test/../../directory.png")], [("w", "nan"), ("url", "x")],
                  [("url", "http://pictures.sample.test/orchard.png"), ("w", "99999"), ("h", "-1")]]
        for form in images:
            with self.subTest(form=form):
                self.assertEqual(self.server.post("/tolvfeed/image?", form).status, 200)

    def test_pictures_fit_inside_the_asked_box_keeping_their_shape_and_are_capped(self):
        cases = [  # picture, asked width and height (None: not asked), size sent
            ("harbour-courier-logo", 200, 200, (200, 75)),
            ("harbour-courier-logo", 32, None, (32, 12)),
            ("harbour-courier-logo", None, 48, (128, 48)),
            ("harbour-courier-logo", None, None, (64, 24)),
            ("harbour-courier-logo", 99999, 99999, (480, 180)),
            ("ad-bakery", 240, 60, (150, 60)),
            # A drawing with no size of its own has no shape to keep: it fills the box.
            ("orchard", 200, 150, (200, 150)),
            ("orchard", 99999, 99999, (480, 480)),
        ]
        for name, width, height, size in cases:
            with self.subTest(name=name, width=width, height=height):
                form = [("url", "http://pictures.sample.test/%s.png" % name)]
                form += [("w", str(width))] if width else []
                form += [("h", str(height))] if height else []
                png = base64.b64decode(self.server.post("/tolvfeed/image?", form).xml().find("image").text)
                self.assertEqual(struct.unpack(">II", png[16:24]), size)


class SampleDataTest(unittest.TestCase):
    def test_the_sample_data_loads_with_a_few_dozen_articles(self):
        catalogue = Catalogue(DATA).load()
        self.assertGreaterEqual(len(list(catalogue.file_articles())), 36)
        for feed in catalogue.feeds.values():
            for article in feed.articles:
                for url in [article.thumb, article.logo] + [m[0] for m in article.media]:
                    if url.startswith("http://pictures.sample.test/"):
                        name = url.rpartition("/")[2].rpartition(".")[0]
                        self.assertIn(name, catalogue.images, url)

    def test_feed_files_outside_the_data_folder_are_not_read(self):
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data")
            shutil.copytree(DATA, data)
            with open(os.path.join(folder, "outside.rss"), "w") as handle:
                handle.write(RSS2 % ("utf-8", "Outside", "Mon, 02 Jan 2023 10:00:00 GMT"))
            with open(os.path.join(data, "directory.json")) as handle:
                directory = json.load(handle)
            directory["feeds"][0]["file"] = "../outside.rss"
            with open(os.path.join(data, "directory.json"), "w") as handle:
                json.dump(directory, handle)
            catalogue = Catalogue(data).load()
            self.assertEqual(catalogue.feeds[101].articles, [])
            self.assertEqual(len(catalogue.warnings), 1)
            self.assertIn("outside the data folder", catalogue.warnings[0])

    def test_a_broken_directory_file_still_stops_the_server_with_its_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data")
            shutil.copytree(DATA, data)
            with open(os.path.join(data, "directory.json"), "w") as handle:
                handle.write("{")
            with self.assertRaises(DataError):
                Catalogue(data).load()


RSS2 = """<?xml version="1.0" encoding="%s"?>
<rss version="2.0"><channel><title>T</title><link>http://t.example/</link>
<item><title>%s</title><link>http://t.example/1</link><description>Body</description>
<pubDate>%s</pubDate></item>
<item><title>Second</title><link>http://t.example/2</link><description>Two</description>
<pubDate>Mon, 02 Jan 2023 09:00:00 GMT</pubDate></item>
</channel></rss>
"""

RSS1 = """<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel rdf:about="http://t.example/"><title>T</title><link>http://t.example/</link>
<description>D</description></channel>
<item rdf:about="http://t.example/1"><title>First of RSS 1.0</title><link>http://t.example/1</link>
<description>Body</description><dc:date>2023-01-02T10:00:00Z</dc:date></item>
<item rdf:about="http://t.example/2"><title>Second</title><link>http://t.example/2</link>
<dc:date>2023-01-02T09:00:00Z</dc:date></item>
</rdf:RDF>
"""

GOOD_DATE = "Mon, 02 Jan 2023 10:00:00 GMT"
JAN_2_1000 = 1672653600


class DamagedFeedFileTest(unittest.TestCase):
    """One feed file of the data folder replaced by what real feeds carry or a damaged file."""

    def load_with(self, content):
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data")
            shutil.copytree(DATA, data)
            with open(os.path.join(data, "feeds", "harbour-courier.rss"), "wb") as handle:
                handle.write(content)
            return Catalogue(data).load(shift_dates=False, now=JAN_2_1000 + 86400)

    def test_feeds_in_forms_real_readers_accept_are_read(self):
        cases = [
            ("white space before the declaration", ("\n  \t" + RSS2 % ("utf-8", "Spaced", GOOD_DATE)).encode(),
             "Spaced", JAN_2_1000),
            ("RSS 1.0", RSS1.encode(), "First of RSS 1.0", JAN_2_1000),
            ("a bare ampersand", (RSS2 % ("utf-8", "Fish & chips", GOOD_DATE)).encode(), "Fish & chips",
             JAN_2_1000),
            ("gb2312", (RSS2 % ("gb2312", "\u6e2f\u53e3\u65b0\u95fb", GOOD_DATE)).encode("gb2312"),
             "\u6e2f\u53e3\u65b0\u95fb", JAN_2_1000),
            ("a date without a zone", (RSS2 % ("utf-8", "Local", "2023-01-02 10:00:00")).encode(), "Local",
             JAN_2_1000),
        ]
        for label, content, title, date in cases:
            with self.subTest(label):
                catalogue = self.load_with(content)
                self.assertEqual(catalogue.warnings, [])
                articles = catalogue.feeds[101].articles
                self.assertEqual(len(articles), 2)
                self.assertEqual(articles[0].title, title)
                self.assertEqual(articles[0].date, date)
                self.assertGreater(len(catalogue.feeds[102].articles), 0)

    def test_an_unknown_date_form_dates_the_item_when_read_and_says_so(self):
        catalogue = self.load_with((RSS2 % ("utf-8", "Undated", "sometime last week")).encode())
        articles = catalogue.feeds[101].articles
        self.assertEqual([a.title for a in articles], ["Undated", "Second"])
        self.assertEqual(articles[0].date, JAN_2_1000 + 86400)
        self.assertEqual(len(catalogue.warnings), 1)
        self.assertIn("feeds/harbour-courier.rss", catalogue.warnings[0])
        self.assertIn("unknown form", catalogue.warnings[0])

    def test_an_unreadable_file_is_skipped_with_one_line_naming_it_and_the_rest_is_served(self):
        cases = [
            ("cut short", b"<?xml version='1.0'?><rss><channel><item><title>Cut"),
            ("an unknown encoding", b"<?xml version='1.0' encoding='x-no-such'?><rss/>"),
            ("bytes not in the declared encoding", b"<?xml version='1.0' encoding='utf-8'?><rss>\xff</rss>"),
            ("neither RSS nor Atom", b"<html><body>Not a feed</body></html>"),
            ("RSS without a channel", b"<rss version='2.0'></rss>"),
            ("a binary file", bytes(range(256))),
        ]
        for label, content in cases:
            with self.subTest(label):
                catalogue = self.load_with(content)
                self.assertEqual(catalogue.feeds[101].articles, [])
                self.assertEqual(len(catalogue.warnings), 1, catalogue.warnings)
                self.assertTrue(catalogue.warnings[0].startswith("feeds/harbour-courier.rss skipped: "),
                                catalogue.warnings[0])
                self.assertGreater(len(catalogue.feeds[102].articles), 0)

    def test_the_server_starts_serves_and_names_the_skipped_file_once(self):
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data")
            shutil.copytree(DATA, data)
            with open(os.path.join(data, "feeds", "harbour-courier.rss"), "wb") as handle:
                handle.write(b"<rss><channel><item>")
            server = StandIn(data=data)
            try:
                reply = server.post("/tolvfeed/rss?", [("maxsize", "1000")]).xml()
                self.assertGreater(len(reply.findall(".//item")), 10)
            finally:
                server.stop()
            lines = [l for l in server.errors.splitlines() if "harbour-courier" in l]
            self.assertEqual(len(lines), 1, server.errors)
            self.assertIn("skipped", lines[0])


if __name__ == "__main__":
    unittest.main()
