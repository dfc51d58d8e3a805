"""Key files written by openssl, "epw" and "hash" decryption, account creation and the password
check, encrypted the way the reader encrypts (independently of the server's own code)."""

import os
import tempfile
import unittest
import urllib.parse

from standin_harness import StandIn, StandInCase, make_key, reader_encrypt

from standin.rsakey import DecryptError, PrivateKey

_folder = tempfile.TemporaryDirectory()


class KeyFileTest(unittest.TestCase):
    def test_pkcs8_and_pkcs1_key_files_give_the_openssl_numbers(self):
        for traditional in (False, True):
            with self.subTest(traditional=traditional), tempfile.TemporaryDirectory() as folder:
                path, modulus, exponent = make_key(folder, traditional)
                with open(path) as handle:
                    self.assertIn("RSA PRIVATE KEY" if traditional else "BEGIN PRIVATE KEY", handle.read())
                key = PrivateKey.from_file(path)
                self.assertEqual((key.n, key.e, key.size), (modulus, exponent, 128))
                for text in ("", "secret", "p\u00e9ss", "x" * 127):
                    self.assertEqual(key.decrypt_text(reader_encrypt(text, modulus, exponent)), text)

    def test_blocks_of_the_wrong_size_or_not_base64_are_refused(self):
        path, modulus, exponent = make_key(_folder.name)
        key = PrivateKey.from_file(path)
        for bad in ("not base64 !!", "AAAA", reader_encrypt("a", modulus, exponent) + "AAAA"):
            with self.subTest(bad=bad[:20]), self.assertRaises(DecryptError):
                key.decrypt_text(bad)


def new_user_form(unique, modulus, exponent, username="", email="reader@sample.test"):
    secret = reader_encrypt(urllib.parse.quote_plus(unique), modulus, exponent)
    form = [("client", ".PLGN"), ("gmt", "0"), ("hash", secret), ("parent", "0")]
    if username:
        form.append(("username", username))
    return form + [("email", email), ("unique", unique)]


class AccountTest(StandInCase):
    @classmethod
    def setUpClass(cls):
        cls.key, cls.modulus, cls.exponent = make_key(_folder.name)
        super().setUpClass()

    def create(self, unique="R12345", **kw):
        return self.server.post("/tolvfeed/newUser?", new_user_form(unique, self.modulus, self.exponent, **kw))

    def epw(self, password):
        return ("epw", reader_encrypt(password, self.modulus, self.exponent))

    def test_new_user_with_a_matching_hash_gets_a_name_and_password(self):
        doc = self.create(username="marina").xml()
        self.assertEqual(doc.find("username").text, "marina")
        password = doc.find("password").text
        self.assertGreaterEqual(len(password), 8)
        record = self.server.requests()[-1]
        self.assertEqual(record["checks"]["hash"], "matches-unique")
        self.assertFalse(record["plainPasswordSeen"])
        # The account starts empty; the reader adds the browse folders one by one.
        for folder_id in ("10", "20", "30"):
            epw = ("epw", urllib.parse.quote_plus(self.epw(password)[1]))
            self.server.post("/tolvfeed/rss?", [epw, ("noitems", "1"),
                                                ("folderadd", "%s%%0dPLGN_c%%0d_" % folder_id)],
                             user="marina", encode=False)
        doc = self.server.post("/tolvfeed/rss?", [self.epw(password), ("maxsize", "85")], user="marina").xml()
        self.assertEqual([b.get("id") for b in doc.find("bookmarks")], ["10", "20", "30"])
        self.assertEqual(self.server.requests()[-1]["checks"]["epw"], "ok")

    def test_user_names_come_from_the_address_and_stay_unique(self):
        first = self.create(email="sea.otter@sample.test").xml().find("username").text
        second = self.create(email="sea.otter@sample.test").xml().find("username").text
        self.assertEqual((first, second), ("seaotter", "seaotter2"))
        taken = self.create(username="seaotter").xml()
        self.assertIn("taken", taken.find("error").text)

    def test_a_hash_that_does_not_match_unique_is_refused(self):
        form = new_user_form("R1", self.modulus, self.exponent)
        form[-1] = ("unique", "R2")
        doc = self.server.post("/tolvfeed/newUser?", form).xml()
        self.assertIsNotNone(doc.find("error"))
        self.assertEqual(self.server.requests()[-1]["checks"]["hash"], "mismatch")
        self.assertEqual(self.server.control("accounts")["accounts"], [])

    def test_wrong_missing_or_unreadable_passwords_are_refused(self):
        password = self.create(username="gull").xml().find("password").text
        cases = [([self.epw(password + "x")], "wrong"), ([], "absent"),
                 ([("epw", "bm90IGEgYmxvY2s=")], "undecryptable")]
        for form, check in cases:
            with self.subTest(check=check):
                doc = self.server.post("/tolvfeed/rss?", form, user="gull").xml()
                self.assertIsNotNone(doc.find("error"))
                self.assertEqual(self.server.requests()[-1]["checks"]["epw"], check)
        doc = self.server.post("/tolvfeed/rss?", [self.epw(password)], user="unknown").xml()
        self.assertIn("no account", doc.find("error").text)

    def test_a_password_sent_in_the_clear_is_noticed(self):
        password = self.create(username="tern").xml().find("password").text
        self.server.post("/tolvfeed/rss?", [self.epw(password), ("msg", "my password is " + password)],
                         user="tern")
        self.assertTrue(self.server.requests()[-1]["plainPasswordSeen"])

    def test_client_settings_text_is_kept_per_account(self):
        password = self.create(username="puffin").xml().find("password").text
        form = [self.epw(password), ("force", "1"), ("dflts", "[3][5]0[6]"), ("email", "p@sample.test")]
        doc = self.server.post("/tolvfeed/client?", form, user="puffin").xml()
        self.assertEqual(doc.find("defaults").text, "[3][5]0[6]")
        doc = self.server.post("/tolvfeed/client?", [self.epw(password)], user="puffin").xml()
        self.assertEqual(doc.find("defaults").text, "[3][5]0[6]")


class StateFileTest(unittest.TestCase):
    """Accounts kept in the --state file outlive the server process."""

    @classmethod
    def setUpClass(cls):
        cls.key, cls.modulus, cls.exponent = make_key(_folder.name)

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.state = os.path.join(self.folder.name, "standin-state.json")

    def tearDown(self):
        self.folder.cleanup()

    def start(self):
        return StandIn(self.key, extra=["--state", self.state])

    def test_an_account_made_before_a_restart_is_known_after_it(self):
        server = self.start()
        try:
            doc = server.post("/tolvfeed/newUser?", new_user_form("R7", self.modulus, self.exponent,
                                                                  username="demo")).xml()
            password = doc.find("password").text
            epw = ("epw", urllib.parse.quote_plus(reader_encrypt(password, self.modulus, self.exponent)))
            server.post("/tolvfeed/rss?", [epw, ("noitems", "1"), ("folderadd", "10%0dPLGN_c%0d_")],
                        user="demo", encode=False)
            before = server.control("accounts")["accounts"]
        finally:
            server.stop()
        self.assertEqual(os.stat(self.state).st_mode & 0o777, 0o600)
        with open(self.state, encoding="utf-8") as handle:
            self.assertNotIn(password, handle.read())

        server = self.start()
        try:
            self.assertEqual(server.control("accounts")["accounts"], before)
            right = ("epw", reader_encrypt(password, self.modulus, self.exponent))
            doc = server.post("/tolvfeed/rss?", [right, ("maxsize", "85")], user="demo").xml()
            self.assertIsNone(doc.find("error"), server.requests()[-1])
            self.assertEqual([b.get("id") for b in doc.find("bookmarks")], ["10"])
            wrong = ("epw", reader_encrypt(password + "x", self.modulus, self.exponent))
            doc = server.post("/tolvfeed/rss?", [wrong], user="demo").xml()
            self.assertIn("wrong", doc.find("error").text)
        finally:
            server.stop()

    def test_an_unreadable_state_file_is_moved_aside_with_one_line_and_the_server_starts(self):
        with open(self.state, "w", encoding="utf-8") as handle:
            handle.write('{"accounts": [{"name": ')
        server = self.start()
        try:
            self.assertEqual(server.control("accounts")["accounts"], [])
        finally:
            server.stop()
        lines = [line for line in server.errors.splitlines() if self.state in line]
        self.assertEqual(len(lines), 1, server.errors)
        with open(self.state + ".unreadable", encoding="utf-8") as handle:
            self.assertEqual(handle.read(), '{"accounts": [{"name": ')


class WithoutKeyTest(StandInCase):
    def test_without_a_key_secrets_are_recorded_as_unchecked(self):
        doc = self.server.post("/tolvfeed/newUser?", [("hash", "AAAA"), ("unique", "E1"),
                                                      ("email", "a@sample.test")]).xml()
        self.assertIsNotNone(doc.find("password"))
        self.assertEqual(self.server.requests()[-1]["checks"]["hash"], "unchecked")


if __name__ == "__main__":
    unittest.main()
