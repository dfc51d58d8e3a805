"""The sample data: categories, folders and feeds from directory.json, articles read from the RSS
2.0 and Atom files beside it, drawings from images.json and advertisements from ads.json.

Article ids are the feed id times 1000 plus the item's number counted from the oldest item of its
file, so an item added at the top of a file gets a new id and the others keep theirs. Sample dates
are moved forward by whole days so that the newest item is from the last day: the reader trims old
articles, and fixed dates would age out of it."""

import email.utils
import json
import os
import re
import time
import xml.etree.ElementTree as ET
from datetime import datetime, timezone

from . import markup

NS = {
    "atom": "http://www.w3.org/2005/Atom",
    "media": "http://search.yahoo.com/mrss/",
    "content": "http://purl.org/rss/1.0/modules/content/",
    "dc": "http://purl.org/dc/elements/1.1/",
}
RSS1 = "http://purl.org/rss/1.0/"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
# A "&" that starts no entity or character reference: written by hand-made feeds, taken as text.
_BARE_AMPERSAND = re.compile(rb"&(?!#[0-9]+;|#x[0-9A-Fa-f]+;|[A-Za-z_][A-Za-z0-9._-]*;)")
_DECLARED_ENCODING = re.compile(rb"""^<\?xml[^>]*?encoding\s*=\s*["']([A-Za-z0-9._-]+)["']""")


class DataError(ValueError):
    """The sample data folder holds something the server cannot read."""


class Article:
    def __init__(self):
        self.id = 0
        self.title = ""
        self.link = ""
        self.description = ""  # reader markup
        self.story = ""        # reader markup of the full story
        self.date = 0          # seconds since 1970 UTC
        self.author = ""
        self.logo = ""
        self.thumb = ""
        self.media = []        # (url, type, caption)
        self.slot = 0

    def copy(self):
        other = Article()
        other.__dict__.update(self.__dict__)
        other.media = list(self.media)
        return other


class Feed:
    def __init__(self, feed_id, title):
        self.id = feed_id
        self.title = title
        self.address = ""   # where the feed is read from (the directory's "link")
        self.web = ""       # the site's home page (the directory's "web")
        self.articles = []  # newest first
        self.mark = False
        self.error = ""
        self.kind = "file"  # file, keyword or weather
        self.keyword = ""
        self.engine = ""
        self.searchable = True

    def token(self):
        """Grows whenever an item is added, so a stored token says which items a reader has."""
        return max((a.id % 1000 for a in self.articles), default=0)


def _text(element, path, ns=NS):
    found = element.find(path, ns)
    return (found.text or "").strip() if found is not None and found.text else ""


# Date forms seen in real feeds beside the standard RFC 822 and ISO 8601 ones; a form without a
# zone is taken as UTC.
_OTHER_DATE_FORMS = ("%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d", "%Y/%m/%d %H:%M:%S", "%Y/%m/%d",
                     "%d %b %Y %H:%M:%S", "%d %b %Y", "%d %B %Y", "%B %d, %Y", "%b %d, %Y",
                     "%a, %d %b %Y", "%d.%m.%Y %H:%M", "%d.%m.%Y")


def parse_date(text):
    """Seconds since 1970 UTC of a feed's date text, 0 when there is none, None when its form is
    not known (the caller dates such an item itself)."""
    text = (text or "").strip()
    if not text:
        return 0
    try:
        parsed = email.utils.parsedate_to_datetime(text)
    except (TypeError, ValueError, IndexError):
        parsed = None
    if parsed is None:
        try:
            parsed = datetime.fromisoformat(text.replace("Z", "+00:00"))
        except ValueError:
            parsed = None
    if parsed is None:
        for form in _OTHER_DATE_FORMS:
            try:
                parsed = datetime.strptime(text, form)
                break
            except ValueError:
                continue
    if parsed is None:
        return None
    if parsed.tzinfo is None:
        parsed = parsed.replace(tzinfo=timezone.utc)
    return int(parsed.timestamp())


def _media(item, article):
    thumb = item.find("media:thumbnail", NS)
    if thumb is not None:
        article.thumb = thumb.get("url", "")
    for content in item.findall("media:content", NS):
        medium = content.get("medium", "image")
        kind = "video/mp4" if medium == "video" else "image/jpeg"
        article.media.append((content.get("url", ""), kind, _text(content, "media:description")))


def parse_rss(root, feed, rdf=False):
    """RSS 2.0, or RSS 1.0 (rdf: the items stand beside the channel, in the RSS 1.0 namespace)."""
    ns = dict(NS, rss=RSS1) if rdf else NS
    prefix = "rss:" if rdf else ""
    channel = root.find(prefix + "channel", ns)
    if channel is None:
        raise DataError("RSS file without a channel")
    feed.web = feed.web or _text(channel, prefix + "link", ns)
    logo = _text(root if rdf else channel, prefix + "image/" + prefix + "url", ns)
    items = (root if rdf else channel).findall(prefix + "item", ns)
    for index, item in enumerate(items):
        article = Article()
        article.title = _text(item, prefix + "title", ns)
        article.link = _text(item, prefix + "link", ns)
        article.description = markup.html_to_markup(item.findtext(prefix + "description", "", ns) or "")
        story = item.findtext("content:encoded", namespaces=NS)
        article.story = markup.html_to_markup(story) if story else article.description
        article.date = parse_date(_text(item, "pubDate") or _text(item, "dc:date"))
        author = _text(item, "dc:creator") or _text(item, "author")
        # An RSS author is an address with the name in parentheses.
        if "(" in author and author.endswith(")"):
            author = author[author.index("(") + 1:-1]
        article.author = author
        article.logo = logo
        _media(item, article)
        for enclosure in item.findall("enclosure"):
            article.media.append((enclosure.get("url", ""), enclosure.get("type", ""), ""))
        article.id = feed.id * 1000 + (len(items) - index)
        feed.articles.append(article)


def _atom_text(element):
    if element is None:
        return ""
    if element.get("type") in ("html", "xhtml"):
        return markup.html_to_markup(element.text or "")
    return markup.plain_to_markup(element.text or "")


def parse_atom(root, feed):
    for link in root.findall("atom:link", NS):
        if link.get("rel", "alternate") == "alternate":
            feed.web = feed.web or link.get("href", "")
    logo = _text(root, "atom:logo")
    entries = root.findall("atom:entry", NS)
    for index, entry in enumerate(entries):
        article = Article()
        article.title = _text(entry, "atom:title")
        for link in entry.findall("atom:link", NS):
            rel = link.get("rel", "alternate")
            if rel == "alternate":
                article.link = link.get("href", "")
            elif rel == "enclosure":
                article.media.append((link.get("href", ""), link.get("type", ""), link.get("title", "")))
        article.description = _atom_text(entry.find("atom:summary", NS))
        content = entry.find("atom:content", NS)
        article.story = _atom_text(content) if content is not None else article.description
        article.date = parse_date(_text(entry, "atom:published") or _text(entry, "atom:updated"))
        article.author = _text(entry, "atom:author/atom:name")
        article.logo = logo
        _media(entry, article)
        article.id = feed.id * 1000 + (len(entries) - index)
        feed.articles.append(article)


def _feed_root(data):
    """The root element of a feed file's bytes, read the way readers read feeds: white space or a
    byte-order mark before the XML declaration is ignored, an encoding the XML parser lacks
    (gb2312, shift_jis, windows-1251...) is decoded by Python's codecs, and a bare "&" is text."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    data = data.lstrip(b" \t\r\n")
    declared = _DECLARED_ENCODING.match(data)
    if declared is not None:
        name = declared.group(1).decode("ascii")
        try:
            text = data.decode(name)
        except LookupError:
            raise DataError("the encoding %s is not known" % name) from None
        except UnicodeDecodeError as exc:
            raise DataError("the text is not %s: %s" % (name, exc)) from None
        # Re-declared as UTF-8, the only form the parser is handed.
        body = text[text.index("?>") + 2:] if "?>" in text else text
        data = ('<?xml version="1.0" encoding="utf-8"?>' + body).encode("utf-8")
    try:
        return ET.fromstring(data)
    except ET.ParseError as first:
        repaired = _BARE_AMPERSAND.sub(b"&amp;", data)
        if repaired == data:
            raise DataError("not well-formed XML: %s" % first) from None
        try:
            return ET.fromstring(repaired)
        except ET.ParseError:
            raise DataError("not well-formed XML: %s" % first) from None


def read_feed_file(path, feed):
    """Reads the file's items into the feed; DataError names what is wrong with it."""
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except OSError as exc:
        raise DataError(exc.strerror or str(exc)) from None
    root = _feed_root(data)
    if root.tag == "rss":
        parse_rss(root, feed)
    elif root.tag == "{%s}RDF" % RDF:
        parse_rss(root, feed, rdf=True)
    elif root.tag == "{%s}feed" % NS["atom"]:
        parse_atom(root, feed)
    else:
        raise DataError("neither RSS nor Atom (the root element is <%s>)" % root.tag)


class Folder:
    def __init__(self, folder_id, name, kind="", icon="", parent=0):
        self.id = folder_id
        self.name = name
        self.type = kind
        self.icon = icon
        self.parent = parent
        self.feeds = []      # feed ids of a new account
        self.offered = []    # further feeds the browse directory offers
        self.folders = []    # sub-folder ids

    def copy(self):
        other = Folder(self.id, self.name, self.type, self.icon, self.parent)
        other.feeds = list(self.feeds)
        other.offered = list(self.offered)
        other.folders = list(self.folders)
        return other


class Catalogue:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.folders = {}    # id -> Folder
        self.top = []        # top-level folder ids in order
        self.feeds = {}      # id -> Feed
        self.images = {}
        self.ads = []
        self.server = {"tz": "0000", "version": 260, "dev": ""}
        self.date_shift = 0
        self.warnings = []   # one line per file (or part of one) that could not be read
        self.undated = []    # articles whose date text had no known form

    def _load_json(self, name, required=True):
        path = os.path.join(self.root, name)
        if not os.path.exists(path) and not required:
            return {}
        try:
            with open(path, encoding="utf-8") as handle:
                return json.load(handle)
        except (OSError, ValueError) as exc:
            raise DataError("%s: %s" % (path, exc)) from exc

    def _data_path(self, relative):
        path = os.path.abspath(os.path.join(self.root, relative))
        if not path.startswith(self.root + os.sep):
            raise DataError("%r points outside the data folder" % relative)
        return path

    def _read_feed(self, relative, feed):
        """A feed file that cannot be read leaves its feed empty and adds one line to warnings;
        the rest of the data is served."""
        try:
            read_feed_file(self._data_path(relative), feed)
        except DataError as exc:
            feed.articles = []
            self.warnings.append("%s skipped: %s" % (relative, exc))
            return
        except Exception as exc:  # noqa: BLE001 - a damaged file must not stop the server
            feed.articles = []
            self.warnings.append("%s skipped: %s: %s" % (relative, type(exc).__name__, exc))
            return
        undated = [a for a in feed.articles if a.date is None]
        if undated:
            self.undated.extend(undated)
            self.warnings.append("%s: %d item(s) with a date in an unknown form, dated when the data "
                                 "was read" % (relative, len(undated)))

    def _add_folder(self, entry, parent):
        folder = Folder(int(entry["id"]), entry["name"], entry.get("t", ""), entry.get("i", ""), parent)
        folder.feeds = [int(f) for f in entry.get("feeds", [])]
        folder.offered = [int(f) for f in entry.get("offered", [])]
        self.folders[folder.id] = folder
        for child in entry.get("folders", []):
            folder.folders.append(self._add_folder(child, folder.id).id)
        return folder

    def load(self, shift_dates=True, now=None):
        directory = self._load_json("directory.json")
        self.server.update(directory.get("server", {}))
        for entry in directory.get("feeds", []):
            feed = Feed(int(entry["id"]), entry["title"])
            feed.address = entry.get("link", "")
            feed.web = entry.get("web", "")
            feed.mark = bool(entry.get("p"))
            feed.searchable = entry.get("searchable", True)
            if "file" in entry:
                self._read_feed(entry["file"], feed)
            elif "keyword" in entry:
                feed.kind, feed.keyword, feed.engine = "keyword", entry["keyword"], entry.get("engine", "google")
            elif "weather" in entry:
                feed.kind, feed.keyword = "weather", entry["weather"]
            if entry.get("slots"):
                for number, article in enumerate(feed.articles, 1):
                    article.slot = number
            self.feeds[feed.id] = feed
        for entry in directory.get("categories", []):
            self.top.append(self._add_folder(entry, 0).id)
        for folder in self.folders.values():
            for feed_id in folder.feeds + folder.offered:
                if feed_id not in self.feeds:
                    raise DataError("folder %d names unknown feed %d" % (folder.id, feed_id))
        self.images = self._load_json("images.json")
        self.ads = self._load_json("ads.json", required=False).get("ads", [])
        now = int(time.time() if now is None else now)
        for article in self.undated:
            article.date = 0
        if shift_dates:
            newest = max((a.date for f in self.feeds.values() for a in f.articles), default=0)
            if newest:
                self.date_shift = max(0, (now - newest) // 86400) * 86400
                for feed in self.feeds.values():
                    for article in feed.articles:
                        article.date += self.date_shift
        for article in self.undated:
            article.date = now
        return self

    def file_articles(self):
        for feed in self.feeds.values():
            if feed.kind == "file":
                yield from feed.articles

    def article_by_link(self, link):
        for article in self.file_articles():
            if article.link == link:
                return article
        return None

    def feed_by_address(self, address):
        for feed in self.feeds.values():
            if address and address in (feed.address, feed.web):
                return feed
        return None

    def folder_by_name(self, name):
        for folder in self.folders.values():
            if name in (folder.name, display_name(folder.name)):
                return folder
        return None


def display_name(raw):
    """The name a reader shows for a raw directory name: no ordering prefix, no tag suffix."""
    name = raw
    if len(raw) > 4 and name[0].isdigit() and name[2] == ".":
        name = name[4:]
    if len(raw) > 1 and name.startswith("_"):
        name = name[1:]
    if "[" in name:
        name = name[:name.index("[")]
    return name


def iso_date(seconds):
    return datetime.fromtimestamp(seconds, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
