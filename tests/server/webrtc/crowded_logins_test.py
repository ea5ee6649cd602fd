"""Logins that crowds of strangers contend with for the places of a server, from outside, as OpenSSL, Chromium and
datagrams of our own make them."""

import ipaddress
import os
import selectors
import socket
import subprocess
import sys
import threading
import time
import unittest

from outside_clients_test import (
    HELLO_VERIFY_REQUEST,
    Background,
    DelayingRelay,
    OTHER_NETWORK,
    OWN_NETWORK,
    QUIET,
    SERVER_HELLO,
    WIDE_NETWORK,
    IPV6_FREEBIND,
    Chromium,
    ServerPort,
    answers,
    client_hello,
    in_a_network_of_its_own,
    served,
    take_places,
    wait_for,
    with_cookie,
)


# Each of its addresses is a network of its own, as an IPv4 address is.
MANY_NETWORKS = "127.64.0.0/10"


class SilentFlood:
    """OpenSSL clients from ports of one address, each of which shakes hands and then says nothing, as many as are
    asked for: one that the server ends is replaced."""

    HANDSHAKE_DONE = b"SRTP Extension negotiated"

    def __init__(self, port, address, count):
        self.command = f"openssl s_client -dtls1_2 -connect 127.0.0.1:{port} -bind {address}:0 -use_srtp SRTP_AES128_CM_SHA1_80"
        self.count = count
        self.selector = selectors.DefaultSelector()
        self.finished = set()  # the clients that have shaken hands
        self.lock = threading.Lock()
        self.stop, self.stopper = socket.socketpair()
        self.selector.register(self.stop, selectors.EVENT_READ)
        self.thread = threading.Thread(target=self.run)

    def __enter__(self):
        for _ in range(self.count):
            self.start_one()
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.stopper.send(b"x")
        self.thread.join()
        for key in list(self.selector.get_map().values()):
            if key.fileobj is not self.stop:
                self.end(key.data)
        self.selector.close()
        self.stop.close()
        self.stopper.close()

    def start_one(self):
        client = subprocess.Popen(self.command.split(), stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(client.stdout.fileno(), False)
        client.output = b""
        self.selector.register(client.stdout, selectors.EVENT_READ, client)

    def end(self, client):
        self.selector.unregister(client.stdout)
        client.kill()
        client.communicate()
        with self.lock:
            self.finished.discard(client)

    def run(self):
        while True:
            for key, _ in self.selector.select():
                if key.fileobj is self.stop:
                    return
                client = key.data
                block = client.stdout.read()
                if block:
                    client.output += block
                    if self.HANDSHAKE_DONE in client.output:
                        with self.lock:
                            self.finished.add(client)
                elif block is not None:
                    self.end(client)
                    self.start_one()

    def shaken_hands(self):
        """How many of the clients have finished their handshakes."""
        with self.lock:
            return len(self.finished)


class HelloFlood(Background):
    """Peers that each take a login place with a hello and its cookie, as a browser does, and then say nothing more than
    that hello again. A HelloVerifyRequest they answer with its cookie.

    With `addresses`, a peer at each keeps its place: it repeats its hello every `repeat` seconds, sooner than a browser
    that has no answer yet does; one that is put out comes back so as a newcomer. With `rate`, new peers come from
    random addresses of `network` (IPv6 or IPv4) at so many a second, and each is silent once it has sent its hello
    with a cookie."""

    def __init__(self, port, addresses=(), rate=0, network=WIDE_NETWORK, repeat=0.1):
        self.family = socket.AF_INET if ipaddress.ip_network(network).version == 4 else socket.AF_INET6
        self.server = ("127.0.0.1" if self.family == socket.AF_INET else "::1", port)
        self.hello = client_hello()
        self.addresses, self.rate, self.network, self.repeat = list(addresses), rate, network, repeat
        self.selector = selectors.DefaultSelector()
        self.peers = []  # the newest last
        self.answered = set()
        self.started = 0
        super().__init__()
        self.selector.register(self.stop, selectors.EVENT_READ)

    def close(self):
        for peer in self.peers:
            peer.close()
        self.selector.close()

    def add(self, address):
        peer = socket.socket(self.family, socket.SOCK_DGRAM)
        if self.family == socket.AF_INET6:
            peer.setsockopt(socket.IPPROTO_IPV6, IPV6_FREEBIND, 1)
        peer.bind((address, 0))
        peer.connect(self.server)
        peer.setblocking(False)
        peer.send(self.hello)
        # What it repeats, and since when it is here.
        self.selector.register(peer, selectors.EVENT_READ, [self.hello, time.monotonic()])
        self.peers.append(peer)
        self.started += 1

    def random_address(self):
        network = ipaddress.ip_network(self.network)
        return str(network[int.from_bytes(os.urandom(16), "big") % network.num_addresses])

    def receive(self, peer, repeated):
        try:
            datagram = peer.recv(4096)
        except OSError:
            return
        if len(datagram) > 13 and datagram[0] == 22 and datagram[13] == HELLO_VERIFY_REQUEST:
            repeated[0] = with_cookie(self.hello, datagram)
            peer.send(repeated[0])
        elif len(datagram) > 13 and datagram[0] == 22 and datagram[13] == SERVER_HELLO:
            self.answered.add(peer.getsockname()[0])

    def run(self):
        for address in self.addresses:
            self.add(address)
        begun = next_repeat = time.monotonic()
        while True:
            for key, _ in self.selector.select(0.01):
                if key.fileobj is self.stop:
                    return
                self.receive(key.fileobj, key.data)
            now = time.monotonic()
            while self.rate and self.started < (now - begun) * self.rate:
                self.add(self.random_address())
            while self.rate and self.peers and now - self.selector.get_key(self.peers[0]).data[1] > 2:
                self.selector.unregister(self.peers[0])
                self.peers.pop(0).close()
            if self.addresses and now >= next_repeat:
                next_repeat = now + self.repeat
                for peer in self.peers:
                    peer.send(self.selector.get_key(peer).data[0])


class RepeatedHello(Background):
    """A browser that has no answer to its hello yet, and repeats it, cookie and all: first at `first` (a time of
    `time.monotonic`), then twice as late each time, a minute apart at most, until a ServerHello comes. Only what it
    receives after its first repeat counts."""

    def __init__(self, peer, hello, first):
        self.peer, self.hello, self.first = peer, hello, first
        self.answered = threading.Event()
        self.kinds = []  # the handshake messages received after the first repeat, in order
        self.last_repeat = None
        super().__init__()

    def run(self):
        due, wait = self.first, 2
        with selectors.DefaultSelector() as selector:
            selector.register(self.stop, selectors.EVENT_READ)
            selector.register(self.peer, selectors.EVENT_READ)
            while not self.answered.is_set():
                for key, _ in selector.select(max(due - time.monotonic(), 0)):
                    if key.fileobj is self.stop:
                        return
                    datagram = self.peer.recv(4096)
                    if self.last_repeat is not None and len(datagram) > 13 and datagram[0] == 22:
                        self.kinds.append(datagram[13])
                        if datagram[13] == SERVER_HELLO:
                            self.answered.set()
                if (now := time.monotonic()) >= due:
                    self.peer.send(self.hello)
                    self.last_repeat = now
                    due, wait = now + wait, min(wait * 2, 60)

    def wait(self, quiet=QUIET):
        """Whether a ServerHello came before the browser had repeated its hello without an answer for `quiet` seconds."""
        while not self.answered.is_set():
            last = self.last_repeat if self.last_repeat is not None else time.monotonic()
            if time.monotonic() - last > quiet:
                break
            self.answered.wait(0.05)
        return self.answered.is_set()


class CrowdedLogins(ServerPort):
    @unittest.skipUnless(os.environ.get(OWN_NETWORK), "no network of its own")
    def test_browsers_log_in_while_one_address_fills_every_place_with_finished_handshakes(self):
        port = self.start_server("0.0.0.0", slots=32)
        logged = len(self.host.log)
        with Chromium() as browser, SilentFlood(port, "127.0.0.9", 256 + 16) as flood:
            self.assertGreaterEqual(wait_for(flood.shaken_hands, 256), 256)
            outcomes = browser.evaluate(f"Visitor.crowd(3, '127.0.0.1', {port})")
        # Milliseconds, or why a login failed.
        self.assertTrue(all(isinstance(outcome, float | int) for outcome in outcomes), outcomes)
        # The browsers took places at once, where a refused one would have repeated its hello seconds later.
        refused = [text for text in self.refusals(logged) if not text.startswith("refusing web logins from 127.0.0.9,")]
        self.assertEqual(refused, [])

    def test_a_browser_whose_place_was_taken_or_never_found_is_not_asked_for_another_cookie(self):
        """A browser repeats its hello, with its cookie, seconds later. A second HelloVerifyRequest would end its login:
        it must get an answer that it can use, or silence until it can."""
        port = self.start_server("0.0.0.0")
        logged = len(self.host.log)
        others = [self.connect_from(f"127.0.{number // 250 + 20}.{number % 250 + 1}", port) for number in range(256)]
        self.assertEqual(len(served(others, take_places(others))), len(others))
        hello = client_hello()
        browser = self.connect_from("127.0.0.2", port)
        browser.send(hello)
        with_its_cookie = with_cookie(hello, browser.recv(2000))
        browser.send(with_its_cookie)
        last_step = time.monotonic()
        self.assertIn(browser, answers([browser], SERVER_HELLO))

        # Each newcomer takes the place of the login that has waited longest: the browser's goes last. The browser
        # repeats its hello seconds after its last step, as it counts, and again until it is answered, however long
        # the newcomers take on a slow host.
        newcomers = [self.connect_from(f"127.0.{number // 250 + 30}.{number % 250 + 1}", port) for number in range(256)]
        hellos = take_places(newcomers)
        with RepeatedHello(browser, with_its_cookie, first=max(last_step + 2.5, time.monotonic())) as repeated:
            self.assertEqual(len(served(newcomers, hellos)), len(newcomers))
            # Each took a place at once: a repeated hello may only bring back a login that waited too long for its turn.
            self.assertEqual(self.refusals(logged), [])
            self.assertTrue(repeated.wait(), repeated.kinds)
        self.assertNotIn(HELLO_VERIFY_REQUEST, repeated.kinds)

        # One address that has every place: its other hellos are refused, and stay so.
        port = self.start_server("0.0.0.0")
        flood = [self.connect(port=port) for _ in range(300)]
        hellos = take_places(flood)
        time.sleep(2.5)
        for peer, repeated in zip(flood, hellos):
            peer.send(repeated)
        self.assertEqual(len(answers(flood, HELLO_VERIFY_REQUEST, quiet=3)), 0)

    @unittest.skipUnless(os.environ.get(OWN_NETWORK), "no network of its own")
    def test_browsers_behind_one_far_address_log_in_while_newcomers_from_many_networks_churn(self):
        rates = [int(rate) for rate in os.environ.get("ZVX_CHURN_RATES", "100,500").split(",")]
        for rate in rates:
            with self.subTest(rate=rate):
                port = self.start_server("0.0.0.0", slots=32)
                with Chromium() as browser, DelayingRelay(port, 0.1) as office, HelloFlood(port, rate=rate, network=MANY_NETWORKS):
                    time.sleep(3)
                    outcomes = browser.evaluate(f"Visitor.crowd(10, '127.0.0.1', {office.port})")
                print(f"{rate} newcomers a second: {outcomes}", file=sys.stderr)
                # Milliseconds, or why a login failed.
                self.assertTrue(all(isinstance(outcome, float | int) for outcome in outcomes), outcomes)

    def assert_an_office_keeps_its_places(self, port):
        """Ten logins behind one address take places, and each is answered, though they say nothing more and the
        newcomers that crowd the server take places all the while."""
        office = []
        for _ in range(10):
            peer = self.enterContext(socket.socket(socket.AF_INET6, socket.SOCK_DGRAM))
            peer.bind((f"{OTHER_NETWORK}1", 0))
            peer.settimeout(60)
            peer.connect(("::1", port))
            office.append(peer)
        hello = client_hello()
        for peer in office:
            peer.send(hello)
        verify_requests = answers(office, HELLO_VERIFY_REQUEST)
        for peer in office:
            peer.send(with_cookie(hello, verify_requests[peer]))
        self.assertEqual(len(answers(office, SERVER_HELLO)), len(office))

    @unittest.skipUnless(os.environ.get(OWN_NETWORK), "no network of its own")
    def test_an_office_behind_one_address_keeps_its_places_while_the_64s_of_a_site_hold_every_other(self):
        port = self.start_server("::", slots=32)
        site = [f"2001:db8:3:{number:x}::1" for number in range(256)]
        # Each office login puts a peer of the site out, which comes back at its next repeat and puts out another: ten
        # such chains at ten a second would ask a loaded server for more handshakes than it makes, before the office's.
        with HelloFlood(port, addresses=site, repeat=0.5) as flood:
            self.assertEqual(wait_for(lambda: len(flood.answered), len(site)), len(site))
            self.assert_an_office_keeps_its_places(port)

    @unittest.skipUnless(os.environ.get(OWN_NETWORK), "no network of its own")
    def test_an_office_behind_one_address_keeps_its_places_while_newcomers_churn(self):
        for rate in (100, 500):
            with self.subTest(rate=rate):
                port = self.start_server("::", slots=32)
                with HelloFlood(port, rate=rate, network=WIDE_NETWORK):
                    time.sleep(3)
                    self.assert_an_office_keeps_its_places(port)


if __name__ == "__main__":
    in_a_network_of_its_own()
    unittest.main()
