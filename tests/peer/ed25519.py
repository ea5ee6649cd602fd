"""Ed25519 keys that are bare scalars, and the chains of implicit certificates from which a server's follow."""

import dataclasses
import hashlib
import os
import struct
import time

from nacl import bindings, signing

from .keys import KEYS_DIR
from .wire import VERSION_EPOCH

ZVX_SERVER, EPHEMERAL_KEY = 2, 0x20

# For each type that ends in a name, the size of the fields before that.
_FIELDS_BEFORE_NAME = {0: 4, 1: 0, ZVX_SERVER: 5, 3: 0}


def read_key(name):
    """One of the hexadecimal files of the key set."""
    return bytes.fromhex((KEYS_DIR / f"{name}.hex").read_text())


def public_key(private_key):
    return bindings.crypto_scalarmult_ed25519_base_noclamp(private_key)


def new_private_key():
    return _clamp(os.urandom(32))


def shared_secret(private_key, peer):
    return hashlib.sha512(bindings.crypto_scalarmult_ed25519_noclamp(private_key, peer)).digest()


def sign(private_key, message):
    nonce = _hash_to_scalar(private_key + message)
    commitment = public_key(nonce)
    challenge = _hash_to_scalar(commitment + public_key(private_key) + message)
    product = bindings.crypto_core_ed25519_scalar_mul(challenge, private_key)
    return commitment + bindings.crypto_core_ed25519_scalar_add(product, nonce)


def verify(key, message, signature):
    """Raises unless the signature is right."""
    signing.VerifyKey(key).verify(message, signature)


@dataclasses.dataclass
class Certificate:
    type: int
    valid_from: int
    valid_to: int
    public_key: bytes  # The holder's. Of a forged certificate, it is one that nobody has the private key of.


def read_chain(chain):
    """The certificates of a serialized chain, starting with the one that the root has issued."""
    if chain[0] != 1:
        raise ValueError("unknown version of a chain")
    certificates, key, rest = [], read_key("root_public"), chain[1:]
    while rest:
        point, type_, start, end = struct.unpack_from(">x32sBII", rest)
        size = rest.index(0, 42 + _FIELDS_BEFORE_NAME[type_]) + 1 if type_ in _FIELDS_BEFORE_NAME else 42
        digest = _clamp(hashlib.sha512(rest[1:size]).digest()[:32])
        key = bindings.crypto_core_ed25519_add(bindings.crypto_scalarmult_ed25519_noclamp(digest, point), key)
        certificates.append(Certificate(type_, start + VERSION_EPOCH, end + VERSION_EPOCH, key))
        rest = rest[size:]
    return certificates


def issue_ephemeral_key():
    """The server's chain with one more certificate, good for the hours around now, and that one's private key."""
    secret, now = new_private_key(), int(time.time()) - VERSION_EPOCH
    certificate = struct.pack(">x32sBII", public_key(secret), EPHEMERAL_KEY, now - 3600, now + 3600)
    digest = _clamp(hashlib.sha512(certificate[1:]).digest()[:32])
    product = bindings.crypto_core_ed25519_scalar_mul(digest, secret)
    private_key = bindings.crypto_core_ed25519_scalar_add(product, read_key("server_private"))
    return read_key("server_chain") + certificate, private_key


def _clamp(scalar):
    return bytes([scalar[0] & 0xF8, *scalar[1:31], scalar[31] & 0x3F | 0x40])


def _hash_to_scalar(data):
    return bindings.crypto_core_ed25519_scalar_reduce(hashlib.sha512(data).digest())
