"""The public property constants are derived from the tables, and must not fall behind them."""

import subprocess
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]


class PropertiesHeader(unittest.TestCase):
    def test_is_what_the_script_writes(self):
        derived = subprocess.check_output([sys.executable, ROOT / "scripts/properties-header"], text=True)
        self.assertEqual((ROOT / "include/zentravox/properties.h").read_text(), derived)


if __name__ == "__main__":
    unittest.main()
