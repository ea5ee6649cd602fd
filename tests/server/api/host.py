"""A host of the server library, bound through ctypes to what the public headers declare.

    with Host(onPermChannelDelete=lambda server, client, channel: C.ERROR_permission_error) as host:
        server = host.createVirtualServer(0, "127.0.0.1", "Name", None, 8)
        alice = host.log_in(server, "Alice")
        host.getClientList(server)

A function's last parameter may be left out if it is a result, which is then returned. A failure raises `Failed`.
"""

import contextlib
import ctypes
import os
import re
import types
from pathlib import Path

from peer.client import Client

HEADERS = Path(__file__).resolve().parents[3] / "include" / "zentravox"


def _source(*names):
    return re.sub(r"/\*.*?\*/", "", "".join((HEADERS / name).read_text() for name in names), flags=re.S)


def _constants():
    enumerators = re.findall(r"(\w+) = (\w+)", _source("types.h", "properties.h", "server_callbacks.h", "server.h"))
    errors = [(f"ERROR_{name}", code) for code, name in re.findall(r"X\((0x\w+), (\w+),", _source("errors.h"))]
    return types.SimpleNamespace(**{name: int(value, 0) for name, value in enumerators + errors})


C = _constants()

_TYPES = {
    "void": None,
    "char": ctypes.c_char,
    "unsigned char": ctypes.c_ubyte,
    "int": ctypes.c_int,
    "unsigned int": ctypes.c_uint,
    "uint16_t": ctypes.c_uint16,
    "uint64_t": ctypes.c_uint64,
    "double": ctypes.c_double,
    "const char*": ctypes.c_char_p,
}


def _type(text):
    text = " ".join(text.split())
    if text in _TYPES:
        return _TYPES[text]
    if text.endswith("*"):
        target = _type(text[:-1])
        return ctypes.POINTER(target) if target else ctypes.c_void_p
    return _TYPES.get(text.removeprefix("const "))


def _parameters(text):
    return [_type(item.rsplit(maxsplit=1)[0]) for item in text.split(",") if item != "void"]


def _field(text):
    if callback := re.fullmatch(r"(.+) \(\*(\w+)\)\((.*)\)", text, re.S):
        return callback[2], ctypes.CFUNCTYPE(_type(callback[1]), *_parameters(callback[3]))
    type_, name, array = re.fullmatch(r"(.+) (\w+)(\[.*)?", text).groups()
    return name, _type(type_) * 64 if array else _type(type_)


for _name, _body in re.findall(r"typedef struct (\w+) \{(.*?)\}", _source("server_callbacks.h"), re.S):
    _fields = [_field(text.strip()) for text in _body.split(";")[:-1]]
    _TYPES[_name] = type(_name, (ctypes.Structure,), {"_fields_": _fields})

CALLBACKS = dict(_TYPES["ServerLibFunctions"]._fields_)
FUNCTIONS = {
    name: _parameters(text) for name, text in re.findall(r"zvxserver_(\w+)\((.*?)\);", _source("server.h"), re.S)
}


class Failed(Exception):
    def __init__(self, code):
        super().__init__(hex(code))
        self.code = code


def _argument(value, type_):
    if isinstance(value, str):
        return value.encode()
    if isinstance(value, list):
        return (type_._type_ * (len(value) + 1))(*(_argument(item, None) for item in value))
    return value


class Library:
    """The functions alone, without their prefix."""

    def __init__(self, path=None):
        self._library = ctypes.CDLL(path or os.environ["ZVX_SERVER_LIBRARY"])

    def __getattr__(self, name):
        function = self._library[f"zvxserver_{name}"]
        function.argtypes = parameters = FUNCTIONS[name]

        def call(*values):
            result = [parameters[-1]._type_()] if len(values) < len(parameters) else []
            if code := function(*map(_argument, values, parameters), *map(ctypes.byref, result)):
                raise Failed(code)
            return self._take(result[0]) if result else None

        return call

    def _take(self, result):
        if hasattr(result, "value"):
            return result.value
        length = next(index for index, item in enumerate(result) if item in (0, b"\0"))
        items = result[:length]
        self.freeMemory(result)
        return items.decode() if isinstance(items, bytes) else items


class Host(Library, contextlib.ExitStack):
    """A running library. Callbacks get their arguments as ctypes gives them."""

    def __init__(self, path=None, **callbacks):
        Library.__init__(self, path)
        contextlib.ExitStack.__init__(self)
        self.log = []  # (server ID, message)
        callbacks["onUserLoggingMessageEvent"] = self._keep_record
        self._table = _TYPES["ServerLibFunctions"](**{name: CALLBACKS[name](body) for name, body in callbacks.items()})
        self.initServerLib(self._table, C.LOG_SINK_CALLBACK, None)
        self.callback(self.destroyServerLib)

    def start_server(self, key_pair=None):
        return self.createVirtualServer(0, "127.0.0.1", "Test server", key_pair, 8)

    def address(self, server):
        listening = [text for owner, text in self.log if owner == server and text.startswith("listening on")]
        return "127.0.0.1", int(listening[-1].rpartition(":")[2])

    def create_channel(self, server, name, parent=0, **properties):
        for key, value in ({"name": name, "flag_permanent": 1} | properties).items():
            self.setChannelVariableAsString(server, 0, getattr(C, f"CHANNEL_{key.upper()}"), str(value))
        return self.flushChannelCreation(server, parent)

    def log_in(self, server, nickname, **properties):
        """The client leaves before the library stops, which then has nobody to wait for."""
        client = self.enter_context(Client(self.address(server)))
        client.log_in(nickname, **properties)
        self.callback(self._log_out, server, client)
        return client

    def _keep_record(self, message, level, channel, server, time, line):
        self.log.append((server, message.decode()))

    def _log_out(self, server, client):
        with contextlib.suppress(Failed):
            self.getChannelOfClient(server, client.client_id)
            client.send("clientdisconnect", reasonid=C.REASON_CLIENT_DISCONNECTED, reasonmsg="")
            client.expect("notifyclientleftview", clid=client.client_id)
