#!/usr/bin/env python3
"""Draws the reader's built-in pictures into resources/images/ as RGBA PNG files.

Every picture is drawn here from simple shapes, so the images folder can be rebuilt at any time:
    tools/draw_images.py resources/images
Strips are rows of square tiles (icons, check boxes, animation frames) cut apart at run time.
"""
import math
import os
import struct
import sys
import zlib

BRAND = (0x29, 0x38, 0x91)
WHITE = (0xff, 0xff, 0xff)
BLACK = (0x10, 0x10, 0x10)
GREY = (0x90, 0x90, 0x98)
ORANGE = (0xe8, 0x8a, 0x1c)
GREEN = (0x2e, 0x9a, 0x4a)
RED = (0xc8, 0x30, 0x30)


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(fill) for _ in range(width * height)]

    def blend(self, x, y, colour, alpha=255):
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        p = self.pixels[y * self.width + x]
        a = alpha / 255.0
        out_a = a + p[3] / 255.0 * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = round((colour[i] * a + p[i] * (p[3] / 255.0) * (1 - a)) / out_a)
        p[3] = round(out_a * 255)

    def rect(self, x0, y0, x1, y1, colour, alpha=255):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.blend(x, y, colour, alpha)

    def disc(self, cx, cy, r, colour, alpha=255):
        # Anti-aliased by four sub-samples per pixel.
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                inside = sum(1 for dx in (0.25, 0.75) for dy in (0.25, 0.75)
                             if (x + dx - cx) ** 2 + (y + dy - cy) ** 2 <= r * r)
                self.blend(x, y, colour, alpha * inside // 4)

    def polygon(self, points, colour, alpha=255):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            for x in range(int(min(xs)), int(max(xs)) + 1):
                hits = sum(1 for dx in (0.25, 0.75) for dy in (0.25, 0.75)
                           if inside_polygon(points, x + dx, y + dy))
                self.blend(x, y, colour, alpha * hits // 4)

    def png(self):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for x in range(self.width):
                raw.extend(bytes(self.pixels[y * self.width + x]))

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 6, 0, 0, 0)
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
                chunk(b'IEND', b''))


def inside_polygon(points, x, y):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def emblem(c, x, y, size, colour):
    """The brand mark: a folded page with three lines of text."""
    c.polygon([(x, y), (x + size * 0.7, y), (x + size, y + size * 0.3), (x + size, y + size), (x, y + size)], colour)
    c.polygon([(x + size * 0.7, y), (x + size, y + size * 0.3), (x + size * 0.7, y + size * 0.3)], GREY)
    for i in range(3):
        top = int(y + size * (0.45 + 0.17 * i))
        c.rect(int(x + size * 0.15), top, int(x + size * 0.85), top + max(1, size // 14), BRAND if colour == WHITE
               else WHITE)


def splash():
    c = Canvas(240, 120, (*WHITE, 255))
    c.rect(0, 0, 240, 120, BRAND)
    emblem(c, 92, 18, 56, WHITE)
    for i in range(5):
        c.disc(84 + i * 18, 98, 3, WHITE, 120 + 30 * i)
    return c


def menu_strip():
    # Tile 0: a chevron pointing right (next tab, and the menu icon); tile 1: pointing left.
    c = Canvas(32, 16)
    c.polygon([(4, 2), (12, 8), (4, 14), (4, 11), (8, 8), (4, 5)], BRAND)
    c.polygon([(28, 2), (20, 8), (28, 14), (28, 11), (24, 8), (28, 5)], BRAND)
    return c


def placeholder_thumbnail():
    c = Canvas(70, 52, (0xe4, 0xe6, 0xee, 255))
    c.rect(0, 0, 70, 1, GREY)
    c.rect(0, 51, 70, 52, GREY)
    c.rect(0, 0, 1, 52, GREY)
    c.rect(69, 0, 70, 52, GREY)
    c.polygon([(8, 44), (26, 20), (40, 36), (48, 28), (62, 44)], GREY)
    c.disc(52, 14, 5, (0xf4, 0xc0, 0x40))
    return c


def activity_strip(side, colour, frames=8):
    c = Canvas(side * frames, side)
    for frame in range(frames):
        for dot in range(8):
            angle = 2 * math.pi * dot / 8
            cx = frame * side + side / 2 + math.sin(angle) * side * 0.34
            cy = side / 2 - math.cos(angle) * side * 0.34
            age = (frame - dot) % 8
            c.disc(cx, cy, side * 0.09 + 0.4, colour, 255 - age * 28)
    return c


def icon_strip():
    # Twelve 12 x 12 icons: 0 dot, 1 ring, 2 star, 3 saved (bookmark), 4 mail, 5 tag, 6 page,
    # 7 new (orange dot), 8 arrow right, 9 arrow left, 10 seen (grey ring), 11 bird-like speech mark.
    c = Canvas(144, 12)

    def at(i):
        return i * 12

    c.disc(at(0) + 6, 6, 3, BRAND)
    c.disc(at(1) + 6, 6, 4, BRAND)
    c.disc(at(1) + 6, 6, 2.4, WHITE)
    star = []
    for k in range(10):
        r = 5.5 if k % 2 == 0 else 2.3
        a = math.pi * k / 5 - math.pi / 2
        star.append((at(2) + 6 + r * math.cos(a), 6 + r * math.sin(a)))
    c.polygon(star, ORANGE)
    c.polygon([(at(3) + 3, 1), (at(3) + 9, 1), (at(3) + 9, 11), (at(3) + 6, 8), (at(3) + 3, 11)], RED)
    c.rect(at(4) + 1, 3, at(4) + 11, 10, BRAND)
    c.polygon([(at(4) + 1, 3), (at(4) + 11, 3), (at(4) + 6, 7)], WHITE)
    c.polygon([(at(5) + 1, 2), (at(5) + 7, 2), (at(5) + 11, 6), (at(5) + 7, 10), (at(5) + 1, 10)], GREEN)
    c.disc(at(5) + 3.5, 4.5, 1, WHITE)
    c.rect(at(6) + 2, 1, at(6) + 10, 11, GREY)
    c.rect(at(6) + 3, 2, at(6) + 9, 10, WHITE)
    for row in (4, 6, 8):
        c.rect(at(6) + 4, row, at(6) + 8, row + 1, GREY)
    c.disc(at(7) + 6, 6, 4, ORANGE)
    c.polygon([(at(8) + 3, 2), (at(8) + 9, 6), (at(8) + 3, 10)], BRAND)
    c.polygon([(at(9) + 9, 2), (at(9) + 3, 6), (at(9) + 9, 10)], BRAND)
    c.disc(at(10) + 6, 6, 4, GREY)
    c.disc(at(10) + 6, 6, 2.4, WHITE)
    c.disc(at(11) + 6, 5, 4.5, (0x3a, 0xa0, 0xe0))
    c.polygon([(at(11) + 3, 8), (at(11) + 2, 11), (at(11) + 6, 9)], (0x3a, 0xa0, 0xe0))
    return c


def check_strip():
    # Tile 0: an empty box; tile 1: the box ticked.
    c = Canvas(24, 12)
    for tile in range(2):
        x = tile * 12
        c.rect(x + 1, 1, x + 11, 11, GREY)
        c.rect(x + 2, 2, x + 10, 10, WHITE)
    c.polygon([(14, 6), (16, 5), (17.5, 7.5), (21, 2.5), (22.5, 3.5), (17.5, 10)], GREEN)
    return c


def logo(width, height, background):
    c = Canvas(width, height, (*background, 255) if background else (0, 0, 0, 0))
    side = height - 4
    emblem(c, 2, 2, side, WHITE)
    # Three bars for the title's letters, so the logo reads as "mark and name" at any size.
    for i, length in enumerate((0.9, 0.6, 0.75)):
        top = 2 + int(side * (0.2 + 0.25 * i))
        c.rect(side + 6, top, side + 6 + int((width - side - 10) * length), top + max(2, side // 6), WHITE)
    return c


def ad_band(top):
    c = Canvas(176, 6)
    for y in range(6):
        alpha = (6 - y) * 36 if top else (y + 1) * 36
        c.rect(0, y, 176, y + 1, GREY, alpha)
    return c


def pictures():
    yield 'splash.png', splash()
    yield 'm.png', menu_strip()
    yield 'n70.png', placeholder_thumbnail()
    for folder, side in (('128px', 16), ('176px', 22), ('240px', 30)):
        yield f'{folder}/w_w.png', activity_strip(side, WHITE)
        yield f'{folder}/w_b.png', activity_strip(side, BLACK)
    yield 'g12.png', icon_strip()
    yield 'c12.png', check_strip()
    yield 'is.png', logo(120, 24, None)
    yield 'isi.png', logo(48, 14, None)
    yield 'ad.png', ad_band(True)
    yield 'ad_b.png', ad_band(False)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: draw_images.py <images folder>')
    root = sys.argv[1]
    for name, canvas in pictures():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(canvas.png())


if __name__ == '__main__':
    main()
