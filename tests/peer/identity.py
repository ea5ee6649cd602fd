"""The long-term key of a client or a server: ECDSA on P-256."""

import base64
import hashlib
import itertools

from Cryptodome.Hash import SHA256
from Cryptodome.PublicKey import ECC
from Cryptodome.Signature import DSS
from Cryptodome.Util.asn1 import DerSequence

_PUBLIC_KEY_FLAG = bytes.fromhex("03020700")  # A bit string of one clear bit.


def to_base64(data):
    return base64.b64encode(data).decode()


def verify(omega, message, signature):
    """Raises unless the identity with this public key has signed the message."""
    _, _, x, y = DerSequence().decode(base64.b64decode(omega))
    key = ECC.construct(curve="P-256", point_x=x, point_y=y)
    DSS.new(key, "fips-186-3", "der").verify(SHA256.new(message), signature)


class Identity:
    def __init__(self):
        self._key = ECC.generate(curve="P-256")
        self.omega = to_base64(DerSequence([_PUBLIC_KEY_FLAG, 32, *map(int, self._key.pointQ.xy)]).encode())
        self.unique_id = to_base64(hashlib.sha1(self.omega.encode()).digest())

    def sign(self, message):
        return DSS.new(self._key, "fips-186-3", "der").sign(SHA256.new(message))

    def security_level(self, offset):
        number = int.from_bytes(hashlib.sha1(f"{self.omega}{offset}".encode()).digest(), "little")
        return (number & -number).bit_length() - 1

    def offset_for(self, level):
        return next(offset for offset in itertools.count(1) if self.security_level(offset) >= level)
