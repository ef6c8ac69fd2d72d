#!/usr/bin/env python3
"""tools/web_server.py SITE [PORT [TRIES]]: serves the web page's folder on
127.0.0.1 and prints the address it has bound, a line "http://127.0.0.1:N/".

PORT (default 8000; 0: any free one) must be a whole number up to 65535,
else a message and status 2; when it is taken, the next TRIES - 1
ports (default 21 in all) are tried.  Text, scripts and WebAssembly go out
gzip-compressed to a browser that accepts gzip (compressed once per version
of a file, kept in memory), as they are to one that does not.  Every answer
says "no-cache", so that a rebuilt page is fetched again."""

import errno
import gzip
import http.server
import os
import sys

COMPRESSED = {'.html', '.js', '.css', '.wasm', '.json', '.svg', '.txt', '.webmanifest', '.cfg'}


def accepts_gzip(header):
    """True when an Accept-Encoding value allows gzip (q=0 refuses it)."""
    best = None
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        name = name.strip().lower()
        if name not in ('gzip', '*'):
            continue
        q = 1.0
        for p in params.split(';'):
            key, _, value = p.strip().partition('=')
            if key.strip().lower() == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        # An explicit gzip counts over the wildcard.
        if name == 'gzip' or best is None:
            best = q
    return best is not None and best > 0


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.webmanifest': 'application/manifest+json'}
    packed = {}   # path -> (mtime_ns, size, gzip bytes)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            # A folder without its slash is redirected, as before.
            if not self.path.split('?')[0].endswith('/'):
                return super().send_head()
            path = os.path.join(path, 'index.html')
        ext = os.path.splitext(path)[1].lower()
        if (ext not in COMPRESSED or not os.path.isfile(path)
                or not accepts_gzip(self.headers.get('Accept-Encoding'))):
            return super().send_head()
        st = os.stat(path)
        kept = self.packed.get(path)
        if not kept or kept[:2] != (st.st_mtime_ns, st.st_size):
            with open(path, 'rb') as f:
                kept = (st.st_mtime_ns, st.st_size, gzip.compress(f.read(), 9, mtime=0))
            self.packed[path] = kept
        body = kept[2]
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        return _Body(body)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('Vary', 'Accept-Encoding')
        super().end_headers()

    def log_message(self, *args):
        pass


class _Body:
    """The compressed bytes as the file object send_head hands back."""

    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b''
        return data

    def close(self):
        pass


def port_from(text):
    if not text.isdigit() or len(text) > 5 or int(text) > 65535:
        return None
    return int(text)


def main(argv):
    if len(argv) < 2 or len(argv) > 4:
        print('usage: tools/web_server.py SITE [PORT [TRIES]]', file=sys.stderr)
        return 2
    site = argv[1]
    port = port_from(argv[2] if len(argv) > 2 else '8000')
    if port is None:
        print(f'web: the port must be a number from 0 to 65535, not "{argv[2]}"', file=sys.stderr)
        return 2
    tries = int(argv[3]) if len(argv) > 3 and argv[3].isdigit() else 21
    if not os.path.isfile(os.path.join(site, 'index.html')):
        print(f'web: no page in {site}', file=sys.stderr)
        return 1
    os.chdir(site)
    server = None
    for candidate in range(port, min(port + max(tries, 1), 65536)) if port else [0]:
        try:
            server = http.server.ThreadingHTTPServer(('127.0.0.1', candidate), Handler)
            break
        except OSError as e:
            if e.errno != errno.EADDRINUSE:
                print(f'web: cannot serve on 127.0.0.1:{candidate}: {e.strerror}', file=sys.stderr)
                return 1
    if server is None:
        print(f'web: no free port from {port} to {min(port + tries, 65536) - 1}', file=sys.stderr)
        return 1
    host, bound = server.server_address[:2]
    print(f'http://{host}:{bound}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
