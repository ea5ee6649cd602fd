"""The client's login, against a server that shares no code with it and does not always mean well."""

import base64
import contextlib
import os
import queue
import subprocess
import threading
import time
import unittest

from peer import ed25519
from peer.client import PLATFORM, VERSION
from peer.identity import Identity, to_base64
from peer.keys import Cipher
from peer.link import PATIENCE
from peer.server import CLIENT_ID, Server

UNDEFINED, INVALID_CLIENT, INVALID_SERVER, TIME_DIFFERENCE = 0x0001, 0x0200, 0x0400, 0x040F
INVALID_PARAMETER, NOT_FOUND, NOT_CONNECTED, FAILED_INITIALIZATION = 0x0602, 0x0603, 0x0702, 0x0705

HALF_A_DAY = 12 * 60 * 60


def noise(size):
    return to_base64(os.urandom(size))


class Handshake(unittest.TestCase):
    def setUp(self):
        self.client = subprocess.Popen(
            [os.environ["ZVX_REMOTE_CLIENT"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True
        )
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=lambda: [self.lines.put(line.strip()) for line in self.client.stdout])
        self.reader.start()

    def tearDown(self):
        with self.client:
            self.client.stdin.close()
            self.reader.join()
        self.assertEqual(self.client.returncode, 0)

    def order(self, line):
        print(line, file=self.client.stdin, flush=True)

    def events_until(self, beginning):
        events = [self.lines.get(timeout=PATIENCE)]
        while not events[-1].startswith(beginning):
            events.append(self.lines.get(timeout=PATIENCE))
        return events

    @contextlib.contextmanager
    def connection(self, ending):
        """The client's next event is the start of a connection, so the last one has ended only once."""
        with Server() as server:
            self.order(f"connect {server.port}")
            self.assertEqual(self.lines.get(timeout=PATIENCE), "ConnectStatusChange 1 0")
            yield server
            self.assertEqual(self.events_until("ConnectStatusChange 0")[-1], f"ConnectStatusChange 0 {ending}")

    def log_in_and_out(self):
        with self.connection(ending=0) as server:
            server.login = server.admit()
            server.events = self.events_until("ConnectStatusChange 4")
            self.order("server_id")
            self.assertEqual(self.lines.get(timeout=PATIENCE), server.identity.unique_id)
            self.order("stop")
            server.expect("clientdisconnect", reasonid=8, reasonmsg="bye")
            server.send("notifyclientleftview", cfid=1, ctid=0, reasonid=8, reasonmsg="bye", clid=CLIENT_ID)
        return server

    def test_aes_256_goes_with_x25519(self):
        server = self.log_in_and_out()
        self.assertEqual((server.request["a"], server.keys.cipher), ("1", Cipher.AES_256))
        self.assertEqual(
            server.events,
            [
                "ConnectStatusChange 2 0",
                "ServerProtocolVersion 8",
                "NewChannel 1 0",
                "ConnectStatusChange 3 0",
                "ClientMove 7 0 1 0 ''",
                "ConnectStatusChange 4 0",
            ],
        )
        signature = base64.b64decode(server.login["client_version_sign"])
        ed25519.verify(ed25519.read_key("version_public"), (PLATFORM + VERSION).encode(), signature)

    def test_aes_128_goes_with_ed25519(self):
        self.order("ciphers AES-128")
        server = self.log_in_and_out()
        self.assertNotIn("a", server.request)
        self.assertEqual(server.keys.cipher, Cipher.AES_128)

    def test_ed25519_is_taken_although_x25519_was_asked_for(self):
        with self.connection(ending=0) as server:
            server.listen()
            server.agree_on_keys(x25519=False, now=int(time.time()) + HALF_A_DAY)
            server.expect("clientinit")
            self.order("stop")

    def test_a_host_that_checks_the_identity_has_it_proven(self):
        self.order("check_identity 2")
        server = self.log_in_and_out()
        self.assertNotIn("a", server.request)
        self.assertEqual(server.events[0], f"CheckServerUniqueIdentifier '{server.identity.unique_id}'")

        with self.connection(ending=FAILED_INITIALIZATION) as server:
            server.listen()
            name, offer = server.offer(x25519=True)
            server.send(name, **offer)

        self.order("check_identity 1")
        with self.connection(ending=INVALID_SERVER) as server:
            server.listen()
            name, offer = server.offer()
            server.send(name, **offer)

    def test_a_faulty_offer_ends_the_attempt(self):
        now = int(time.time())
        either = [
            ({"ot": 2}, FAILED_INITIALIZATION),
            ({"time": "abc"}, TIME_DIFFERENCE),
            ({"time": now - HALF_A_DAY - 1}, TIME_DIFFERENCE),
            ({"time": 2**64 - 1}, TIME_DIFFERENCE),
            ({"beta": noise(53)}, FAILED_INITIALIZATION),
            ({"proof": noise(64)}, FAILED_INITIALIZATION),
            ({"l": to_base64(ed25519.issue_ephemeral_key()[0])}, FAILED_INITIALIZATION),
            *(({name: text}, FAILED_INITIALIZATION) for name in ("l", "beta", "proof") for text in ("", "*?*?")),
            *(({name: None}, NOT_FOUND) for name in ("ot", "l", "omega", "time")),
        ]
        ed25519_only = [{"omega": Identity().omega}, {"omega": "*?*?"}, {"omega": noise(15)}, {"beta": noise(32)}]
        x25519_only = [{"epsilon": noise(size)} for size in (31, 32, 33)] + [{"epsilon": "*?*?"}, {"time": now - 60}]

        for x25519, own in ((False, ed25519_only), (True, x25519_only)):
            for change, code in either + [(change, FAILED_INITIALIZATION) for change in own]:
                with self.subTest(x25519=x25519, change=change), self.connection(ending=code) as server:
                    server.listen()
                    name, offer = server.offer(x25519)
                    server.send(name, **{key: value for key, value in (offer | change).items() if value is not None})
        self.log_in_and_out()

    def test_a_welcome_without_keys_is_not_heard(self):
        with self.connection(ending=0) as server:
            server.listen()
            server.send("initserver", acn="me", aclid=CLIENT_ID, pv=8, client_talk_power=0)
            server.send("error", id=0x0403, msg="full")
            self.assertEqual(self.events_until("Server"), ["ServerError 'full' 1027 null null"])
        self.log_in_and_out()

    def test_commands_out_of_turn_end_the_connection(self):
        def second_offer(server):
            name, offer = server.offer()
            server.send(name, **offer)

        def after_welcome(name, **parameters):
            return lambda server: (server.welcome(), server.send(name, **parameters))

        cases = [
            (second_offer, UNDEFINED),
            (lambda server: server.welcome(aclid=0), INVALID_CLIENT),
            (lambda server: (server.welcome(), second_offer(server)), UNDEFINED),
            (after_welcome("initivexpand"), 0x040D),
            (after_welcome("channellist"), INVALID_PARAMETER),
            (after_welcome("channellistfinished"), INVALID_PARAMETER),
            (after_welcome("notifyclientmoved", ctid=1, clid=CLIENT_ID), NOT_CONNECTED),
        ]
        for index, (misbehave, code) in enumerate(cases):
            with self.subTest(index), self.connection(ending=code) as server:
                server.listen()
                server.agree_on_keys()
                server.expect("clientinit")
                misbehave(server)
        self.log_in_and_out()

    def test_a_faulty_notification_ends_the_connection(self):
        cases = [
            ("channellist cid=2 cpid=0 channel_name=Late", NOT_CONNECTED),
            ("notifycliententerview ctid=1 clid=0 client_nickname=Nobody", INVALID_CLIENT),
            ("notifyclientleftview cfid=1 ctid=0 reasonid=3 reasonmsg clid=7|clid=7|clid=8", 0x0701),
            ("error id=0 msg=ok return_code=__1_", INVALID_PARAMETER),
        ]
        for command, code in cases:
            with self.subTest(command), self.connection(ending=code) as server:
                server.admit()
                # What a server may not do, but is forgiven.
                server.send("notifychannelsubscribed", cid=99)
                server.send("notifychannelunsubscribed", {"cid": 1}, cid=99)
                server.send("setwhisperlist", *[{"id": 1}] * 64, cidc=65, clidc=0, id=1)
                server.send("notifyconnectioninforequest")
                server.expect("setconnectioninfo")
                server.send_command(command)
        self.log_in_and_out()


if __name__ == "__main__":
    unittest.main()
