"""One end of a connection, over a real socket."""

import collections
import contextlib
import dataclasses
import itertools
import select
import socket
import struct
import time

from . import commands, quicklz, wire
from .keys import Keys
from .wire import Init, Packet, Role, Type, Voice

PATIENCE = 60  # Seconds. Only a failing test waits that long.
RESEND_INTERVAL = 0.2
SEND_WINDOW = 32

_ACKNOWLEDGEMENT_OF = {Type.COMMAND: Type.ACK, Type.COMMAND_LOW: Type.ACK_LOW}
_ACKNOWLEDGED_BY = {ack: command for command, ack in _ACKNOWLEDGEMENT_OF.items()}


@dataclasses.dataclass
class _Unacknowledged:
    datagram: bytes
    due: float = 0


class Link:
    """Numbers, protects, acknowledges, orders and resends packets, and answers pings.

    It has no thread: it works while it is asked to wait for something. The handshake is its user's, who sets `keys`
    and `client_id` on the way. A test may set `loses(packet, outgoing)` to drop datagrams before they are read or
    after they are protected.
    """

    def __init__(self, role, peer=None, host="127.0.0.1", port=0):
        """Without a `peer`, it takes the sender of the first datagram."""
        self.role = role
        self.peer = peer
        self.socket = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((host, port))
        self.mtu = wire.MTU_V6 if ":" in host else wire.MTU_V4
        self.keys = Keys()
        self.client_id = 0
        self.loses = lambda packet, outgoing: False

        self.commands = collections.deque()
        self.voices = collections.deque()
        self.inits = collections.deque()
        self.history = []  # (readable packet, the keys that opened it)
        self.pongs = 0
        self.unreadable = []  # They are tried again when the keys change.

        self._tried_keys = self.keys
        self._next_number = collections.Counter()
        self._highest_received = collections.Counter()
        self._next_to_deliver = collections.Counter()
        self._sorted = {type_: {} for type_ in _ACKNOWLEDGEMENT_OF}
        self._fragments = {type_: [] for type_ in _ACKNOWLEDGEMENT_OF}
        self._unacknowledged = {}
        self._withheld = None  # The (type, ID) of a packet that is never sent.

        # A client's command 0 travels in the INIT exchange.
        (self._next_number if role is Role.CLIENT else self._next_to_deliver)[Type.COMMAND] = 1

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.socket.close()

    @property
    def port(self):
        return self.socket.getsockname()[1]

    def send_datagram(self, datagram):
        packet = Packet.decode(self.role, datagram)
        if (packet.type, packet.id) != self._withheld and not self.loses(packet, True):
            self.socket.sendto(datagram, self.peer)

    def protect(self, packet, keys=None):
        """The datagram of a packet under the next number of its type."""
        generation, packet.id = divmod(self._next_number[packet.type], 0x10000)
        self._next_number[packet.type] += 1
        packet.client_id = self.client_id
        return (keys or self.keys).seal(packet, generation).encode()

    def skip_numbers(self, type_, count):
        """Lets it look as if that many packets had been lost."""
        self._next_number[type_] += count

    def send_init(self, init):
        self.send_datagram(init.packet(self.role).encode())

    def send_voice(self, voice):
        self.send_datagram(self.protect(voice.packet(self.role)))

    def send_ping(self):
        self.send_datagram(self.protect(Packet(self.role, Type.PING, flags=wire.UNENCRYPTED)))

    def ping(self):
        """Waits for a pong. A ping is never resent, so it sends another after each resend interval."""
        pongs, deadline = self.pongs, time.monotonic() + PATIENCE
        while self.pongs == pongs and time.monotonic() < deadline:
            self.send_ping()
            with contextlib.suppress(TimeoutError):
                self.run_until(lambda: self.pongs > pongs, RESEND_INTERVAL)
        self.run_until(lambda: self.pongs > pongs, 0)

    def send_command(self, text, type_=Type.COMMAND, compress=False):
        payload = text.encode("utf-8", "surrogateescape")
        pieces = list(wire.split(quicklz.compress(payload) if compress else payload, self.mtu - self.role.header_size))
        for index, piece in enumerate(pieces):
            flags = wire.COMPRESSED if compress and index == 0 else 0
            flags |= wire.FRAGMENT if len(pieces) > 1 and index in (0, len(pieces) - 1) else 0
            self._keep(Packet(self.role, type_, piece, flags))
        self._send_due()

    def send_at_once(self, pieces, type_=Type.COMMAND, batch=100):
        """Sends command packets of the given (payload, flags) now, whatever the window says, as a peer that ignores
        it would. After each batch it waits for a pong, so that no buffer on the way overflows. They are resent as
        usual once due. Returns their IDs."""
        ids = []
        for start in range(0, len(pieces), batch):
            for payload, flags in pieces[start : start + batch]:
                waiting = self._keep(packet := Packet(self.role, type_, payload, flags))
                waiting.due = time.monotonic() + RESEND_INTERVAL
                self.send_datagram(waiting.datagram)
                ids.append(packet.id)
            self.ping()
        return ids

    def withhold(self, type_=Type.COMMAND):
        """Lets the next packet of the type look lost until `release`."""
        self._withheld = (type_, self._next_number[type_] % 0x10000)

    def release(self):
        self._withheld = None

    def forget_unacknowledged(self):
        self._unacknowledged.clear()

    def is_acknowledged(self, type_, packet_id):
        return (type_, packet_id) not in self._unacknowledged

    def run_until(self, condition, patience=PATIENCE):
        """Raises TimeoutError unless the condition comes true."""
        deadline = time.monotonic() + patience
        self._retry_unreadable()
        while not condition():
            if time.monotonic() > deadline:
                raise TimeoutError(f"nothing came; {len(self.unreadable)} packets were unreadable")
            self._send_due()
            if select.select([self.socket], [], [], min(RESEND_INTERVAL, patience))[0]:
                datagram, sender = self.socket.recvfrom(0x10000)
                self.peer = self.peer or sender
                packet = Packet.decode(self.role.other, datagram)
                if not self.loses(packet, False):
                    self._receive(packet)

    def flush(self):
        """Waits until all commands are acknowledged."""
        self.run_until(lambda: not self._unacknowledged)

    def next_command(self, patience=PATIENCE):
        return self._next_of(self.commands, patience)

    def next_commands(self, count):
        """Those that come next, past the reports of the peer's connection figures."""
        texts = []
        while len(texts) < count:
            if not (text := self.next_command()).startswith("connectioninfoautoupdate "):
                texts.append(text)
        return texts

    def next_voice(self, patience=PATIENCE):
        return self._next_of(self.voices, patience)

    def next_init(self, patience=PATIENCE):
        return self._next_of(self.inits, patience)

    def _next_of(self, queue, patience):
        self.run_until(lambda: queue, patience)
        return queue.popleft()

    def _keep(self, packet):
        """Numbers and protects a command packet, which waits for its acknowledgement."""
        packet.flags |= wire.FROM_CLIENT if self.role is Role.CLIENT else 0
        waiting = _Unacknowledged(self.protect(packet))
        self._unacknowledged[packet.type, packet.id] = waiting
        return waiting

    def _send_due(self):
        for waiting in itertools.islice(self._unacknowledged.values(), SEND_WINDOW):
            if waiting.due <= time.monotonic():
                waiting.due = time.monotonic() + RESEND_INTERVAL
                self.send_datagram(waiting.datagram)

    def _retry_unreadable(self):
        if self._tried_keys != self.keys:
            self._tried_keys, early, self.unreadable = self.keys, self.unreadable, []
            for packet in early:
                self._receive(packet)

    def _receive(self, packet):
        if packet.type is Type.INIT:
            self.inits.append(Init.of(packet))
            return
        highest = self._highest_received[packet.type]
        number = highest + (packet.id - highest + 0x8000) % 0x10000 - 0x8000
        for keys in self._keys_for(packet.type, number):
            if readable := keys.open(packet, max(0, number >> 16)):
                self._highest_received[packet.type] = max(highest, number)
                self.history.append((readable, keys))
                self._handle(readable, number)
                return
        self.unreadable.append(packet)

    def _keys_for(self, type_, number):
        """The pre-exchange key stays good for acknowledgements, and for commands that have been delivered before."""
        is_old = type_ is Type.ACK or (type_ is Type.COMMAND and number < self._next_to_deliver[type_])
        return [self.keys, Keys(self.keys.cipher)] if is_old else [self.keys]

    def _handle(self, packet, number):
        if packet.type in (Type.VOICE, Type.VOICE_WHISPER):
            self.voices.append(Voice.of(packet))
        elif packet.type is Type.PING:
            self._confirm(Type.PONG, packet)
        elif packet.type is Type.PONG:
            self.pongs += 1
        elif packet.type in _ACKNOWLEDGED_BY:
            self._unacknowledged.pop((_ACKNOWLEDGED_BY[packet.type], int.from_bytes(packet.payload, "big")), None)
        elif packet.type in _ACKNOWLEDGEMENT_OF:
            self._confirm(_ACKNOWLEDGEMENT_OF[packet.type], packet)
            self._sort(packet, number)

    def _confirm(self, type_, packet):
        flags = wire.UNENCRYPTED if self.client_id else 0
        self.send_datagram(self.protect(Packet(self.role, type_, struct.pack(">H", packet.id), flags)))

    def _sort(self, packet, number):
        type_, fragments = packet.type, self._fragments[packet.type]
        if number >= self._next_to_deliver[type_]:
            self._sorted[type_][number] = packet
        while packet := self._sorted[type_].pop(self._next_to_deliver[type_], None):
            self._next_to_deliver[type_] += 1
            fragments.append(packet)
            if bool(packet.flags & wire.FRAGMENT) == (len(fragments) > 1):
                payload = b"".join(fragment.payload for fragment in fragments)
                payload = quicklz.decompress(payload) if fragments[0].flags & wire.COMPRESSED else payload
                self.commands.append(payload.decode("utf-8", "surrogateescape"))
                fragments.clear()


class Conversation(Link):
    """A link that speaks in commands by name."""

    def send(self, name, /, *more_sets, **parameters):
        self.send_command(commands.build(name, *more_sets, **parameters))

    def expect(self, *names, patience=PATIENCE, **parameters):
        """Takes the first command that has one of the names and these parameters. All others stay in `commands`."""

        def fits(text):
            command = commands.parse(text)
            return command.name in names and all(command.sets[0].get(k) == str(v) for k, v in parameters.items())

        self.run_until(lambda: any(map(fits, self.commands)), patience)
        text = next(filter(fits, self.commands))
        self.commands.remove(text)
        return commands.parse(text)
