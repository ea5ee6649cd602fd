"""The server's transport against a client that shares no code with it."""

import concurrent.futures
import os
import subprocess
import unittest

from peer import wire
from peer.client import Client, Refused
from peer.keys import Cipher
from peer.wire import Init, Role, Type, Voice

VARIANTS = [{"cipher": Cipher.AES_128}, {"cipher": Cipher.AES_256}, {"x25519": True}]

FULL_PAYLOAD = wire.MTU_V4 - Role.CLIENT.header_size

# Each datagram of a login, as (whether the client sends it, type, INIT step or packet ID). The server's first command
# may need two packets; where it does not, ID 1 is `initserver`.
HANDSHAKE = [(step % 2 == 0, Type.INIT, step) for step in range(5)] + [
    (False, Type.COMMAND, 0),
    (False, Type.COMMAND, 1),
    (True, Type.ACK, 0),
    (True, Type.ACK, 1),
    (True, Type.COMMAND, 1),
    (True, Type.COMMAND, 2),
    (False, Type.ACK, 0),
    (False, Type.ACK, 1),
]


class Login(unittest.TestCase):
    def setUp(self):
        self.server = subprocess.Popen([os.environ["ZVX_LOGIN_SERVER"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.port = int(self.server.stdout.readline())

    def tearDown(self):
        self.server.communicate()
        self.assertEqual(self.server.returncode, 0)

    def client(self, **options):
        return Client(("127.0.0.1", self.port), **options)

    def check_session(self, client):
        self.assertEqual(client.log_in()["key"], client.identity.omega)
        client.send("echo", text="a b|c" * 200)
        self.assertEqual(client.expect("echo")["text"], "a b|c" * 200)
        client.send_voice(Voice(b"opus", voice_id=5))
        self.assertEqual(client.next_voice(), Voice(b"opus", voice_id=5, talker=client.client_id))
        client.flush()

    def test_each_key_agreement_gives_a_working_connection(self):
        for variant in VARIANTS:
            with self.subTest(**variant), self.client(**variant) as client:
                self.check_session(client)

    def test_a_login_survives_the_loss_of_any_one_datagram(self):
        def lose_one(number, x25519, victim):
            lost = []

            def loses(packet, outgoing):
                place = Init.of(packet).step if packet.type is Type.INIT else packet.id
                if lost or (outgoing, packet.type, place) != victim:
                    return False
                lost.append(packet)
                return True

            # Addresses of their own keep the clients out of each other's rate limit.
            with self.client(host=f"127.0.1.{number}", x25519=x25519) as client:
                client.loses = loses
                self.check_session(client)
            self.assertTrue(lost)

        for x25519 in False, True:
            with concurrent.futures.ThreadPoolExecutor(len(HANDSHAKE)) as pool:
                runs = {victim: pool.submit(lose_one, n, x25519, victim) for n, victim in enumerate(HANDSHAKE, 1)}
            for victim, run in runs.items():
                with self.subTest(x25519=x25519, victim=victim):
                    run.result()

    def test_a_client_hears_from_the_address_that_it_sent_to(self):
        for address in "127.0.0.2", "127.0.0.3":
            with self.subTest(address), Client((address, self.port)) as client:
                # The system now drops whatever comes from another address.
                client.socket.connect(client.peer)
                self.check_session(client)

    def test_a_clientinit_before_the_keys_is_refused(self):
        with self.client() as client:
            client.connect()
            with self.assertRaises(Refused) as refusal:
                client.init()
            self.assertEqual((refusal.exception.code, refusal.exception.reply["msg"]), (1793, "Connection lost"))

    def test_commands_behind_a_lost_one_are_kept_only_as_far_as_an_honest_window_reaches(self):
        with self.client() as client:
            client.log_in()
            client.withhold()
            client.send("gap")
            texts = [f"echo n={n}".ljust(FULL_PAYLOAD, "x") for n in range(24_000)]
            held = self.count_held(client, [(text.encode(), 0) for text in texts])
            # A client never has more than 128 commands unacknowledged, so the server has no need to keep more.
            self.assertLessEqual(held, 128, f"{held * wire.MTU_V4} bytes")
            client.release()
            self.assertEqual(client.next_commands(len(texts) + 1), ["gap"] + texts)

    def test_a_command_too_long_to_take_is_not_kept_and_the_client_goes_on(self):
        with self.client() as client:
            client.log_in()
            before = self.heap_in_use(client)
            fragment = b"x" * FULL_PAYLOAD
            ids = client.send_at_once([(fragment, wire.FRAGMENT)] + [(fragment, 0)] * 24_000)
            client.run_until(lambda: all(client.is_acknowledged(Type.COMMAND, packet_id) for packet_id in ids))
            # No command from a client may be longer than 1 MiB, and these are 11 MiB.
            self.assertLess(self.heap_in_use(client) - before, 4 << 20)
            client.send_at_once([(fragment, wire.FRAGMENT)])
            client.send("echo", text="behind")
            self.assertEqual(client.expect("echo")["text"], "behind")

    def test_a_command_in_the_smallest_fragments_is_not_kept_past_what_a_largest_one_costs(self):
        with self.client() as client:
            client.log_in()
            before = self.heap_in_use(client)
            # Short of the receive window, and with a payload far below the limit, but each fragment costs its keeping.
            ids = client.send_at_once([(b"x", wire.FRAGMENT)] + [(b"x", 0)] * 24_000)
            client.run_until(lambda: all(client.is_acknowledged(Type.COMMAND, packet_id) for packet_id in ids))
            self.assertLess(self.heap_in_use(client) - before, 4 << 20)
            client.send_at_once([(b"x", wire.FRAGMENT)])
            client.send("echo", text="behind")
            self.assertEqual(client.expect("echo")["text"], "behind")

    @staticmethod
    def heap_in_use(client):
        # Low, so that it does not wait behind the commands under test.
        client.send_at_once([(b"heapinuse", 0)], Type.COMMAND_LOW)
        return int(client.expect("heapinuse")["bytes"])

    def count_held(self, client, pieces):
        return sum(client.is_acknowledged(Type.COMMAND, packet_id) for packet_id in client.send_at_once(pieces))

    def test_only_a_client_from_before_july_2013_is_told_to_update(self):
        newest = wire.VERSION_EPOCH + 1
        for version, error in (1373587199, 522), (1373587200, None), (newest, None):
            with self.subTest(version), self.client() as client:
                client.send_init(Init(0, bytes(16), version))
                reply = client.next_init()
                self.assertEqual((reply.step, reply.error, len(reply.data)), (1, error, 0 if error else 20))


if __name__ == "__main__":
    unittest.main()
