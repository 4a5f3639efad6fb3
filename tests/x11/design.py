#!/usr/bin/python3
"""Where a control of the design lies in the window's client area at 1x:
prints "LEFT TOP WIDTH HEIGHT" of each control named, read from Unit1.ui.
  design.py UI_FILE NAME..."""
import sys
import xml.etree.ElementTree as ET


def place(ui, name):
    root = ET.parse(ui).getroot().find("widget")  # the window itself
    path = []

    def walk(widget, trail):
        if widget.get("name") == name:
            path.extend(trail + [widget])
            return True
        return any(walk(child, trail + [widget]) for child in widget.findall("widget"))

    if not walk(root, []):
        sys.exit(f"design.py: no control {name!r} in {ui}")
    x = y = 0
    for widget in path[1:]:  # the window's own geometry is its size
        rect = widget.find("property[@name='geometry']/rect")
        x += int(rect.findtext("x"))
        y += int(rect.findtext("y"))
    rect = path[-1].find("property[@name='geometry']/rect")
    return x, y, int(rect.findtext("width")), int(rect.findtext("height"))


if __name__ == "__main__":
    for name in sys.argv[2:]:
        print(*place(sys.argv[1], name))
