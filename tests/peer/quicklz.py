"""QuickLZ blocks at level 1."""

import struct

_STORED, _COMPRESSED, _LONG_HEADER = 0x44, 0x45, 0x02


class _Table:
    """The latest position for each hash of three bytes. Encoder and decoder fill it alike."""

    def __init__(self, text):
        self.text = text
        self.positions = {}
        self.pending = 0

    def slot(self, position):
        x = int.from_bytes(self.text[position : position + 3], "little")
        return (x ^ x >> 12) & 0xFFF

    def enter_through(self, last):
        for position in range(self.pending, last + 1):
            self.positions[self.slot(position)] = position
        self.pending = max(self.pending, last + 1)

    def enter_match(self, start, length):
        self.enter_through(start)
        self.pending = start + length


def _items(source):
    """Yields (is a match, bytes)."""
    table = _Table(source)
    position = 0
    while position < len(source):
        slot = table.slot(position)
        earlier = table.positions.get(slot)
        length = 0
        if earlier is not None and position - earlier >= 3 and position < len(source) - 10:
            limit = min(255, len(source) - 4 - position)
            while length < limit and source[earlier + length] == source[position + length]:
                length += 1
        if length < 3:
            yield False, source[position : position + 1]
            position += 1
            table.enter_through(position - 3)
            continue
        yield True, struct.pack("<H", slot << 4 | length - 2) if length < 18 else struct.pack("<HB", slot << 4, length)
        table.enter_match(position, length)
        position += length


def compress(source):
    items = list(_items(source))
    body = b""
    for start in range(0, len(items), 31):
        group = items[start : start + 31]
        control = sum(is_match << bit for bit, (is_match, _) in enumerate(group)) | 1 << 31
        body += struct.pack("<I", control) + b"".join(data for _, data in group)
    marker, body = (_COMPRESSED, body) if len(body) < len(source) else (_STORED, source)
    if len(source) < 216:
        return bytes([marker, 3 + len(body), len(source)]) + body
    return struct.pack("<BII", marker | _LONG_HEADER, 9 + len(body), len(source)) + body


def decompress(block):
    header = struct.Struct("<BII" if block[0] & _LONG_HEADER else "<BBB")
    marker, block_size, size = header.unpack_from(block)
    if block_size != len(block) or marker & ~_LONG_HEADER not in (_STORED, _COMPRESSED):
        raise ValueError("not a whole block")
    if marker & ~_LONG_HEADER == _STORED:
        return block[header.size :]

    body = iter(block[header.size :])

    def read(count):
        return int.from_bytes(bytes([next(body) for _ in range(count)]), "little")

    text = bytearray()
    table = _Table(text)
    control = 1
    while len(text) < size:
        if control == 1:
            control = read(4)
        if control & 1:
            slot, length = divmod(read(2), 16)
            length = length + 2 if length else read(1)
            start, earlier = len(text), table.positions[slot]
            for offset in range(length):
                text.append(text[earlier + offset])
            table.enter_match(start, length)
        else:
            text.append(read(1))
            table.enter_through(len(text) - 3)
        control >>= 1
    return bytes(text)
