#!/usr/bin/env python3
"""serve.py: serves the site (build-web/site) on this machine only, with the
cross-origin isolation headers without which a browser gives a page no
shared memory, and so no threads for the engine:

    Cross-Origin-Opener-Policy: same-origin
    Cross-Origin-Embedder-Policy: require-corp

    web/serve.py [--port N] [--bind ADDRESS] [--no-isolation] [DIRECTORY]

--no-isolation serves as a plain static host does, without them (the page
then isolates itself with its service worker). Port 0 takes a free port.
The first line written is the address to open."""
import argparse
import functools
import http.server
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".svg": "image/svg+xml",
        ".css": "text/css",
    }

    def end_headers(self):
        if self.server.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        # A rebuilt engine is taken at the next load, never an old one.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if not self.server.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("directory", nargs="?", default="build-web/site")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    parser.add_argument("--no-isolation", dest="isolation", action="store_false",
                        help="send no isolation headers, as a plain static host")
    args = parser.parse_args()
    handler = functools.partial(IsolatedHandler, directory=args.directory)
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    except OSError as err:
        sys.exit(f"serve.py: cannot serve on {args.bind}:{args.port}: {err}")
    server.quiet = args.quiet
    server.isolation = args.isolation
    host = f"[{args.bind}]" if ":" in args.bind else args.bind
    print(f"Serving {args.directory} at http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
