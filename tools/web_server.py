#!/usr/bin/env python3
"""tools/web_server.py SITE [PORT [TRIES]]: serves the web page's folder on
127.0.0.1 and prints the address it has bound, a line "http://127.0.0.1:N/".

PORT (default 8000; 0: any free one) must be a whole number up to 65535,
else a message and status 2; when it is taken, the next TRIES - 1
ports (default 21 in all) are tried, and the one it moved to is said on
standard error.  Text, scripts and WebAssembly go out gzip-compressed to a
browser that accepts gzip (compressed once per version of a file, kept in
memory), as they are to one that does not.  Every answer says "no-cache"
and carries the file's Last-Modified (and, compressed, an ETag), so that a
revisit asks again and gets 304 Not Modified for a file that has not
changed.  Folders are never listed (404 without an index.html); a path with
a NUL gets 400.  At most THREADS (32) connections are served at once, the
others wait to be taken; one that sends nothing for WEB_IDLE_SECONDS
(default 10) is closed.  A browser that drops a connection mid-answer is no
error."""

import datetime
import email.utils
import errno
import gzip
import http.server
import os
import sys
import threading
import urllib.parse

THREADS = 32

COMPRESSED = {'.html', '.js', '.css', '.wasm', '.json', '.svg', '.txt', '.webmanifest', '.cfg'}


def idle_seconds():
    """WEB_IDLE_SECONDS when it is a number of seconds above 0, else 10."""
    try:
        value = float(os.environ.get('WEB_IDLE_SECONDS', ''))
    except ValueError:
        return 10.0
    return value if 0 < value < 1e6 else 10.0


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
    timeout = idle_seconds()

    def send_head(self):
        if '\0' in urllib.parse.unquote(self.path.split('?')[0]):
            self.send_error(400, 'A NUL in the path')
            return None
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
        etag = f'"{st.st_mtime_ns:x}-{st.st_size:x}-gzip"'
        modified = self.date_time_string(int(st.st_mtime))
        if self.not_modified(etag, int(st.st_mtime)):
            self.send_response(304)
            self.send_header('ETag', etag)
            self.send_header('Last-Modified', modified)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('ETag', etag)
        self.send_header('Last-Modified', modified)
        self.end_headers()
        return _Body(body)

    def not_modified(self, etag, mtime):
        """True when the request's If-None-Match holds `etag` or, without
        one, its If-Modified-Since is no earlier than `mtime`."""
        match = self.headers.get('If-None-Match')
        if match is not None:
            return match.strip() == '*' or etag in (t.strip() for t in match.split(','))
        since = self.headers.get('If-Modified-Since')
        if since is None:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, IndexError, OverflowError, ValueError):
            return False
        if when.tzinfo is None:
            when = when.replace(tzinfo=datetime.timezone.utc)
        return mtime <= when.timestamp()

    def list_directory(self, path):
        self.send_error(404, 'File not found')
        return None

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


class Server(http.server.ThreadingHTTPServer):
    """The threaded server with at most THREADS at work: a connection
    beyond them waits in the listening queue until one is free."""
    request_queue_size = 128

    def __init__(self, *args, **kwargs):
        self.slots = threading.BoundedSemaphore(THREADS)
        super().__init__(*args, **kwargs)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        # A browser that went away (a download cancelled, a page left).
        if isinstance(error, (ConnectionError, TimeoutError)):
            return
        print(f'web: answering {client_address[0]}: {type(error).__name__}: {error}', file=sys.stderr, flush=True)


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
            server = Server(('127.0.0.1', candidate), Handler)
            break
        except OSError as e:
            if e.errno != errno.EADDRINUSE:
                print(f'web: cannot serve on 127.0.0.1:{candidate}: {e.strerror}', file=sys.stderr)
                return 1
    if server is None:
        print(f'web: no free port from {port} to {min(port + tries, 65536) - 1}', file=sys.stderr)
        return 1
    host, bound = server.server_address[:2]
    if port and bound != port:
        taken = f'port {port} is' if bound == port + 1 else f'ports {port} to {bound - 1} are'
        print(f'web: {taken} in use; serving on port {bound}', file=sys.stderr, flush=True)
    print(f'http://{host}:{bound}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
