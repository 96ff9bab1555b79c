#!/usr/bin/env python3
"""Something else on TCP 3050 for the scan's server column, bound to one
address until killed: "silent" accepts every connection and never answers
(nor closes); "http" is a small web server that answers any request line
with 400. Nothing leaves its address."""
import argparse
import http.server
import socket
import threading


def silent(address):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, 3050))
    listener.listen(64)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)  # read nothing, say nothing, keep it open


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("address")
    parser.add_argument("mode", choices=["silent", "http"])
    args = parser.parse_args()
    if args.mode == "silent":
        silent(args.address)
    else:
        http.server.ThreadingHTTPServer((args.address, 3050), http.server.SimpleHTTPRequestHandler).serve_forever()


if __name__ == "__main__":
    threading.excepthook = lambda _: None
    main()
