"""Small PNG pictures drawn from a description of flat shapes, at whatever size is asked for.

Every picture of the sample data is a background and a few shapes whose coordinates are fractions
of the width and height, so one description serves thumbnails, photos and logos of any size."""

import struct
import zlib


def _colour(text):
    text = text.lstrip("#")
    if len(text) != 6:
        raise ValueError("colour must be #rrggbb: %r" % text)
    return bytes.fromhex(text)


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, pixels):
    """pixels: bytearray of width * height * 3 RGB bytes."""
    rows = bytearray()
    stride = width * 3
    for y in range(height):
        rows.append(0)  # filter type None
        rows += pixels[y * stride:(y + 1) * stride]
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + _chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = bytearray(_colour(background) * (width * height))

    def _set_span(self, y, x0, x1, rgb):
        x0 = max(0, x0)
        x1 = min(self.width, x1)
        if y < 0 or y >= self.height or x0 >= x1:
            return
        start = (y * self.width + x0) * 3
        self.pixels[start:start + (x1 - x0) * 3] = rgb * (x1 - x0)

    def rect(self, fx0, fy0, fx1, fy1, colour):
        rgb = _colour(colour)
        x0, x1 = round(fx0 * self.width), round(fx1 * self.width)
        for y in range(round(fy0 * self.height), round(fy1 * self.height)):
            self._set_span(y, x0, x1, rgb)

    def ellipse(self, fcx, fcy, frx, fry, colour):
        rgb = _colour(colour)
        cx, cy = fcx * self.width, fcy * self.height
        rx, ry = max(frx * self.width, 0.5), max(fry * self.height, 0.5)
        for y in range(int(cy - ry), int(cy + ry) + 1):
            dy = (y + 0.5 - cy) / ry
            if abs(dy) > 1:
                continue
            half = rx * (1 - dy * dy) ** 0.5
            self._set_span(y, round(cx - half), round(cx + half), rgb)

    def triangle(self, points, colour):
        rgb = _colour(colour)
        pts = [(x * self.width, y * self.height) for x, y in points]
        top = int(min(p[1] for p in pts))
        bottom = int(max(p[1] for p in pts)) + 1
        for y in range(top, bottom):
            yc = y + 0.5
            xs = []
            for i in range(3):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % 3]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            if len(xs) >= 2:
                self._set_span(y, round(min(xs)), round(max(xs)), rgb)

    def png(self):
        return encode_png(self.width, self.height, self.pixels)


def draw(description, width, height):
    """description: {"bg": "#rrggbb", "shapes": [[kind, numbers..., colour], ...]} with the kinds
    "rect" (x0, y0, x1, y1), "ellipse" (cx, cy, rx, ry) and "tri" (x0, y0, x1, y1, x2, y2)."""
    canvas = Canvas(width, height, description.get("bg", "#ffffff"))
    for shape in description.get("shapes", []):
        kind, *numbers, colour = shape
        if kind == "rect":
            canvas.rect(*numbers, colour)
        elif kind == "ellipse":
            canvas.ellipse(*numbers, colour)
        elif kind == "tri":
            canvas.triangle(list(zip(numbers[0::2], numbers[1::2])), colour)
        else:
            raise ValueError("unknown shape %r" % kind)
    return canvas.png()


def icon_strip(colours, side=16):
    """Feed icons side by side, one square of side pixels per feed, in request order."""
    canvas = Canvas(side * max(1, len(colours)), side, "#ffffff")
    n = max(1, len(colours))
    for i, (outer, inner) in enumerate(colours):
        canvas.rect(i / n, 0, (i + 1) / n, 1, outer)
        canvas.rect((i + 0.25) / n, 0.25, (i + 0.75) / n, 0.75, inner)
    return canvas.png()
