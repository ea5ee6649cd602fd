"""A second implementation of the protocol, which shares no code with the libraries and so can judge them.

wire      the bytes of a datagram
keys      key derivation and the protection of packets
quicklz   the compression of long commands
commands  the text of a command
link      one end of a connection over a real socket
ed25519   signatures, key agreement and certificate chains
identity  the long-term key of a client or a server
client    a whole client: it logs in, and sends commands and voice
"""
