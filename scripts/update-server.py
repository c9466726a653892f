#!/usr/bin/env python3
"""HTTPS server of an update folder for the update tests and the update bench.

Usage: update-server.py <folder> <certificate.pem> <key.pem>

Listens on 127.0.0.1 at a free port, prints the port on its first line of
output, and serves the files of <folder>. A first path part chooses a
misbehaviour for the rest of the path:

  /redirect-http/<file>  302 to the same file on a plain http:// server that
                         serves the folder too (on another free port)
  /bad-length/<file>     announces 1000 bytes more than it sends, then closes
  /drop-half/<file>      announces the right length, sends half, then closes
  /trickle/<file>        sends 64 bytes every 50 ms
  /stall/<file>          sends the headers, then nothing for 60 s
  /no-length/<file>      sends the file without a Content-Length, then closes
"""
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time

FOLDER = ""
PLAIN_PORT = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # quiet: the tests read only the port line
        pass

    def read_file(self, path):
        full = os.path.realpath(os.path.join(FOLDER, path.lstrip("/")))
        if not full.startswith(os.path.realpath(FOLDER) + os.sep) or not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    def do_GET(self):
        parts = self.path.split("/", 2)
        mode = parts[1] if len(parts) > 2 else ""
        modes = ("redirect-http", "bad-length", "drop-half", "trickle", "stall", "no-length")
        rest = parts[2] if mode in modes else self.path
        if mode == "redirect-http":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%d/%s" % (PLAIN_PORT, rest))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = self.read_file(rest)
        if body is None:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "bad-length":
            self.send_header("Content-Length", str(len(body) + 1000))
        elif mode != "no-length":
            self.send_header("Content-Length", str(len(body)))
        if mode in ("bad-length", "drop-half", "no-length"):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        try:
            if mode == "drop-half":
                self.wfile.write(body[: len(body) // 2])
            elif mode == "trickle":
                for i in range(0, len(body), 64):
                    self.wfile.write(body[i : i + 64])
                    self.wfile.flush()
                    time.sleep(0.05)
            elif mode == "stall":
                self.wfile.flush()
                time.sleep(60)
            else:
                view = memoryview(body)
                for i in range(0, len(body), 1 << 20):
                    self.wfile.write(view[i : i + (1 << 20)])
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    global FOLDER, PLAIN_PORT
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    FOLDER = sys.argv[1]
    plain = Server(("127.0.0.1", 0), Handler)
    PLAIN_PORT = plain.server_address[1]
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
