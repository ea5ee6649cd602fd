"""Opens the example page in headless Chromium, and evaluates JavaScript in it.

usage: driver.py WEB_CLIENT_JSON

Each line of input is an expression, and is answered by one line of JSON: {"value": ...} or {"error": "..."}.
The browser is driven through its debugging pipe, and ends when that pipe closes.
"""

import fcntl
import http.server
import itertools
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

# None of these touches DTLS: the tests must meet the handshake that users' browsers make.
FLAGS = [
    "--headless",
    "--no-sandbox",
    "--no-first-run",
    "--disable-gpu",
    "--disable-dev-shm-usage",
    "--disable-background-networking",
    "--disable-background-timer-throttling",
    "--disable-component-update",
    "--no-proxy-server",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--autoplay-policy=no-user-gesture-required",
    "--disable-audio-output",
    "--use-fake-device-for-media-stream",
    "--use-fake-ui-for-media-stream",
    "--allow-loopback-in-peer-connection",
    "--remote-debugging-pipe",
]


class Site(http.server.SimpleHTTPRequestHandler):
    def translate_path(self, path):
        return sys.argv[1] if path.endswith("/web_client.json") else str(Path(__file__).parent / path.lstrip("/"))

    def log_message(self, *_):
        pass


class Chromium:
    def __init__(self, profile):
        commands, self.commands = os.pipe()
        replies, their_replies = os.pipe()
        # The browser expects them as descriptors 3 and 4, which may be taken here.
        ends = [fcntl.fcntl(end, fcntl.F_DUPFD, 10) for end in (commands, their_replies)]
        self.process = subprocess.Popen(
            ["bash", "-c", f'exec "$@" 3<&{ends[0]} 4>&{ends[1]}', "-", "chromium", *FLAGS, f"--user-data-dir={profile}"],
            pass_fds=ends,
            env={**os.environ, "HOME": profile, "TMPDIR": profile},
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        for end in (commands, their_replies, *ends):
            os.close(end)
        self.messages = self.read_messages(replies)
        self.numbers = itertools.count(1)
        self.session = {}

    @staticmethod
    def read_messages(pipe):
        unread = b""
        while block := os.read(pipe, 1 << 16):
            *messages, unread = (unread + block).split(b"\0")
            yield from map(json.loads, messages)

    def send(self, method, **parameters):
        number = next(self.numbers)
        command = {"id": number, "method": method, "params": parameters, **self.session}
        os.write(self.commands, json.dumps(command).encode() + b"\0")
        return number

    def call(self, method, **parameters):
        number = self.send(method, **parameters)
        return next(message for message in self.messages if message.get("id") == number)["result"]

    def open(self, url):
        target = self.call("Target.createTarget", url="about:blank")
        self.session = self.call("Target.attachToTarget", flatten=True, **target)
        self.call("Page.enable")
        self.call("Page.navigate", url=url)
        while self.evaluate_quietly("location.href + document.readyState") != url + "complete":
            pass

    def evaluate_quietly(self, expression):
        try:
            return self.evaluate(expression).get("value")
        except KeyError:  # the page was being replaced
            return None

    def evaluate(self, expression):
        outcome = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in outcome:
            return {"error": outcome["exceptionDetails"]["text"]}
        return {"value": outcome["result"].get("value")}

    def end(self):
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()


def main():
    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    threading.Thread(target=site.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp()
    browser = Chromium(profile)
    try:
        browser.open(f"http://127.0.0.1:{site.server_port}/page/index.html")
        for line in sys.stdin:
            print(json.dumps(browser.evaluate(line)), flush=True)
    finally:
        browser.end()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
