#!/usr/bin/env python3
"""A stand-in NetBIOS host for the scan tests, bound to one address:
answers node status queries on UDP 137 the way MODE says, and with
--tcp listens on TCP 3050. Runs until killed; nothing leaves its address.

Modes: good (a well-formed reply), count255 (claims 255 names, carries one),
twobytes (a two-byte datagram), toolong (more than 500 bytes), silent."""
import argparse
import socket
import struct
import threading


def reply(names, mac=b"\x02\x51\x00\x00\x00\x20", count=None):
    head = bytes([0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x20]) + b"CK" + b"A" * 30 + b"\x00"
    body = b""
    for name, suffix, group in names:
        body += name.ljust(15, b" ") + bytes([suffix, 0x84 if group else 0x04, 0])
    body += mac + b"\x00" * 40
    n = len(names) if count is None else count
    return head + b"\x00\x21\x00\x01" + b"\x00" * 4 + struct.pack(">H", len(body) + 1) + bytes([n]) + body


# Windows-1250 bytes: "ŁÓDŹ".
GOOD = reply([(b"CRAFTED", 0x20, False), (b"\xa3\xd3D\x8f", 0x03, False), (b"PRACOWNIA", 0x00, True)])
ANSWERS = {
    "good": GOOD,
    "count255": reply([(b"OBCIETY", 0x20, False)], count=255)[:-46],
    "twobytes": b"\x21\x00",
    "toolong": reply([(b"DLUGI%02d" % i, 0x20, False) for i in range(25)]),
}


def serve_tcp(address):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, 3050))
    listener.listen(64)
    while True:
        connection, _ = listener.accept()
        connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("address")
    parser.add_argument("mode", choices=sorted(ANSWERS) + ["silent"])
    parser.add_argument("--tcp", action="store_true")
    args = parser.parse_args()
    if args.tcp:
        threading.Thread(target=serve_tcp, args=(args.address,), daemon=True).start()
    if args.mode == "silent":
        threading.Event().wait()
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind((args.address, 137))
    while True:
        data, sender = udp.recvfrom(2048)
        # Only node status queries: type NBSTAT after the encoded name.
        if len(data) >= 50 and data[46:48] == b"\x00\x21":
            udp.sendto(ANSWERS[args.mode], sender)


if __name__ == "__main__":
    main()
