"""The development RSA private key and the decryption of the "epw" and "hash" form fields.

The reader encrypts those fields as the message bytes raised to the public exponent modulo the
modulus (no padding scheme), base64-encoded; undoing it is pow(c, d, n) on Python integers. The key
file is the PEM that openssl writes, either PKCS#8 ("PRIVATE KEY") or PKCS#1 ("RSA PRIVATE KEY");
the DER inside is read here, so no library beyond the standard one is needed."""

import base64
import binascii
import re

RSA_OID = bytes.fromhex("2a864886f70d010101")  # 1.2.840.113549.1.1.1


class KeyFileError(ValueError):
    """A key file that cannot be read as an RSA private key."""


class DecryptError(ValueError):
    """A field value that is not a valid encrypted block for the key."""


def _read_tlv(data, pos):
    """One DER element at pos: (tag, content start, content end)."""
    if pos + 2 > len(data):
        raise KeyFileError("truncated DER element")
    tag = data[pos]
    length = data[pos + 1]
    pos += 2
    if length & 0x80:
        count = length & 0x7F
        if count == 0 or count > 4 or pos + count > len(data):
            raise KeyFileError("bad DER length")
        length = int.from_bytes(data[pos:pos + count], "big")
        pos += count
    if pos + length > len(data):
        raise KeyFileError("DER element runs past the end")
    return tag, pos, pos + length


def _children(data, start, end):
    items = []
    pos = start
    while pos < end:
        tag, cstart, cend = _read_tlv(data, pos)
        items.append((tag, cstart, cend))
        pos = cend
    return items


def _integer(data, item):
    tag, start, end = item
    if tag != 0x02:
        raise KeyFileError("expected a DER INTEGER")
    return int.from_bytes(data[start:end], "big", signed=True)


def _pkcs1(data, start, end):
    """RSAPrivateKey ::= SEQUENCE { version, n, e, d, p, q, dp, dq, qinv }"""
    items = _children(data, start, end)
    if len(items) < 4:
        raise KeyFileError("RSA private key has too few fields")
    n = _integer(data, items[1])
    e = _integer(data, items[2])
    d = _integer(data, items[3])
    if n <= 0 or e <= 0 or d <= 0:
        raise KeyFileError("RSA key numbers must be positive")
    return n, e, d


def parse_der(der):
    """(n, e, d) from a PKCS#1 or PKCS#8 DER private key."""
    tag, start, end = _read_tlv(der, 0)
    if tag != 0x30:
        raise KeyFileError("key is not a DER SEQUENCE")
    items = _children(der, start, end)
    # PKCS#8: version, AlgorithmIdentifier SEQUENCE, OCTET STRING holding the PKCS#1 key.
    if len(items) >= 3 and items[1][0] == 0x30 and items[2][0] == 0x04:
        alg = _children(der, items[1][1], items[1][2])
        if not alg or alg[0][0] != 0x06 or der[alg[0][1]:alg[0][2]] != RSA_OID:
            raise KeyFileError("private key is not an RSA key")
        inner = der[items[2][1]:items[2][2]]
        itag, istart, iend = _read_tlv(inner, 0)
        if itag != 0x30:
            raise KeyFileError("PKCS#8 key holds no RSA key sequence")
        return _pkcs1(inner, istart, iend)
    return _pkcs1(der, start, end)


PEM_RE = re.compile(r"-----BEGIN (RSA )?PRIVATE KEY-----(.*?)-----END (RSA )?PRIVATE KEY-----", re.S)


class PrivateKey:
    def __init__(self, n, e, d):
        self.n = n
        self.e = e
        self.d = d
        self.size = (n.bit_length() + 7) // 8

    @classmethod
    def from_pem(cls, text):
        match = PEM_RE.search(text)
        if not match:
            raise KeyFileError("no PEM private key block found")
        try:
            der = base64.b64decode("".join(match.group(2).split()), validate=True)
        except binascii.Error as exc:
            raise KeyFileError("PEM body is not base64") from exc
        return cls(*parse_der(der))

    @classmethod
    def from_file(cls, path):
        with open(path, "r", encoding="ascii", errors="replace") as handle:
            return cls.from_pem(handle.read())

    def encrypt(self, message):
        """The reader's side, for tests: the message bytes as one number to the public power."""
        m = int.from_bytes(message, "big")
        if m >= self.n:
            raise DecryptError("message too long for the key")
        block = pow(m, self.e, self.n).to_bytes(self.size, "big")
        return base64.encodebytes(block).decode("ascii")  # line feed after every 76 characters

    def decrypt(self, text):
        """The message bytes of a base64 field value (line feeds and blanks are ignored)."""
        cleaned = "".join(text.split())
        try:
            block = base64.b64decode(cleaned, validate=True)
        except binascii.Error as exc:
            raise DecryptError("not base64") from exc
        if len(block) != self.size:
            raise DecryptError("block is %d bytes, the key needs %d" % (len(block), self.size))
        c = int.from_bytes(block, "big")
        if c >= self.n:
            raise DecryptError("block is not below the modulus")
        m = pow(c, self.d, self.n)
        # The message was read as a big-endian number, so its leading zero bytes are not kept.
        return m.to_bytes(self.size, "big").lstrip(b"\0")

    def decrypt_text(self, text):
        try:
            return self.decrypt(text).decode("utf-8")
        except UnicodeDecodeError as exc:
            raise DecryptError("decrypted bytes are not UTF-8") from exc
