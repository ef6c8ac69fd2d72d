"""tests/cli/web_server.py SERVER: checks the web page's server on a small
site: folders unlisted, a NUL in a path answered 400, a revisit answered
304 (compressed or not), the threads bounded and idle connections closed,
a download dropped half-way no error, and a taken PORT said on standard
error.  Prints FAIL lines and ends with 1 when any check fails."""

import http.client
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time

SERVER = sys.argv[1]
THREADS = 32
failures = 0


def check(ok, what):
    global failures
    if not ok:
        failures += 1
        print(f'FAIL: {what}', flush=True)


def make_site(root):
    os.makedirs(os.path.join(root, 'icons'))
    for name, text in [('index.html', '<title>x</title>' * 50), ('page.js', 'let x = 1;\n' * 200),
                       ('icons/one.svg', '<svg/>')]:
        with open(os.path.join(root, name), 'w') as f:
            f.write(text)
    with open(os.path.join(root, 'big.bin'), 'wb') as f:
        f.write(os.urandom(1 << 20) * 24)


def start(site, port='0', env=None):
    p = subprocess.Popen([sys.executable, SERVER, site, port], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, env={**os.environ, **(env or {})})
    line = p.stdout.readline().strip()
    if not line.startswith('http://127.0.0.1:'):
        p.kill()
        raise SystemExit(f'FAIL: the server printed {line!r}: {p.stderr.read()}')
    return p, int(line.rsplit(':', 1)[1].strip('/'))


def stop(p):
    p.terminate()
    _, err = p.communicate(timeout=10)
    return err


def get(port, path, headers=None):
    c = http.client.HTTPConnection('127.0.0.1', port, timeout=10)
    c.request('GET', path, headers=headers or {})
    r = c.getresponse()
    body = r.read()
    c.close()
    return r, body


def threads(p):
    return len(os.listdir(f'/proc/{p.pid}/task'))


def answers(site):
    p, port = start(site)
    for path in ['/icons/', '/icons']:
        r, body = get(port, path)
        check(r.status in (301, 404) and b'one.svg' not in body, f'{path}: {r.status}, lists the folder')
    for path in ['/%00', '/page%00.js', '/icons/%00/']:
        try:
            r, _ = get(port, path)
            check(r.status == 400, f'{path}: {r.status}, not 400')
        except (http.client.HTTPException, OSError) as e:
            check(False, f'{path}: no answer ({e})')
    # A revisit: 304 for what has not changed, compressed or not; the file
    # changed, the whole of it again.
    for path, gz in [('/', True), ('/page.js', True), ('/big.bin', False)]:
        r, _ = get(port, path, {'Accept-Encoding': 'gzip'})
        check(r.status == 200 and (r.getheader('Content-Encoding') == 'gzip') == gz, f'{path}: {r.status}')
        etag, modified = r.getheader('ETag'), r.getheader('Last-Modified')
        check(modified is not None and (etag is not None or not gz), f'{path}: ETag {etag}, Last-Modified {modified}')
        revisits = ([{'If-Modified-Since': modified}] if modified else []) + ([{'If-None-Match': etag}] if etag else [])
        for cond in revisits:
            r, body = get(port, path, {'Accept-Encoding': 'gzip', **cond})
            check(r.status == 304 and body == b'', f'{path} with {cond}: {r.status}, not 304')
    page = os.path.join(site, 'page.js')
    r, _ = get(port, '/page.js', {'Accept-Encoding': 'gzip'})
    later = os.stat(page).st_mtime + 5
    os.utime(page, (later, later))
    r2, _ = get(port, '/page.js', {'Accept-Encoding': 'gzip', 'If-None-Match': r.getheader('ETag') or '"none"'})
    check(r2.status == 200 and r2.getheader('ETag') != r.getheader('ETag'), f'a changed file: {r2.status}')
    # A download dropped half-way (the connection reset).
    for _ in range(3):
        s = socket.create_connection(('127.0.0.1', port))
        s.sendall(b'GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n')
        s.recv(1000)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
        s.close()
    time.sleep(0.5)
    r, _ = get(port, '/')
    check(r.status == 200, f'after the dropped downloads: {r.status}')
    err = stop(p)
    check(err == '', f'the server wrote on standard error:\n{err}')


def bounds(site):
    idle = 1.0
    p, port = start(site, env={'WEB_IDLE_SECONDS': str(idle)})
    # Idle half-sent requests: no more threads than the bound.
    half = []
    for _ in range(100):
        s = socket.create_connection(('127.0.0.1', port))
        s.sendall(b'GET / HTTP/1.1\r\nHost: x\r\n')
        half.append(s)
    most = 0
    for _ in range(10):
        most = max(most, threads(p))
        time.sleep(0.05)
    check(most <= THREADS + 1, f'{most} threads for 100 idle connections')
    # Each is closed once idle, and a whole request is answered after them.
    t0 = time.monotonic()
    r, _ = get(port, '/', {'Accept-Encoding': 'gzip'})
    check(r.status == 200, f'a request after the idle ones: {r.status}')
    waited = time.monotonic() - t0
    check(waited < 100 / THREADS * idle + 5, f'a request after the idle ones waited {waited:.1f} s')
    half[0].settimeout(5)
    try:
        closed = half[0].recv(100) == b''
    except OSError:
        closed = False
    check(closed, 'an idle connection is closed')
    for s in half:
        s.close()
    err = stop(p)
    check('Traceback' not in err, f'the server wrote on standard error:\n{err}')


def taken_port(site):
    with socket.socket() as held:
        held.bind(('127.0.0.1', 0))
        held.listen()
        port = held.getsockname()[1]
        p, bound = start(site, str(port))
        err = stop(p)
    check(bound > port, f'served on {bound} with {port} taken')
    check(f'web: port {port} is in use; serving on port {bound}' in err or
          f'web: ports {port} to {bound - 1} are in use; serving on port {bound}' in err,
          f'a taken port is said: {err!r}')


with tempfile.TemporaryDirectory() as tmp:
    site = os.path.join(tmp, 'site')
    make_site(site)
    answers(site)
    bounds(site)
    taken_port(site)
print(f'web_server: {failures} failed' if failures else 'web_server: all passed')
sys.exit(1 if failures else 0)
