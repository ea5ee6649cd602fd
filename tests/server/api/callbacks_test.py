"""What the host is asked and told when the Python client uses the real library."""

import ctypes
import queue
import socket
import time
import unittest
from unittest.mock import ANY

import numpy

from peer.client import Client, Refused
from peer.link import PATIENCE
from peer.wire import Voice
from server.api.host import CALLBACKS, C, Failed, Host

OWN_CODE = 0x7777


def plain(value):
    """A callback's argument in a form that outlives the call: a client as a tuple, a change as what it proposes."""
    if isinstance(value, bytes):
        return value.decode()
    if not hasattr(value, "contents"):
        return value
    record = value.contents
    if hasattr(record, "items"):
        return {i: (plain(x.current), plain(x.proposed)) for i, x in enumerate(record.items) if x.proposedIsSet}
    if hasattr(record, "nickname"):
        return record.clientID, record.channel, plain(record.ident), plain(record.nickname)
    return record.value


class Test(unittest.TestCase):
    def start(self, *recorded, **callbacks):
        """The recorded callbacks go into `self.calls`, and refuse if they are in `self.refusing`."""
        self.calls, self.refusing = queue.Queue(), set()

        def recorder(name):
            def record(*arguments):
                self.calls.put((name, *map(plain, arguments)))
                return OWN_CODE if name in self.refusing else C.ERROR_ok

            return record

        self.host = self.enterContext(Host(**{name: recorder(name) for name in recorded}, **callbacks))
        self.server = self.host.start_server()
        return self.host, self.server

    def take_calls(self):
        return [self.calls.get() for _ in range(self.calls.qsize())]

    def assert_error(self, code, function, *arguments, **parameters):
        with self.assertRaises((Failed, Refused)) as failure:
            function(*arguments, **parameters)
        self.assertEqual(failure.exception.code, code)

    def info(self, client, nickname, channel=1):
        identifier = self.host.getClientVariableAsString(self.server, client.client_id, C.CLIENT_UNIQUE_IDENTIFIER)
        return client.client_id, channel, identifier, nickname


class Permissions(Test):
    def test_each_question_names_the_facts_and_can_refuse(self):
        questions = [name for name in CALLBACKS if name.startswith("onPerm")]
        host, server = self.start(*questions)
        room, attic = host.create_channel(server, "Room", description="Cosy"), host.create_channel(server, "Attic")
        alice, bob = host.log_in(server, "Alice"), host.log_in(server, "Bobby")
        host.clientMove(server, room, [bob.client_id])
        self.assertEqual([call[0] for call in self.take_calls()], ["onPermClientCanConnect"] * 2)

        a, b = self.info(alice, "Alice"), self.info(bob, "Bobby", room)
        b_in_lobby = self.info(bob, "Bobby")
        cases = [
            ("ClientCanGetChannelDescription", "channelgetdescription", dict(cid=room), [a]),
            ("ChannelSubscribe", "channelsubscribe", dict(cid=room), [a, room]),
            ("SendTextMessage", "sendtextmessage", dict(targetmode=1, target=b[0], msg="hi"), [a, 1, b[0], "hi"]),
            ("SendTextMessage", "sendtextmessage", dict(targetmode=2, msg="hi"), [a, 2, 1, "hi"]),
            ("SendTextMessage", "sendtextmessage", dict(targetmode=3, target=7, msg="hi"), [a, 3, 0, "hi"]),
            ("ServerRequestConnectionInfo", "serverrequestconnectioninfo", {}, [a]),
            ("SendConnectionInfo", "getconnectioninfo", dict(clid=a[0]), [a, 1, a]),
            ("ClientKickFromChannel", "clientkick", dict(clid=b[0], reasonid=4, reasonmsg="out"), [a, 1, b, "out"]),
            ("ClientMove", "clientmove", dict(clid=b[0], cid=room), [a, 1, b_in_lobby, room, ""]),
            ("ClientKickFromServer", "clientkick", dict(clid=b[0], reasonid=5, reasonmsg="bye"), [a, 1, b, "bye"]),
            ("ChannelMove", "channelmove", dict(cid=attic, cpid=room, order=0), [a, attic, room]),
            ("ChannelEdit", "channeledit", dict(cid=room, channel_description="Bare", channel_password="x"),
             [a, room, {C.CHANNEL_DESCRIPTION: ("Cosy", "Bare"), C.CHANNEL_FLAG_PASSWORD: ("0", "1")}]),
            ("ChannelDelete", "channeldelete", dict(cid=attic, force=0), [a, attic]),
            ("ChannelCreate", "channelcreate", dict(cpid=room, channel_name="Den", channel_flag_permanent=1),
             [a, room, {C.CHANNEL_NAME: ("", "Den"), C.CHANNEL_FLAG_PERMANENT: ("0", "1"),
                        C.CHANNEL_UNIQUE_IDENTIFIER: ANY}]),
            ("ClientUpdate", "clientupdate", dict(client_nickname="Alicia"),
             [a[0], {C.CLIENT_NICKNAME: ("Alice", "Alicia")}]),
        ]
        for question, command, parameters, facts in cases:
            with self.subTest(question):
                self.refusing = {f"onPerm{question}"}
                self.assert_error(OWN_CODE, alice.request, command, **parameters)
                self.refusing = set()
                alice.request(command, **parameters)
                # The second question finds all as the first did, so the refusal has changed nothing.
                self.assertEqual(self.take_calls(), [(f"onPerm{question}", server, *facts)] * 2)

        self.refusing = {"onPermClientCanConnect"}
        self.assert_error(OWN_CODE, host.log_in, server, "Carol")
        self.assertEqual({f"onPerm{case[0]}" for case in cases} | self.refusing, set(questions))

    def test_the_host_can_withhold_an_address(self):
        def decide(server, client, may_view, target):
            may_view[0] = client.contents.nickname == b"Alice"
            return C.ERROR_ok

        host, server = self.start(onPermSendConnectionInfo=decide)
        alice, bob = host.log_in(server, "Alice"), host.log_in(server, "Bobby")
        alice.request("getconnectioninfo", clid=bob.client_id)
        answer = alice.expect("notifyconnectioninfo")
        address = answer["connection_client_ip"], int(answer["connection_client_port"])
        self.assertEqual(address, bob.socket.getsockname())
        bob.request("getconnectioninfo", clid=alice.client_id)
        self.assertNotIn("127.0.0.1", str(bob.expect("notifyconnectioninfo")))

    def test_the_hosts_password_checks_replace_the_librarys(self):
        host, server = self.start("onServerPasswordCheck", "onChannelPasswordCheck")
        room = host.create_channel(server, "Room", password="secret")
        alice = host.log_in(server, "Alice", client_server_password="ticket")
        self.assertEqual(self.take_calls()[0], ("onServerPasswordCheck", server, self.info(alice, "Alice"), "ticket"))

        self.refusing = {"onServerPasswordCheck", "onChannelPasswordCheck"}
        self.assert_error(OWN_CODE, alice.request, "clientmove", clid=alice.client_id, cid=room, cpw="key")
        question = "onChannelPasswordCheck", server, self.info(alice, "Alice"), room, "key"
        self.assertEqual(self.take_calls(), [question])
        self.assert_error(OWN_CODE, host.log_in, server, "Bobby")
        self.refusing = set()
        alice.request("clientmove", clid=alice.client_id, cid=room, cpw="wrong")

    def test_a_hash_that_fills_its_buffer_is_cut(self):
        def fill(server, plaintext, buffer, size):
            ctypes.memset(buffer, plaintext[0] if plaintext else 0, size)
            return OWN_CODE if plaintext == b"weak" else C.ERROR_ok

        host, server = self.start(onHashPassword=fill)
        host.setVirtualServerVariableAsString(server, C.VIRTUALSERVER_PASSWORD, "x")
        host.flushVirtualServerVariable(server)
        host.setVirtualServerVariableAsString(server, C.VIRTUALSERVER_PASSWORD, "weak")
        self.assert_error(OWN_CODE, host.flushVirtualServerVariable, server)
        self.assert_error(C.ERROR_invalid_server_password, host.log_in, server, "Bobby")
        host.log_in(server, "Alice", client_server_password="x" * 127)

    def test_a_record_outlasts_the_client_that_the_host_kicks(self):
        def kick(server, client, *_):
            self.host.clientsKickFromServer(server, [client.contents.clientID], None, 1)
            self.calls.put(plain(client))
            return C.ERROR_ok

        host, server = self.start(onPermSendTextMessage=kick)
        alice = host.log_in(server, "Alice whose name is long")
        before = self.info(alice, "Alice whose name is long")
        alice.send("sendtextmessage", targetmode=3, msg="last words")
        alice.expect("notifyclientleftview", reasonid=C.REASON_KICK_SERVER)
        self.assertEqual(self.calls.get(timeout=PATIENCE), before)

    def test_a_disabled_command_is_unknown(self):
        host, server = self.start()
        host.disableClientCommand(C.COMMAND_GROUP_TEXT_MESSAGE)
        self.assert_error(C.ERROR_ok_0x0003, host.disableClientCommand, C.COMMAND_GROUP_TEXT_MESSAGE)
        self.assert_error(C.ERROR_invalid_parameter, host.disableClientCommand, C.COMMAND_GROUP_FILE_TRANSFER + 1)
        alice = host.log_in(server, "Alice")
        self.assert_error(C.ERROR_command_not_found, alice.request, "sendtextmessage", targetmode=3, msg="x")


class Events(Test):
    def test_a_visit_is_reported_in_order(self):
        kinds = "ClientConnected ClientDisconnected ClientMoved ChannelCreated ChannelEdited ChannelDeleted"
        kinds += " ServerTextMessage ChannelTextMessage"
        host, server = self.start(*(f"on{kind}Event" for kind in kinds.split()))
        alice = host.log_in(server, "Alice")
        alice.request("channelcreate", channel_name="Tent")
        alice.request("channeledit", cid=2, channel_topic="Camping")
        alice.request("sendtextmessage", targetmode=2, msg="here")
        alice.request("sendtextmessage", targetmode=3, msg="everywhere")
        alice.request("clientmove", clid=alice.client_id, cid=1)
        host.clientsKickFromServer(server, [alice.client_id], "Enough", 1)
        alice.expect("notifyclientleftview", reasonmsg="Enough")

        me = alice.client_id
        self.assertEqual(self.take_calls(), [
            ("onChannelCreatedEvent", server, 0, 1),
            ("onClientConnectedEvent", server, me, 1, C.ERROR_ok),
            ("onChannelCreatedEvent", server, me, 2),
            ("onClientMovedEvent", server, me, 1, 2),
            ("onChannelEditedEvent", server, me, 2),
            ("onChannelTextMessageEvent", server, me, 2, "here"),
            ("onServerTextMessageEvent", server, me, "everywhere"),
            ("onClientMovedEvent", server, me, 2, 1),
            ("onChannelDeletedEvent", server, 0, 2),
            ("onClientDisconnectedEvent", server, me, 1),
        ])

    def test_the_tick_deletes_a_channel_whose_delay_is_over(self):
        host, server = self.start("onChannelDeletedEvent")
        tent = host.create_channel(server, "Tent", flag_permanent=0, delete_delay=1)
        self.assertEqual(self.calls.get(timeout=PATIENCE), ("onChannelDeletedEvent", server, 0, tent))

    def test_the_datagram_hooks_can_add_an_encryption(self):
        def invert(data, size):
            ctypes.memmove(data[0], inverted(ctypes.string_at(data[0], size[0])), size[0])

        def inverted(datagram):
            return bytes(byte ^ 0xFF for byte in datagram)

        class Inverting_Socket(socket.socket):
            def sendto(self, datagram, peer):
                return super().sendto(inverted(datagram), peer)

            def recvfrom(self, size):
                datagram, sender = super().recvfrom(size)
                return inverted(datagram), sender

        host, server = self.start(onIncomingPacketEvent=invert, onOutgoingPacketEvent=invert)
        with Client(host.address(server)) as alice:
            alice.socket = Inverting_Socket(fileno=alice.socket.detach())
            alice.log_in("Alice")
            host.clientsKickFromServer(server, [alice.client_id], None, 1)
            alice.expect("notifyclientleftview")

    def test_a_callback_of_any_thread_can_stop_its_server(self):
        for kind in "ServerTextMessage", "ClientStartTalking", "VoiceData", "IncomingPacket":
            callback, armed = f"on{kind}Event", []

            def stop(*_):
                if armed and armed.pop():
                    host.stopVirtualServer(server)

            with self.subTest(callback), Host(**{"onVoiceDataEvent": lambda *_: None, callback: stop}) as host:
                server = host.start_server()
                alice = host.log_in(server, "Alice")
                armed.append(True)
                alice.send_voice(Voice(opus_tone(1)[0]))
                alice.send("sendtextmessage", targetmode=3, msg="stop")
                alice.expect("notifyclientleftview", reasonid=C.REASON_CLIENT_DISCONNECT_SERVER_SHUTDOWN)
                self.assertEqual(host.getVirtualServerList(), [])


class Clients(Test):
    def test_the_host_finds_edits_moves_and_kicks_clients(self):
        host, server = self.start()
        room = host.create_channel(server, "Room")
        alice, bob = host.log_in(server, "Alice"), host.log_in(server, "Bobby")
        a, b, absent = alice.client_id, bob.client_id, 999
        self.assertCountEqual(host.getClientList(server), [a, b])
        self.assertEqual(host.getClientIDSfromUIDS(server, ["nobody", self.info(bob, "Bobby")[2]]), [b])

        host.setClientVariableAsString(server, a, C.CLIENT_NICKNAME, "Alicia")
        host.setClientVariableAsInt(server, a, C.CLIENT_INPUT_MUTED, 1)
        host.setClientVariableAsUInt64(server, a, C.CLIENT_META_DATA, 2**40)
        self.assert_error(C.ERROR_invalid_client_id, host.setClientVariableAsInt, server, b, C.CLIENT_INPUT_MUTED, 1)
        host.flushClientVariable(server, a)
        bob.expect("notifyclientupdated", clid=a, client_nickname="Alicia")
        self.assertEqual(host.getClientVariableAsInt(server, a, C.CLIENT_INPUT_MUTED), 1)
        self.assertEqual(host.getClientVariableAsUInt64(server, a, C.CLIENT_META_DATA), 2**40)
        self.assert_error(C.ERROR_invalid_parameter, host.getClientVariableAsInt, server, a, -1)

        self.assert_error(C.ERROR_invalid_channel_id, host.clientMove, server, absent, [a])
        self.assert_error(C.ERROR_invalid_client_id, host.clientMove, server, room, [])
        host.clientMove(server, room, [a])
        self.assertEqual((host.getChannelOfClient(server, a), host.getChannelClientList(server, room)), (room, [a]))
        self.assert_error(C.ERROR_channel_not_empty, host.channelDelete, server, room, 0)
        host.channelDelete(server, room, 1)
        self.assertEqual(host.getChannelOfClient(server, a), 1)

        host.setClientWhisperList(server, a, None, [b] * 255)
        self.assert_error(C.ERROR_invalid_parameter_size, host.setClientWhisperList, server, a, None, [b] * 256)
        self.assert_error(C.ERROR_invalid_parameter_size, host.setClientWhisperList, server, a, [1] * 256, None)

        self.assert_error(C.ERROR_invalid_client_id, host.clientsKickFromServer, server, [absent, b], "Out", 1)
        self.assertIn(b, host.getClientList(server))
        host.clientsKickFromServer(server, [absent, b], "Out", 0)
        bob.expect("notifyclientleftview", clid=b)
        self.assertEqual(host.getClientList(server), [a])

    def test_traffic_is_counted_by_direction(self):
        host, server = self.start()
        with Client(host.address(server)) as alice:
            alice.log_in("Alice")

            def figure(name):
                return host.getVirtualServerConnectionVariableAsUInt64(server, getattr(C, f"CONNECTION_{name}_TOTAL"))

            for _ in range(40):
                alice.send("nonsense", padding="x" * 4000)
                alice.expect("error")
            alice.run_until(lambda: figure("BYTES_RECEIVED") > 40 * 4000 > figure("BYTES_SENT"))
            alice.run_until(lambda: figure("BANDWIDTH_RECEIVED_LAST_MINUTE") > figure("BANDWIDTH_SENT_LAST_MINUTE"))
            sent = host.getVirtualServerConnectionVariableAsDouble(server, C.CONNECTION_PACKETS_SENT_TOTAL)
            self.assertGreater(sent, 40)
            self.assert_error(C.ERROR_invalid_parameter, figure, "PACKETLOSS")
            host.clientsKickFromServer(server, [alice.client_id], None, 1)
            alice.expect("notifyclientleftview")


def opus_tone(frames, hertz=440):
    """Frames of 20 ms, encoded by libopus."""
    opus, application_audio = ctypes.CDLL("libopus.so.0"), 2049
    encoder = ctypes.create_string_buffer(opus.opus_encoder_get_size(1))
    opus.opus_encoder_init(encoder, 48000, 1, application_audio)
    tone = (8000 * numpy.sin(numpy.arange(960 * frames) * 2 * numpy.pi * hertz / 48000)).astype(numpy.int16)
    packet = ctypes.create_string_buffer(400)
    lengths = (opus.opus_encode(encoder, frame.tobytes(), 960, packet, 400) for frame in numpy.split(tone, frames))
    return [packet.raw[:length] for length in lengths]


class Voices(Test):
    def talk(self, client, frames):
        """Sends in real time but well ahead, so that a busy machine tears no gap into the spurt."""
        lead, start = 40, time.monotonic()
        for number, frame in enumerate(opus_tone(frames) + [b""]):
            time.sleep(max(0, start + 0.02 * (number - lead) - time.monotonic()))
            client.send_voice(Voice(frame, number))
        return start

    def test_a_tone_reaches_the_host_fifty_times_a_second_between_one_start_and_one_stop(self):
        def hear(server, client, data, size, rate):
            self.calls.put(("voice", server, client, size, rate, ctypes.string_at(data, size)))

        host, server = self.start("onClientStartTalkingEvent", "onClientStopTalkingEvent", onVoiceDataEvent=hear)
        alice = host.log_in(server, "Alice")
        start = self.talk(alice, 75)
        stop = "onClientStopTalkingEvent", server, alice.client_id
        calls = list(iter(lambda: self.calls.get(timeout=PATIENCE), stop))
        seconds = time.monotonic() - start

        self.assertEqual(calls.pop(0), ("onClientStartTalkingEvent", server, alice.client_id))
        self.assertEqual({call[:5] for call in calls}, {("voice", server, alice.client_id, 1920, 48000)})
        self.assertGreaterEqual(len(calls), 70)
        self.assertLessEqual(len(calls) / seconds, 51)  # The exact pace is tested with a clock that stands still.
        sound = numpy.frombuffer(b"".join(call[5] for call in calls), numpy.int16)
        self.assertAlmostEqual(numpy.abs(numpy.fft.rfft(sound)).argmax() * 48000 / len(sound), 440, delta=2)
        host.close()
        self.assertEqual(self.take_calls(), [])

    def test_talking_is_not_reported_to_a_host_that_wants_no_voice(self):
        host, server = self.start("onClientStartTalkingEvent", "onClientStopTalkingEvent")
        alice, bob = host.log_in(server, "Alice"), host.log_in(server, "Bobby")
        self.talk(alice, 1)
        bob.next_voice()
        host.close()
        self.assertEqual(self.take_calls(), [])


if __name__ == "__main__":
    unittest.main()
