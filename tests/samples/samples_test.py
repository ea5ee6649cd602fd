"""The sample programs, with piped input and the Python client."""

import re
import socket
import stat
import tempfile
import unittest
from pathlib import Path

from peer.client import Refused
from samples.sample import Sample

NOT_LOGGED_IN, INVALID_SERVER_PASSWORD, INVALID_PARAMETER_SIZE, PERMISSION_ERROR = 518, 1028, 1541, 2572


class Samples(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.key_file = self.folder / "keypair_9987.txt"

    def start(self, name, **environment):
        return self.enterContext(Sample(name, self.folder, **environment))

    def assert_refused(self, code, function, *arguments, **parameters):
        with self.assertRaises(Refused) as refusal:
            function(*arguments, **parameters)
        self.assertEqual(refusal.exception.code, code)

    def assert_printed(self, sample, *texts):
        """In this order."""
        rest = sample.output
        for text in texts:
            self.assertIn(text, rest)
            rest = rest.partition(text)[2]

    def end_with(self, client, sample, text):
        """Stops the sample under a client, which confirms its dismissal."""
        with client:
            sample.type(text)
            client.expect("notifyclientleftview", clid=client.client_id)
        self.assertEqual(sample.finish(), 0)

    def test_basic(self):
        sample = self.start("basic", ZVX_SAMPLE_PASSWORD="wombat")
        self.assert_refused(INVALID_SERVER_PASSWORD, sample.log_in, "Mallory")
        alice = sample.log_in("Alice", "wombat")
        self.assertEqual(alice.expect("channellist")["channel_codec_quality"], "10")
        alice.request("channelcreate", channel_name="Tent")
        self.end_with(alice, sample, "\n")

        me = alice.client_id
        self.assert_printed(
            sample,
            "Server lib version: 1.0.0",
            "Could not open file 'keypair_9987.txt' for reading keypair\n",
            "Channel 1 created by 0 on virtual server 1\n",
            "Channel 1 edited by 0 on virtual server 1\n",
            "\n--- Press Return to shutdown server and exit ---\n",
            f"Client {me} joined channel 1 on virtual server 1\n",
            f"Client {me} moved from channel 1 to channel 2 on virtual server 1\n",
            f"Client {me} left channel 2 on virtual server 1\n",
        )
        self.assertEqual(stat.S_IMODE(self.key_file.stat().st_mode), 0o600)
        self.assertNotIn(self.key_file.read_text(), sample.output)

    def test_later_runs_keep_the_identity(self):
        keys = set()
        for name in "basic", "basic", "permissions", "console", "creation_params":
            sample = self.start(name)
            alice = sample.log_in("Alice")
            keys.add(alice.server_omega)
            self.end_with(alice, sample, "q")
        self.assertEqual(len(keys), 1)

    def test_a_key_pair_that_cannot_be_saved_is_a_failure(self):
        self.key_file.mkdir()
        for name in "basic", "console":
            sample = self.start(name)
            self.assertEqual(sample.finish(), 1)
            self.assert_printed(sample, "Error reading keypair", "Could not open file 'keypair_9987.txt' for writing")

    def test_console_menu_until_the_end_of_input(self):
        sample = self.start("console")
        self.assertEqual(sample.finish("lnnN\nDen\nr2\nAttic\nd3\nd3\ndx\ncC9988\n4\nSecond\nE2\n5\nvS2\nS2\n"), 0)
        self.assert_printed(
            sample,
            "Server running\n",
            "Create virtual server with 8 slots\n",
            "[d] - Delete channel on virtual server 1\n[r] - Rename channel",
            "List of clients on virtual server 1:\nNo clients\n\n",
            "\nCreated channel: 4\n\n",
            "Renamed channel 2\n\n",
            "Channel 3 deleted by 0 on virtual server 1\n",
            "Error deleting channel: invalid channelID\n\n",
            "Invalid input. Please enter a number.\n\n",
            "Enter new capacity of virtual server (currently 4): ",
            'ID=1  NAME="ZVX SDK Test Server"  CAPACITY=8  Unique Identifier="',
            'ID=2  NAME="Second"  CAPACITY=5',
            "Error stopping virtual server: 1033\n\n",
            "\nShutting down server...\n",
        )
        self.assertCountEqual(re.findall(r"^\d - (.*)", sample.output, re.M), ["Default Channel", "Attic", "Den"])
        self.assertTrue((self.folder / "keypair_9988.txt").exists())

    def test_console_with_clients(self):
        sample = self.start("console")
        self.assert_refused(NOT_LOGGED_IN, sample.log_in, "BlockMe")
        client = sample.log_in("BlockMeNot")
        sample.type(f"nlm{client.client_id}\n2\n")
        client.expect("notifyclientmoved", ctid=2)
        client.request("sendtextmessage", targetmode=2, msg="%s")
        client.request("sendtextmessage", targetmode=3, msg="all")
        self.end_with(client, sample, "q")
        self.assert_printed(
            sample,
            "Client 'BlockMe' joined channel 1 on virtual server 1\nBlocking bad client!\n",
            f"{client.client_id} - BlockMeNot\n",
            "Text message in channel 'Channel_1' by BlockMeNot: %s\n",
            "Text message in server chat by BlockMeNot: all\n",
        )
        self.assert_printed(sample, f"Client {client.client_id} moved to channel 2\n")

    def test_creation_params(self):
        sample = self.start("creation_params")
        self.assertEqual(sample.finish("nrcC9988\n4\nSecond\nvq"), 0)
        self.assert_printed(
            sample,
            "No User-Logging will take place",
            "[d] - Delete channel on virtual server 1\n\n[C]",
            "\nCreated channel: 11\n\n",
            "Error during createVirtualServer2: 1024\n",
            'ID=1  NAME="Zentravox3 SDK Server"  CAPACITY=8',
        )
        channels = [f"{n} - channel {n}" for n in range(1, 11)] + ["11 - Channel_11"]
        self.assertCountEqual(re.findall(r"^\d+ - .*", sample.output, re.M), channels)
        self.assertFalse(self.key_file.exists())

    def test_permissions(self):
        sample = self.start("permissions")
        admin = sample.log_in("admin")
        me = admin.client_id
        self.assert_refused(PERMISSION_ERROR, admin.request, "channelcreate", channel_name="Den")
        self.assert_refused(PERMISSION_ERROR, admin.request, "sendtextmessage", targetmode=3, msg="hi")
        self.assert_refused(PERMISSION_ERROR, admin.request, "clientkick", clid=me, reasonid=5, reasonmsg="why")
        self.assert_refused(PERMISSION_ERROR, admin.request, "clientupdate", client_nickname="Admin")
        admin.request("clientupdate", client_nickname="admins")
        self.assert_refused(PERMISSION_ERROR, admin.request, "channeledit", cid=1, channel_name="admin")
        admin.request("channelcreate", channel_name="Den")
        self.end_with(admin, sample, "\n")
        self.assert_printed(
            sample,
            f"onPermClientCanConnect\n\tserverID=1\n\tclientChannel=1\n\tclientClientID={me}\n\tclientIdent=",
            "onPermChannelCreate\n\tserverID=1\n\tparentChannelID=0\n\tclientChannel=1\n",
            "\tclientNickname=admin\nonPermSendTextMessage\n",
            "\ttargetMode=3\n\ttargetClientOrChannel=0\n\ttextMessage=hi\n",
            f"\ttoKickCount=1\n\ttoKickClientsChannel=1\n\ttoKickClientsClientID={me}\n",
            "\ttoKickClientsNickname=admin\n\treasonText=why\n",
            "\titem=1 itemIsValid=1 current=admin\n\titem=1 proposedIsSet=1 proposed=Admin\nonPermClientUpdate\n",
            "\titem=0 itemIsValid=1 current=\n\titem=0 proposedIsSet=1 proposed=Den\n",
        )

    def test_filetransfer(self):
        sample = self.start("filetransfer")
        client = sample.log_in("Alice")
        here = {"cid": 1, "cpw": ""}
        upload = here | {"clientftfid": 7, "size": 5, "overwrite": 0, "resume": 0}

        client.request("ftinitupload", name="/letter.doc", **upload)
        key = client.expect("notifystartupload", port=30033)["ftkey"]
        with socket.create_connection(("127.0.0.1", sample.port(30033))) as connection:
            connection.sendall(key.encode() + b"hello")
        sample.wait_for("status: 2065, msg: file transfer complete, remoteFileSize: 5, bytes: 5, isSender: 0\n")
        self.assertEqual((self.folder / "sdk_files/myvs_1/mychan_1/letter.doc.example").read_text(), "hello")

        for name, status in ("/notes.txt", PERMISSION_ERROR), ("/" + "a" * 499 + ".doc", INVALID_PARAMETER_SIZE):
            client.request("ftinitupload", name=name, **upload)
            client.expect("notifystatusfiletransfer", status=status)
        more_names = {"name": "/b.txt"}, {"name": "/c"}
        self.assert_refused(PERMISSION_ERROR, client.request, "ftdeletefile", *more_names, name="/a", **here)
        client.request("ftrenamefile", oldname="/letter.doc", newname="/kept", **here)
        self.end_with(client, sample, "\n")
        self.assert_printed(
            sample,
            "onTransformFilePath filename: , action: FT_INIT_SERVER\n",
            "permFileTransferInitUpload filename: /letter.doc, size: 5, channel: 1, overwrite: 0, resume: 0\n",
            "permFileTransferDeleteFile channel: 1\n  name:/a\n  name:/b.txt\n"
            "permFileTransferRenameFile oldname: /letter.doc, old channel: 1 new name: /kept\n",
        )


if __name__ == "__main__":
    unittest.main()
