#!/usr/bin/python3
"""Reads the running calculator through AT-SPI, as a screen reader does, while
xdotool types into it as a person does. Exits non-zero on the first mismatch."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_tree import find_app, nodes

FAILED = []


def check(what, got, want):
    if got == want:
        print(f"ok: {what}: {got!r}")
    else:
        print(f"FAIL: {what}: got {got!r}, want {want!r}")
        FAILED.append(what)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def field(app, name):
    for acc in nodes(app):
        if acc.getRoleName() == "text" and acc.name == name:
            return acc
    return None


def type_keys(*args):
    subprocess.run(["xdotool", *args], check=True)


app = find_app("Trelvana")
if app is None:
    print("FAIL: no accessible application named Trelvana")
    sys.exit(1)

names = ["Broj navojaka", "Precnik kalema D", "Duzina kalema l", "Induktivnost kalema",
         "Jedinica: Precnik kalema D", "Jedinica: Duzina kalema l", "Jedinica: Induktivnost kalema"]
for name in names:
    check(f"a text field is named {name!r}", field(app, name) is not None, True)
labels = sorted(acc.name for acc in nodes(app) if acc.getRoleName() == "label")
check("captions", labels, sorted(["Proracun jednoslojnih cilindricnih kalemova by Zorvath", "Broj navojaka",
                                  "Precnik kalema D", "Duzina kalema l", "Induktivnost kalema"]))
result = field(app, "Induktivnost kalema")
check("the result field at start", text_of(result), "0")
check("the length unit", text_of(field(app, "Jedinica: Duzina kalema l")), "cm")

# Under load X, Qt and the accessibility bus may each lag by seconds: every
# step waits for what it expects (or its limit) instead of a fixed time.
LIMIT = 30


def settle(cond, limit=LIMIT):
    """Pumps the accessibility events until cond() is true or limit seconds
    have passed; returns cond()'s last value."""
    context = GLib.MainContext.default()
    end = time.time() + limit
    while True:
        while context.pending():
            context.iteration(False)
        value = cond()
        if value or time.time() > end:
            return value
        time.sleep(0.02)


type_keys("type", "--delay", "40", "10")
type_keys("key", "Tab")
type_keys("type", "--delay", "40", "1")
type_keys("key", "Tab")
type_keys("type", "--delay", "40", "1")
settle(lambda: text_of(result) == "0.679445970968746")
check("turns as read back", text_of(field(app, "Broj navojaka")), "10")
check("the result read back", text_of(result), "0.679445970968746")


# Focus events as a screen reader receives them, while Tab goes once round the
# window: each control announces its own name.
announced = []


def on_focus(event):
    if event.detail1 == 1 and event.source is not None:
        announced.append(f"{event.source.getRoleName()} {event.source.name!r}")


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
settle(lambda: False, 0.3)
round_trip = [("combo box", "Jedinica: Precnik kalema D"), ("combo box", "Jedinica: Duzina kalema l"),
              ("combo box", "Jedinica: Induktivnost kalema"), ("text", "Induktivnost kalema"),
              ("text", "Broj navojaka"), ("text", "Precnik kalema D"), ("text", "Duzina kalema l")]
for role, name in round_trip:
    announced.clear()
    type_keys("key", "Tab")
    want = [f"{role} {name!r}"]
    settle(lambda: announced[-1:] == want)
    check(f"Tab to {name!r}: the focus events", announced[-1:], want)
pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")


def focused(app):
    return [f"{acc.getRoleName()} {acc.name!r}" for acc in nodes(app)
            if acc.getState().contains(pyatspi.STATE_FOCUSED)]


# A unit chosen from the diameter selector's list with the keyboard: afterwards
# only the selector's text field is focused, not the hidden list's entry too.
diameter_unit = field(app, "Jedinica: Precnik kalema D")
type_keys("key", "Tab")
settle(lambda: "text 'Jedinica: Precnik kalema D'" in focused(app))


# The open list is a window of its own: wait until the X server shows it.
def windows_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "."],
                           capture_output=True, text=True)
    return set(found.stdout.split())


shown_before = windows_shown()
type_keys("key", "alt+Down")
if not settle(lambda: windows_shown() - shown_before):
    check("the diameter selector's list opens on Alt+Down", "no new window", "a new window")
type_keys("key", "Up")
type_keys("key", "Return")
settle(lambda: text_of(diameter_unit) == "mm")
check("the diameter unit chosen from the list", text_of(diameter_unit), "mm")
want = ["combo box 'Jedinica: Precnik kalema D'", "text 'Jedinica: Precnik kalema D'"]
settle(lambda: focused(app) == want)
# Qt reports an editable selector and its text field focused together; the
# hidden list's entry must not be among them.
check("focused objects after the choice", focused(app), want)

sys.exit(1 if FAILED else 0)
