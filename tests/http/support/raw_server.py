"""A server without a mind of its own: it does what its input says, a line at a time, and answers each with a line.

It first prints its port. Arguments and answers are in hexadecimal.
"""

import re
import socket
import ssl
import sys


class Raw_Server:
    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.peer = None
        self.earlier_peers = []  # Kept open, so that the client has no excuse for leaving one.

    def accept(self):
        self.earlier_peers.append(self.peer)
        self.peer, _ = self.listener.accept()

    def start_tls(self, identity):
        """Answers with the name that the client asked for."""
        names = []
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.options &= ~ssl.OP_IGNORE_UNEXPECTED_EOF
        context.load_cert_chain(identity)
        context.sni_callback = lambda _peer, name, _context: names.append(name)
        self.peer = context.wrap_socket(self.peer, server_side=True, suppress_ragged_eofs=False)
        return names[0].encode()

    def read_until(self, is_whole):
        data = b""
        while not is_whole(data) and (byte := self.peer.recv(1)):
            data += byte
        return data

    def next_head(self):
        return self.read_until(lambda data: data.endswith(b"\r\n\r\n"))

    def next_request(self):
        head = self.next_head()
        length = re.search(rb"\r\nContent-Length: (\d+)", head)
        return head + self.read_until(lambda body: not length or len(body) == int(length[1]))

    def read_to_end(self):
        try:
            return self.read_until(lambda _: False)
        except ConnectionResetError:
            return b""
        except ssl.SSLError:
            return b"no close notification"

    def send(self, data):
        self.peer.sendall(data)

    def send_close_notification(self):
        self.peer.setblocking(False)
        try:
            self.peer.unwrap()
        except (ssl.SSLError, OSError):
            pass  # The client owes us none in return.

    def close(self):
        self.peer.close()


if __name__ == "__main__":
    server = Raw_Server()
    print(server.listener.getsockname()[1], flush=True)
    for line in sys.stdin:
        command, *arguments = line.split()
        answer = getattr(server, command)(*map(bytes.fromhex, arguments))
        print((answer or b"").hex(), flush=True)
