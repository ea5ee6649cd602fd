"""The order of the rooms (docs/architecture.md), checked against the include lines."""

import graphlib
import re
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SOURCES = ROOT / "src"

# Each floor may include itself and the floors that it names.
LOWER = {"base", "strings", "log", "crypto_backend", "common"}
FLOORS = {
    "base": set(),
    "strings": {"base"},
    "log": {"base", "strings"},
    "crypto_backend": {"base", "strings", "log"},
    "common": LOWER,
    "http": LOWER,
    "audio": LOWER,
    "server": LOWER | {"http", "audio"},
    "client": LOWER | {"http", "audio"},
    "platform": LOWER | {"http", "audio", "client", "soundbackends"},
    "soundbackends": {"base"},
}


def includes():
    """Yields each pair of our files of which the first includes the second, relative to src."""
    for path in sorted(SOURCES.rglob("*.[ch]pp")):
        for name in re.findall(r'^#include "(.+)"', path.read_text(), re.M):
            if (SOURCES / name).exists():
                yield path.relative_to(SOURCES), Path(name)


def room_of(path):
    """The nearest folder that is built; for headers outside any, their own folder."""
    return next((folder for folder in path.parents if (SOURCES / folder / "CMakeLists.txt").exists()), path.parent)


class Layers(unittest.TestCase):
    def assert_none(self, pairs):
        self.assertEqual([f"{source} includes {header}" for source, header in pairs], [])

    def test_a_floor_includes_only_those_below_it(self):
        self.assert_none((s, h) for s, h in includes() if h.parts[0] not in FLOORS[s.parts[0]] | {s.parts[0]})

    def test_the_server_knows_only_the_common_part_of_audio(self):
        self.assert_none(
            (s, h) for s, h in includes() if (s.parts[0], h.parts[0]) == ("server", "audio") and h.parts[1] != "common"
        )

    def test_rooms_form_no_cycle(self):
        order = graphlib.TopologicalSorter()
        for source, header in includes():
            if room_of(source) != room_of(header):
                order.add(room_of(source), room_of(header))
        order.prepare()


if __name__ == "__main__":
    unittest.main()
