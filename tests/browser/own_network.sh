#!/bin/sh
# Runs a command in a network of its own, whose only device is the loopback device, so that a browser has one way to
# the server and its connectivity checks cannot move a connection to another. Where that is not allowed, the command
# runs here.
if unshare -n true 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' - "$@"
fi
exec "$@"
