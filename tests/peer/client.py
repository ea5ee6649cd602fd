"""A whole client.

    with Client(("127.0.0.1", port)) as alice:
        alice.log_in("Alice")
        alice.request("clientmove", clid=alice.client_id, cid=2)
        alice.expect("notifyclientmoved", ctid=2)
        alice.send_voice(Voice(b"frame"))

Like its `Link`, it works only while it waits: one that is left alone for 19 seconds misses too many pings.
"""

import base64
import contextlib
import hashlib
import itertools
import os
import struct
import time

from nacl.bindings import crypto_scalarmult, crypto_scalarmult_base

from . import commands, ed25519, identity, wire
from .identity import Identity, to_base64
from .keys import Cipher, Keys
from .link import PATIENCE, RESEND_INTERVAL, Conversation
from .wire import Init, Role

PLATFORM = "Linux"
VERSION = "1.0.0 [Build: 1767225600]"
SECURITY_LEVEL = 8

# A cookie and a puzzle die after seven seconds, so a step that has gone unanswered for longer starts over.
_STEP_PATIENCE = 6


class Refused(Exception):
    """The server has answered with an error."""

    def __init__(self, code, reply=None):
        super().__init__(reply or code)
        self.code = code
        self.reply = reply


def sign_version(platform, version):
    return to_base64(ed25519.sign(ed25519.read_key("version_private"), (platform + version).encode()))


class Client(Conversation):
    def __init__(self, server, host="127.0.0.1", port=0, identity=None, cipher=Cipher.AES_128, x25519=False):
        super().__init__(Role.CLIENT, server, host, port)
        self.identity = identity or Identity()
        self.keys = Keys(Cipher.AES_256 if x25519 else cipher)
        self.x25519 = x25519
        self.server_omega = None
        self._alpha = os.urandom(10)
        self._return_codes = itertools.count()

    def log_in(self, nickname="peer", **properties):
        """Returns `initserver`, or raises `Refused`. The properties add to those of `clientinit`, or replace them."""
        self.connect()
        self.agree_on_keys()
        return self.init(nickname, **properties)

    def request(self, name, /, *more_sets, **parameters):
        """Sends a command and waits for its outcome. Raises `Refused` unless that is success."""
        return_code = f"peer{next(self._return_codes)}"
        self.send(name, *more_sets, **parameters, return_code=return_code)
        reply = self.expect("error", return_code=return_code)
        if reply["id"] != "0":
            raise Refused(int(reply["id"]), reply)

    def connect(self):
        """The INIT exchange, up to the arrival of the server's first command."""
        deadline = time.monotonic() + PATIENCE
        while not self.commands:
            try:
                self._hand_in(self.get_puzzle(self.get_cookie()))
            except TimeoutError:
                if time.monotonic() > deadline:
                    raise

    def get_cookie(self):
        request = struct.pack(">I4sxB6x", int(time.time()), os.urandom(4), 1)
        return self._ask(Init(0, request), 1).data[:20]

    def get_puzzle(self, cookie):
        return self._ask(Init(2, cookie), 3).data

    def connect_text(self):
        variant = {"a": 1} if self.x25519 else {}
        alpha, cipher = to_base64(self._alpha), int(self.keys.cipher)
        return commands.build("clientinitiv", alpha=alpha, omega=self.identity.omega, ot=1, **variant, c=cipher).encode()

    def agree_on_keys(self):
        """Raises if the server fails to prove itself."""
        offer = self.expect("initivxalpha" if self.x25519 else "initivexpand2")
        chain, beta, proof = (base64.b64decode(offer[name]) for name in ("l", "beta", "proof"))
        *_, server, ephemeral = ed25519.read_chain(chain)
        if (server.type, ephemeral.type) != (ed25519.ZVX_SERVER, ed25519.EPHEMERAL_KEY):
            raise ValueError("not the chain of a server")
        if not ephemeral.valid_from <= time.time() < ephemeral.valid_to:
            raise ValueError("the ephemeral key is out of date")
        self.server_omega = offer["omega"]

        if self.x25519:
            epsilon = base64.b64decode(offer["epsilon"])
            ed25519.verify(ephemeral.public_key, epsilon + struct.pack(">Q", int(offer["time"])), proof)
            self._answer_x25519(epsilon, beta)
        else:
            identity.verify(self.server_omega, chain, proof)
            self._answer_ed25519(ephemeral.public_key, beta)

    def init(self, nickname="peer", **properties):
        """The last step of `log_in`."""
        properties = {
            "client_nickname": nickname,
            "client_version": VERSION,
            "client_platform": PLATFORM,
            "client_input_hardware": True,
            "client_output_hardware": True,
            "client_key_offset": self.identity.offset_for(SECURITY_LEVEL),
        } | properties
        signature = sign_version(properties["client_platform"], properties["client_version"])
        self.send("clientinit", **{"client_version_sign": signature} | properties)
        reply = self.expect("initserver", "error")
        if reply.name == "error":
            raise Refused(int(reply["id"]), reply)
        self.client_id = int(reply["aclid"])
        return reply

    def _answer_ed25519(self, server_key, beta):
        private_key = ed25519.new_private_key()
        ek = ed25519.public_key(private_key)
        self.send("clientek", ek=to_base64(ek), proof=to_base64(self.identity.sign(ek + beta)))
        self.keys = Keys.ed25519(self.keys.cipher, self._alpha + beta, ed25519.shared_secret(private_key, server_key))

    def _answer_x25519(self, server_key, beta):
        private_key, now = os.urandom(32), int(time.time())
        epsilon = crypto_scalarmult_base(private_key)
        proof = self.identity.sign(epsilon + struct.pack(">Q", now))
        self.send("clientivxalpha", epsilon=to_base64(epsilon), proof=to_base64(proof), time=now)
        secret = hashlib.sha256(crypto_scalarmult(private_key, server_key)).digest()
        self.keys = Keys.x25519(self.keys.cipher, hashlib.sha256(self._alpha).digest(), beta, secret)

    def _hand_in(self, puzzle):
        """Solves it, and each harder one that the server answers with."""
        while reply := self._ask(Init(4, puzzle + wire.solve_puzzle(puzzle) + self.connect_text()), 5):
            puzzle = reply.data

    def _ask(self, request, step):
        """Repeats a request until that step comes back; or a command, which gives None."""

        def reply():
            return next((init for init in self.inits if init.step == step), None)

        self.inits.clear()
        for _ in range(int(_STEP_PATIENCE / RESEND_INTERVAL)):
            self.send_init(request)
            with contextlib.suppress(TimeoutError):
                self.run_until(lambda: reply() or (request.step == 4 and self.commands), RESEND_INTERVAL)
                if reply() and reply().error is not None:
                    raise Refused(reply().error)
                return reply()
        raise TimeoutError(f"no answer to step {request.step} of the INIT exchange")
