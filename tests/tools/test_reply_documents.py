"""Reply documents checked against fragments written by hand from the reply format: element and
attribute names, their order where the reader depends on it, and the text forms it reads."""

import base64
import gzip
import re
import struct
import unittest

from standin_harness import StandInCase

NIGHT_FERRY = "http://harbour-courier.sample.test/2024/03/night-ferry"


def between(text, start, end):
    i = text.index(start)
    return text[i:text.index(end, i) + len(end)]


class FeedReplyTest(StandInCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page = cls.server.post("/tolvfeed/rss?", [("tokens", "-1,0;"), ("maxsize", "85")]).text

    def test_header_and_directory(self):
        self.assertTrue(self.page.startswith(
            '<?xml version="1.0" encoding="utf-8"?><tolvfeed token="1" tz="0100" v="260" dev="stand-in">'))
        self.assertIn('<bookmarks><bookmark id="10" t="h"><name>01. Top Stories</name>'
                      '<feed id="101"><title>Harbour Courier</title>'
                      '<link>http://harbour-courier.sample.test/feed.rss</link>'
                      '<web>http://harbour-courier.sample.test/</web></feed>', self.page)
        # A group category: its sub-categories are folders inside it.
        self.assertIn('<bookmark id="20" i="regions"><name>02. Regions</name><bookmark id="21">'
                      '<name>North Coast</name><feed id="201">', self.page)
        self.assertIn('<bookmark id="23"><name>High Moors[readonly]</name><feed id="203" p="1">', self.page)
        for category in ('<bookmark id="30"><name>03. Markets[stock]</name>',
                         '<bookmark id="40" t="p"><name>04. Photos[photo]</name>',
                         '<bookmark id="50"><name>TAG_KEYWORD</name>',
                         '<bookmark id="60"><name>TAG_OTHER</name>'):
            self.assertIn(category, self.page)

    def test_item_with_logo_thumbnail_photo_author_and_date(self):
        item = between(self.page, '<item id="101006">', "</item>")
        self.assertEqual(
            item,
            '<item id="101006"><title>Night ferry returns to the winter timetable</title>'
            '<link>' + NIGHT_FERRY + '</link>'
            '<description><![CDATA[The night crossing to the islands runs again from Monday, leaving the '
            'east quay at ten past eleven.<br/><br/>Timetables are at the '
            '<a href="http://harbour-courier.sample.test/ferry">ferry office page</a>.]]></description>'
            '<date>2024-03-06T07:40:00Z</date><author>Ines Marlowe</author>'
            '<enclosure t="logo" u="http://pictures.sample.test/harbour-courier-logo.png"></enclosure>'
            '<enclosure t="thumb" u="http://pictures.sample.test/ferry-deck.png"></enclosure>'
            '<enclosure u="http://pictures.sample.test/ferry-deck.png" t="image/jpeg"></enclosure></item>')

    def test_texts_with_markup_characters_travel_in_cdata(self):
        self.assertIn('<item id="101005"><title><![CDATA[Nets & knots: the mending shed opens its doors]]></title>',
                      self.page)
        self.assertIn("<author>Tomas Reyne</author>", self.page)  # the address of an RSS author is dropped

    def test_long_description_is_gzip_in_base64(self):
        item = between(self.page, '<item id="101004">', "</item>")
        packed = re.search(r'<description c="1">([A-Za-z0-9+/=]+)</description>', item).group(1)
        raw = base64.b64decode(packed)
        text = gzip.decompress(raw).decode("utf-8")
        self.assertEqual(struct.unpack("<I", raw[-4:])[0], len(text.encode("utf-8")))
        self.assertTrue(text.startswith("The town council has agreed"))
        self.assertIn('<a href="mailto:library@harbour-town.sample.test">the library</a>', text)

    def test_channel_token_error_and_article_order(self):
        channel = between(self.page, '<channel id="102"', "</channel>")
        self.assertTrue(channel.startswith('<channel id="102" token="5"><item id="102005">'))
        self.assertTrue(channel.endswith(
            "<articles>102005,102004,102003,102002,102001</articles></channel>"))

    def test_atom_entries_with_enclosure_caption_and_plain_summary(self):
        bridge = between(self.page, '<item id="102004">', "</item>")
        self.assertIn('<enclosure u="http://pictures.sample.test/river-bridge.png" t="image/jpeg">'
                      "The old bridge from the towpath</enclosure>", bridge)
        bees = between(self.page, '<item id="102003">', "</item>")
        self.assertIn("<description><![CDATA[Nine hives in ten came through the cold months, the best count "
                      "in a decade.<br/><br/>The valley association credits the dry autumn.]]></description>", bees)

    def test_stock_quotes_keep_their_slots(self):
        self.assertIn('<item id="301006"><title h="1">Saltmarsh Rope Works (SRW) 12.40 +0.35</title>', self.page)
        self.assertIn('<item id="301001"><title h="6">Quay Exchange index () 1042.6 +4.1</title>', self.page)

    def test_photos_carry_captions_and_videos_their_type(self):
        photos = between(self.page, '<item id="401003">', "</item>")
        self.assertIn('<enclosure u="http://pictures.sample.test/fish-market.png" t="image/jpeg">'
                      "The early auction, half past five.</enclosure>", photos)
        self.assertIn('<enclosure u="http://video.sample.test/comet-frames.mp4" t="video/mp4"></enclosure>',
                      self.page)

    def test_keyword_and_weather_feeds(self):
        keyword = between(self.page, '<channel id="501"', "</channel>")
        # Every sample article that mentions the keyword, under ids of the keyword feed.
        self.assertEqual(len(re.findall(r'<item id="501\d{3}">', keyword)), 4)
        self.assertIn("<title>Why the lighthouse lamp looks green from the sea</title>", keyword)
        self.assertIn("<title>Lighthouse keeper's cottage to become a reading room</title>", keyword)
        weather = between(self.page, '<channel id="601"', "</channel>")
        self.assertEqual(re.findall(r'<item id="(\d+)">', weather), ["601001", "601002", "601003"])
        self.assertIn("<title>Today in ZQX: ", weather)

    def test_ads_of_the_feed_reply(self):
        ads = between(self.page, '<ads p="1">', "</ads>")
        self.assertRegex(ads, r'^<ads p="1"><ad id="8101" end="\d{13}" n="1" mma="banner" l="fa">'
                              r'<img src="http://pictures.sample.test/ad-bakery.png"></img>'
                              r"<text><!\[CDATA\[Quayside Bakery: fresh loaves & buns from six every morning\]\]></text>"
                              r"<description>Two doors down")
        self.assertIn('<link t="w">http://quayside-bakery.sample.test/</link>'
                      '<link t="p">tel:+000-555-0101</link><k>bread, cakes, breakfast</k></ad>', ads)


class OtherServicesTest(StandInCase):
    def test_full_story_is_the_markup_text(self):
        response = self.server.post("/tolvfeed/content?", [("url", NIGHT_FERRY), ("title", "x"),
                                                           ("t", "0"), ("f", "101")])
        self.assertTrue(response.text.startswith("The night crossing"))
        self.assertIn('<a href="mailto:ferry-desk@harbour-courier.sample.test">the ferry desk</a>', response.text)
        self.assertEqual(self.server.post("/tolvfeed/content?", [("url", "http://x.test/")]).status, 404)

    def test_images_are_base64_png_at_the_asked_size(self):
        doc = self.server.post("/tolvfeed/image?", [("url", "http://pictures.sample.test/orchard.png"),
                                                    ("w", "64"), ("h", "64"), ("if", "jpeg")]).xml()
        png = base64.b64decode(doc.find("image").text)
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png[16:24]), (64, 64))
        doc = self.server.post("/tolvfeed/image?", [("url", "http://pictures.sample.test/none.png")]).xml()
        self.assertIn("(404)", doc.find("error").text)
        icons = self.server.post("/tolvfeed/image?", [("url", "http://a.test/"), ("url", "http://b.test/"),
                                                      ("fav", "1")]).xml()
        strip = base64.b64decode(icons.find("image").text)
        self.assertEqual(struct.unpack(">II", strip[16:24]), (32, 16))

    def test_browse_tree_of_all_categories_and_of_one(self):
        text = self.server.post("/tolvfeed/browser?", [("cat", "PLGN_c"), ("tokens", "-1,0")]).text
        self.assertIn('<tolvfeed token="1"', text)
        self.assertIn('<feed id="104"><title>Chess Corner</title>', text)  # offered, not a default
        one = self.server.post("/tolvfeed/browser?", [("root", "01. Top Stories")]).xml()
        self.assertEqual([f.get("id") for f in one.iter("feed")], ["101", "102", "103", "104"])

    def test_search_by_words_and_by_address(self):
        words = self.server.post("/tolvfeed/search?", [("key", "tide"), ("max", "100")]).text
        self.assertIn('<bookmarks><feed id="901"><title>Tide Tables Weekly</title>'
                      "<link>http://tide-tables.sample.test/weekly.atom</link>", words)
        by_address = self.server.post("/tolvfeed/search?", [("key", "chess-corner"), ("type", "url")]).xml()
        self.assertEqual([f.get("id") for f in by_address.iter("feed")], ["104"])
        self.assertEqual(self.server.post("/tolvfeed/search?", [("key", "zzz")]).text.count("<feed"), 0)

    def test_ad_server_reply_and_reports(self):
        text = self.server.post("/adserver/ads?", [("tab", "Top Stories"), ("h", "40"), ("w", "240")]).text
        self.assertRegex(text, r'<tolvfeed><ads><ad end="\d+"><img src="http://pictures\.sample\.test/ad-[a-z-]+\.png">'
                               r"</img><text>[^<]+</text><alttext>[^<]+</alttext><audit>aud-\d+</audit>"
                               r'<report>rep-[a-z-]+</report><link t="w">http://[^<]+</link></ad></ads></tolvfeed>$')
        report = self.server.post("/adserver/ads?", [("noad", "1"), ("report", "rep-harbour-tours"),
                                                     ("type", "view,2024-03-06T10:05:00")])
        self.assertEqual(report.status, 200)
        sent = self.server.control("outbox")["sent"]
        self.assertEqual(sent[-1]["fields"]["report"], "rep-harbour-tours")


class SendingTest(StandInCase):
    def setUp(self):
        super().setUp()
        doc = self.server.post("/tolvfeed/newUser?", [("hash", "x"), ("unique", "R1"),
                                                      ("username", "writer"), ("email", "w@sample.test")]).xml()
        self.assertIsNotNone(doc.find("password"))

    def send(self, service, form):
        # This server has no key: any "epw" is accepted unchecked, but one must be sent.
        return self.server.post(service, [("epw", "x")] + form, user="writer").xml()

    def test_mail_is_confirmed_unless_quiet_and_checks_the_address(self):
        doc = self.send("/tolvfeed/mailitem?", [("url", NIGHT_FERRY), ("address", "friend@sample.test"),
                                                ("msg", "Look")])
        self.assertEqual(doc.find("message").text, "Your e-mail to friend@sample.test has been sent.")
        quiet = self.send("/tolvfeed/mailitem?", [("url", NIGHT_FERRY), ("address", "a@sample.test"),
                                                  ("msg", ""), ("q", "1")])
        self.assertEqual(list(quiet), [])
        bad = self.send("/tolvfeed/mailitem?", [("address", "nobody"), ("msg", "")])
        self.assertIsNotNone(bad.find("error"))
        self.assertEqual([m["fields"]["address"] for m in self.server.control("outbox")["sent"]],
                         ["friend@sample.test", "a@sample.test"])

    def test_myself_is_the_accounts_own_address(self):
        doc = self.send("/tolvfeed/mailitem?", [("url", NIGHT_FERRY), ("address", ".me"), ("msg", "")])
        self.assertEqual(doc.find("message").text, "Your e-mail to w@sample.test has been sent.")
        both = self.send("/tolvfeed/mailitem?", [("url", NIGHT_FERRY), ("address", "f@sample.test,.me"),
                                                 ("msg", "")])
        self.assertEqual(both.find("message").text,
                         "Your e-mail to f@sample.test, w@sample.test has been sent.")
        self.assertEqual([m["fields"]["address"] for m in self.server.control("outbox")["sent"]],
                         [".me", "f@sample.test,.me"])
        self.server.post("/tolvfeed/newUser?", [("hash", "x"), ("unique", "R2"), ("username", "noaddress")])
        none = self.server.post("/tolvfeed/mailitem?", [("epw", "x"), ("address", ".me"), ("msg", "")],
                                user="noaddress").xml()
        self.assertEqual(none.find("error").text, "Your account has no e-mail address.")

    def test_delicious_and_twitter_need_their_login(self):
        login = [("duser", "ann"), ("dpw", "pw")]
        self.assertIsNotNone(self.send("/tolvfeed/delicious?", [("title", "t"), ("url", NIGHT_FERRY)]).find("error"))
        ok = self.send("/tolvfeed/delicious?", login + [("title", "Ferry"), ("url", NIGHT_FERRY), ("tag", "sea")])
        self.assertEqual(ok.find("message").text, "The link was saved to delicious.")
        listing = self.send("/tolvfeed/delicious?", login + [("list", "1")])
        self.assertIn("Ferry", listing.find("message").text)
        tweet = self.send("/tolvfeed/twitter?", login + [("message", "Back on"), ("url", NIGHT_FERRY)])
        self.assertEqual(tweet.find("message").text, "Your post is on Twitter.")
        long_post = self.send("/tolvfeed/twitter?", login + [("message", "x" * 141), ("url", "")])
        self.assertIn("140", long_post.find("error").text)
        self.assertIsNotNone(self.send("/tolvfeed/twitter?", [("message", "m")]).find("error"))

    def test_social_network_path_has_no_context(self):
        auth = self.send("/facebook?", [("perms", "1")])
        self.assertTrue(auth.find("facebookauth").get("url").startswith("http://"))
        key = self.send("/facebook?", [("key", "1")]).find("message").text
        self.assertEqual(self.send("/facebook?", [("title", "t"), ("url", "u"), ("sess", key)]).find("message").text,
                         "Posted to your profile.")
        self.assertEqual(self.server.post("/tolvfeed/facebook?", [("epw", "x"), ("perms", "1")],
                                          user="writer").status, 404)

    def test_sending_needs_an_account(self):
        doc = self.server.post("/tolvfeed/mailitem?", [("address", "a@sample.test")]).xml()
        self.assertIn("account", doc.find("error").text)


class DirectoryChangeTest(StandInCase):
    def setUp(self):
        super().setUp()
        self.server.post("/tolvfeed/newUser?", [("hash", "x"), ("unique", "R1"), ("username", "ed"),
                                                ("email", "e@sample.test")])
        for folder_id in (10, 50, 60):
            self.change([("folderadd", "%d%%0dPLGN_c%%0d_" % folder_id)])

    def change(self, form):
        return self.server.post("/tolvfeed/rss?", [("epw", "x"), ("noitems", "1"), ("maxsize", "85")] + form,
                                user="ed", encode=False).xml()

    def feeds(self, doc, folder_id):
        folder = [b for b in doc.iter("bookmark") if b.get("id") == str(folder_id)][0]
        return [(f.get("id"), f.find("title").text) for f in folder.findall("feed")]

    def test_each_change_raises_the_server_token(self):
        before = int(self.change([]).get("token"))
        after = int(self.change([("feeddelete", "103")]).get("token"))
        self.assertEqual(after, before + 1)

    def test_offered_feed_added_by_address_renamed_and_deleted(self):
        doc = self.change([("feedadd", "10%0dChess%20Corner%0dhttp%3A%2F%2Fchess-corner.sample.test%2Frss.xml")])
        self.assertIn(("104", "Chess Corner"), self.feeds(doc, 10))
        doc = self.change([("feedname", "104%0dThe%20Club")])
        self.assertIn(("104", "The Club"), self.feeds(doc, 10))
        doc = self.change([("feeddelete", "104"), ("feeddelete", "101")])
        self.assertEqual([i for i, _ in self.feeds(doc, 10)], ["102", "103"])
        again = self.change([("feedadd", "10%0dX%0dhttp%3A%2F%2Fvalley-ledger.sample.test%2Fatom.xml")])
        self.assertIn("already", again.find("error").text)

    def test_keyword_weather_and_unknown_address_feeds(self):
        doc = self.change([("feedtype", "50%0d%0dyahoo%0dharbour"), ("feedtype", "60%0d%0dweatherzip%0dabc"),
                           ("feedadd", "60%0dMy%20blog%0dhttp%3A%2F%2Fblog.sample.test%2Ffeed%0d")])
        self.assertIn("harbour - Yahoo! News", [t for _, t in self.feeds(doc, 50)])
        custom = dict((t, i) for i, t in self.feeds(doc, 60))
        self.assertIn("Weather for ABC", custom)
        items = self.server.post("/tolvfeed/rss?", [("epw", "x"), ("remain", custom["My blog"])], user="ed").xml()
        self.assertIn("No feed could be read", items.find("channel/error").text)
        bad = self.change([("feedtype", "60%0d%0dweatherzip%0dtoolong")])
        self.assertIsNotNone(bad.find("error"))

    def test_new_folder_and_category_deletion(self):
        doc = self.change([("folderadd", "0%0dGarden")])
        names = [b.find("name").text for b in doc.find("bookmarks")]
        self.assertEqual(names[-1], "Garden")
        doc = self.change([("catdelete", "50")])
        self.assertNotIn("TAG_KEYWORD", [b.find("name").text for b in doc.find("bookmarks")])

    def test_changes_without_an_account_are_refused(self):
        doc = self.server.post("/tolvfeed/rss?", [("feeddelete", "101")]).xml()
        self.assertIn("account", doc.find("error").text)


if __name__ == "__main__":
    unittest.main()
