#!/usr/bin/python3
"""A TCP proxy on 127.0.0.1 that cuts every connection after a number of bytes, or a plain relay.

    cutting_proxy.py --target PORT [--port PORT] [--seed N --min BYTES --max BYTES]

Prints "PORT <n>" once it listens on --port (the port the system picks when it is 0 or missing),
then relays each accepted connection to 127.0.0.1:<target> until the bytes sent back to the client
reach that connection's cut, drawn uniformly from [min, max] by a generator seeded with the seed;
then it closes both sides. Without --max it never cuts: a relay that, stopped and started again on
the same port, makes a service vanish and come back at one address. Serves until it is terminated.
"""
import argparse
import math
import random
import socket
import sys
import threading


def relay(client, upstream, cut):
    """Copies both ways; the upstream-to-client direction stops after `cut` bytes."""

    def forward():
        try:
            while True:
                data = client.recv(65536)
                if not data:
                    break
                upstream.sendall(data)
        except OSError:
            pass
        finally:
            try:
                upstream.shutdown(socket.SHUT_WR)
            except OSError:
                pass

    threading.Thread(target=forward, daemon=True).start()
    sent = 0
    try:
        while sent < cut:
            data = upstream.recv(min(65536, cut - sent))
            if not data:
                break
            client.sendall(data)
            sent += len(data)
    except OSError:
        pass
    finally:
        for end in (client, upstream):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            end.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", type=int, required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--min", type=int)
    parser.add_argument("--max", type=int)
    options = parser.parse_args()
    cuts = random.Random(options.seed)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", options.port))
    server.listen(64)
    print("PORT", server.getsockname()[1], flush=True)
    while True:
        client, _ = server.accept()
        cut = cuts.randint(options.min, options.max) if options.max is not None else math.inf
        try:
            upstream = socket.create_connection(("127.0.0.1", options.target))
        except OSError:
            client.close()
            continue
        threading.Thread(target=relay, args=(client, upstream, cut), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
