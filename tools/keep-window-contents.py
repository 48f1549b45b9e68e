#!/usr/bin/env python3
"""Runs a command on the X server of $DISPLAY while every window there keeps its own contents.

    python3 tools/keep-window-contents.py ctest -j 8

Tests run side by side on one Xvfb server, whose windows all open in the middle of the screen and
cover each other. Reading back a covered part of a window (XGetImage) gives what covers it. This
redirects the root's windows, present and future, into pixmaps of their own (Composite,
automatic: the server still draws the screen), so each window reads back what it drew. The
redirection holds while this process stays connected, that is until the command ends; its exit
status is this one's.
"""
import ctypes
import subprocess
import sys

REDIRECT_AUTOMATIC = 0


def redirect_windows():
    x11 = ctypes.CDLL("libX11.so.6")
    composite = ctypes.CDLL("libXcomposite.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    composite.XCompositeQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                   ctypes.POINTER(ctypes.c_int)]
    composite.XCompositeRedirectSubwindows.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("keep-window-contents: cannot open the X display")
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not composite.XCompositeQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
        sys.exit("keep-window-contents: the X server has no Composite extension")
    composite.XCompositeRedirectSubwindows(display, x11.XDefaultRootWindow(display), REDIRECT_AUTOMATIC)
    x11.XSync(display, 0)
    # The connection is never closed: it ends with this process, after the command.


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: keep-window-contents.py COMMAND [ARGUMENT...]")
    redirect_windows()
    try:
        status = subprocess.call(sys.argv[1:])
    except KeyboardInterrupt:
        status = 130
    sys.exit(status)


if __name__ == "__main__":
    main()
