#!/usr/bin/python3
"""A small HTTP proxy that serves only CONNECT, and only to loopback addresses.

Usage: connect_tunnel.py LOGFILE. Prints "PORT <n>" once it listens on 127.0.0.1 on the port the
system picked. Each CONNECT target is appended to LOGFILE as one line. The tunnel's own answer
carries a header "Proxy-Agent: connect-tunnel" so that a client that shows it can be caught.
"""
import socket
import sys
import threading

ALLOWED_HOSTS = {"127.0.0.1", "localhost", "::1", "[::1]"}


def pipe(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def serve(client, logfile):
    with client:
        request = b""
        while b"\r\n\r\n" not in request:
            data = client.recv(4096)
            if not data:
                return
            request += data
        line = request.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split()
        if len(parts) != 3 or parts[0] != "CONNECT":
            client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        host, _, port = parts[1].rpartition(":")
        if host not in ALLOWED_HOSTS:
            client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        with open(logfile, "a") as log:
            log.write(parts[1] + "\n")
        try:
            upstream = socket.create_connection((host.strip("[]"), int(port)))
        except OSError:
            client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        with upstream:
            client.sendall(b"HTTP/1.1 200 Connection established\r\nProxy-Agent: connect-tunnel\r\n\r\n")
            back = threading.Thread(target=pipe, args=(upstream, client), daemon=True)
            back.start()
            pipe(client, upstream)
            back.join()


def main():
    logfile = sys.argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, logfile), daemon=True).start()


if __name__ == "__main__":
    main()
