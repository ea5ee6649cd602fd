"""A host of the server library, bound through ctypes to what the public headers declare.

    with Host(onPermChannelDelete=lambda server, client, channel: C.ERROR_permission_error) as host:
        server = host.createVirtualServer(0, "127.0.0.1", "Name", None, 8)
        alice = host.log_in(server, "Alice")
        host.getClientList(server)

A function's last parameter may be left out if it is a result, which is then returned. A failure raises `Failed`.
"""

import contextlib
import os

from peer.client import Client
from support.binding import Binding, Failed, Interface

SERVER = Interface("server")
C = SERVER.constants
CALLBACKS = dict(SERVER.types["ServerLibFunctions"]._fields_)
FUNCTIONS = SERVER.functions


class Library(Binding):
    """The functions alone, without their prefix."""

    def __init__(self, path=None):
        super().__init__(SERVER, path or os.environ["ZVX_SERVER_LIBRARY"])


class Host(Library, contextlib.ExitStack):
    """A running library. Callbacks get their arguments as ctypes gives them."""

    def __init__(self, path=None, **callbacks):
        Library.__init__(self, path)
        contextlib.ExitStack.__init__(self)
        self.log = []  # (server ID, message)
        callbacks["onUserLoggingMessageEvent"] = self._keep_record
        self._table = SERVER.table("ServerLibFunctions", callbacks)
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
