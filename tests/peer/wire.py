"""The bytes of a datagram. All numbers are big-endian."""

import dataclasses
import enum
import struct


class Role(enum.Enum):
    """A side of a connection. The value is the character that stands for its packets in the key derivation."""

    SERVER = b"0"
    CLIENT = b"1"

    @property
    def other(self):
        return Role.CLIENT if self is Role.SERVER else Role.SERVER

    @property
    def header_size(self):
        return 13 if self is Role.CLIENT else 11


class Type(enum.IntEnum):
    VOICE = 0
    VOICE_WHISPER = 1
    COMMAND = 2
    COMMAND_LOW = 3
    PING = 4
    PONG = 5
    ACK = 6
    ACK_LOW = 7
    INIT = 8


UNENCRYPTED = 0x80
COMPRESSED = LATENCY_BYTE = INIT_ERROR = 0x40
FROM_CLIENT = GROUP_WHISPER = 0x20
FRAGMENT = FRAME_BYTE = 0x10

MTU_V4 = 500
MTU_V6 = 1108

INIT_MAGIC = b"ZVXINSDK"
INIT_PACKET_ID = 101
VERSION_EPOCH = 1356998400

CODEC_CELT = 3
CODEC_OPUS_VOICE = 4


@dataclasses.dataclass
class Packet:
    sender: Role
    type: Type
    payload: bytes = b""
    flags: int = 0
    id: int = 0
    client_id: int = 0  # Only a client's header has one.
    tag: bytes = bytes(8)

    def header(self):
        """What lies between tag and payload. The tag covers it."""
        client_id = struct.pack(">H", self.client_id) if self.sender is Role.CLIENT else b""
        return struct.pack(">H", self.id) + client_id + bytes([self.flags | self.type])

    def encode(self):
        return (self.tag + self.header() + self.payload).ljust(13, b"\0")

    @classmethod
    def decode(cls, sender, datagram):
        size = sender.header_size
        packet_id, client_id = struct.unpack_from(">HH", datagram, 8)
        last = datagram[size - 1]
        client_id = client_id if sender is Role.CLIENT else 0
        return cls(sender, Type(last & 0x0F), datagram[size:], last & 0xF0, packet_id, client_id, datagram[:8])


def split(payload, capacity):
    """The pieces of a command's payload, none of which is shorter than 3 bytes."""
    while len(payload) > capacity:
        size = capacity - 2 if len(payload) - capacity < 3 else capacity
        yield payload[:size]
        payload = payload[size:]
    yield payload


@dataclasses.dataclass
class Init:
    """A step of the INIT exchange. An error reply has `error` in place of `data`."""

    step: int
    data: bytes = b""
    version: int = 1767225600  # Only a client sends one.
    error: int | None = None

    def packet(self, sender):
        version = struct.pack(">I", self.version - VERSION_EPOCH) if sender is Role.CLIENT else b""
        data, flag = (self.data, 0) if self.error is None else (struct.pack(">I", self.error), INIT_ERROR)
        payload = version + bytes([self.step]) + data
        return Packet(sender, Type.INIT, payload, UNENCRYPTED | flag, INIT_PACKET_ID, tag=INIT_MAGIC)

    @classmethod
    def of(cls, packet):
        if (packet.tag, packet.id) != (INIT_MAGIC, INIT_PACKET_ID):
            raise ValueError(f"not an INIT packet: {packet}")
        if packet.sender is Role.CLIENT:
            version, step = struct.unpack_from(">IB", packet.payload)
            return cls(step, packet.payload[5:], version + VERSION_EPOCH)
        if packet.flags & INIT_ERROR:
            return cls(packet.payload[0], error=int.from_bytes(packet.payload[1:], "big"))
        return cls(packet.payload[0], packet.payload[1:])


def solve_puzzle(puzzle):
    """The 64 bytes of x^(2^level) mod n."""
    x, n, level = (int.from_bytes(field, "big") for field in (puzzle[:64], puzzle[64:128], puzzle[128:132]))
    return pow(x, 1 << level, n).to_bytes(64, "big")


def list_targets(channels=(), clients=()):
    return struct.pack(f">BB{len(channels)}Q{len(clients)}H", len(channels), len(clients), *channels, *clients)


def group_targets(group_type, mode, target_id=0):
    return struct.pack(">BBQ", group_type, mode, target_id)


@dataclasses.dataclass
class Voice:
    data: bytes = b""
    voice_id: int = 0
    codec: int = CODEC_OPUS_VOICE
    codec_version: int = 0
    frames: int = 1
    latency: int | None = None
    talker: int = 0  # Only a server names one.
    whisper: bool = False
    targets: bytes = b""  # Only a client's whisper has them.
    to_group: bool = False
    unencrypted: bool = False

    def packet(self, sender):
        flags = UNENCRYPTED * self.unencrypted | GROUP_WHISPER * self.to_group
        payload = struct.pack(">H", self.voice_id)
        if sender is Role.SERVER:
            payload += struct.pack(">H", self.talker)
        payload += bytes([self.codec])
        version = self.codec_version if self.codec == CODEC_CELT else 0
        if self.frames != 1 or version:
            flags |= FRAME_BYTE
            payload += bytes([version << 3 | self.frames])
        payload += self.targets + self.data
        if self.latency is not None:
            flags |= LATENCY_BYTE
            payload += bytes([self.latency])
        return Packet(sender, Type.VOICE_WHISPER if self.whisper else Type.VOICE, payload, flags)

    @classmethod
    def of(cls, packet):
        voice = cls(whisper=packet.type is Type.VOICE_WHISPER, unencrypted=bool(packet.flags & UNENCRYPTED))
        voice.voice_id, rest = int.from_bytes(packet.payload[:2], "big"), packet.payload[2:]
        if packet.sender is Role.SERVER:
            voice.talker, rest = int.from_bytes(rest[:2], "big"), rest[2:]
        voice.codec, rest = rest[0] & 7, rest[1:]
        if packet.flags & FRAME_BYTE:
            voice.codec_version, voice.frames = divmod(rest[0], 8) if voice.codec == CODEC_CELT else (0, rest[0])
            rest = rest[1:]
        if voice.whisper and packet.sender is Role.CLIENT:
            voice.to_group = bool(packet.flags & GROUP_WHISPER)
            size = 10 if voice.to_group else 2 + 8 * rest[0] + 2 * rest[1]
            voice.targets, rest = rest[:size], rest[size:]
        if packet.flags & LATENCY_BYTE:
            voice.latency, rest = rest[-1], rest[:-1]
        voice.data = rest
        return voice
