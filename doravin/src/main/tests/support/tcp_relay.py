#!/usr/bin/python3
"""A TCP relay on 127.0.0.1 that passes every connection on to another loopback port.

    tcp_relay.py --target PORT [--port PORT]

Listens on --port (the port the system picks when it is 0 or missing), prints "PORT <n>" once it
listens, then copies the bytes of each accepted connection both ways to 127.0.0.1:<target> until
either side closes. Serves until it is terminated. Stopping it and starting it again on the same
port makes a service vanish and come back at one address.
"""
import argparse
import socket
import sys
import threading


def copy(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        for side in (source, sink):
            try:
                side.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(client, target):
    try:
        upstream = socket.create_connection(("127.0.0.1", target))
    except OSError:
        client.close()
        return
    threading.Thread(target=copy, args=(client, upstream), daemon=True).start()
    threading.Thread(target=copy, args=(upstream, client), daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", type=int, required=True)
    parser.add_argument("--port", type=int, default=0)
    arguments = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", arguments.port))
    listener.listen(64)
    print("PORT", listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        serve(client, arguments.target)


if __name__ == "__main__":
    sys.exit(main())
