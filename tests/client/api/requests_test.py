"""The commands that the request functions send, as a server written in Python receives them."""

import base64
import ctypes
import hashlib
import os
import re
import select
import socket
import tempfile
import unittest

from client.api.host import CLIENT, C, Host
from peer import commands
from peer.server import CLIENT_ID, Server
from peer.wire import Type

SECRET = commands.escape(base64.b64encode(hashlib.sha1(b"secret").digest()).decode())

ORDINARY = [
    (f"clientmove cid=5 cpw={SECRET} clid=0|clid=12", "requestClientMove", [CLIENT_ID, 12], 5, "secret"),
    ("clientmove cid=5 cpw", "requestClientMove", [], 5, ""),
    ("clientgetvariables clid=7", "requestClientVariables", CLIENT_ID),
    (r"clientkick reasonid=4 reasonmsg=a\sb clid=7|clid=9", "requestClientKickFromChannel", [7, 9], "a b"),
    ("clientkick reasonid=5 reasonmsg clid=9", "requestClientKickFromServer", [9], ""),
    ("clientmute clid=8|clid=9", "requestMuteClients", [CLIENT_ID, 8, 9]),
    ("clientunmute clid=9", "requestUnmuteClients", [9, 10]),
    (r"clientgetids cluid=a\/b=", "requestClientIDs", "a/b="),
    ("clientgetdbidfromuid cluid=ab=", "requestClientDBIDfromUID", "ab="),
    ("getconnectioninfo clid=9", "requestConnectionInfo", 9),
    ("channeldelete cid=3", "requestChannelDelete", 3, 0),
    (f"channeldelete cid={2**40} force=1", "requestChannelDelete", 2**40, -2),
    ("channelmove cid=3 cpid=4 order=5", "requestChannelMove", 3, 4, 5),
    ("channelgetdescription cid=3", "requestChannelDescription", 3),
    ("channelsubscribe cid=1|cid=2", "requestChannelSubscribe", [1, 2]),
    ("channelunsubscribe", "requestChannelUnsubscribe", []),
    ("channelsubscribeall", "requestChannelSubscribeAll"),
    ("channelunsubscribeall", "requestChannelUnsubscribeAll"),
    (r"sendtextmessage targetmode=1 msg=a\pb target=9", "requestSendPrivateTextMsg", "a|b", 9),
    ("sendtextmessage targetmode=2 msg=hi", "requestSendChannelTextMsg", "hi", 3),
    ("sendtextmessage targetmode=3 msg=hi", "requestSendServerTextMsg", "hi"),
    ("requestchat type=private clid=9", "requestChat", "private", 9),
    ("servergetvariables", "requestServerVariables"),
    ("serverrequestconnectioninfo", "requestServerConnectionInfo"),
    ("servertemppasswordadd pw=a desc duration=60 tcid=3 tcpw=b", "requestServerTemporaryPasswordAdd", "a", "", 60, 3, "b"),
    ("servertemppassworddel pw=a", "requestServerTemporaryPasswordDel", "a"),
    ("servertemppasswordlist", "requestServerTemporaryPasswordList"),
]

LOW_PRIORITY = [
    ("clientpoke clid=9 msg", "requestClientPoke", 9, ""),
    ("clientchatclosed clid=9 cluid=ab=", "clientChatClosed", "ab=", 9),
    ("clientchatcomposing clid=9", "clientChatComposing", 9),
    ("logview lines=-1 begin_pos=2 reverse=3 instance=4", "requestServerLog", -1, 2, 3, 4),
    ("setwhisperlist clid=9 cidc=2 clidc=1 id=3|id=4|id=12", "requestClientSetWhisperList", 9, [3, 4], [12]),
    ("setwhisperlist clid=9 cidc=0 clidc=0", "requestClientSetWhisperList", 9, None, None),
]


class Requests(unittest.TestCase):
    def start(self, **callbacks):
        self.server = self.enterContext(Server())
        self.host = self.enterContext(Host(**callbacks))
        self.login = (self.host.handler, self.host.createIdentity(), "127.0.0.1", self.server.port)

    def log_in(self, **callbacks):
        self.start(**callbacks)
        self.host.startConnection(*self.login, "Ann", None, "", "")
        self.server.admit()
        self.server.run_until(lambda: self.host.getConnectionStatus(self.host.handler) == C.STATUS_CONNECTION_ESTABLISHED)

    def call(self, name, *values):
        return self.host.returned(name, self.host.handler, *values)

    def assert_sends(self, text, type_=Type.COMMAND):
        name = text.split()[0]
        self.server.run_until(lambda: any(command.split()[0] == name for command in self.server.commands))
        self.assertIn(text, self.server.commands)
        self.server.commands.remove(text)
        self.assertEqual([p.type for p, _ in self.server.history if p.type in (Type.COMMAND, Type.COMMAND_LOW)][-1], type_)

    def test_each_request_has_its_text_and_its_priority(self):
        self.log_in()
        for requests, type_ in ((ORDINARY, Type.COMMAND), (LOW_PRIORITY, Type.COMMAND_LOW)):
            for text, name, *values in requests:
                self.assertEqual(self.call(name, *values, "my code"), C.ERROR_ok, name)
                self.assert_sends(text + r" return_code=my\scode", type_)

    def test_none_is_sent_without_a_connection(self):
        self.start()
        for _, name, *values in ORDINARY + LOW_PRIORITY:
            self.assertEqual(self.call(name, *values, None), C.ERROR_not_connected, name)

    def test_no_getter_is_harmed_by_a_flag_beyond_its_table(self):
        self.log_in()
        for name in filter(re.compile(r"get\w+VariableAs").match, CLIENT.functions):
            subject = [1 if "Channel" in name else CLIENT_ID] * (len(CLIENT.functions[name]) - 3)
            for flag in (200, 2**32 + 1, 2**64 - 1):
                result = CLIENT.functions[name][-1]._type_()
                self.assertEqual(self.call(name, *subject, flag, result), C.ERROR_invalid_parameter, name)

    def test_return_codes(self):
        self.log_in()
        self.assertEqual(self.call("requestChannelSubscribeAll", "__x"), C.ERROR_invalid_parameter)
        for code, ending in ((None, ""), ("", " return_code=")):
            self.call("requestChannelSubscribeAll", code)
            self.assert_sends("channelsubscribeall" + ending)
        self.assertEqual(self.call("clientChatComposing", 9, "__x"), C.ERROR_invalid_parameter)

    def test_the_limits_of_whisper_lists(self):
        self.log_in()
        for whisperer, limit in ((0, 64), (CLIENT_ID, 64), (9, 255)):
            most = list(range(1, limit + 1))
            for lists in ((most + [999], None), (None, most + [999])):
                self.assertEqual(self.call("requestClientSetWhisperList", whisperer, *lists, None), C.ERROR_invalid_parameter_size)
            self.assertEqual(self.call("requestClientSetWhisperList", whisperer, most, most, None), C.ERROR_ok)
        sent = self.server.expect("setwhisperlist")
        self.assertEqual((sent["clid"], len(sent.sets)), ("9", 510))

    def test_a_channel_password_is_never_sent_in_the_clear(self):
        def reverse(_handler, plain, out, _size):
            ctypes.memmove(out, plain[::-1] + b"\0", len(plain) + 1)

        self.log_in(onClientPasswordEncrypt=reverse)
        for setter, password, sent, flag in (("String", "abc", "cba", "1"), ("Int", 123, "321", "1"), ("String", "", "", "0")):
            self.call(f"setChannelVariableAs{setter}", 0, C.CHANNEL_PASSWORD, password)
            self.call("flushChannelCreation", 0, None)
            command = self.server.expect("channelcreate")
            self.assertEqual((command["channel_password"], command["channel_flag_password"]), (sent, flag))

    def test_the_ways_to_name_the_default_channel(self):
        names = ["Lobby", "Sub/Room", ""]
        for path, hwid, name, *values in [
            (r"Lobby/Sub\/Room", "", "startConnection", "Ann", names, "secret", ""),
            ("", "", "startConnection", "Ann", [""], "secret", ""),
            ("/42", "", "startConnectionWithChannelID", "Ann", 42, "secret", ""),
            ("Lobby/Sub/Room", "box", "startConnectionEx", None, "Ann", names, 1, "secret", "", "box"),
        ]:
            with self.subTest(path):
                self.start()
                self.assertEqual(self.host.returned(name, *self.login, *values), C.ERROR_ok)
                login = self.server.admit()
                self.assertEqual((login["client_default_channel"], login["hwid"]), (path, hwid))
                self.assertEqual(login["client_default_channel_password"], commands.unescape(SECRET))
                self.doCleanups()

    def upload(self, server, name="file"):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        with open(os.path.join(folder, name), "wb") as file:
            file.write(b"abc")
        transfer = ctypes.c_uint16()
        self.assertEqual(self.call("sendFile", 1, "", name, 0, 0, folder, ctypes.byref(transfer), None), C.ERROR_ok)
        server.expect("ftinitupload", clientftfid=transfer.value)
        return transfer.value

    def announced_upload(self):
        """An upload of a small file, whose server takes the connection, the key and the file, and says nothing."""
        transfer = self.upload(self.server)
        port = self.enterContext(socket.create_server(("127.0.0.1", 0))).getsockname()[1]
        self.server.send("notifystartupload", clientftfid=transfer, serverftfid=5, ftkey="k" * 32, port=port,
                         ip="127.0.0.1", seekpos=0, proto=1)
        self.server.run_until(lambda: self.host.getTransferStatus(transfer) == C.FILETRANSFER_ACTIVE)
        return transfer

    def reconnect_elsewhere(self):
        """The handler is sent away and connects again, to another server."""
        self.server.send("notifyclientleftview", cfid=1, ctid=0, reasonid=5, reasonmsg="bye", clid=CLIENT_ID)
        self.server.run_until(lambda: self.host.getConnectionStatus(self.host.handler) == C.STATUS_DISCONNECTED)
        other = self.enterContext(Server())
        self.host.startConnection(self.host.handler, self.host.createIdentity(), "127.0.0.1", other.port, "Ann", None, "",
                                  "")
        other.admit()
        other.run_until(lambda: self.host.getConnectionStatus(self.host.handler) == C.STATUS_CONNECTION_ESTABLISHED)
        return other

    def test_a_halt_goes_to_the_server_of_the_transfer_whichever_handler_it_names(self):
        self.log_in()
        other = self.enterContext(Server())
        handler = self.host.spawnNewServerConnectionHandler(0)
        self.host.startConnection(handler, self.host.createIdentity(), "127.0.0.1", other.port, "Ann", None, "", "")
        other.admit()
        transfer = self.announced_upload()

        self.assertEqual(self.host.returned("haltTransfer", handler, transfer, 1, "halt"), C.ERROR_ok)
        self.host.requestChannelSubscribeAll(handler, "later")
        other.expect("channelsubscribeall")
        self.assertEqual([text for text in other.commands if text.startswith("ftstop")], [])
        self.server.expect("ftstop", serverftfid=5, clientftfid=transfer, delete=1, return_code="halt")

    def test_a_halt_after_the_transfers_connection_ended_tells_no_server(self):
        self.log_in()
        transfer = self.announced_upload()
        # To the new server the ID 5 may be a transfer of its own.
        other = self.reconnect_elsewhere()

        self.assertEqual(self.call("haltTransfer", transfer, 1, "halt"), C.ERROR_not_connected)
        self.assertEqual(self.call("haltTransfer", transfer, 1, None), C.ERROR_file_transfer_canceled)
        self.call("requestChannelSubscribeAll", "later")
        other.expect("channelsubscribeall")
        self.assertEqual([text for text in other.commands if text.startswith("ftstop")], [])

    def test_a_server_connected_later_cannot_end_a_transfer_of_the_one_before(self):
        endings = {}
        self.log_in(onFileTransferStatusEvent=lambda transfer, status, *_: endings.setdefault(transfer, status))
        earlier = self.upload(self.server)  # Not yet announced, and nothing of it sent.
        other = self.reconnect_elsewhere()
        later = self.upload(other, "later")

        for transfer in (earlier, later):
            other.send("notifystatusfiletransfer", clientftfid=transfer, status=C.ERROR_file_transfer_complete, msg="",
                       size=3)
        other.run_until(lambda: later in endings)
        self.assertEqual(endings, {later: C.ERROR_file_transfer_complete})
        self.assertEqual(self.host.getTransferStatus(earlier), C.FILETRANSFER_INITIALISING)

    def log_in_hearing_files(self):
        """What the host hears of transfers, file information and replies, in the order heard."""
        heard = []
        self.log_in(onFileTransferStatusEvent=lambda *event: heard.append(("status", *event[:2])),
                    onFileInfoEvent=lambda _handler, *info: heard.append(("info", info[1].decode(), info[2])),
                    onServerErrorEvent=lambda _handler, _message, code, return_code, _extra:
                        heard.append(("reply", code, return_code and return_code.decode())))
        return heard

    def start_upload(self, content):
        """An upload of a file with this content into channel 1 with the password "secret": its ID, and the
        connection on which the server has read the key."""
        folder = self.enterContext(tempfile.TemporaryDirectory())
        with open(os.path.join(folder, "file"), "wb") as file:
            file.write(content)
        transfer = ctypes.c_uint16()
        self.assertEqual(self.call("sendFile", 1, "secret", "file", 0, 0, folder, ctypes.byref(transfer), None), C.ERROR_ok)
        self.server.expect("ftinitupload", clientftfid=transfer.value)
        listener = self.enterContext(socket.create_server(("127.0.0.1", 0)))
        self.server.send("notifystartupload", clientftfid=transfer.value, serverftfid=5, ftkey="k" * 32,
                         port=listener.getsockname()[1], ip="127.0.0.1", seekpos=0, proto=1)
        self.server.run_until(lambda: select.select([listener], [], [], 0)[0])
        connection = self.enterContext(listener.accept()[0])
        connection.settimeout(10)
        key = b""
        while len(key) < 32:
            key += connection.recv(32 - len(key))
        self.assertEqual(key, b"k" * 32)
        return transfer.value, connection

    @staticmethod
    def take_the_rest(connection):
        received = b""
        while chunk := connection.recv(65536):
            received += chunk
        return received

    def upload_taken_whole(self):
        """An upload of "abc", whose server takes every byte and keeps its connection open."""
        transfer, connection = self.start_upload(b"abc")
        self.assertEqual(self.take_the_rest(connection), b"abc")
        return transfer

    def library_question(self, before=lambda: None):
        """The library's next question about the upload's file, once the server has answered what came before the
        request that opens it, and refused that."""
        opening = self.server.expect("ftgetfileinfo", cid=0)
        question = self.server.expect("ftgetfileinfo", name="/file")
        before()
        self.server.send("error", id=C.ERROR_invalid_channel_id, msg="no", return_code=opening["return_code"])
        return question

    def test_an_upload_whose_server_took_every_byte_asks_what_it_has_stored_and_the_host_hears_nothing_of_that(self):
        heard = self.log_in_hearing_files()
        transfer = self.upload_taken_whole()

        # The server has taken every byte and, as far as the client can tell, is still reading them.
        question = self.library_question()
        self.assertEqual((question["cid"], question["cpw"], question["name"]), ("1", commands.unescape(SECRET), "/file"))
        self.assertEqual(self.call("requestFileInfo", 1, "", "/other", "mine"), C.ERROR_ok)
        self.server.expect("ftgetfileinfo", name="/other")
        self.server.send("notifyfileinfo", cid=1, name="/file", size=2, datetime=9)
        self.server.send("error", id=0, msg="ok", return_code=question["return_code"])
        self.server.send("notifyfileinfo", cid=1, name="/other", size=7, datetime=9)
        self.server.send("error", id=0, msg="ok", return_code="mine")
        self.server.run_until(lambda: len(heard) == 2)
        self.assertEqual(heard, [("info", "/other", 7), ("reply", C.ERROR_ok, "mine")])

        again = self.library_question()
        self.server.send("error", id=C.ERROR_insufficient_client_permissions, msg="no", return_code=again["return_code"])
        again = self.library_question()
        self.server.send("notifyfileinfo", cid=1, name="/file", size=3, datetime=9)
        self.server.send("error", id=0, msg="ok", return_code=again["return_code"])
        self.server.run_until(lambda: len(heard) == 3)
        self.assertEqual(heard[2], ("status", transfer, C.ERROR_file_transfer_complete))

    def test_a_host_that_asks_about_the_file_of_a_waiting_upload_hears_its_own_answer(self):
        heard = self.log_in_hearing_files()
        transfer = self.upload_taken_whole()
        self.assertEqual(self.call("requestFileInfo", 1, "", "/file", "mine"), C.ERROR_ok)
        mine = self.server.expect("ftgetfileinfo", name="/file", return_code="mine")

        # The server answers in the order asked, once the upload has asked too. Its host keeps files where it likes,
        # and names them so.
        def answer_the_host():
            self.server.send("notifyfileinfo", cid=1, name="/file", size=2, datetime=9)
            self.server.send("error", id=0, msg="ok", return_code=mine["return_code"])

        question = self.library_question(answer_the_host)
        self.server.send("notifyfileinfo", cid=1, name="/store/4f2a", size=2, datetime=9)
        self.server.send("error", id=0, msg="ok", return_code=question["return_code"])
        question = self.library_question()
        self.server.send("notifyfileinfo", cid=1, name="/store/4f2a", size=3, datetime=9)
        self.server.send("error", id=0, msg="ok", return_code=question["return_code"])
        self.server.run_until(lambda: len(heard) == 3)
        self.assertEqual([event for event in heard if event[0] != "status"],
                         [("info", "/file", 2), ("reply", C.ERROR_ok, "mine")])
        self.assertIn(("status", transfer, C.ERROR_file_transfer_complete), heard)

    def test_every_answer_reaches_the_host_and_a_refused_question_completes_no_upload(self):
        heard = self.log_in_hearing_files()
        transfer = self.upload_taken_whole()
        # A server replies to a request that succeeds only if it has a return code, and this one's host stores
        # uploads under other names. Its answers to the host tell the whole size of the upload, but not of its file.
        for return_code in (None, ""):
            self.assertEqual(self.call("requestFileInfo", 1, "", "/file", return_code), C.ERROR_ok)
        is_question = lambda text: text.startswith("ftgetfileinfo cid=1") and "return_code=__" in text
        self.server.run_until(lambda: any(map(is_question, self.server.commands)))
        self.assertEqual(self.call("requestFileInfo", 1, "", "/file", None), C.ERROR_ok)
        of_host = lambda: [text for text in self.server.commands if text.startswith("ftget") and "=__" not in text]
        self.server.run_until(lambda: len(of_host()) == 3)

        # Busy, it answers them all in one go, in the order asked.
        for text in [text for text in self.server.commands if text.startswith("ftgetfileinfo")]:
            request = commands.parse(text).sets[0]
            if request.get("return_code", "").startswith("__"):
                refusal = C.ERROR_invalid_channel_id if request["cid"] == "0" else C.ERROR_file_not_found
                self.server.send("error", id=refusal, msg="no", return_code=request["return_code"])
            else:
                self.server.send("notifyfileinfo", cid=1, name="/file", size=3, datetime=9)
        self.server.run_until(lambda: len(heard) == 3)
        with self.assertRaises(TimeoutError):  # Nothing else comes.
            self.server.run_until(lambda: len(heard) > 3, patience=1)
        self.assertEqual(heard, [("info", "/file", 3)] * 3)
        self.assertEqual(self.host.getTransferStatus(transfer), C.FILETRANSFER_ACTIVE)

    def test_an_upload_sent_away_while_sending_completes_when_its_server_takes_the_rest_and_closes(self):
        heard = self.log_in_hearing_files()
        content = os.urandom(3_000_000)
        transfer, connection = self.start_upload(content)
        received = connection.recv(100_000)
        other = self.reconnect_elsewhere()
        self.assertLess(self.host.getTransferFileSizeDone(transfer), len(content))  # So it was still sending.
        self.assertEqual(received + self.take_the_rest(connection), content)
        with self.assertRaises(TimeoutError):  # It has acknowledged every byte, and stores them.
            other.run_until(lambda: heard, patience=0.5)
        connection.close()
        other.run_until(lambda: heard)
        self.assertEqual(heard, [("status", transfer, C.ERROR_file_transfer_complete)])

    def test_a_transfer_asked_for_on_one_connection_is_never_requested_on_the_next(self):
        # The host is preloaded with a shim that holds the opening of these files until their gate goes.
        endings = {}
        self.log_in(onFileTransferStatusEvent=lambda transfer, status, *_: endings.setdefault(transfer, status))
        folder = self.enterContext(tempfile.TemporaryDirectory())
        name = "slow-to-open"
        for ending in ("", ".gate"):
            with open(os.path.join(folder, name + ending), "wb") as file:
                file.write(b"abc")
        transfers = {}
        for function, options in (("sendFile", (0, 0)), ("requestFile", (0, 1))):
            transfer = ctypes.c_uint16()
            self.assertEqual(self.call(function, 1, "secret", name, *options, folder, ctypes.byref(transfer), None),
                             C.ERROR_ok)
            transfers[transfer.value] = function
        other = self.reconnect_elsewhere()
        os.remove(os.path.join(folder, name + ".gate"))

        requests = lambda: [text for text in other.commands if text.startswith("ftinit")]
        other.run_until(lambda: len(endings) == 2 or requests())
        self.assertEqual(requests(), [])
        self.assertEqual(endings, dict.fromkeys(transfers, C.ERROR_not_connected))
        self.call("requestChannelSubscribeAll", "later")
        other.expect("channelsubscribeall")
        self.assertEqual(requests(), [])
        with open(os.path.join(folder, name), "rb") as file:
            self.assertEqual(file.read(), b"abc")


if __name__ == "__main__":
    unittest.main()
