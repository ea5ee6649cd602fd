"""A server for one connection, which after the login says only what it is told to.

    with Server() as server:
        ...  # Have a client connect to server.port.
        server.admit()
        server.send("notifytextmessage", targetmode=3, msg="hi", invokerid=0, invokername="Server")
        server.expect("clientmove")

Like its `Link`, it works only while it waits.
"""

import base64
import hashlib
import os
import struct
import time

from nacl.bindings import crypto_scalarmult, crypto_scalarmult_base

from . import commands, ed25519, identity, wire
from .client import VERSION
from .identity import Identity, to_base64
from .keys import Cipher, Keys
from .link import Conversation
from .wire import Init, Role

CLIENT_ID = 7

_PUZZLE_LEVEL = 100
_BOTH_CIPHERS = 1 << Cipher.AES_128 | 1 << Cipher.AES_256


class Server(Conversation):
    def __init__(self, host="127.0.0.1"):
        super().__init__(Role.SERVER, host=host)
        self.identity = Identity()
        self.request = None  # The client's `clientinitiv`.
        self._chain, self._chain_key = ed25519.issue_ephemeral_key()
        self._x25519_key = os.urandom(32)

    def admit(self, **properties):
        """The whole login, into one default channel. Returns `clientinit`; the properties add to `initserver`."""
        self.listen()
        self.agree_on_keys()
        login = self.expect("clientinit")
        self.welcome(login["client_nickname"], **properties)
        self.send("channellist", cid=1, cpid=0, channel_name="Lobby", channel_flag_permanent=1, channel_flag_default=1)
        self.send("notifycliententerview", ctid=1, clid=self.client_id, client_nickname=login["client_nickname"])
        self.send("channellistfinished")
        self.expect("servergetvariables")
        return login

    def listen(self):
        """The INIT exchange. Raises unless the client solves the puzzle."""
        puzzle = os.urandom(127) + b"\1" + struct.pack(">I", _PUZZLE_LEVEL) + os.urandom(100)
        answers = {0: Init(1, os.urandom(20) + struct.pack(">BH", 1, _BOTH_CIPHERS)), 2: Init(3, puzzle)}
        while (init := self.next_init()).step in answers:
            self.send_init(answers[init.step])
        solved = puzzle + wire.solve_puzzle(puzzle)
        if not init.data.startswith(solved):
            raise ValueError("not the solution")
        self.request = commands.parse(init.data[len(solved) :].decode())
        self.keys = Keys(Cipher(int(self.request["c"])))

    def offer(self, x25519=None, now=None):
        """The name and the parameters of a sound key-agreement command; by default, the one that was asked for."""
        x25519 = "a" in self.request if x25519 is None else x25519
        now = now or int(time.time())
        offer = {"l": to_base64(self._chain), "omega": self.identity.omega, "ot": 1, "time": now}
        if not x25519:
            proof = self.identity.sign(self._chain)
            return "initivexpand2", offer | {"beta": to_base64(os.urandom(54)), "proof": to_base64(proof)}
        epsilon = crypto_scalarmult_base(self._x25519_key)
        proof = ed25519.sign(self._chain_key, epsilon + struct.pack(">Q", now))
        more = {"beta": to_base64(os.urandom(32)), "epsilon": to_base64(epsilon), "proof": to_base64(proof)}
        return "initivxalpha", offer | more

    def agree_on_keys(self, x25519=None, now=None):
        """Raises if the client fails to prove itself."""
        name, offer = self.offer(x25519, now)
        self.send(name, **offer)
        answer = self.expect("clientivxalpha" if name == "initivxalpha" else "clientek")
        alpha, beta, proof = map(base64.b64decode, (self.request["alpha"], offer["beta"], answer["proof"]))
        if answer.name == "clientek":
            key = base64.b64decode(answer["ek"])
            identity.verify(self.request["omega"], key + beta, proof)
            self.keys = Keys.ed25519(self.keys.cipher, alpha + beta, ed25519.shared_secret(self._chain_key, key))
        else:
            key = base64.b64decode(answer["epsilon"])
            identity.verify(self.request["omega"], key + struct.pack(">Q", int(answer["time"])), proof)
            secret = hashlib.sha256(crypto_scalarmult(self._x25519_key, key)).digest()
            self.keys = Keys.x25519(self.keys.cipher, hashlib.sha256(alpha).digest(), beta, secret)

    def welcome(self, nickname="peer", **properties):
        usual = {"acn": nickname, "aclid": CLIENT_ID, "pv": 8, "client_talk_power": 0, "virtualserver_version": VERSION}
        self.send("initserver", **usual | properties)
        self.client_id = CLIENT_ID
