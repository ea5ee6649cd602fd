"""A sample program as a child process, on ports that the system chooses."""

import base64
import hashlib
import os
import re
import subprocess
import threading
from pathlib import Path

from peer.client import Client
from peer.link import PATIENCE


class Sample:
    def __init__(self, name, folder, **environment):
        environment = os.environ | environment | {
            "LD_PRELOAD": os.environ["ZVX_ANY_PORT"],
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0",
        }
        program = Path(os.environ["ZVX_SAMPLES"]) / f"server_sample_{name}"
        self.process = subprocess.Popen(
            [program], cwd=folder, env=environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0
        )
        self.output = ""
        self._grown = threading.Condition()
        self._reader = threading.Thread(target=self._read)
        self._reader.start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.kill()
        self.finish()

    def type(self, text):
        self.process.stdin.write(text.encode())

    def wait_for(self, pattern):
        with self._grown:
            if match := self._grown.wait_for(lambda: re.search(pattern, self.output), PATIENCE):
                return match
        raise TimeoutError(f"no {pattern!r} in:\n{self.output}")

    def finish(self, text=""):
        """Types the last input, and gives the exit status."""
        if text:
            self.type(text)
        self.process.stdin.close()
        status = self.process.wait(PATIENCE)
        self._reader.join()
        self.process.stdout.close()
        return status

    def port(self, wanted):
        """Where the sample listens in place of the port that it has asked for."""
        return int(self.wait_for(rf"port {wanted} is now (\d+)\n")[1])

    def log_in(self, nickname, password="quokka"):
        self.wait_for("Press Return|Enter Command")
        client = Client(("127.0.0.1", self.port(9987)))
        hashed = base64.b64encode(hashlib.sha1(password.encode()).digest()).decode()
        try:
            client.log_in(nickname, client_server_password=hashed)
        except Exception:
            client.socket.close()
            raise
        return client

    def _read(self):
        while data := self.process.stdout.read(0x10000):
            with self._grown:
                self.output += data.decode(errors="replace")
                self._grown.notify_all()
