"""A host of the client library, through ctypes."""

import contextlib
import os

from support.binding import Binding, Interface

CLIENT = Interface("client")
C = CLIENT.constants
PATH = os.environ["ZVX_CLIENT_LIBRARY"]


class Library(Binding):
    """The functions alone."""

    def __init__(self):
        super().__init__(CLIENT, PATH)


class Host(Library, contextlib.ExitStack):
    """A running library with one handler."""

    def __init__(self, **callbacks):
        Library.__init__(self)
        contextlib.ExitStack.__init__(self)
        self.log = []  # (channel, log ID, message)

        def keep_record(text, _level, channel, log_id, *_):
            self.log.append((channel.decode(), log_id, text.decode()))

        self._table = CLIENT.table("ClientUIFunctions", callbacks | {"onUserLoggingMessageEvent": keep_record})
        self.initClientLib(self._table, None, C.LOG_SINK_CALLBACK, None, "nosound")
        self.callback(self.destroyClientLib)
        self.handler = self.spawnNewServerConnectionHandler(0)
