#!/bin/sh
# Runs a command in a network of its own, whose only way is the loopback device, so that a browser has one way to the
# server and its connectivity checks cannot move a connection to another. Chromium gathers no IPv6 candidate on the
# loopback device, so where the kernel allows it a pair of virtual Ethernet devices gives it an IPv6 address of
# another device, and ZVX_IPV6_BROWSERS says so; datagrams between the network's own addresses still go by loopback.
# Where a network of its own is not allowed, the command runs here.
if unshare -n true 2>/dev/null; then
    exec unshare -n sh -c '
        ip link set lo up || exit
        { ip link add zvx0 type veth peer name zvx1 && ip link set zvx0 up && ip link set zvx1 up &&
            ip -6 addr add 2001:db8:5::1/64 dev zvx0 nodad && export ZVX_IPV6_BROWSERS=1; } 2>/dev/null
        exec "$@"' - "$@"
fi
exec "$@"
