#!/usr/bin/python3
"""Every text of the design against what is drawn behind it, in a screenshot
of the window's client area at 1x: the background is the colour most pixels
of the control (a group box: its caption's band; a field: inside its
frame) have, the text is the colour the design's style sheet gives the
control, and it must be drawn there. Prints one line per control; exits 1 when a contrast is below 4.5:1
(WCAG) or a text is missing.
  contrast.py UI_FILE SCREENSHOT"""
import re
import subprocess
import sys

sys.path.insert(0, __import__("os").path.join(__import__("os").path.dirname(__file__), "..", "..", "app", "ui"))
from design import colours as design_colours, place  # noqa: E402


def luminance(rgb):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def histogram(png, x, y, w, h):
    out = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                          "-format", "%c", "histogram:info:-"], capture_output=True, text=True, check=True).stdout
    counts = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if m:
            counts[tuple(int(v) for v in m.groups()[1:])] = int(m.group(1))
    return counts


def main():
    ui, png = sys.argv[1], sys.argv[2]
    failed = False
    for control, ink in sorted(design_colours(ui).items()):
        x, y, w, h = place(ui, control)
        if control in ("Parametri", "Rezultat"):
            x, y, w, h = x + 4, y, 70, 14  # the caption on the frame
        elif control.startswith(("Edit", "ComboBoxEx")):
            x, y, w, h = x + 3, y + 3, w - 6 - (18 if control.startswith("ComboBoxEx") else 0), h - 6
        counts = histogram(png, x, y, w, h)
        ground = max(counts, key=counts.get)
        ratio = contrast(ink, ground)
        # Antialiased small text seldom has a pixel of the full colour: the
        # text's pixels are those nearer to its colour than to the background.
        near = lambda a, b: sum((p - q) ** 2 for p, q in zip(a, b))
        drawn = sum(n for rgb, n in counts.items() if near(rgb, ink) < near(rgb, ground))
        problem = "" if ratio >= 4.5 and drawn > 0 else (" FAIL" if drawn else " FAIL: the text is not drawn in it")
        print("%s%s: text #%02x%02x%02x (%d pixels) on #%02x%02x%02x, %.2f:1" %
              ("FAIL " if problem else "ok: ", control, *ink, drawn, *ground, ratio))
        failed = failed or bool(problem)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
