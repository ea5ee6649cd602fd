"""The server library as a file, and what it computes, against Python's standard library."""

import base64
import hashlib
import os
import subprocess
import sys
import unittest
import uuid

from peer.client import Client
from server.api.host import CALLBACKS, FUNCTIONS, C, Failed, Host, Library

NAMESPACE = uuid.UUID("be19ddb5-09e8-4d1c-9c99-26e654be6879")


def hashed(data):
    return base64.b64encode(hashlib.sha1(data).digest()).decode()


class Interface(unittest.TestCase):
    def test_exports_what_the_header_declares_and_nothing_else(self):
        table = subprocess.check_output(["nm", "-D", "--defined-only", os.environ["ZVX_SERVER_LIBRARY"]], text=True)
        self.assertCountEqual([line.split()[-1] for line in table.splitlines()], [f"zvxserver_{f}" for f in FUNCTIONS])
        self.assertEqual((len(FUNCTIONS), len(CALLBACKS)), (65, 41))

    def outcomes(self, library, server):
        """What each function answers when all its pointers are null, and all its numbers but the first are 1."""
        codes = {}
        for name, parameters in FUNCTIONS.items():
            values = [1 if isinstance(getattr(type_(), "value", None), int) else None for type_ in parameters]
            if None in values and name not in ("initServerLib", "freeMemory", "enableFileManager"):
                with self.assertRaises(Failed, msg=name) as failure:
                    getattr(library, name)(*[server if values[0] else None] + values[1:])
                codes[name] = failure.exception.code
        return codes

    def test_null_pointers_are_refused_whether_the_library_runs_or_not(self):
        stopped = self.outcomes(Library(), 1)
        with Host() as host:
            running = self.outcomes(host, host.start_server())
        self.assertEqual(running.pop("setClientWhisperList"), C.ERROR_invalid_client_id)
        self.assertEqual(set(running.values()), {C.ERROR_invalid_parameter})
        for name, code in stopped.items():
            standalone = any(word in name for word in ("Params", "etVariableAs", "Security", "ServerLib", "Global"))
            expected = C.ERROR_invalid_parameter if standalone else C.ERROR_server_library_not_initialized
            self.assertEqual(code, expected, name)

    def test_a_missing_certificate_store_fails_the_start_and_not_the_process(self):
        script = """if True:
            from server.api.host import *
            host = Host.__new__(Host)
            try:
                host.__init__(os.environ["ZVX_DOWNLOADING_SERVER_LIBRARY"])
            except Failed as failure:
                print(failure.code, host.log[-1][1], len(os.listdir("/proc/self/task")), sep="|")"""
        environment = os.environ | {"SSL_CERT_FILE": "/nonexistent", "SSL_CERT_DIR": "/nonexistent"}
        output = subprocess.check_output([sys.executable, "-B", "-c", script], env=environment, text=True)
        self.assertRegex(output, r"^1\|Failed to load ca certificates! .*\|1$")

    def test_a_failed_download_is_logged_and_its_timer_does_not_hold_up_the_stop(self):
        with Host(os.environ["ZVX_DOWNLOADING_SERVER_LIBRARY"]) as host, Client(None) as idler:
            idler.run_until(lambda: (0, "failed to download revocation list - count: 1") in host.log)


class Hashes(unittest.TestCase):
    def test_salts_and_hashes(self):
        library, data = Library(), b"a:\0\xff"
        for option, covered in enumerate([b"::", b":two:", b"::three", b":two:three"]):
            salt = library.createSecuritySalt(option, data, len(data))
            self.assertEqual(base64.b64decode(salt), b"%d:%b" % (option, data))
            expected = hashed(data + b":one" + covered)
            self.assertEqual(library.calculateSecurityHash(salt, "one", "two", "three"), expected)
        self.assertEqual(library.calculateSecurityHash(salt, None, None, None), hashed(data + b":::"))

    def test_what_is_no_salt(self):
        library = Library()
        calls = [(library.createSecuritySalt, bits, b"x", size) for bits, size in [(4, 1), (-1, 1), (0, 0), (0, -1)]]
        salts = [None, "", "MDp", "M*p4", base64.b64encode(b"no colon"), base64.b64encode(b"x:data")]
        for function, *arguments in calls + [(library.calculateSecurityHash, salt, "", "", "") for salt in salts]:
            with self.subTest(arguments), self.assertRaises(Failed) as failure:
                function(*arguments)
            self.assertEqual(failure.exception.code, C.ERROR_invalid_parameter)

    def test_identifiers_follow_from_the_key_that_the_server_proves_and_return_with_it(self):
        with Host() as host:
            first = host.start_server()
            identifier = hashed(host.log_in(first, "Alice").server_omega.encode())
            for server in first, host.start_server(host.getVirtualServerKeyPair(first) + "\n"):
                read = host.getVirtualServerVariableAsString
                self.assertEqual(read(server, C.VIRTUALSERVER_UNIQUE_IDENTIFIER), identifier)
                self.assertEqual(read(server, C.VIRTUALSERVER_UUID), str(uuid.uuid5(NAMESPACE, identifier)))

    def test_a_stored_password_carries_over_to_a_server_with_the_same_key_pair(self):
        with Host() as host:
            first = host.start_server()
            host.setVirtualServerVariableAsString(first, C.VIRTUALSERVER_PASSWORD, "secret")
            host.flushVirtualServerVariable(first)
            key_pair = host.getVirtualServerKeyPair(first)
            stored = host.getVirtualServerVariableAsString(first, C.VIRTUALSERVER_PASSWORD)
            self.assertEqual(stored, hashed((hashed(b"secret") + key_pair).encode()))

            holder = host.makeVirtualServerCreationParams()
            host.callback(host.freeMemory, holder)
            host.setVirtualServerCreationParams(holder, 0, "127.0.0.1", key_pair, 8, 0, 0)
            properties = host.getVirtualServerCreationParamsVariables(holder)
            host.setVariableAsString(properties, C.VIRTUALSERVER_PASSWORD, stored)
            second = host.createVirtualServer2(holder, C.CREATION_FLAG_STORED_PASSWORDS)
            host.log_in(second, "Alice", client_server_password=hashed(b"secret"))
            with self.assertRaisesRegex(Exception, "invalid server password"):
                host.log_in(second, "Mallory", client_server_password=stored)


if __name__ == "__main__":
    unittest.main()
