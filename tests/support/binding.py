"""Binds one of our libraries through ctypes to what its public headers declare."""

import ctypes
import re
import types
from pathlib import Path

HEADERS = Path(__file__).resolve().parents[2] / "include" / "zentravox"

_BASIC_TYPES = {
    "void": None,
    "char": ctypes.c_char,
    "unsigned char": ctypes.c_ubyte,
    "short": ctypes.c_short,
    "int": ctypes.c_int,
    "unsigned int": ctypes.c_uint,
    "uint8_t": ctypes.c_uint8,
    "uint16_t": ctypes.c_uint16,
    "uint64_t": ctypes.c_uint64,
    "size_t": ctypes.c_size_t,
    "float": ctypes.c_float,
    "double": ctypes.c_double,
    "const char*": ctypes.c_char_p,
}


def _source(*names):
    text = "".join((HEADERS / name).read_text() for name in names)
    return re.sub(r"/\*.*?\*/|#ifdef __ANDROID__.*?#endif", "", text, flags=re.S)


class Interface:
    """The declarations of the "server" or the "client" library. Functions are named without their prefix."""

    def __init__(self, side):
        self.prefix = f"zvx{side}_"
        self.types = dict(_BASIC_TYPES)
        source = _source("types.h", "properties.h", f"{side}_callbacks.h", f"{side}.h")

        enumerators = [(name, int(value, 0) << int(shift or 0)) for name, value, shift in re.findall(r"(\w+) = (\w+)(?: << (\d+))?", source)]
        errors = [(f"ERROR_{name}", int(code, 0)) for code, name in re.findall(r"X\((0x\w+), (\w+),", _source("errors.h"))]
        self.constants = types.SimpleNamespace(**dict(enumerators + errors))

        self.types.update(map(self._field, re.findall(r"typedef ([\w *]+ \(\*\w+\)\(.*?\));", source, re.S)))
        for name, body in re.findall(r"typedef struct (\w+) \{(.*?)\}", source, re.S):
            if "])(" not in body:  # A table of reserved slots stays opaque.
                fields = [self._field(text.strip()) for text in body.split(";")[:-1]]
                self.types[name] = type(name, (ctypes.Structure,), {"_fields_": fields})

        self.declarations = dict(re.findall(rf"{self.prefix}(\w+)\((.*?)\);", source, re.S))
        self.functions = {name: self._parameters(text) for name, text in self.declarations.items()}

    def _type(self, text):
        text = " ".join(text.split()).removesuffix(" const")
        if text in self.types:
            return self.types[text]
        if text.endswith("*"):
            target = self._type(text[:-1])
            return ctypes.POINTER(target) if target else ctypes.c_void_p
        return self.types.get(text.removeprefix("const "))

    def _parameters(self, text):
        return [self._type(item.rsplit(maxsplit=1)[0]) for item in text.split(",") if item != "void"]

    def _field(self, text):
        if callback := re.fullmatch(r"(.+) \(\*(\w+)\)\((.*)\)", text, re.S):
            return callback[2], ctypes.CFUNCTYPE(self._type(callback[1]), *self._parameters(callback[3]))
        type_, name, array = re.fullmatch(r"(.+) (\w+)(\[.*)?", text).groups()
        return name, self._type(type_) * 64 if array else self._type(type_)

    def table(self, name, callbacks):
        """A table of callbacks, from functions by the names of their slots."""
        slots = dict(self.types[name]._fields_)
        return self.types[name](**{slot: slots[slot](body) for slot, body in callbacks.items()})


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


class Binding:
    """A library's functions as methods. Their last parameter may be left out if it is a result, which is then
    returned. A failure raises `Failed`."""

    def __init__(self, interface, path):
        self._interface = interface
        self._library = ctypes.CDLL(path)

    def returned(self, name, *values):
        """What a function itself returns."""
        function = self._library[self._interface.prefix + name]
        function.argtypes = parameters = self._interface.functions[name]
        return function(*map(_argument, values, parameters))

    def __getattr__(self, name):
        parameters = self._interface.functions[name]

        def call(*values):
            result = [parameters[-1]._type_()] if len(values) < len(parameters) else []
            if code := self.returned(name, *values, *map(ctypes.byref, result)):
                raise Failed(code)
            return self._take(result[0]) if result else None

        return call

    def _take(self, result):
        if hasattr(result, "value"):
            return result.value
        length = next(index for index, item in enumerate(result) if not item or item == b"\0")
        items = result[:length]
        taken = items.decode() if isinstance(items, bytes) else [item if isinstance(item, int) else self._take(item) for item in items]
        self.freeMemory(result)
        return taken
