"""The port of a server with web clients, as Python's standard library and OpenSSL see it."""

import hashlib
import hmac
import heapq
import itertools
import json
import os
import re
import selectors
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time
import unittest
import zlib
from pathlib import Path

from server.api.host import Host

SETTINGS = json.loads(Path(os.environ["ZVX_WEB_CLIENT_SETTINGS"]).read_text())
PASSWORD = SETTINGS["loginPassword"].encode()
COOKIE = bytes.fromhex("2112a442")
USERNAME, INTEGRITY, ERROR_CODE, MAPPED_ADDRESS, FINGERPRINT = 0x6, 0x8, 0x9, 0x20, 0x8028

# In a network of its own, the loopback device has the addresses of two IPv6 networks, and every address of a site (a
# /56) and of a /48.
OWN_NETWORK = "ZVX_OWN_NETWORK"
CROWDED_NETWORK, OTHER_NETWORK = "2001:db8:1::", "2001:db8:2::"
SITE, WIDE_NETWORK = "2001:db8:3::/56", "2001:db8:4::/48"
# Where nearly every address is a /48 of its own.
MANY_IPV6_NETWORKS = "2001:db8:8000::/33"
# Chromium gathers no IPv6 candidate on the loopback device, whichever addresses it has, so a browser reaches the
# server over IPv6 only from another device: one end of a pair of virtual Ethernet devices, where the network has them.
BROWSERS_DEVICE_ADDRESS = "2001:db8:5::1"
IPV6_BROWSERS = "ZVX_IPV6_BROWSERS"
IPV6_FREEBIND = 75

HELLO_TABLE_SIZE = 64  # The hellos in pieces that the server keeps.
SERVER_HELLO, HELLO_VERIFY_REQUEST = 2, 3

LOGIN = (USERNAME, b"Login:browser")
PRIORITY = (0x24, bytes(4))
SIGNED = (INTEGRITY, PASSWORD)


def stun(transaction, attributes, kind=0x0001, fingerprint_mask=0x5354554E):
    """The value given for MESSAGE-INTEGRITY is its key."""

    def message(body, following=0):
        return struct.pack("!HH", kind, len(body) + following) + COOKIE + transaction + body

    body = b""
    for name, value in attributes:
        if name == INTEGRITY:
            value = hmac.digest(value, message(body, 24), "sha1")
        body += struct.pack("!HH", name, len(value)) + value + bytes(-len(value) % 4)
    return message(body + struct.pack("!HHI", FINGERPRINT, 4, zlib.crc32(message(body, 8)) ^ fingerprint_mask))


def success(transaction, peer):
    address = socket.inet_pton(peer.family, peer.getsockname()[0])
    masked = bytes(byte ^ mask for byte, mask in zip(address, COOKIE + transaction))
    family = 1 if peer.family == socket.AF_INET else 2
    mapped = struct.pack("!HH", family, peer.getsockname()[1] ^ 0x2112) + masked
    return stun(transaction, [(MAPPED_ADDRESS, mapped), SIGNED], kind=0x0101)


def openssl(port, address="127.0.0.1", *options):
    host = f"[{address}]" if ":" in address else address
    command = f"openssl s_client -dtls1_2 -connect {host}:{port} -use_srtp SRTP_AES128_CM_SHA1_80".split()
    return subprocess.Popen([*command, *options], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)


# A wait gives up once nothing has moved on for this long: the server itself ends a login 10 seconds after its
# browser's last sign of progress, so one that shows none for longer is lost anyway.
QUIET = 10
HANDSHAKE_DONE = b"SRTP Extension negotiated, profile=SRTP_AES128_CM_SHA1_80"
# A flight that has no answer OpenSSL sends again, twice as late each time, and a minute apart at most: one whose
# hello found no place, or whose login waited too long for its turn, may be silent for so long.
OPENSSL_LONGEST_WAIT = 60


class Progress:
    """When a wait last saw a sign that it gets somewhere, as a peer counts its bound from the last answer it had."""

    def __init__(self, quiet=QUIET):
        self.quiet = quiet
        self.moved()

    def moved(self):
        self.last = time.monotonic()

    def left(self):
        return self.last + self.quiet - time.monotonic()


def wait_for(count, target, quiet=QUIET):
    """Waits until `count()` reaches the target, while it grows. Gives the last count."""
    progress, last = Progress(quiet), count()
    while last < target and progress.left() > 0:
        time.sleep(0.05)
        if (now := count()) > last:
            progress.moved()
        last = now
    return last


def shake_hands(clients, watched=(), quiet=OPENSSL_LONGEST_WAIT):
    """Whether each OpenSSL client finishes its handshake and ends. The wait goes on while one of them says something,
    or a datagram reaches one of the watched peers, which shows that the server is busy with others.

    OpenSSL tells what the server's hello chose even when the handshake then fails, as when the server ends the login
    with an alert; only a client that ends by itself with success, which it does once its input has ended after the
    handshake, has shaken hands."""
    outputs = {client: b"" for client in clients}
    ended = set()  # the clients whose output has ended, which have exited or are about to
    progress = Progress(quiet)
    with selectors.DefaultSelector() as selector:
        for client in clients:
            os.set_blocking(client.stdout.fileno(), False)
            selector.register(client.stdout, selectors.EVENT_READ, client)
        for peer in watched:
            selector.register(peer, selectors.EVENT_READ)
        running = len(clients)
        while running and (left := progress.left()) > 0:
            for key, _ in selector.select(left):
                progress.moved()
                if key.data is None:
                    try:
                        key.fileobj.recv(4096)
                    except OSError:
                        selector.unregister(key.fileobj)
                elif block := key.fileobj.read():
                    outputs[key.data] += block
                elif block is not None:
                    selector.unregister(key.fileobj)
                    ended.add(key.data)
                    running -= 1
    for client in clients:
        if client not in ended:
            client.kill()
        try:
            client.communicate(timeout=QUIET)
        except subprocess.TimeoutExpired:
            client.kill()
            client.communicate()
    return [HANDSHAKE_DONE in outputs[client] and client.returncode == 0 for client in clients]


class Background:
    """Runs `run` on a thread of its own for the length of a with block. `run` returns once `stop` is readable; `close`
    then releases what the subclass holds."""

    def __init__(self):
        self.stop, self.stopper = socket.socketpair()
        self.thread = threading.Thread(target=self.run)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.stopper.send(b"x")
        self.thread.join()
        self.close()
        self.stop.close()
        self.stopper.close()

    def close(self):
        pass


class DelayingRelay(Background):
    """Carries datagrams to a server and back, each way after a delay, as a router of a distant network would.

    The server sees every client at the router's address, each at a port of its own."""

    def __init__(self, port, delay, address="127.0.0.1"):
        self.family = socket.AF_INET6 if ":" in address else socket.AF_INET
        self.address = address
        self.server = ("::1" if ":" in address else "127.0.0.1", port)
        self.delay = delay
        self.front = socket.socket(self.family, socket.SOCK_DGRAM)
        self.front.bind((self.server[0], 0))
        self.port = self.front.getsockname()[1]
        self.backs = {}  # client address -> socket
        self.clients = {}  # socket -> client address
        self.due = []  # (time, number, socket, address, datagram)
        super().__init__()

    def close(self):
        for peer in [self.front, *self.clients]:
            peer.close()

    def run(self):
        selector = selectors.DefaultSelector()
        selector.register(self.stop, selectors.EVENT_READ)
        selector.register(self.front, selectors.EVENT_READ)
        number = 0
        while True:
            timeout = max(self.due[0][0] - time.monotonic(), 0) if self.due else None
            for key, _ in selector.select(timeout):
                if key.fileobj is self.stop:
                    return
                datagram, sender = key.fileobj.recvfrom(65536)
                if key.fileobj is self.front:
                    if sender not in self.backs:
                        back = self.backs[sender] = socket.socket(self.family, socket.SOCK_DGRAM)
                        back.bind((self.address, 0))
                        self.clients[back] = sender
                        selector.register(back, selectors.EVENT_READ)
                    way = (self.backs[sender], self.server)
                else:
                    way = (self.front, self.clients[key.fileobj])
                number += 1
                heapq.heappush(self.due, (time.monotonic() + self.delay, number, *way, datagram))
            while self.due and self.due[0][0] <= time.monotonic():
                _, _, peer, address, datagram = heapq.heappop(self.due)
                peer.sendto(datagram, address)


def client_hello():
    """The first ClientHello of OpenSSL, which has no cookie yet."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as listener:
        listener.bind(("127.0.0.1", 0))
        listener.settimeout(60)
        command = f"openssl s_client -dtls1_2 -connect 127.0.0.1:{listener.getsockname()[1]} -use_srtp SRTP_AES128_CM_SHA1_80"
        with subprocess.Popen(command.split(), stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as openssl:
            try:
                return listener.recv(2000)
            finally:
                openssl.kill()


def with_cookie(hello, verify_request):
    """The hello sent again with the cookie of a HelloVerifyRequest, as the client's second message and record."""
    cookie_at = 13 + 12 + 2
    cookie = verify_request[cookie_at + 1 : cookie_at + 1 + verify_request[cookie_at]]
    body = hello[13 + 12 :]
    cookie_field = 2 + 32 + 1 + body[2 + 32]
    body = body[:cookie_field] + bytes([len(cookie)]) + cookie + body[cookie_field + 1 + body[cookie_field] :]
    size = len(body).to_bytes(3, "big")
    message = b"\x01" + size + struct.pack("!H", 1) + bytes(3) + size + body
    return hello[:5] + (1).to_bytes(6, "big") + struct.pack("!H", len(message)) + message


def answers(peers, kind, quiet=QUIET):
    """The first handshake record of the kind that each peer receives, by the peer. The wait ends once none of them has
    received anything for `quiet` seconds."""
    received = {}
    progress = Progress(quiet)
    with selectors.DefaultSelector() as selector:
        for peer in peers:
            selector.register(peer, selectors.EVENT_READ)
        while len(received) < len(peers) and (left := progress.left()) > 0:
            for key, _ in selector.select(left):
                datagram = key.fileobj.recv(4096)
                progress.moved()
                if len(datagram) > 13 and datagram[0] == 22 and datagram[13] == kind:
                    received.setdefault(key.fileobj, datagram)
    return received


def served(peers, hellos, kind=SERVER_HELLO, quiet=QUIET):
    """The first handshake record of the kind that each peer receives, by the peer, while each that has none yet repeats
    its hello with its cookie as a browser does: a second after the last, and then twice as late each time, a minute
    apart at most. A login that waits for its turn on a slow host ends at the server's idle limit, and only a repeated
    hello brings it back. The wait ends once none of them has received anything for `quiet` seconds."""
    received = {}
    progress = Progress(quiet)
    # When each peer that has no answer yet repeats its hello, and how long it waits after that.
    repeats = {peer: (time.monotonic() + 1, 2) for peer in peers}
    with selectors.DefaultSelector() as selector:
        for peer, hello in zip(peers, hellos):
            selector.register(peer, selectors.EVENT_READ, hello)
        while repeats and (left := progress.left()) > 0:
            due = min(at for at, _ in repeats.values())
            for key, _ in selector.select(min(left, max(due - time.monotonic(), 0))):
                datagram = key.fileobj.recv(4096)
                progress.moved()
                if len(datagram) > 13 and datagram[0] == 22 and datagram[13] == kind:
                    received.setdefault(key.fileobj, datagram)
                    repeats.pop(key.fileobj, None)
            now = time.monotonic()
            for peer, (at, wait) in list(repeats.items()):
                if at <= now:
                    peer.send(selector.get_key(peer).data)
                    repeats[peer] = (now + wait, min(wait * 2, 60))
    return received


def cookie_hellos_in_pieces(peers, hello):
    """The hello of each peer in two pieces, with the cookie that the server gives the peer for the whole hello."""
    for peer in peers:
        peer.send(hello)
    verify_requests = answers(peers, HELLO_VERIFY_REQUEST)
    return {peer: in_pieces(with_cookie(hello, verify_requests[peer]), 100) for peer in peers}


def take_places(flood):
    """Each peer sends a hello, and then the hello with its cookie, which takes a login place, and sends the latter
    again at once. Answers the hellos with their cookies, which `served` repeats as a browser does."""
    hello = client_hello()
    verify_requests = []
    # In batches, which no receive buffer drops.
    for start in range(0, len(flood), 50):
        for peer in flood[start : start + 50]:
            peer.send(hello)
        verify_requests += [peer.recv(2000) for peer in flood[start : start + 50]]
    hellos = [with_cookie(hello, verify_request) for verify_request in verify_requests]
    for repeat in range(2):
        for peer, with_its_cookie in zip(flood, hellos):
            peer.send(with_its_cookie)
    return hellos


class Chromium:
    """Headless Chromium showing the example page, as the browser tests drive it."""

    def __enter__(self):
        driver = Path(__file__).parents[2] / "browser" / "driver.py"
        self.driver = subprocess.Popen([sys.executable, "-B", str(driver), os.environ["ZVX_WEB_CLIENT_SETTINGS"]],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.evaluate("window.Visitor = (await import('/visitor.js')).Visitor, null")
        return self

    def __exit__(self, *_):
        self.driver.stdin.close()
        self.driver.wait(timeout=60)

    def evaluate(self, expression, limit_ms=60000):
        """Fails once the expression has taken longer than the limit."""
        timer = f"new Promise((_, fail) => setTimeout(fail, {limit_ms}, new Error('timed out')))"
        self.driver.stdin.write(f"Promise.race([(async () => ({expression}))(), {timer}])\n")
        self.driver.stdin.flush()
        outcome = json.loads(self.driver.stdout.readline())
        if "error" in outcome:
            raise RuntimeError(outcome["error"])
        return outcome["value"]


def in_pieces(hello, size):
    """The hello as two records, the first with so many bytes of the message's body."""
    header, body = hello[13:25], hello[25:]

    def piece(offset, part):
        message = header[:6] + offset.to_bytes(3, "big") + len(part).to_bytes(3, "big") + part
        return hello[:11] + struct.pack("!H", len(message)) + message

    return piece(0, body[:size]), piece(size, body[size:])


class ServerPort(unittest.TestCase):
    """A host with a server on all addresses, which a test may add others to."""

    @classmethod
    def setUpClass(cls):
        cls.host = cls.enterClassContext(Host())
        cls.server = cls.host.createVirtualServer(0, "0.0.0.0", "Test server", None, 8)
        cls.port = cls.host.address(cls.server)[1]

    def connect(self, address="127.0.0.1", port=None):
        """A connected socket takes only what comes from this very address."""
        peer = self.enterContext(socket.socket(socket.AF_INET6 if ":" in address else socket.AF_INET, socket.SOCK_DGRAM))
        peer.settimeout(60)
        peer.connect((address, port or self.port))
        return peer

    def connect_from(self, address, port):
        """A peer at an address of its own, which reaches the server at 127.0.0.1."""
        peer = self.enterContext(socket.socket(socket.AF_INET, socket.SOCK_DGRAM))
        peer.bind((address, 0))
        peer.settimeout(60)
        peer.connect(("127.0.0.1", port))
        return peer

    def start_server(self, address, slots=8):
        """Its port, which the log tells among those of all servers. Several addresses share a port that is free."""
        ports = lambda: {port for _, text in self.host.log if text.startswith("listening on") for port in re.findall(r":(\d+)", text)}
        known = ports()
        free = 0
        if "," in address:
            with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as probe:
                probe.bind(("::", 0))
                free = probe.getsockname()[1]
        self.addCleanup(self.host.stopVirtualServer, self.host.createVirtualServer(free, address, "Test server", None, slots))
        (port,) = ports() - known
        return int(port)

    def refusals(self, since):
        """The refusals of web logins that the host's log has had since it had so many records."""
        return [text for _, text in self.host.log[since:] if text.startswith("refusing web logins")]

    def assert_accepted(self, peer, attributes):
        transaction = os.urandom(12)
        peer.send(stun(transaction, attributes))
        self.assertEqual(peer.recv(2000), success(transaction, peer))


class OutsideClients(ServerPort):
    def test_a_check_is_answered_from_the_address_that_it_reached(self):
        peer = self.connect("127.0.0.2")
        self.assert_accepted(peer, [LOGIN, PRIORITY, SIGNED])
        self.assert_accepted(peer, [(USERNAME, b"x:y"), LOGIN, (0x14, bytes(4)), (0x25, b""), (0xC001, b"?"), SIGNED])
        self.assert_accepted(peer, [LOGIN, PRIORITY, SIGNED, (0x0001, bytes(464))])  # 548 bytes

    def test_ipv6_allows_larger_checks(self):
        try:
            with socket.socket(socket.AF_INET6, socket.SOCK_DGRAM) as probe:
                probe.bind(("::1", 0))
        except OSError:
            self.skipTest("no IPv6")
        server = self.host.createVirtualServer(0, "::1", "Test server", None, 8)
        self.assert_accepted(self.connect("::1", self.host.address(server)[1]), [LOGIN, PRIORITY, (0xC001, bytes(1000)), SIGNED])

    def test_bad_checks_are_refused(self):
        peer = self.connect()
        for code, kind, attributes in [
            (401, 0x0001, [LOGIN, SIGNED]),
            (401, 0x0001, [LOGIN, (0x24, bytes(3)), SIGNED]),
            (401, 0x0001, [LOGIN, PRIORITY]),
            (401, 0x0001, [PRIORITY, SIGNED, LOGIN]),
            (401, 0x0001, [LOGIN, PRIORITY, (INTEGRITY, b"guess")]),
            (401, 0x0001, [(USERNAME, b"Login"), PRIORITY, SIGNED]),
            (401, 0x0001, [(USERNAME, b"login:x"), PRIORITY, (INTEGRITY, b"")]),
            (400, 0x0001, [LOGIN, PRIORITY, (0x0001, bytes(4)), SIGNED]),
            (400, 0x0011, [LOGIN, PRIORITY, SIGNED]),
        ]:
            with self.subTest(kind=kind, attributes=attributes):
                transaction = os.urandom(12)
                peer.send(stun(transaction, attributes, kind))
                error = (ERROR_CODE, bytes([0, 0, *divmod(code, 100)]))
                self.assertEqual(peer.recv(2000), stun(transaction, [error, SIGNED], kind=0x0111))

    def test_responses_and_malformed_messages_get_no_answer(self):
        peer = self.connect()
        ignored = bytes(12)
        peer.send(success(ignored, peer))
        peer.send(stun(ignored, [(ERROR_CODE, bytes(4))], kind=0x0111))
        peer.send(stun(ignored, [LOGIN, PRIORITY, SIGNED], fingerprint_mask=0))
        peer.send(stun(ignored, [LOGIN, PRIORITY, SIGNED, (0x0001, bytes(468))]))
        peer.send(struct.pack("!HH", 1, 0) + COOKIE + ignored)
        self.assert_accepted(peer, [LOGIN, PRIORITY, SIGNED])

    def test_openssl_with_a_fragmented_hello_sees_the_published_fingerprint(self):
        command = f"openssl s_client -dtls1_2 -connect 127.0.0.1:{self.port} -mtu 256 -alpn {'x' * 250}"
        command += " -use_srtp SRTP_AEAD_AES_128_GCM:SRTP_AES128_CM_SHA1_80"
        output = subprocess.run(command.split(), input=b"", capture_output=True, timeout=60).stdout.decode("latin-1")
        self.assertIn("SRTP Extension negotiated, profile=SRTP_AES128_CM_SHA1_80", output)
        certificate = ssl.PEM_cert_to_DER_cert(re.search("-----BEGIN.*END CERTIFICATE-----", output, re.S)[0])
        self.assertEqual("sha-256 " + hashlib.sha256(certificate).digest().hex(":").upper(), SETTINGS["loginFingerprint"])

    def test_one_address_cannot_take_every_login(self):
        port = self.start_server("0.0.0.0")
        logged = len(self.host.log)
        flood = [self.connect(port=port) for _ in range(300)]
        take_places(flood)

        # The client from elsewhere takes a place at once, and is served while the server is busy with the flood.
        self.assertEqual(shake_hands([openssl(port, "127.0.0.1", "-bind", "127.0.0.2:0")], watched=flood), [True])
        self.assertEqual(self.refusals(logged), ["refusing web logins from 127.0.0.1, which has 256 under way"])

    def test_a_crowd_behind_one_distant_address_shakes_hands_at_once(self):
        port = self.start_server("0.0.0.0")
        logged = len(self.host.log)
        with DelayingRelay(port, delay=0.05) as router:
            results = shake_hands([openssl(router.port) for _ in range(20)])
        self.assertEqual(results, [True] * 20)
        # Each takes a place at once: a refused hello would be repeated only a second later, and then again.
        self.assertEqual(self.refusals(logged), [])

    def test_more_browsers_than_places_from_as_many_addresses_all_shake_hands(self):
        port = self.start_server("0.0.0.0")
        crowd = [openssl(port, "127.0.0.1", "-bind", f"127.0.{number // 250 + 10}.{number % 250 + 1}:0") for number in range(300)]
        self.assertEqual(shake_hands(crowd).count(False), 0)

    @unittest.skipUnless(os.environ.get(OWN_NETWORK), "no network of its own")
    def test_browsers_log_in_while_as_many_addresses_as_there_are_places_hold_one_half_open_login_each(self):
        port = self.start_server("0.0.0.0", slots=32)
        flood = [self.connect_from(f"127.0.{number // 250 + 20}.{number % 250 + 1}", port) for number in range(256)]
        self.assertEqual(len(served(flood, take_places(flood))), len(flood))
        logged = len(self.host.log)
        with Chromium() as browser:
            outcomes = browser.evaluate(f"Visitor.crowd(10, '127.0.0.1', {port})")
        # Milliseconds, or why a login failed.
        self.assertTrue(all(isinstance(outcome, float | int) for outcome in outcomes), outcomes)
        # Each took a place at once, where a refused browser would have repeated its hello seconds later.
        self.assertEqual(self.refusals(logged), [])

    def test_hellos_in_pieces_of_a_crowd_behind_one_address_are_all_answered(self):
        port = self.start_server("0.0.0.0")
        crowd = [self.connect(port=port) for _ in range(8)]
        pieces = cookie_hellos_in_pieces(crowd, client_hello())
        for piece in range(2):
            for browser in crowd:
                browser.send(pieces[browser][piece])
        self.assertEqual(len(answers(crowd, SERVER_HELLO)), len(crowd))

    @unittest.skipUnless(os.environ.get(OWN_NETWORK), "no network of its own")
    def test_one_ipv6_network_cannot_take_every_login(self):
        port = self.start_server("::")
        logged = len(self.host.log)
        flood = []
        for number in range(300):
            peer = self.enterContext(socket.socket(socket.AF_INET6, socket.SOCK_DGRAM))
            peer.bind((f"{CROWDED_NETWORK}{number % 64 + 1:x}", 0))
            peer.settimeout(60)
            peer.connect(("::1", port))
            flood.append(peer)
        take_places(flood)

        browser = openssl(port, "::1", "-bind", f"[{OTHER_NETWORK}1]:0")
        self.assertEqual(shake_hands([browser], watched=flood), [True])
        self.assertEqual(self.refusals(logged), [f"refusing web logins from {CROWDED_NETWORK}/64, which has 256 under way"])

    def test_one_address_cannot_crowd_out_a_hello_in_pieces(self):
        port = self.start_server("0.0.0.0")
        browser = self.connect_from("127.0.0.2", port)
        flood = [self.connect(port=port) for _ in range(HELLO_TABLE_SIZE)]
        pieces = cookie_hellos_in_pieces([browser, *flood], client_hello())
        browser.send(pieces[browser][0])
        for peer in flood:
            peer.send(pieces[peer][0])
        browser.send(pieces[browser][1])
        self.assertIn(browser, answers([browser], SERVER_HELLO))

    def test_a_late_hello_costs_a_crowd_behind_one_address_one_hello_at_most(self):
        port = self.start_server("0.0.0.0")
        others = [self.connect_from(f"127.0.1.{number + 1}", port) for number in range(HELLO_TABLE_SIZE - 8 + 1)]
        crowd = [self.connect(port=port) for _ in range(8)]
        pieces = cookie_hellos_in_pieces(others + crowd, client_hello())
        # The crowd's first pieces fill the table, and the hello of one more address arrives before their second.
        for peer in others[:-1] + crowd + others[-1:]:
            peer.send(pieces[peer][0])
        for browser in crowd:
            browser.send(pieces[browser][1])
        answered = answers(crowd, SERVER_HELLO)
        self.assertEqual([browser in answered for browser in crowd], [False] + [True] * 7)

    def test_spoofed_beginnings_of_hellos_cost_a_crowd_behind_one_address_no_hello(self):
        hello = client_hello()
        spoofed, _ = in_pieces(hello, 100)
        for per_round in (0, 1, 2, 4, 8, 32):
            with self.subTest(spoofed_per_round=per_round):
                port = self.start_server("0.0.0.0")
                spoofers = self.spoofers(port)
                crowd = [self.connect(port=port) for _ in range(8)]
                barrier = self.connect("127.0.0.3", port)

                def round_of(pieces, answer):
                    """Forged beginnings fill what the crowd leaves of the table, and more come between the crowd's pieces."""
                    for _ in range(HELLO_TABLE_SIZE - len(crowd)):
                        next(spoofers).send(spoofed)
                    self.assert_accepted(barrier, [LOGIN, PRIORITY, SIGNED])
                    for browser, (first, _) in pieces.items():
                        browser.send(first)
                    for _ in range(per_round):
                        next(spoofers).send(spoofed)
                    for browser, (_, second) in pieces.items():
                        browser.send(second)
                    return answers(pieces, answer)

                verify_requests = round_of({browser: in_pieces(hello, 100) for browser in crowd}, HELLO_VERIFY_REQUEST)
                with_cookies = {browser: in_pieces(with_cookie(hello, request), 100) for browser, request in verify_requests.items()}
                server_hellos = round_of(with_cookies, SERVER_HELLO)
                self.assertEqual(len(server_hellos), len(crowd), f"{len(verify_requests)} verify requests")

    def spoofers(self, port):
        """Peers of addresses of their own, one for each datagram, as a sender that forges its address has."""
        for number in itertools.count():
            yield self.connect_from(f"127.1.{number // 250}.{number % 250 + 1}", port)

    def test_native_clients_share_the_port(self):
        self.host.log_in(self.server, "Ann")


def in_a_network_of_its_own():
    """Runs this script again in a network namespace of its own, where the loopback device may have other addresses,
    and browsers have a device for IPv6. That device carries nothing: every address of the namespace is its own, so
    datagrams between them go by the loopback device.

    Where that is not allowed, the script goes on here and skips what needs it."""
    if os.environ.get(OWN_NETWORK) or subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
        return
    setup = [["ip", "link", "set", "lo", "up"]]
    setup += [["ip", "-6", "addr", "add", f"{CROWDED_NETWORK}{number:x}/128", "dev", "lo", "nodad"] for number in range(1, 65)]
    setup += [["ip", "-6", "addr", "add", f"{OTHER_NETWORK}1/128", "dev", "lo", "nodad"]]
    setup += [["ip", "-6", "route", "add", "local", network, "dev", "lo", "table", "local"]
              for network in (SITE, WIDE_NETWORK, MANY_IPV6_NETWORKS)]
    browsers_device = [
        ["ip", "link", "add", "zvx0", "type", "veth", "peer", "name", "zvx1"],
        ["ip", "link", "set", "zvx0", "up"],
        ["ip", "link", "set", "zvx1", "up"],
        ["ip", "-6", "addr", "add", f"{BROWSERS_DEVICE_ADDRESS}/64", "dev", "zvx0", "nodad"],
        ["export", f"{IPV6_BROWSERS}=1"],
    ]
    script = " && ".join(" ".join(command) for command in setup)
    script += " && { { " + " && ".join(" ".join(command) for command in browsers_device) + '; } 2>/dev/null; exec "$@"; }'
    os.execvpe("unshare", ["unshare", "-n", "sh", "-c", script, "-", sys.executable, "-B", *sys.argv], {**os.environ, OWN_NETWORK: "1"})


if __name__ == "__main__":
    in_a_network_of_its_own()
    unittest.main()
