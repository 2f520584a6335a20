#!/usr/bin/python3
# Runs Debian's apertium-apy with its own arguments, listening on 127.0.0.1
# only (apertium-apy itself listens on every address and has no option for
# it): the tests never open a port beyond this machine.
import sys

import tornado.tcpserver

_bind = tornado.tcpserver.TCPServer.bind


def _bind_loopback(self, port, address=None, *args, **kwargs):
    return _bind(self, port, '127.0.0.1', *args, **kwargs)


tornado.tcpserver.TCPServer.bind = _bind_loopback

from apertium_apy import apy  # noqa: E402

sys.argv[0] = 'apertium-apy'
sys.exit(apy.main())
