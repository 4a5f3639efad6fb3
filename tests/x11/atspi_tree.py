"""The running calculator's tree as AT-SPI gives it, for the X tests."""
import time

import pyatspi


def find_app(name, timeout=20):
    """The application called `name` on the accessibility bus, or None once
    `timeout` seconds have passed without it."""
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    return None


def nodes(acc):
    """`acc` and everything below it, depth first."""
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)
