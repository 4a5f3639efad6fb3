#!/usr/bin/python3
"""Where AT-SPI says the window and its controls are, against where they are
on the screen: the window's client area as the X server has it, each control
where the design puts it in that area scaled by the factor, the control
AT-SPI finds at its centre, and the control a click at the centre and near
the corners of its extents focuses; and the characters of a field inside it,
each found again at its centre. Exits non-zero on any mismatch.
  a11y_extents.py UI_FILE FACTOR CLIENT_X CLIENT_Y CLIENT_W CLIENT_H"""
import math
import os
import subprocess
import sys
import time

import pyatspi

from atspi_tree import find_app, nodes

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "ui"))
from design import find, prop, read_design  # noqa: E402

ui_file, factor = sys.argv[1], float(sys.argv[2])
client = tuple(int(v) for v in sys.argv[3:7])
here = os.path.dirname(os.path.abspath(__file__))
SLACK = 1e-6  # factors such as 1.1 are not exact in binary
TOLERANCE = 1  # pixels, for rounding
FAILED = []

# The controls that take the focus, as the design has them: AT-SPI role and
# name, design name.
top, TAB_ORDER = read_design(ui_file)
ROLES = {"QLineEdit": "text", "QComboBox": "combo box"}
CONTROLS = [(ROLES[find(top, n).base], prop(find(top, n).widget, "accessibleName"), n) for n in TAB_ORDER]


def fail(what, want, got):
    print(f"FAIL: {what}: want {want}, got {got}")
    FAILED.append(what)


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def show(rect):
    return "{},{} {}x{}".format(*rect)


def near(a, b):
    return all(abs(p - q) <= TOLERANCE for p, q in zip(a, b))


def on_screen(design):
    """A rectangle of the design's client area on the screen: scaled from the
    client area's corner, rounded outward to cover what is drawn."""
    x, y, w, h = design
    left = client[0] + math.floor(x * factor + SLACK)
    top = client[1] + math.floor(y * factor + SLACK)
    right = client[0] + math.ceil((x + w) * factor - SLACK)
    bottom = client[1] + math.ceil((y + h) * factor - SLACK)
    return left, top, right - left, bottom - top


def label(acc):
    return f"{acc.getRoleName()} {acc.name!r}" if acc is not None else "nothing"


app = find_app("Trelvana")
if app is None:
    print("FAIL: no accessible application named Trelvana")
    sys.exit(1)

children = [app.getChildAtIndex(i) for i in range(app.childCount)]
windows = [w for w in children if w is not None and w.getRoleName() in ("frame", "window", "dialog", "filler")]
if len(windows) != 1:
    print(f"FAIL: one window under the application, got {[label(w) for w in children]}")
    sys.exit(1)
window = windows[0]
got = extents(window)
# The window exactly: a screen reader's review cursor and magnifier follow its
# edges, and its size is the design's scaled and rounded (1.25x: 354x511).
size = tuple(math.floor(v * factor + 0.5) for v in top.geometry[2:])
if got == client and client[2:] == size:
    print(f"ok: the window ({window.getRoleName()}): {show(got)}")
else:
    fail(f"the window's extents (the X server's client area, the design's size scaled by {factor})",
         f"{show(client)} and {size[0]}x{size[1]}", show(got))

for role, name, design_name in CONTROLS:
    found = [acc for acc in nodes(window) if acc.getRoleName() == role and acc.name == name]
    if len(found) != 1:
        fail(f"one {role} {name!r}", 1, len(found))
        continue
    control = found[0]
    want = on_screen(find(top, design_name).place())
    got = extents(control)
    if near(got, want):
        print(f"ok: {role} {name!r}: {show(got)}")
    else:
        fail(f"{role} {name!r}: extents (the design's {design_name} {design.strip()} scaled by {factor})",
             show(want), show(got))
    # The control AT-SPI finds at its centre: it or its own text field.
    cx, cy = got[0] + got[2] // 2, got[1] + got[3] // 2
    at = window.queryComponent().getAccessibleAtPoint(cx, cy, pyatspi.DESKTOP_COORDS)
    if at is None or at.name != name:
        fail(f"the accessible at {cx},{cy}, the centre of {role} {name!r}", f"{role} {name!r} or its text field",
             label(at))
    # A click where AT-SPI says the control is, at the centre and two pixels
    # inside its corners, reaches it; a selector's bottom right corner is its
    # arrow, which opens its list.
    right = got[0] + 2 if role == "combo box" else got[0] + got[2] - 3
    for px, py in ((cx, cy), (got[0] + 2, got[1] + 2), (right, got[1] + got[3] - 3)):
        subprocess.run(["xdotool", "mousemove", str(px), str(py), "click", "1"], check=True)
        end = time.time() + 2
        focused = []
        while time.time() < end:
            focused = [acc for acc in nodes(window) if acc.getState().contains(pyatspi.STATE_FOCUSED)]
            if any(acc.name == name for acc in focused):
                break
            time.sleep(0.05)
        if not any(acc.name == name for acc in focused):
            fail(f"a click at {px},{py} inside the extents of {role} {name!r}", f"{name!r} focused",
                 [label(acc) for acc in focused])

# The characters of the turns field (a11y_read.py typed "10" into it): each
# inside the field, and found again at its centre.
turns = [acc for acc in nodes(window) if acc.getRoleName() == "text" and acc.name == "Broj navojaka"]
if turns:
    field, text = extents(turns[0]), turns[0].queryText()
    for offset in range(min(text.characterCount, 2)):
        char = text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
        inside = (field[0] <= char[0] and char[0] + char[2] <= field[0] + field[2]
                  and field[1] <= char[1] and char[1] + char[3] <= field[1] + field[3] and char[2] > 0)
        if not inside:
            fail(f"character {offset} of the turns field: extents", f"inside the field's {show(field)}", show(char))
        cx, cy = char[0] + char[2] // 2, char[1] + char[3] // 2
        at = text.getOffsetAtPoint(cx, cy, pyatspi.DESKTOP_COORDS)
        if at == offset:
            print(f"ok: character {offset} of the turns field: {show(char)}")
        else:
            fail(f"the offset at {cx},{cy}, the centre of character {offset}'s extents {show(char)}", offset, at)

sys.exit(1 if FAILED else 0)
