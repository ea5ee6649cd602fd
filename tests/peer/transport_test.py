"""Our packet engine, in both roles, against the peer."""

import contextlib
import dataclasses
import itertools
import os
import random
import struct
import subprocess
import time
import unittest

from peer import commands, wire
from peer.keys import Cipher, Keys
from peer.link import Link
from peer.wire import Init, Role, Type, Voice

# As in support/transport/engine_pair.cpp.
CLIENT_ID = 7
IV = bytes(range(64))
SECRET = bytes(range(100, 164))
KEYS_OF_SECRET_TYPE = {
    1: lambda cipher: Keys.legacy(cipher, IV, SECRET),
    2: lambda cipher: Keys.ed25519(cipher, IV, SECRET),
    3: lambda cipher: Keys.x25519(cipher, b"first", b"second", SECRET),
}

VOICES = [
    Voice(b"opus" * 20, voice_id=0x1234),
    Voice(b"opus" * 20, frames=2, latency=17, unencrypted=True),
    Voice(b"celt" * 21, codec=wire.CODEC_CELT, codec_version=1, frames=3, latency=0),
    Voice(),
]


@contextlib.contextmanager
def echo(role, link, secret_type, cipher):
    arguments = [os.environ["ZVX_TRANSPORT_ECHO"], role, str(link.port), str(secret_type), str(int(cipher))]
    with subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE) as process:
        yield process
    if process.returncode != 0:
        raise AssertionError(f"the engine ended with {process.returncode}")


def next_step(link, step):
    """Skips the resends of earlier steps."""
    while (init := link.next_init()).step != step:
        pass
    return init


class Transport(unittest.TestCase):
    def test_our_server(self):
        for (secret_type, keys_of), cipher in itertools.product(KEYS_OF_SECRET_TYPE.items(), Cipher):
            with self.subTest(secret_type=secret_type, cipher=cipher), Link(Role.CLIENT) as link:
                with echo("server", link, secret_type, cipher) as server:
                    link.peer = ("127.0.0.1", int(server.stdout.readline()))
                    link.keys, link.client_id = keys_of(cipher), CLIENT_ID
                    self.check_echoes(link)

                    for targets, to_group in (wire.list_targets([1, 2], [3]), False), (wire.group_targets(3, 0), True):
                        link.send_voice(Voice(b"psst!!", frames=2, whisper=True, targets=targets, to_group=to_group))
                        self.assertEqual(link.next_voice(), Voice(b"psst!!", frames=2, whisper=True, talker=CLIENT_ID))

    def test_our_client(self):
        for (secret_type, keys_of), cipher in itertools.product(KEYS_OF_SECRET_TYPE.items(), Cipher):
            with self.subTest(secret_type=secret_type, cipher=cipher), Link(Role.SERVER) as link:
                with echo("client", link, secret_type, cipher):
                    self.log_in_our_client(link, keys_of(cipher))
                    self.check_echoes(link)

                    link.send_voice(Voice(b"psst", whisper=True))
                    targets = wire.list_targets([1, 0x0102030405060708], [0x0A0B])
                    self.assertEqual(link.next_voice(), Voice(b"psst", whisper=True, targets=targets))

    def test_our_client_keeps_commands_behind_a_lost_one_only_as_far_as_an_honest_window_reaches(self):
        with Link(Role.SERVER) as link, echo("client", link, 2, Cipher.AES_128):
            self.log_in_our_client(link, KEYS_OF_SECRET_TYPE[2](Cipher.AES_128))
            link.withhold()
            link.send_command("gap")
            texts = [f"echo {n}".ljust(wire.MTU_V4 - Role.SERVER.header_size, "x") for n in range(24_000)]
            ids = link.send_at_once([(text.encode(), 0) for text in texts])
            held = sum(link.is_acknowledged(Type.COMMAND, packet_id) for packet_id in ids)
            # A server never has more than 128 commands unacknowledged, so the client has no need to keep more.
            self.assertLessEqual(held, 128, f"{held * wire.MTU_V4} bytes")
            link.release()
            self.assertEqual(link.next_commands(len(texts) + 1), ["gap"] + texts)

    def test_our_client_discards_a_split_command_that_fills_its_window_without_its_end_and_goes_on(self):
        with Link(Role.SERVER) as link, echo("client", link, 2, Cipher.AES_128):
            self.log_in_our_client(link, KEYS_OF_SECRET_TYPE[2](Cipher.AES_128))
            # The smallest fragments: 0x5fff of them come to about 11.5 MiB, well below the 20 MiB that a command from a
            # server may have, but no more can be on their way before the last has come.
            piece = b"x" * (wire.MTU_V4 - Role.SERVER.header_size)
            fragments = [(piece, wire.FRAGMENT)] + [(piece, 0)] * (0x5FFF + 1000) + [(piece, wire.FRAGMENT)]
            link.send_at_once(fragments)
            link.send_command("behind")
            self.assertEqual(link.next_commands(1), ["behind"])
            link.flush()

    def log_in_our_client(self, link, keys):
        self.check_init_exchange(link, keys.cipher)
        link.keys = Keys(keys.cipher)
        link.send_command("initivexpand2 l=" + "x" * 600)
        self.assertEqual(link.next_command(), "clientek")
        link.keys = keys
        self.assertEqual(link.next_command(), "clientinit")
        link.client_id = CLIENT_ID
        link.send_command(commands.build("initserver", aclid=CLIENT_ID))
        self.assertEqual(link.next_command(), "accepted")

    def check_init_exchange(self, link, cipher):
        request = next_step(link, 0)
        timestamp, counter, rest = struct.unpack(">II8s", request.data)
        self.assertEqual((counter, rest), (42, b"\0\1" + bytes(6)))
        self.assertAlmostEqual(timestamp, time.time(), delta=600)

        cookie = bytes(range(20))
        link.send_init(Init(1, cookie + b"\1\0\3"))
        self.assertEqual(next_step(link, 2).data, cookie)

        generator = random.Random(1)
        puzzle = generator.randbytes(127) + b"\x0d" + struct.pack(">I", 20000) + generator.randbytes(100)
        link.send_init(Init(3, puzzle))
        text = b"clientinitiv a=1 c=1" if cipher == Cipher.AES_256 else b"clientinitiv c=0"
        self.assertEqual(next_step(link, 4).data, puzzle + wire.solve_puzzle(puzzle) + text)

    def check_echoes(self, link):
        generator = random.Random(2)
        words = [generator.randbytes(generator.randint(1, 40)).hex() for _ in range(60)]
        prose = " ".join(generator.choices(words, k=400)) + "a" * 700 + "ab" * 50
        noise = generator.randbytes(1500).decode("utf-8", "surrogateescape")
        texts = ["hi", "x" * 15, "x" * 16, "x" * 17, "y" * 600, prose, noise]
        for text, type_, compress in itertools.product(texts, (Type.COMMAND, Type.COMMAND_LOW), (False, True)):
            link.send_command(text, type_, compress and len(text) > 100)
            self.assertEqual(link.next_command(), text)
        link.flush()

        talker = CLIENT_ID if link.role is Role.CLIENT else 0
        # The jumps take our receiving side into the second generation of packet IDs.
        for voice in VOICES:
            link.skip_numbers(Type.VOICE, 20000)
            link.send_voice(voice)
            self.assertEqual(link.next_voice(), dataclasses.replace(voice, talker=talker))

        link.send_ping()
        link.run_until(lambda: any(packet.type is Type.PONG for packet, _ in link.history))
        self.assertEqual(link.unreadable, [])
        self.assertTrue(any(packet.flags & wire.COMPRESSED for packet, _ in link.history if packet.type == Type.COMMAND))
        self.assertLessEqual(max(len(packet.encode()) for packet, _ in link.history), wire.MTU_V4)


if __name__ == "__main__":
    unittest.main()
