"""The text of a command: `name ident=value flag|ident=value`."""

import dataclasses
import re

_ESCAPES = dict(zip("\\/ |\a\b\f\n\r\t\v", "\\/spabfnrtv"))
_UNESCAPES = {letter: character for character, letter in _ESCAPES.items()}


def escape(value):
    return "".join("\\" + _ESCAPES[c] if c in _ESCAPES else c for c in value)


def unescape(text):
    return re.sub(r"\\(.)", lambda match: _UNESCAPES.get(match[1], match[1]), text)


def build(name, /, *more_sets, **first_set):
    """A value of None or "" leaves the bare identifier; a bool is written as a number."""

    def item(ident, value):
        text = "" if value is None else str(int(value) if isinstance(value, bool) else value)
        return f"{ident}={escape(text)}" if text else ident

    sets = [" ".join(item(*pair) for pair in one.items()) for one in (first_set, *more_sets) if one]
    return f"{name} {'|'.join(sets)}".rstrip()


@dataclasses.dataclass
class Command:
    """Indexing reads the first set."""

    name: str
    sets: list[dict[str, str]]

    def __getitem__(self, ident):
        return self.sets[0][ident]

    def __contains__(self, ident):
        return ident in self.sets[0]


def parse(text):
    name, _, parameters = text.partition(" ")
    items = [[item.partition("=") for item in one.split(" ") if item] for one in parameters.split("|")]
    return Command(name, [{ident: unescape(value) for ident, _, value in one} for one in items])
