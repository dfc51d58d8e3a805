"""Accounts of the stand-in: each holds its own copy of the feed directory, the feeds its user made
(keyword searches, weather, feeds by address), its settings text and a server token that grows with
every change of the directory."""

import hashlib
import hmac
import secrets
import string

from . import replies
from .catalogue import Article, Feed, Folder

FIRST_OWN_ID = 7000
PASSWORD_ALPHABET = string.ascii_letters + string.digits


def _password_digest(password, salt):
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt.encode("ascii"), 20000).hex()


class RequestError(ValueError):
    """A request the stand-in refuses; the text goes back to the reader in an error document."""


class Account:
    def __init__(self, catalogue, name="", password="", email=""):
        self.catalogue = catalogue
        self.name = name
        self.password = password
        self.email = email
        self.version = 1
        self.folders = {}   # id -> Folder (copies; feeds lists the account's own choice)
        self.top = []
        self.feeds = {}     # feeds this account made
        self.names = {}     # feed id -> raw name the user gave
        self.next_id = FIRST_OWN_ID
        self.settings_text = ""
        self.clips = []
        self.password_hash = ""  # an account read back from the state file knows only this

    @staticmethod
    def new_password():
        return "".join(secrets.choice(PASSWORD_ALPHABET) for _ in range(10))

    # Kept in the state file: the password only as a salted hash.

    def password_matches(self, text):
        if self.password:
            return text == self.password
        if not self.password_hash:
            return False
        salt, _, digest = self.password_hash.partition("$")
        return hmac.compare_digest(_password_digest(text, salt), digest)

    def to_state(self):
        salt = secrets.token_hex(8)
        feeds = [{"id": f.id, "title": f.title, "address": f.address, "web": f.web, "mark": f.mark,
                  "error": f.error, "kind": f.kind, "keyword": f.keyword, "engine": f.engine}
                 for f in self.feeds.values()]
        folders = [{"id": f.id, "name": f.name, "type": f.type, "icon": f.icon, "parent": f.parent,
                    "feeds": f.feeds, "offered": f.offered, "folders": f.folders}
                   for f in self.folders.values()]
        password_hash = (salt + "$" + _password_digest(self.password, salt)) if self.password else self.password_hash
        return {"name": self.name, "password": password_hash, "email": self.email, "version": self.version,
                "folders": folders, "top": self.top, "feeds": feeds,
                "names": {str(k): v for k, v in self.names.items()}, "next_id": self.next_id,
                "settings": self.settings_text, "clips": self.clips}

    @classmethod
    def from_state(cls, catalogue, state):
        account = cls(catalogue, str(state["name"]), "", str(state.get("email", "")))
        account.password_hash = str(state["password"])
        account.version = int(state.get("version", 1))
        for entry in state.get("folders", []):
            folder = Folder(int(entry["id"]), str(entry["name"]), entry.get("type", ""), entry.get("icon", ""),
                            int(entry.get("parent", 0)))
            folder.feeds = [int(f) for f in entry.get("feeds", [])]
            folder.offered = [int(f) for f in entry.get("offered", [])]
            folder.folders = [int(f) for f in entry.get("folders", [])]
            account.folders[folder.id] = folder
        account.top = [int(f) for f in state.get("top", []) if int(f) in account.folders]
        for entry in state.get("feeds", []):
            feed = Feed(int(entry["id"]), str(entry["title"]))
            for name in ("address", "web", "error", "kind", "keyword", "engine"):
                setattr(feed, name, str(entry.get(name, getattr(feed, name))))
            feed.mark = bool(entry.get("mark"))
            account.feeds[feed.id] = feed
        # Feeds the sample data no longer has are dropped rather than served as broken entries.
        for folder in account.folders.values():
            folder.feeds = [f for f in folder.feeds if account.feed(f) is not None]
        account.names = {int(k): str(v) for k, v in state.get("names", {}).items()}
        account.next_id = int(state.get("next_id", FIRST_OWN_ID))
        account.settings_text = str(state.get("settings", ""))
        account.clips = [str(c) for c in state.get("clips", [])]
        return account

    def changed(self):
        self.version += 1

    def _new_id(self):
        self.next_id += 1
        return self.next_id

    # Directory ------------------------------------------------------------------------------

    def feed(self, feed_id):
        return self.feeds.get(feed_id) or self.catalogue.feeds.get(feed_id)

    def feed_title(self, feed_id):
        return self.names.get(feed_id) or self.feed(feed_id).title

    def walk(self):
        """(folder, depth) in directory order."""
        def visit(folder_id, depth):
            folder = self.folders[folder_id]
            yield folder, depth
            for child in folder.folders:
                if child in self.folders:
                    yield from visit(child, depth + 1)
        for folder_id in self.top:
            yield from visit(folder_id, 1)

    def feed_ids(self):
        return [f for folder, _ in self.walk() for f in folder.feeds]

    def folder_of(self, feed_id):
        for folder, _ in self.walk():
            if feed_id in folder.feeds:
                return folder
        return None

    def add_category(self, folder_id):
        """A catalogue folder with its default feeds (its parents first, when they are missing)."""
        source = self.catalogue.folders.get(folder_id)
        if source is None:
            return False
        if folder_id in self.folders:
            return False
        if source.parent and source.parent not in self.folders:
            self.add_category(source.parent)
            if folder_id in self.folders:
                return True
        folder = source.copy()
        folder.folders = []
        self.folders[folder_id] = folder
        if source.parent:
            self.folders[source.parent].folders.append(folder_id)
        else:
            self.top.append(folder_id)
        for child in source.folders:
            self.add_category(child)
        return True

    def add_all_categories(self):
        for folder_id in self.catalogue.top:
            self.add_category(folder_id)

    def _category(self, text):
        try:
            folder_id = int(float(text))
        except ValueError:
            raise RequestError("The category id %r is not a number." % text) from None
        folder = self.folders.get(folder_id)
        if folder is None:
            raise RequestError("There is no category %d in this account." % folder_id)
        return folder

    def _place(self, folder, feed):
        if feed.id in self.feed_ids():
            raise RequestError("The feed \"%s\" is already in this account." % feed.title)
        folder.feeds.append(feed.id)

    def add_feed_by_address(self, value):
        """"feedadd": category id, name and address separated by carriage returns."""
        parts = value.split("\r")
        if len(parts) < 3:
            raise RequestError("A feed to add needs a category, a name and an address.")
        folder = self._category(parts[0])
        name, address = parts[1].strip(), parts[2].strip()
        known = self.catalogue.feed_by_address(address)
        if known is not None:
            self._place(folder, known)
            if name and name != known.title:
                self.names[known.id] = name
            return
        if not address.startswith(("http://", "https://")):
            raise RequestError("The address %r is not a web address." % address)
        feed = Feed(self._new_id(), name or address)
        feed.address = address
        feed.error = "No feed could be read from %s." % address
        self.feeds[feed.id] = feed
        self._place(folder, feed)

    def add_feed_by_type(self, value):
        """"feedtype": category id, an empty field, the kind (google, yahoo, weatherzip), the
        keyword or code."""
        parts = value.split("\r")
        if len(parts) < 4 or not parts[3].strip():
            raise RequestError("A keyword or weather feed needs a kind and a text.")
        folder = self._category(parts[0])
        kind, word = parts[2].strip(), parts[3].strip()
        if kind in ("google", "yahoo"):
            feed = Feed(self._new_id(), "%s - %s News" % (word, "Google" if kind == "google" else "Yahoo!"))
            feed.kind, feed.keyword, feed.engine = "keyword", word, kind
        elif kind == "weatherzip":
            if not (word.isalpha() and len(word) == 3) and not (word.isdigit() and len(word) == 5):
                raise RequestError("%r is neither a 3-letter airport code nor a ZIP code." % word)
            feed = Feed(self._new_id(), "Weather for %s" % word.upper())
            feed.kind, feed.keyword = "weather", word.upper()
        else:
            raise RequestError("Unknown feed kind %r." % kind)
        self.feeds[feed.id] = feed
        self._place(folder, feed)

    def update_feed_type(self, value):
        """"feedtypeupdate": a feed id, a line break, then the new definition of a keyword feed."""
        head, _, rest = value.partition("\r\n")
        feed = self.feeds.get(int(float(head))) if head.strip().lstrip("-").isdigit() else None
        if feed is None or feed.kind != "keyword":
            raise RequestError("Only keyword feeds of this account can be changed.")
        parts = rest.split("\r")
        word = parts[-1].strip()
        if not word:
            raise RequestError("A keyword feed needs a keyword.")
        feed.keyword = word
        if len(parts) >= 2 and parts[-2].strip() in ("google", "yahoo"):
            feed.engine = parts[-2].strip()
        feed.title = "%s - %s News" % (word, "Google" if feed.engine == "google" else "Yahoo!")
        feed.articles = []

    def delete_feed(self, value):
        try:
            feed_id = int(float(value))
        except ValueError:
            raise RequestError("The feed id %r is not a number." % value) from None
        folder = self.folder_of(feed_id)
        if folder is None:
            raise RequestError("There is no feed %d in this account." % feed_id)
        folder.feeds.remove(feed_id)
        self.feeds.pop(feed_id, None)
        self.names.pop(feed_id, None)

    def rename_feed(self, value):
        head, _, name = value.partition("\r")
        try:
            feed_id = int(float(head))
        except ValueError:
            raise RequestError("The feed id %r is not a number." % head) from None
        if self.folder_of(feed_id) is None:
            raise RequestError("There is no feed %d in this account." % feed_id)
        if not name.strip():
            raise RequestError("A feed needs a name.")
        self.names[feed_id] = name.strip()

    def add_folder(self, value, client_prefix):
        """"folderadd": an id and a name; the id of a catalogue category adds that category, an
        id of 0 (or one the catalogue does not know) a new empty folder named by the text."""
        parts = value.split("\r")
        head = parts[0].strip()
        name = parts[1].strip() if len(parts) > 1 else ""
        try:
            folder_id = int(float(head)) if head else 0
        except ValueError:
            folder_id = 0
            name = name or head
        if folder_id in self.catalogue.folders:
            self.add_category(folder_id)
            return
        if folder_id in self.folders:
            return
        if not name or name.startswith(client_prefix):
            raise RequestError("A new folder needs a name.")
        folder = Folder(self._new_id(), name)
        self.folders[folder.id] = folder
        self.top.append(folder.id)

    def delete_category(self, value):
        try:
            folder_id = int(float(value))
        except ValueError:
            raise RequestError("The category id %r is not a number." % value) from None
        folder = self.folders.get(folder_id)
        if folder is None:
            raise RequestError("There is no category %d in this account." % folder_id)
        for child in list(folder.folders):
            if child in self.folders:
                self.delete_category(str(child))
        for feed_id in folder.feeds:
            self.feeds.pop(feed_id, None)
        del self.folders[folder_id]
        if folder_id in self.top:
            self.top.remove(folder_id)
        parent = self.folders.get(folder.parent)
        if parent and folder_id in parent.folders:
            parent.folders.remove(folder_id)

    # Articles of generated feeds -----------------------------------------------------------------

    def articles(self, feed, now):
        if feed.kind == "keyword":
            return keyword_articles(self.catalogue, feed)
        if feed.kind == "weather":
            return weather_articles(feed, now)
        return feed.articles


def keyword_articles(catalogue, feed):
    word = feed.keyword.lower()
    found = sorted((a for a in catalogue.file_articles()
                    if word in a.title.lower() or word in a.description.lower()),
                   key=lambda a: a.id)
    result = []
    for number, source in enumerate(found, 1):
        article = source.copy()
        article.id = feed.id * 1000 + number
        article.slot = 0
        result.append(article)
    result.sort(key=lambda a: a.date, reverse=True)
    return result


WEATHER = ["Bright spells and a light westerly breeze", "Low cloud clearing by noon",
           "Showers, heavier towards evening", "Dry and cold under clear skies",
           "Mild with patchy drizzle", "Gusty wind, sea mist on the coast"]


def weather_articles(feed, now):
    seed = sum(ord(c) for c in feed.keyword)
    day = int(now // 86400) * 86400
    result = []
    for number, label in enumerate(["Today", "Tomorrow", "The day after"], 1):
        article = Article()
        article.id = feed.id * 1000 + number
        sky = WEATHER[(seed + number) % len(WEATHER)]
        high = 8 + (seed * number) % 14
        article.title = "%s in %s: %s, %d C" % (label, feed.keyword, sky.lower(), high)
        article.description = "%s. Highs near %d C, lows near %d C." % (sky, high, high - 6)
        article.story = article.description
        article.date = day + 6 * 3600 - (number - 1) * 60
        article.link = "http://weather.sample.test/%s/%d" % (feed.keyword.lower(), number)
        result.append(article)
    return result


def directory_children(account, folder, catalogue_view=False):
    """The reply elements of one folder: its feeds (for the account) or the catalogue's offer."""
    children = []
    feed_ids = folder.feeds + (folder.offered if catalogue_view else [])
    for feed_id in feed_ids:
        feed = account.feed(feed_id)
        title = feed.title if catalogue_view else account.feed_title(feed_id)
        children.append(replies.feed_entry(feed_id, title, feed.address, feed.web, feed.mark))
    for child in folder.folders:
        source = (account.catalogue.folders if catalogue_view else account.folders).get(child)
        if source is not None:
            children.append(replies.folder(source.id, source.name,
                                           directory_children(account, source, catalogue_view),
                                           source.type, source.icon))
    return children
