"""Writers of the reply documents, the XML that the reader's reply parser reads as it arrives.

That parser decodes no entities in element texts and recognises no empty-element tags in the
places where it reads an element's text, so texts that hold "<" or "&" go into CDATA sections,
every element is written with an explicit end tag, and nothing but attribute values is escaped."""

import base64
import gzip
import io

from .catalogue import display_name, iso_date

COMPRESS_ABOVE = 700  # descriptions longer than this travel gzipped and base64-encoded


def text(value):
    value = str(value)
    if any(c in value for c in "<&>"):
        return "<![CDATA[" + value.replace("]]>", "]]]]><![CDATA[>") + "]]>"
    return value


def attr(value):
    return (str(value).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def element(name, content="", **attrs):
    attributes = "".join(' %s="%s"' % (k, attr(v)) for k, v in attrs.items())
    return "<%s%s>%s</%s>" % (name, attributes, text(content) if content != "" else "", name)


def document(body, **header):
    head = "".join(' %s="%s"' % (k, attr(v)) for k, v in header.items())
    return '<?xml version="1.0" encoding="utf-8"?><tolvfeed%s>%s</tolvfeed>' % (head, body)


def error_document(message):
    return document(element("error", message))


def gzip_members(data):
    """A gzip stream with a fixed modification time, so equal replies are equal bytes."""
    out = io.BytesIO()
    with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9, mtime=0) as stream:
        stream.write(data)
    return out.getvalue()


def description(markup_text):
    raw = markup_text.encode("utf-8")
    if len(raw) > COMPRESS_ABOVE:
        packed = base64.b64encode(gzip_members(raw)).decode("ascii")
        return '<description c="1">%s</description>' % packed
    return element("description", markup_text)


def item(article):
    parts = ['<item id="%d">' % article.id]
    if article.slot:
        parts.append(element("title", article.title, h=article.slot))
    else:
        parts.append(element("title", article.title))
    parts.append(element("link", article.link))
    if article.description:
        parts.append(description(article.description))
    parts.append(element("date", iso_date(article.date)))
    if article.author:
        parts.append(element("author", article.author))
    if article.logo:
        parts.append(element("enclosure", t="logo", u=article.logo))
    if article.thumb:
        parts.append(element("enclosure", t="thumb", u=article.thumb))
    for url, kind, caption in article.media:
        parts.append(element("enclosure", caption, u=url, t=kind))
    parts.append("</item>")
    return "".join(parts)


def channel(feed_id, token, articles, listed_ids, error=""):
    parts = ['<channel id="%d" token="%s">' % (feed_id, attr(token))]
    if error:
        parts.append(element("error", error))
    parts.extend(item(a) for a in articles)
    parts.append(element("articles", ",".join(str(i) for i in listed_ids)))
    parts.append("</channel>")
    return "".join(parts)


def feed_entry(feed_id, title, link, web, mark=False):
    attrs = ' p="1"' if mark else ""
    return '<feed id="%d"%s>%s%s%s</feed>' % (
        feed_id, attrs, element("title", title), element("link", link), element("web", web))


def folder(folder_id, raw_name, children, kind="", icon=""):
    attrs = ' id="%d"' % folder_id
    if icon:
        attrs += ' i="%s"' % attr(icon)
    if kind:
        attrs += ' t="%s"' % attr(kind)
    return "<bookmark%s>%s%s</bookmark>" % (attrs, element("name", raw_name), "".join(children))


def bookmarks(children):
    return "<bookmarks>%s</bookmarks>" % "".join(children)


def feed_ads(provider, ads, end_ms):
    parts = ['<ads p="%d">' % provider]
    for ad in ads:
        parts.append('<ad id="%d" end="%d" n="%d" mma="%s" l="%s">' % (
            ad["id"], end_ms, ad.get("n", 1), attr(ad.get("mma", "")), attr(ad.get("l", ""))))
        if ad.get("img"):
            parts.append(element("img", src=ad["img"]))
        parts.append(element("text", ad.get("text", "")))
        if ad.get("description"):
            parts.append(element("description", ad["description"]))
        if ad.get("link"):
            parts.append(element("link", ad["link"], t="w"))
        if ad.get("phone"):
            parts.append(element("link", ad["phone"], t="p"))
        if ad.get("keywords"):
            parts.append(element("k", ad["keywords"]))
        parts.append("</ad>")
    parts.append("</ads>")
    return "".join(parts)


def placed_ads(ads):
    """The ad server's answer to a request for the ad of one place."""
    parts = ["<ads>"]
    for ad in ads:
        parts.append('<ad end="%d">' % ad.get("seconds", 30))
        if ad.get("img"):
            parts.append(element("img", src=ad["img"]))
        parts.append(element("text", ad.get("text", "")))
        parts.append(element("alttext", ad.get("alttext", display_name(ad.get("text", "")))))
        parts.append(element("audit", ad.get("audit", "")))
        parts.append(element("report", ad.get("report", "")))
        if ad.get("link"):
            parts.append(element("link", ad["link"], t="w"))
        parts.append("</ad>")
    parts.append("</ads>")
    return "".join(parts)
