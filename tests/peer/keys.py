"""Key derivation and the protection of packets."""

import dataclasses
import enum
import hashlib
import os
import struct
from pathlib import Path

from Cryptodome.Cipher import AES

from .wire import UNENCRYPTED

# The key set that the libraries were built with.
KEYS_DIR = Path(os.environ.get("ZVX_KEYS_DIR") or Path(__file__).resolve().parents[2] / "keys" / "development")


class Cipher(enum.IntEnum):
    AES_128 = 0
    AES_256 = 1


def xor(left, right):
    """As long as `left`."""
    return bytes(a ^ b for a, b in zip(left, right.ljust(len(left), b"\0")))


@dataclasses.dataclass(frozen=True)
class Keys:
    """What protects the packets of a connection. Without an IV it is the pre-exchange key, which everybody knows."""

    cipher: Cipher = Cipher.AES_128
    iv: bytes | None = None
    signature: bytes = bytes(8)

    @classmethod
    def legacy(cls, cipher, iv, secret):
        return cls.ed25519(cipher, iv[:20], hashlib.sha1(secret).digest())

    @classmethod
    def ed25519(cls, cipher, iv, secret):
        """The IV is alpha followed by beta."""
        iv = xor(iv, secret)
        return cls(cipher, iv, hashlib.sha1(iv).digest()[:8])

    @classmethod
    def x25519(cls, cipher, iv_first, iv_second, secret):
        digest = hashlib.sha512(secret).digest()
        iv = hashlib.sha512(digest[:32] + iv_first + iv_second).digest()
        return cls(cipher, iv, hashlib.sha256(digest[32:] + iv_first + iv_second).digest()[:8])

    def seal(self, packet, generation=0):
        """The packet as it travels."""
        if packet.flags & UNENCRYPTED:
            return dataclasses.replace(packet, tag=self.signature)
        payload, tag = self._eax(packet, generation).encrypt_and_digest(packet.payload)
        return dataclasses.replace(packet, payload=payload, tag=tag)

    def open(self, packet, generation=0):
        """The readable packet, or None if these keys did not protect it."""
        if packet.flags & UNENCRYPTED:
            return packet if packet.tag == self.signature else None
        try:
            payload = self._eax(packet, generation).decrypt_and_verify(packet.payload, packet.tag)
        except ValueError:
            return None
        return dataclasses.replace(packet, payload=payload)

    def _eax(self, packet, generation):
        size, digest = (16, hashlib.sha256) if self.cipher == Cipher.AES_128 else (32, hashlib.sha512)
        if self.iv is None:
            material = (KEYS_DIR / "pre_exchange.txt").read_bytes()
        else:
            material = digest(packet.sender.value + struct.pack(">BI", packet.type, generation) + self.iv).digest()
            material = xor(material, struct.pack(">H", packet.id))
        eax = AES.new(material[:size], AES.MODE_EAX, nonce=material[size : 2 * size], mac_len=8)
        eax.update(packet.header())
        return eax
