#!/usr/bin/env python3
"""The stand-in content server: serves the sample data to the reader over HTTP on 127.0.0.1.

    python3 tools/content-server/server.py --data tools/sample-data --port 0

prints the port it listens on as its first line of output, then serves until interrupted."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from standin.catalogue import Catalogue, DataError  # noqa: E402
from standin.httpd import StandInServer  # noqa: E402
from standin.rsakey import KeyFileError, PrivateKey  # noqa: E402
from standin.service import ContentService  # noqa: E402

DEFAULT_KEY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "keys", "dev-server-key.pem")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="the sample data folder")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1; 0 picks a free one")
    parser.add_argument("--key", default=DEFAULT_KEY, help="PEM file of the RSA private key")
    parser.add_argument("--quiet", action="store_true", help="no line per request on stderr")
    parser.add_argument("--state", metavar="FILE",
                        help="keep the accounts in FILE across restarts (created when missing)")
    parser.add_argument("--fixed-dates", action="store_true",
                        help="serve the sample dates as written instead of moving them to recent days")
    args = parser.parse_args(argv)

    try:
        catalogue = Catalogue(args.data).load(shift_dates=not args.fixed_dates)
    except DataError as exc:
        sys.stderr.write("cannot read the sample data: %s\n" % exc)
        return 2
    for warning in catalogue.warnings:
        sys.stderr.write("sample data: %s\n" % warning)
    key = None
    if os.path.exists(args.key):
        try:
            key = PrivateKey.from_file(args.key)
        except (OSError, KeyFileError) as exc:
            sys.stderr.write("cannot read the key %s: %s\n" % (args.key, exc))
            return 2
    else:
        sys.stderr.write("no key at %s: \"epw\" and \"hash\" are accepted unchecked\n" % args.key)

    try:
        service = ContentService(catalogue, key, state_path=args.state)
        for warning in service.warnings:
            sys.stderr.write("%s\n" % warning)
        server = StandInServer(args.port, service, quiet=args.quiet)
    except OSError as exc:
        sys.stderr.write("cannot listen on 127.0.0.1:%d: %s\n" % (args.port, exc))
        return 2
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
