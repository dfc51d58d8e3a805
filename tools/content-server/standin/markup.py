"""Turns the HTML of feed descriptions and stories into the reader's own page markup.

The reader's pages keep white space as it stands, so runs of blanks and line breaks are folded
into single spaces here and paragraphs become explicit breaks. Links (http and mailto), bold,
italic and underline carry over; every other tag is dropped and its text kept."""

from html.parser import HTMLParser

_INLINE = {"b": "b", "strong": "b", "i": "i", "em": "i", "u": "u"}
_BLOCK = {"p", "div", "blockquote", "h1", "h2", "h3", "h4", "ul", "ol", "table", "tr"}


def escape_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class _Converter(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
        self.open = []
        self.pending = 0  # breaks owed before the next text: 1 a line break, 2 a paragraph
        self.at_space = True  # the output ends with a blank or a break

    def _emit(self, text):
        if self.pending and self.out:
            self.out.append("<br/><br/>" if self.pending == 2 else "<br/>")
            self.at_space = True
        self.pending = 0
        self.out.append(text)

    def _break(self, level):
        self.pending = max(self.pending, level)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in _BLOCK:
            self._break(2)
        elif tag == "br":
            if self.out and not self.pending:
                self.out.append("<br/>")
                self.at_space = True
        elif tag == "li":
            self._break(1)
            self._emit("- ")
            self.at_space = True
        elif tag in _INLINE:
            self._emit("<%s>" % _INLINE[tag])
            self.open.append(tag)
        elif tag == "a":
            href = (attrs.get("href") or "").replace('"', "%22")
            if href.startswith(("http://", "https://", "mailto:")):
                self._emit('<a href="%s">' % href)
                self.open.append("a")
            else:
                self.open.append("")

    def handle_endtag(self, tag):
        if tag in _BLOCK:
            self._break(2)
        elif tag in _INLINE or tag == "a":
            wanted = {tag, ""} if tag == "a" else {tag}
            if wanted & set(self.open):
                while self.open:
                    top = self.open.pop()
                    if top:
                        self.out.append("</%s>" % _INLINE.get(top, top))
                    if top in wanted:
                        break

    def handle_data(self, data):
        words = data.split()
        if not words:
            if data and not self.at_space and not self.pending:
                self.out.append(" ")
                self.at_space = True
            return
        text = " ".join(words)
        if data[0].isspace() and not self.at_space and not self.pending:
            text = " " + text
        if data[-1].isspace():
            text += " "
        self._emit(escape_text(text))
        self.at_space = data[-1].isspace()

    def result(self):
        while self.open:
            top = self.open.pop()
            if top:
                self.out.append("</%s>" % _INLINE.get(top, top))
        return "".join(self.out).strip()


def html_to_markup(html):
    converter = _Converter()
    converter.feed(html or "")
    converter.close()
    return converter.result()


def plain_to_markup(text):
    """Plain text (an Atom text construct): paragraphs at blank lines."""
    paragraphs = [" ".join(p.split()) for p in (text or "").split("\n\n")]
    return "<br/><br/>".join(escape_text(p) for p in paragraphs if p)
