"""What the stand-in answers on each service path, independent of HTTP: a request is its path,
its query pairs and its form pairs (in order, values decoded); a reply is a status, a body and
whether the body is XML. Gzip framing and scripted faults are the HTTP layer's business."""

import base64
import json
import os
import re
import secrets
import sys
import tempfile
import threading
import time
import urllib.parse

from . import markup, pngdraw, replies
from .accounts import Account, RequestError, directory_children
from .catalogue import Article
from .rsakey import DecryptError

CLIENT_PREFIX = "PLGN_c"
SECRET_FIELDS = ("epw", "dpw", "sess", "hash")
MAX_IMAGE_SIDE = 480
DEFAULT_IMAGE_SIDE = 120
BROWSE_TOKEN = "1"
PAGE_SESSIONS_KEPT = 64
CHANNELS_KEPT = 8192


class Reply:
    def __init__(self, body, status=200, xml=True):
        self.body = body.encode("utf-8") if isinstance(body, str) else body
        self.status = status
        self.xml = xml


class Request:
    def __init__(self, path, query, form):
        self.path = path
        self.query = query  # [(name, value)]
        self.form = form    # [(name, value)]
        self.checks = {}    # what the server made of the secret fields

    def q(self, name, default=""):
        for key, value in self.query:
            if key == name:
                return value
        return default

    def f(self, name, default=""):
        for key, value in self.form:
            if key == name:
                return value
        return default

    def all(self, name):
        return [value for key, value in self.form if key == name]


def _int(text, default):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def _side(text, default):
    """An image side asked for: a positive number, at most MAX_IMAGE_SIDE; else the default."""
    value = _int(text, 0)
    return min(MAX_IMAGE_SIDE, value if value > 0 else default)


def fitted_size(drawing, asked_width, asked_height):
    """The size a picture is sent at: a drawing with a size of its own (logos, ads) is scaled to
    fit inside the asked box keeping its shape, as a content server resizes a picture; a drawing
    without one has no shape to keep and fills the box. Neither side exceeds MAX_IMAGE_SIDE."""
    native_width, native_height = _int(drawing.get("w"), 0), _int(drawing.get("h"), 0)
    if native_width <= 0 or native_height <= 0:
        width = _side(asked_width, DEFAULT_IMAGE_SIDE)
        height = _side(asked_height, width)
        return width, height
    if asked_width > 0 and asked_height > 0:
        scale = min(asked_width / native_width, asked_height / native_height)
    elif asked_width > 0:
        scale = asked_width / native_width
    elif asked_height > 0:
        scale = asked_height / native_height
    else:
        scale = 1.0
    scale = min(scale, MAX_IMAGE_SIDE / max(native_width, native_height))
    return max(1, round(native_width * scale)), max(1, round(native_height * scale))


def parse_tokens(text):
    """"-1,<server token>;<feed id>,<token>;…" into (server token, {feed id: token})."""
    server_token = None
    feeds = {}
    for entry in text.split(";"):
        if "," not in entry:
            continue
        head, _, token = entry.partition(",")
        try:
            key = int(float(head))
        except ValueError:
            continue
        if key == -1:
            server_token = token.strip()
        else:
            feeds[key] = token.strip()
    return server_token, feeds


class ContentService:
    def __init__(self, catalogue, key=None, clock=time.time, state_path=None):
        self.catalogue = catalogue
        self.state_path = state_path  # where accounts outlive the process; None keeps them in memory
        self.warnings = []
        self.key = key
        self.clock = clock
        self.lock = threading.RLock()
        self.accounts = {}
        self.sessions = {}  # paging token -> remaining pages
        self.outbox = []    # mail, delicious, Twitter and Facebook posts the server "sent"
        self.server = dict(catalogue.server)
        self.published = []  # items added through the control endpoint, taken back by a reset
        self._saved_state = None
        # Channel texts by what they are made of; the generation grows with every change of the
        # served items (a publish, a reset), so a long refresh costs the server little.
        self.generation = 0
        self._channels = {}
        if state_path:
            self._load_state()

    # The state file ------------------------------------------------------------------------------

    def _load_state(self):
        """Accounts of earlier runs. A file that cannot be read is moved aside (so nothing in it
        is overwritten) with one warning, and the server starts without accounts."""
        try:
            with open(self.state_path, encoding="utf-8") as handle:
                state = json.load(handle)
            accounts = [Account.from_state(self.catalogue, entry) for entry in state.get("accounts", [])]
        except FileNotFoundError:
            return
        except (OSError, ValueError, KeyError, TypeError, AttributeError) as exc:
            aside = self.state_path + ".unreadable"
            try:
                os.replace(self.state_path, aside)
                where = "moved to %s" % aside
            except OSError:
                where = "left in place"
            self.warnings.append("state file %s cannot be read (%s: %s); %s, starting without accounts"
                                 % (self.state_path, type(exc).__name__, exc, where))
            return
        self.accounts = {a.name: a for a in accounts}
        self._saved_state = self._fingerprint()

    def _fingerprint(self):
        return tuple((a.name, a.version, a.email, a.settings_text, len(a.clips)) for a in self.accounts.values())

    def _save_state(self):
        """Writes the accounts when they changed: a private temporary file, then a rename."""
        if not self.state_path:
            return
        fingerprint = self._fingerprint()
        if fingerprint == self._saved_state:
            return
        text = json.dumps({"accounts": [a.to_state() for a in self.accounts.values()]}, indent=1)
        folder = os.path.dirname(os.path.abspath(self.state_path))
        temporary = None
        try:
            handle, temporary = tempfile.mkstemp(prefix=".standin-state-", dir=folder)
            with os.fdopen(handle, "w", encoding="utf-8") as out:
                out.write(text)
                out.flush()
                os.fsync(out.fileno())
            os.replace(temporary, self.state_path)
        except OSError as exc:
            if temporary is not None and os.path.exists(temporary):
                os.unlink(temporary)
            sys.stderr.write("state file %s not written: %s\n" % (self.state_path, exc))
            return
        self._saved_state = fingerprint

    # Accounts and secrets ----------------------------------------------------------------------

    def reset(self):
        with self.lock:
            self.accounts.clear()
            self.sessions.clear()
            self.outbox.clear()
            self.server = dict(self.catalogue.server)
            for feed, article in self.published:
                feed.articles.remove(article)
            self.published.clear()
            self.generation += 1
            self._channels.clear()
            self._save_state()

    def publish(self, feed_id, title, description):
        """A new item at the top of a sample feed, as if its source had just published it."""
        with self.lock:
            feed = self.catalogue.feeds.get(feed_id)
            if feed is None or feed.kind != "file" or not title:
                raise ValueError("a sample feed id and a title are needed")
            article = Article()
            article.id = feed.id * 1000 + feed.token() + 1
            article.title = title
            article.description = article.story = markup.escape_text(description)
            article.link = "%s#item-%d" % (feed.web or feed.address, article.id)
            article.date = int(self.clock())
            article.logo = feed.articles[0].logo if feed.articles else ""
            feed.articles.insert(0, article)
            self.published.append((feed, article))
            self.generation += 1
            self._channels.clear()
            return article

    def decrypt(self, request, field):
        value = request.f(field)
        if field not in dict(request.form):
            request.checks[field] = "absent"
            return None
        if self.key is None:
            request.checks[field] = "unchecked"
            return None
        try:
            plain = self.key.decrypt_text(value)
        except DecryptError:
            request.checks[field] = "undecryptable"
            return None
        request.checks[field] = "decrypted"
        return plain

    def plain_password_seen(self, request):
        """True when a known account password stands in the clear anywhere in the request."""
        with self.lock:
            passwords = {a.password for a in self.accounts.values() if a.password}
        values = [v for _, v in request.query] + [v for _, v in request.form]
        return any(p in v for p in passwords for v in values)

    def account_for(self, request, required=True):
        """The account named by the query's "user", its password checked against "epw"; without
        a user, a guest view of the whole catalogue (or a refusal when an account is needed)."""
        name = request.q("user")
        password = self.decrypt(request, "epw")
        if not name:
            if required:
                raise RequestError("Please create an account first.")
            guest = Account(self.catalogue)
            guest.add_all_categories()
            return guest
        with self.lock:
            account = self.accounts.get(name)
        if account is None:
            raise RequestError("There is no account named %s." % name)
        status = request.checks.get("epw")
        if status == "absent":
            raise RequestError("The password is missing.")
        if status == "undecryptable":
            raise RequestError("The password could not be read.")
        if status == "decrypted":
            if not account.password_matches(password):
                request.checks["epw"] = "wrong"
                raise RequestError("The user name or password is wrong.")
            request.checks["epw"] = "ok"
        return account

    # Dispatch ---------------------------------------------------------------------------------

    def handle(self, request):
        routes = {
            "/tolvfeed/rss": self.rss,
            "/tolvfeed/client": self.client,
            "/tolvfeed/newUser": self.new_user,
            "/tolvfeed/content": self.content,
            "/tolvfeed/image": self.image,
            "/tolvfeed/search": self.search,
            "/tolvfeed/browser": self.browser,
            "/tolvfeed/mailitem": self.mail,
            "/tolvfeed/delicious": self.delicious,
            "/tolvfeed/twitter": self.twitter,
            "/facebook": self.facebook,
            "/adserver/ads": self.ads,
        }
        handler = routes.get(request.path)
        if handler is None:
            return Reply("No such service: %s\n" % request.path, status=404, xml=False)
        try:
            with self.lock:
                try:
                    return handler(request)
                finally:
                    self._save_state()
        except RequestError as exc:
            return Reply(replies.error_document(str(exc)))

    def header(self, token):
        return {"token": token, "tz": self.server["tz"], "v": self.server["version"],
                "dev": self.server["dev"]}

    # Feeds and folders --------------------------------------------------------------------------

    def apply_changes(self, account, request):
        changed = False
        for name, value in request.form:
            operation = {
                "feedadd": account.add_feed_by_address,
                "feedtype": account.add_feed_by_type,
                "feedtypeupdate": account.update_feed_type,
                "feeddelete": account.delete_feed,
                "feedname": account.rename_feed,
                "folderadd": lambda v: account.add_folder(v, CLIENT_PREFIX),
                "catdelete": account.delete_category,
            }.get(name)
            if name == "clip":
                account.clips.append(value)
                continue
            if operation is None:
                continue
            if not account.name:
                raise RequestError("Please create an account first.")
            operation(value)
            changed = True
        if changed:
            account.changed()
        return changed

    def channels(self, account, request, feed_ids, feed_tokens):
        """(item count, channel text) for every feed whose items the reader lacks."""
        limit = _int(request.f("maxitems"), 0)
        now = self.clock()
        result = []
        for feed_id in feed_ids:
            feed = account.feed(feed_id)
            if feed is None:
                continue
            # Feeds an account made share ids with other accounts' own feeds: what they are
            # made of is part of the key. Weather items change with the day.
            key = (self.generation, feed_id, feed.kind, feed.keyword, feed.engine, feed.error, limit,
                   feed_tokens.get(feed_id), int(now // 86400) if feed.kind == "weather" else 0)
            cached = self._channels.get(key)
            if cached is None:
                cached = self._channel(account, feed, feed_id, now, limit, feed_tokens.get(feed_id))
                if len(self._channels) >= CHANNELS_KEPT:
                    self._channels.clear()
                self._channels[key] = cached
            if cached[1] is not None:
                result.append(cached)
        return result

    def _channel(self, account, feed, feed_id, now, limit, have):
        """(item count, channel text), or (0, None) when the reader has every item already."""
        articles = account.articles(feed, now)
        if limit > 0:
            articles = articles[:limit]
        token = str(max((a.id % 1000 for a in articles), default=0))
        if have == token:
            return 0, None
        if have and have.isdigit():
            fresh = [a for a in articles if a.id % 1000 > int(have)]
        else:
            fresh = articles
        return len(fresh), replies.channel(feed_id, token, fresh, [a.id for a in articles], feed.error)

    def rss(self, request):
        account = self.account_for(request, required=False)
        remain = request.f("remain")
        if remain.startswith("pg."):
            pages = self.sessions.get(remain)
            if pages is None:
                raise RequestError("The paging token %s is not known." % remain)
            del self.sessions[remain]
            return self._page(account, pages)
        changed = self.apply_changes(account, request)
        server_token, feed_tokens = parse_tokens(request.f("tokens"))
        parts = []
        if changed or server_token != str(account.version) or not request.f("tokens"):
            parts.append(directory_document(account))
        if request.f("noitems") != "1":
            if remain and re.fullmatch(r"[0-9.,-]+", remain):
                wanted = [int(float(x)) for x in remain.split(",") if x]
                feed_ids = [f for f in account.feed_ids() if f in wanted]
            else:
                feed_ids = account.feed_ids()
            channels = self.channels(account, request, feed_ids, feed_tokens)
        else:
            channels = []
        maxsize = max(1, _int(request.f("maxsize"), 85))
        pages = []
        current, count = list(parts), 0
        for size, text in channels:
            if count and count + size > maxsize:
                pages.append(current)
                current, count = [], 0
            current.append(text)
            count += size
        if request.f("noitems") != "1" and self.catalogue.ads:
            current.append(self._feed_ads())
        pages.append(current)
        return self._page(account, pages)

    def _page(self, account, pages):
        body = "".join(pages[0])
        if len(pages) > 1:
            token = "pg.%s" % secrets.token_hex(6)
            self.sessions[token] = pages[1:]
            while len(self.sessions) > PAGE_SESSIONS_KEPT:
                self.sessions.pop(next(iter(self.sessions)))
            body += replies.element("remain", token)
        return Reply(replies.document(body, **self.header(account.version)))

    def _feed_ads(self):
        # Ads end a week after the current day, so equal requests of one day get equal bytes.
        end_ms = (int(self.clock() // 86400) + 8) * 86400 * 1000
        feed_ads = [ad for ad in self.catalogue.ads if ad.get("in_feed")]
        return replies.feed_ads(1, feed_ads, end_ms)

    # Other services -----------------------------------------------------------------------------

    def client(self, request):
        account = self.account_for(request, required=False)
        if request.f("dflts") and account.name:
            account.settings_text = request.f("dflts")
            if request.f("email"):
                account.email = request.f("email")
        body = replies.element("defaults", account.settings_text)
        return Reply(replies.document(body, **self.header(account.version)))

    def new_user(self, request):
        unique = request.f("unique")
        secret = self.decrypt(request, "hash")
        status = request.checks["hash"]
        if status in ("absent", "undecryptable"):
            raise RequestError("The account request could not be verified.")
        if status == "decrypted":
            if urllib.parse.unquote_plus(secret) != unique:
                request.checks["hash"] = "mismatch"
                raise RequestError("The account request could not be verified.")
            request.checks["hash"] = "matches-unique"
        email = request.f("email").strip()
        name = request.f("username").strip()
        if not name:
            base = re.sub(r"[^A-Za-z0-9]", "", email.partition("@")[0]) or "reader"
            name, number = base, 1
            while name in self.accounts:
                number += 1
                name = "%s%d" % (base, number)
        elif name in self.accounts:
            raise RequestError("The user name %s is taken." % name)
        if not re.fullmatch(r"[A-Za-z0-9._-]{1,40}", name):
            raise RequestError("A user name is made of letters, digits, dots, dashes and underscores.")
        account = Account(self.catalogue, name, Account.new_password(), email)
        self.accounts[name] = account
        body = replies.element("username", name) + replies.element("password", account.password)
        return Reply(replies.document(body, **self.header(account.version)))

    def browser(self, request):
        self.account_for(request, required=False)
        root = request.f("root")
        guest = Account(self.catalogue)
        if root:
            folder = self.catalogue.folder_by_name(root)
            folders = [folder] if folder is not None else []
        else:
            folders = [self.catalogue.folders[i] for i in self.catalogue.top]
        body = replies.bookmarks(
            replies.folder(f.id, f.name, directory_children(guest, f, catalogue_view=True), f.type, f.icon)
            for f in folders)
        return Reply(replies.document(body, **self.header(BROWSE_TOKEN)))

    def search(self, request):
        account = self.account_for(request, required=False)
        key = request.f("key").strip().lower()
        by_address = request.f("type") == "url"
        limit = max(1, _int(request.f("max"), 100))
        found = []
        for feed in self.catalogue.feeds.values():
            if not key or feed.kind != "file" or not feed.searchable:
                continue
            haystack = feed.address.lower() if by_address else (feed.title + " " + feed.address).lower()
            if key in haystack:
                found.append(replies.feed_entry(feed.id, feed.title, feed.address, feed.web))
        body = replies.bookmarks(found[:limit])
        return Reply(replies.document(body, **self.header(account.version)))

    def content(self, request):
        self.account_for(request, required=False)
        article = self.catalogue.article_by_link(request.f("url"))
        if article is None:
            return Reply("No story is stored for this address.\n", status=404, xml=False)
        return Reply(article.story, xml=False)

    def image(self, request):
        self.account_for(request, required=False)
        if request.f("fav") == "1":
            colours = []
            for address in request.all("url"):
                seed = sum(address.encode("utf-8")) * 2654435761
                colours.append(("#%06x" % (seed & 0xFFFFFF), "#%06x" % ((seed >> 24) & 0xFFFFFF)))
            if not colours:
                raise RequestError("No feed addresses were given (404).")
            png = pngdraw.icon_strip(colours)
        else:
            url = request.f("url")
            name = url.rstrip("/").rpartition("/")[2].rpartition(".")[0]
            drawing = self.catalogue.images.get(name)
            if not url.startswith("http://pictures.sample.test/") or drawing is None:
                raise RequestError("The image %s was not found (404)." % url)
            width, height = fitted_size(drawing, _int(request.f("w"), 0), _int(request.f("h"), 0))
            png = pngdraw.draw(drawing, width, height)
        body = replies.element("image", base64.b64encode(png).decode("ascii"))
        return Reply(replies.document(body))

    def _sent(self, kind, request, fields):
        self.outbox.append({"kind": kind, "user": request.q("user"),
                            "fields": {k: request.f(k) for k in fields if request.f(k)}})

    def _confirm(self, request, text):
        body = "" if request.f("q") == "1" else replies.element("message", text)
        return Reply(replies.document(body))

    def mail(self, request):
        account = self.account_for(request)
        address = request.f("address").strip()
        recipients = [a.strip() for a in re.split(r"[,;]", address) if a.strip()]
        # ".me" is the reader's word for the account's own address.
        if ".me" in recipients and not account.email:
            raise RequestError("Your account has no e-mail address.")
        recipients = [account.email if a == ".me" else a for a in recipients]
        if not recipients or not all(re.fullmatch(r"[^@\s]+@[^@\s]+\.[^@\s]+", a) for a in recipients):
            raise RequestError("Please enter a valid e-mail address.")
        self._sent("mail", request, ("address", "msg", "title", "url", "f", "d", "invite",
                                     "appname", "tagline"))
        return self._confirm(request, "Your e-mail to %s has been sent." % ", ".join(recipients))

    def _service_login(self, request, service):
        if not request.f("duser").strip() or "dpw" not in dict(request.form) or not request.f("dpw"):
            raise RequestError("Please enter your %s user name and password." % service)

    def delicious(self, request):
        self.account_for(request)
        self._service_login(request, "delicious")
        if request.f("list") == "1":
            saved = [m["fields"].get("title", m["fields"].get("url", "")) for m in self.outbox
                     if m["kind"] == "delicious" and m["user"] == request.q("user")]
            text = "Your saved links: " + ("; ".join(saved) if saved else "none yet") + "."
            return Reply(replies.document(replies.element("message", text)))
        if not request.f("url"):
            raise RequestError("There is no link to save.")
        self._sent("delicious", request, ("duser", "title", "url", "notes", "tag", "noshare"))
        return self._confirm(request, "The link was saved to delicious.")

    def twitter(self, request):
        self.account_for(request)
        self._service_login(request, "Twitter")
        message = request.f("message")
        post = (message + " " + request.f("url")).strip()
        if not post:
            raise RequestError("There is nothing to post.")
        if len(post) > 140:
            raise RequestError("The post is %d characters long; at most 140 fit." % len(post))
        self._sent("twitter", request, ("duser", "message", "url"))
        return self._confirm(request, "Your post is on Twitter.")

    def facebook(self, request):
        self.account_for(request)
        if request.f("perms") == "1":
            body = replies.element("facebookauth", url="http://social.sample.test/allow?app=tolvane")
            return Reply(replies.document(body))
        if request.f("key") == "1":
            return Reply(replies.document(replies.element("message", "sk-" + secrets.token_hex(8))))
        if not request.f("sess"):
            raise RequestError("The social network has not been allowed yet.")
        self._sent("facebook", request, ("title", "url"))
        return self._confirm(request, "Posted to your profile.")

    def ads(self, request):
        self.account_for(request, required=False)
        if request.f("noad") == "1":
            self.outbox.append({"kind": "adreport", "user": request.q("user"),
                                "fields": {k: request.f(k) for k in ("report", "type", "tab", "url")}})
            return Reply(replies.document(""))
        placed = [ad for ad in self.catalogue.ads if not ad.get("in_feed")]
        if not placed:
            return Reply(replies.document(replies.placed_ads([])))
        tab = request.f("tab")
        choice = placed[sum(tab.encode("utf-8")) % len(placed)]
        return Reply(replies.document(replies.placed_ads([choice])))


def directory_document(account):
    folders = [account.folders[i] for i in account.top]
    return replies.bookmarks(
        replies.folder(f.id, f.name, directory_children(account, f), f.type, f.icon) for f in folders)


def redacted(pairs):
    return [[k, "(%d characters, not recorded)" % len(v) if k in SECRET_FIELDS else v] for k, v in pairs]

