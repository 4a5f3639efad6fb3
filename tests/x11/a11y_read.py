#!/usr/bin/python3
"""Reads the running calculator through AT-SPI, as a screen reader does, while
xdotool types into it as a person does. Exits non-zero on the first mismatch."""
import subprocess
import sys
import time

import pyatspi

FAILED = []


def check(what, got, want):
    if got == want:
        print(f"ok: {what}: {got!r}")
    else:
        print(f"FAIL: {what}: got {got!r}, want {want!r}")
        FAILED.append(what)


def find_app(name, timeout=20):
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
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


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

type_keys("type", "--delay", "40", "10")
type_keys("key", "Tab")
type_keys("type", "--delay", "40", "1")
type_keys("key", "Tab")
type_keys("type", "--delay", "40", "1")
time.sleep(0.5)
check("turns as read back", text_of(field(app, "Broj navojaka")), "10")
check("the result read back", text_of(result), "0.679445970968746")

sys.exit(1 if FAILED else 0)
