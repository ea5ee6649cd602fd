"""The client library as a file, the frame of its exports, and what it computes without a server."""

import base64
import ctypes
import hashlib
import itertools
import re
import subprocess
import time
import unittest

from Cryptodome.Util.asn1 import DerSequence

from client.api.host import CLIENT, PATH, C, Host, Library
from peer.keys import KEYS_DIR

# These need no running library.
STANDALONE = re.compile(r"ClientLib|Memory|LogVerbosity|logMessage|ErrorMessage|identityStringTo|BBCode|bbcode|unescape|Provisioning")

# These have a handler's ID without looking that handler up.
NO_LOOKUP = re.compile(r"JitterBuffer|Transfer|sendFile|requestFile$|SpeedLimit")


def plausible_arguments(name, handler):
    """Arguments that pass every check which comes before the handler is looked up."""

    def value(type_):
        if type_ is ctypes.c_char_p:
            return {"requestChat": "private"}.get(name, "input_deactivation_delay_ms")
        if issubclass(type_, ctypes._Pointer):
            return ctypes.pointer(type_._type_())
        return C.CHANNEL_ORDER if name == "setChannelVariableAsUInt64" else 1

    values = [value(type_) for type_ in CLIENT.functions[name]]
    return [handler] + values[1:] if takes_handler(name) else values


def takes_handler(name):
    return CLIENT.declarations[name].strip().startswith("uint64_t handlerID")


class Frame(unittest.TestCase):
    def test_exports_what_the_headers_declare_and_nothing_else(self):
        table = subprocess.check_output(["nm", "-DC", "--defined-only", "--format=just-symbols", PATH], text=True)
        integration = re.compile(r"com::zentravox::interfaces::Hideous_(Factory|Interface)::\w+\(")
        functions = [symbol for symbol in table.splitlines() if not integration.match(symbol)]
        self.assertCountEqual(functions, ["get_hideous_interface", *(f"zvxclient_{f}" for f in CLIENT.functions)])
        self.assertEqual((len(CLIENT.functions), len(CLIENT.types["ClientUIFunctions"]._fields_)), (184, 53))

    def test_before_start_up_all_but_the_standalone_functions_say_so(self):
        library = Library()
        for name in itertools.filterfalse(STANDALONE.search, CLIENT.functions):
            self.assertEqual(library.returned(name, *plausible_arguments(name, 1)), C.ERROR_client_library_not_initialized, name)

    def test_an_unknown_handler_is_refused_even_if_its_low_bits_name_one(self):
        with Host() as host:
            for name in itertools.filterfalse(NO_LOOKUP.search, filter(takes_handler, CLIENT.functions)):
                for handler in (0, host.handler + 1, host.handler + 2**16, host.handler + 2**32):
                    code = host.returned(name, *plausible_arguments(name, handler))
                    self.assertEqual(code, C.ERROR_invalid_server_connection_handler_id, name)

    def test_no_null_pointer_and_no_wild_flag_does_harm(self):
        may_be_null = re.compile(r"initClientLib|freeMemory|bbcode_|open\w+Device|3D|setWhisperRec|SetWhisperList|sendFile|requestFile$")
        with Host() as host:
            for name, parameters in CLIENT.functions.items():
                declared = CLIENT.declarations[name].split(",")
                pointers = [index for index, text in enumerate(declared) if "*" in text and "returnCode" not in text]
                numbers = [host.handler if issubclass(t, ctypes._SimpleCData) else t() for t in parameters]
                values = [None if "*" in text else number for text, number in zip(declared, numbers)]
                if pointers:
                    code = host.returned(name, *values)
                    self.assertTrue(code == C.ERROR_invalid_parameter or may_be_null.search(name), f"{name}: {code:#x}")
                for flag in (at for at, text in enumerate(declared) if text.strip() == "size_t flag"):
                    for wild in (200, 2**32 + 1, 2**64 - 1):
                        values = plausible_arguments(name, host.handler)
                        values[flag] = wild
                        expected = C.ERROR_convert_error if "ToString" in name else C.ERROR_invalid_parameter
                        self.assertIn(host.returned(name, *values), (expected, C.ERROR_not_connected), name)

    def test_some_checks_come_before_all_others(self):
        library = Library()
        for code, name, *values in [
            (C.ERROR_invalid_parameter, "initClientLib", None, None, 0, None, None),
            (C.ERROR_ok, "destroyClientLib"),
            (C.ERROR_invalid_channel_count, "registerCustomDevice", "a", "A", 48000, 3, 48000, 2),
            (C.ERROR_invalid_parameter, "registerCustomDevice", None, "A", 48000, 3, 48000, 2),
            (C.ERROR_invalid_parameter, "setLocalTestMode", 1, 4),
            (C.ERROR_invalid_parameter, "setLocalTestMode", 1, -1),
            (C.ERROR_invalid_parameter, "setPlaybackConfigValue", 1, "agc", None),
            (C.ERROR_ok, "setGlobalConfigValue", "another_key", "1"),
            (C.ERROR_invalid_parameter_size, "requestSendServerTextMsg", 1, "", None),
            (C.ERROR_invalid_parameter, "requestChat", 1, "Private", 2, None),
            (C.ERROR_not_implemented, "requestSlotsFromProvisioningServer"),
            (C.ERROR_not_implemented, "cancelRequestSlotsFromProvisioningServer"),
            (C.ERROR_not_implemented, "startConnectionWithProvisioningKey"),
        ]:
            self.assertEqual(library.returned(name, *values), code, name)
        self.assertEqual(library.getErrorMessage(0x0709), "client library not initialized")
        self.assertEqual(library.getErrorMessage(0x1600), "unknown error code")
        self.assertIn(f"[Build: {library.getClientLibVersionNumber()}]", library.getClientLibVersion())


class Properties(unittest.TestCase):
    def test_names_and_flags_agree_with_the_header(self):
        kinds = {"client": "CLIENT_NICKNAME", "channel": "CHANNEL_STORAGE_QUOTA", "server": "VIRTUALSERVER_PORT", "connection": "CONNECTION_SERVER_IP"}
        with Host() as host:
            for kind, constant in kinds.items():
                self.assertEqual(getattr(host, f"{kind}PropertyStringToFlag")(constant.lower()), getattr(C, constant))
                self.assertEqual(getattr(host, f"{kind}PropertyFlagToString")(getattr(C, constant)), constant.lower())
                flag = ctypes.c_size_t()
                self.assertEqual(host.returned(f"{kind}PropertyStringToFlag", constant, flag), C.ERROR_convert_error)
                self.assertEqual(flag.value, ctypes.c_size_t(-1).value)

    def test_the_setters_take_these_flags_and_no_others(self):
        own = {1, 5, 6, 7, 10, 15, 38, 39}
        channel = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 23, 24, 25, 28, 30}
        with Host() as host:
            for setter, subject, value, accepted in [
                ("setClientSelfVariableAsInt", [], 1, own),
                ("setClientSelfVariableAsString", [], "1", own | {20, 21, 41, 53, 55, 57, 60, 61, 62, 63, 65, 67}),
                ("setChannelVariableAsInt", [5], 1, channel | {16}),
                ("setChannelVariableAsUInt64", [5], 1, {8}),
                ("setChannelVariableAsString", [5], "1", channel | {8, 15, 32}),
            ]:
                taken = {flag for flag in range(100) if host.returned(setter, host.handler, *subject, flag, value) == 0}
                self.assertEqual(taken, accepted, setter)
                self.assertRegex(str(host.log[-1]), rf"'ClientLib', 1, 'Setting invalid flag in (zvxclient_)?{setter}'")

            self.assertEqual(host.returned("setChannelVariableAsUInt64", 99, 5, C.CHANNEL_NAME, 1), C.ERROR_invalid_parameter)
            self.assertEqual(host.returned("setChannelVariableAsString", 1, 5, C.CHANNEL_CODEC, "opus"), C.ERROR_convert_error)
            self.assertEqual(host.returned("setChannelVariableAsString", 1, 6, C.CHANNEL_PASSWORD, "x"), C.ERROR_invalid_channel_id)

    def test_global_settings(self):
        delay, active = "input_deactivation_delay_ms", "input_deactivation_delay_active"
        with Host() as host:
            self.assertEqual(host.getGlobalConfigValueAsInt(delay), 30)
            for key, text, stored in [(delay, "250", 25), (delay, " +179ms", 17), (active, "true", 1), (active, "TRUE", 0), (active, "1", 1)]:
                host.setGlobalConfigValue(key, text)
                self.assertEqual(host.getGlobalConfigValueAsInt(key), stored, text)
            for text in ("", "ms", "2147483648"):
                self.assertEqual(host.returned("setGlobalConfigValue", delay, text), C.ERROR_invalid_parameter)


def xor(data, key):
    return bytes(a ^ b for a, b in zip(data, key)) + data[len(key) :]


def public_key_of(identity):
    scrambled = base64.b64decode(identity.partition("V")[2])
    scrambled = xor(scrambled, hashlib.sha1(scrambled[20:].partition(b"\0")[0]).digest())
    key_pair = xor(scrambled, (KEYS_DIR / "identity_scramble.txt").read_bytes()[:100])
    _, size, x, y, _private = DerSequence().decode(base64.b64decode(key_pair))
    return base64.b64encode(DerSequence([bytes.fromhex("03020700"), size, x, y]).encode())


def has_level_8(public_key, counter):
    return hashlib.sha1(b"%b%d" % (public_key, counter)).digest()[0] == 0


class Identities(unittest.TestCase):
    def test_a_new_one_has_its_level_and_its_identifier(self):
        with Host() as host:
            identity = host.createIdentity()
        key, library = public_key_of(identity), Library()
        self.assertEqual(int(identity.partition("V")[0]), next(n for n in itertools.count(1) if has_level_8(key, n)))

        digest = hashlib.sha1(key).digest()
        identifier = library.identityStringToUniqueIdentifier(identity)
        self.assertEqual(base64.b64decode(identifier), digest)
        letters = str.maketrans("0123456789abcdef", "abcdefghijklmnop")
        self.assertEqual(library.identityStringToFilename(identifier), digest.hex().translate(letters))
        for size in (19, 21):
            code = library.returned("identityStringToFilename", base64.b64encode(bytes(size)), ctypes.POINTER(ctypes.c_char)())
            self.assertEqual(code, C.ERROR_convert_error)

    def test_a_broken_or_weak_one_cannot_connect(self):
        with Host() as host:
            identity = host.createIdentity()
            keys = identity.partition("V")[2]
            weak = next(n for n in itertools.count() if not has_level_8(public_key_of(identity), n))
            longest = base64.b64encode(b"x" * 2048).decode()
            for text in ("", "12", f"V{keys}", f"1xV{keys}", f"{2**64}V{keys}", identity[:-20], f"1V{longest}", f"{weak}V{keys}"):
                code = host.returned("startConnection", host.handler, text, "127.0.0.1", 1, "Ann", None, "", "")
                self.assertEqual(code, C.ERROR_could_not_validate_client_identity, text)
            self.assertEqual(*map(host.identityStringToUniqueIdentifier, (identity, f"{weak}V{keys}")))


def varint(number):
    return bytes([number]) if number < 0x80 else bytes([number & 0x7F | 0x80]) + varint(number >> 7)


class Cached_Data(unittest.TestCase):
    def exported(self, host):
        data, size = ctypes.POINTER(ctypes.c_char)(), ctypes.c_int()
        host.exportCachedData(data, size)
        self.addCleanup(host.freeMemory, data)
        return data[: size.value]

    def test_is_a_protobuf_message_that_keeps_what_was_imported(self):
        now = int(time.time())
        entries = b"".join(b"\x0a" + varint(len(key)) + key for key in (b"w" * 32, b"too short"))
        inner = entries + b"\x10" + varint(now + 5000) + b"\x18" + varint(now - 700)
        block = b"\x12" + varint(len(inner)) + inner
        with Host() as host:
            self.assertEqual(self.exported(host), b"\x12\x00")
            host.importCachedData(block, len(block))
            text = subprocess.check_output(["protoc", "--decode_raw"], input=self.exported(host)).decode()
        due, success = re.fullmatch(r'2 \{\s+1: "w{32}"\s+2: (\d+)\s+3: (\d+)\s+\}\s*', text).groups()
        self.assertAlmostEqual(int(due), now + 5000, delta=60)
        self.assertAlmostEqual(int(success), now - 700, delta=60)

    def test_only_unreadable_data_is_logged(self):
        with Host() as host:
            host.log.clear()
            for data, size in ((None, 2), (b"\x12\x00", 0), (b"\x12\x00", -1), (b"\x12\x05\x0a", 3)):
                self.assertEqual(host.returned("importCachedData", data, size), C.ERROR_invalid_parameter)
            self.assertEqual(host.log, [("", 0, "Failed to load client cache - request new information")])


class Texts(unittest.TestCase):
    library = Library()

    def keeps(self, name, tag, attribute, content):
        return self.library.returned(f"bbcode_filter_{name}", None, tag, attribute, len(attribute), content, len(content))

    def test_which_links_lack_their_scheme(self):
        lacking = ["example.org", "example.org/a:b?c", "[::1]", "[2001:DB8::1]/x", "a#b:c"]
        others = ["", "/path", "example.org:80", "[::1]:80", "[::g]", "[:]:]", "ftp://a", "a/b://c", "a%2f", "a\\b"]
        self.assertEqual([x for x in lacking + others if self.library.returned("bbcode_shouldPrependHTTP", x)], lacking)

    def test_the_link_filter(self):
        kept = ["HTTPS://example.org", "example.org", "mailto:a@b", "magnet:?xt=1", "git+ssh://a", ""]
        dropped = ["FILE:///etc", "\0 \tfile://a", "a b:c", "javascript:alert(1)", " JavaScript://%0aalert(1)", "vbscript://x", "data://x", "java\tscript://x", "\1javascript://x"]
        for name in ("url", "urlAndImg"):
            self.assertEqual([x for x in kept + dropped if self.keeps(name, "url", "", x)], kept)
            self.assertEqual([x for x in dropped if self.keeps(name, "url", x, "example.org")], [])
            self.assertTrue(self.keeps(name, "b", "file://a", ""))

    def test_the_image_filter(self):
        kept = [" HTTP://a/b.png", "https://a", "ftp://a", "zvximage://a", "example.org/a.png"]
        dropped = ["data:image/png;base64,AA", "file:///a", "gopher://a", ""]
        for name in ("img", "urlAndImg"):
            self.assertEqual([x for x in kept + dropped if self.keeps(name, "img", "http://a", x)], kept)
        self.assertTrue(self.keeps("img", "url", "", "file://a"))

    def test_the_converters(self):
        text = "[b]a[/b][size=10]b[/size][url=file://c]d[/url]"
        self.assertRegex(self.library.convertBBCodetoHTMLtags(text), r"^<b>a</b>\[size=10\].*<a href")
        self.assertNotIn("[", self.library.convertExtendedBBCodeToHTMLtags(text))

        link_filter = CLIENT.types["ZVXBBCodeFilter"](("zvxclient_bbcode_filter_url", ctypes.CDLL(PATH)))
        no_replacer = CLIENT.types["ZVXBBCodeReplacer"]()
        html = self.library.convertBBCodetoHTMLtags_v2(text, C.BBCODE_B | C.BBCODE_URL, link_filter, None, no_replacer, None)
        self.assertEqual(html, "<b>a</b>[size=10]b[/size][url=file://c]d[/url]")
        self.assertEqual(self.library.unescapeString(r"a\sb\p\/\\"), "a b|/\\")


if __name__ == "__main__":
    unittest.main()
