"""Bad requests get a clear answer and the server keeps serving; sample data may not point outside
its folder."""

import json
import os
import shutil
import tempfile
import unittest

from standin_harness import DATA, StandInCase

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

    def test_images_are_capped_in_size(self):
        doc = self.server.post("/tolvfeed/image?", [("url", "http://pictures.sample.test/orchard.png"),
                                                    ("w", "99999"), ("h", "99999")]).xml()
        import base64
        import struct
        png = base64.b64decode(doc.find("image").text)
        self.assertEqual(struct.unpack(">II", png[16:24]), (480, 480))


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

    def test_feed_files_outside_the_data_folder_are_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            data = os.path.join(folder, "data")
            shutil.copytree(DATA, data)
            with open(os.path.join(data, "directory.json")) as handle:
                directory = json.load(handle)
            directory["feeds"][0]["file"] = "../outside.rss"
            with open(os.path.join(data, "directory.json"), "w") as handle:
                json.dump(directory, handle)
            with self.assertRaises(DataError):
                Catalogue(data).load()


if __name__ == "__main__":
    unittest.main()
