#!/usr/bin/env python3
"""Writes the palette, row and tool-bar glyphs of the desktop app as SVG files.

Every glyph shares one frame: a 48 x 32 tile with rounded corners in the colour
of its command family and a white symbol on it, so that rows read by colour
first (motion blue, flow orange, loops purple, time green, data magenta ...)
and by symbol second. Run it from this folder; it rewrites icons/ and icons.qrc.
"""
import math
import os

W, H = 48, 32
FONT = "DejaVu Sans, Noto Sans, Arial, sans-serif"

FAMILY = {
    "motion": ("#1c6fd8", "#1559b3"),
    "three": ("#0b8ea6", "#087186"),
    "exmotor": ("#4f56d1", "#3c42ad"),
    "flow": ("#ea7a12", "#c8630a"),
    "loop": ("#8b45b8", "#713498"),
    "time": ("#149c62", "#0f7e4f"),
    "var": ("#d23a82", "#ad2b69"),
    "code": ("#4a5a70", "#38465a"),
    "led": ("#2b3542", "#1e2630"),
    "out": ("#c98a12", "#a7710c"),
    "lcd": ("#2f8a46", "#236c36"),
    "servo": ("#6a4bd8", "#5436b8"),
    "pwm": ("#2a7fc4", "#1f66a1"),
    "sub": ("#3f51b5", "#303f9a"),
    "setup": ("#5f6b78", "#4a5460"),
    "sensor": ("#e0a100", "#b98400"),
    "dir": ("#1597ad", "#0f7a8c"),
}

WHITE = "#ffffff"


def tile(family, outline=False):
    fill, edge = FAMILY[family]
    if outline:
        # Block ends: the family colour as a frame around a pale tile.
        return (f'<rect x="1.5" y="1.5" width="{W-3}" height="{H-3}" rx="6" fill="#ffffff" '
                f'stroke="{fill}" stroke-width="3"/>')
    return (f'<rect x="1" y="1" width="{W-2}" height="{H-2}" rx="6" fill="{fill}"/>'
            f'<rect x="1" y="{H-6}" width="{W-2}" height="5" rx="2.5" fill="{edge}" opacity="0.55"/>'
            f'<rect x="1" y="1" width="{W-2}" height="{H-2}" rx="6" fill="none" stroke="{edge}" stroke-width="1"/>')


def text(x, y, s, size=10, colour=WHITE, weight="bold", anchor="middle", spacing=0):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{colour}" text-anchor="{anchor}" letter-spacing="{spacing}">{s}</text>')


def arrow_head(x, y, angle_deg, size=6, colour=WHITE):
    a = math.radians(angle_deg)
    # Tip at (x, y) pointing along angle.
    bx, by = x - size * math.cos(a), y - size * math.sin(a)
    px, py = -math.sin(a) * size * 0.75, math.cos(a) * size * 0.75
    return (f'<polygon points="{x:.2f},{y:.2f} {bx+px:.2f},{by+py:.2f} {bx-px:.2f},{by-py:.2f}" '
            f'fill="{colour}"/>')


def stroke_path(d, width=3.2, colour=WHITE):
    return (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
            f'viewBox="0 0 {W} {H}">{body}</svg>\n')


# ---- motion: a small robot seen from above with the move as an arrow -----------
def robot(cx=14, cy=15):
    return (f'<rect x="{cx-7}" y="{cy-8}" width="14" height="16" rx="4" fill="{WHITE}" opacity="0.95"/>'
            f'<rect x="{cx-10}" y="{cy-5}" width="3" height="10" rx="1.2" fill="#0b2d5c"/>'
            f'<rect x="{cx+7}" y="{cy-5}" width="3" height="10" rx="1.2" fill="#0b2d5c"/>'
            f'<circle cx="{cx}" cy="{cy-4}" r="1.8" fill="#1c6fd8"/>')


def motion(kind):
    body = tile("motion") + robot()
    ax = 34
    if kind == "fwd":
        body += stroke_path(f"M{ax} 25 L{ax} 10") + arrow_head(ax, 5, -90, 7)
    elif kind == "bwd":
        body += stroke_path(f"M{ax} 6 L{ax} 21") + arrow_head(ax, 26, 90, 7)
    elif kind == "stop":
        body += f'<rect x="{ax-7}" y="8" width="14" height="14" rx="2.5" fill="{WHITE}"/>'
    elif kind in ("lspin", "rspin"):
        r = 8
        cx, cy = ax, 15
        if kind == "lspin":
            body += stroke_path(f"M{cx+r} {cy} A{r} {r} 0 1 0 {cx-1} {cy+r}", 3)
            body += arrow_head(cx + 5, cy + r, 0, 6.5)
        else:
            body += stroke_path(f"M{cx-r} {cy} A{r} {r} 0 1 1 {cx+1} {cy+r}", 3)
            body += arrow_head(cx - 5, cy + r, 180, 6.5)
    elif kind in ("flturn", "frturn"):
        s = -1 if kind == "flturn" else 1
        body += stroke_path(f"M{ax - 5*s} 26 L{ax - 5*s} 18 Q{ax - 5*s} 9 {ax + 4*s} 9")
        body += arrow_head(ax + 9 * s, 9, 0 if s > 0 else 180, 7)
    elif kind in ("blturn", "brturn"):
        s = -1 if kind == "blturn" else 1
        body += stroke_path(f"M{ax - 5*s} 5 L{ax - 5*s} 13 Q{ax - 5*s} 22 {ax + 4*s} 22")
        body += arrow_head(ax + 9 * s, 22, 0 if s > 0 else 180, 7)
    elif kind == "motor":
        body += stroke_path(f"M{ax-6} 24 L{ax-6} 11") + arrow_head(ax - 6, 6, -90, 6)
        body += stroke_path(f"M{ax+5} 24 L{ax+5} 11") + arrow_head(ax + 5, 6, -90, 6)
    return svg(body)


def three_channel():
    cx, cy = 24, 15
    body = tile("three") + f'<circle cx="{cx}" cy="{cy}" r="8" fill="{WHITE}"/>'
    for k in range(3):
        a = math.radians(-90 + 120 * k)
        x, y = cx + 11 * math.cos(a), cy + 11 * math.sin(a)
        deg = -90 + 120 * k + 90
        body += (f'<rect x="{x-4.5:.2f}" y="{y-1.8:.2f}" width="9" height="3.6" rx="1.4" fill="#04343d" '
                 f'transform="rotate({deg} {x:.2f} {y:.2f})"/>')
    body += f'<circle cx="{cx}" cy="{cy}" r="2.5" fill="{FAMILY["three"][0]}"/>'
    body += text(40, 28, "3", 9)
    return svg(body)


def ex_motor():
    body = tile("exmotor")
    body += f'<rect x="9" y="8" width="20" height="15" rx="3" fill="{WHITE}"/>'
    body += f'<rect x="29" y="13" width="6" height="5" fill="{WHITE}"/>'
    body += f'<circle cx="38" cy="15.5" r="4.5" fill="none" stroke="{WHITE}" stroke-width="2.5"/>'
    body += text(19, 20, "M", 10, FAMILY["exmotor"][1])
    return svg(body)


# ---- flow control ---------------------------------------------------------------
def diamond(cx, cy, w, h, fill=WHITE):
    return (f'<polygon points="{cx},{cy-h} {cx+w},{cy} {cx},{cy+h} {cx-w},{cy}" fill="{fill}"/>')


def if_glyph():
    body = tile("flow") + diamond(24, 15, 17, 11)
    body += text(24, 19, "IF", 10.5, FAMILY["flow"][1])
    return svg(body)


def elseif_glyph():
    body = tile("flow") + diamond(33, 15, 11, 10)
    body += text(33, 18.5, "IF", 8, FAMILY["flow"][1])
    body += text(12, 19, "EL", 10)
    return svg(body)


def else_glyph():
    body = tile("flow")
    body += text(24, 20, "ELSE", 11)
    return svg(body)


def end_glyph(family, label):
    fill = FAMILY[family][0]
    body = tile(family, outline=True)
    body += stroke_path("M9 8 L9 22 L17 22", 3, fill)
    body += text(29, 20, label, 9.5, fill)
    return svg(body)


def while_glyph():
    body = tile("loop")
    body += stroke_path("M10 21 L10 12 Q10 7 15 7 L21 7", 2.6) + arrow_head(24, 7, 0, 5.5)
    body += text(30, 24, "WHILE", 8.2)
    return svg(body)


def for_glyph():
    body = tile("loop")
    r = 6.5
    body += stroke_path(f"M{14+r} 15 A{r} {r} 0 1 1 14 {15-r}", 2.8) + arrow_head(17.5, 15 - r, 0, 5.5)
    body += text(32, 19.5, "FOR", 9.5)
    return svg(body)


def continue_glyph():
    body = tile("loop")
    body += f'<rect x="8" y="6" width="32" height="3" rx="1.5" fill="{WHITE}" opacity="0.7"/>'
    body += stroke_path("M34 24 L34 19 Q34 15 30 15 L18 15 Q14 15 14 12", 3) + arrow_head(14, 10, -90, 6)
    return svg(body)


def break_glyph():
    body = tile("loop")
    body += stroke_path("M10 6 L10 14 L30 14", 3) + arrow_head(38, 14, 0, 7)
    body += f'<rect x="24" y="19" width="16" height="3" rx="1.5" fill="{WHITE}" opacity="0.7"/>'
    body += stroke_path("M40 6 L40 10", 3)
    return svg(body)


def loop_glyph():
    body = tile("loop")
    body += stroke_path("M24 15 C19 8 12 8 12 15 C12 22 19 22 24 15 C29 8 36 8 36 15 C36 22 29 22 24 15 Z", 3)
    return svg(body)


# ---- sub-programs -----------------------------------------------------------------
def subprog_glyph():
    body = tile("sub")
    body += f'<rect x="24" y="6" width="16" height="19" rx="2.5" fill="{WHITE}"/>'
    body += f'<rect x="27" y="10" width="10" height="2" fill="{FAMILY["sub"][0]}"/>'
    body += f'<rect x="27" y="14" width="10" height="2" fill="{FAMILY["sub"][0]}"/>'
    body += f'<rect x="27" y="18" width="7" height="2" fill="{FAMILY["sub"][0]}"/>'
    body += stroke_path("M7 15.5 L16 15.5", 3.2) + arrow_head(22, 15.5, 0, 7)
    return svg(body)


def return_glyph():
    body = tile("sub")
    body += f'<rect x="8" y="6" width="16" height="19" rx="2.5" fill="{WHITE}" opacity="0.9"/>'
    body += stroke_path("M38 7 L38 16 Q38 20 34 20 L24 20", 3.2) + arrow_head(18, 20, 180, 7)
    return svg(body)


# ---- time ---------------------------------------------------------------------------
def wait_glyph():
    body = tile("time")
    body += f'<rect x="15" y="4.5" width="18" height="3" rx="1.5" fill="{WHITE}"/>'
    body += f'<rect x="15" y="24.5" width="18" height="3" rx="1.5" fill="{WHITE}"/>'
    body += stroke_path("M17 7.5 L17 10 Q17 13 24 16 Q31 19 31 22 L31 24.5", 2.2)
    body += stroke_path("M31 7.5 L31 10 Q31 13 24 16 Q17 19 17 22 L17 24.5", 2.2)
    body += f'<polygon points="19.5,24 28.5,24 24,19.5" fill="{WHITE}"/>'
    return svg(body)


def timer_glyph():
    body = tile("time")
    body += f'<circle cx="24" cy="17" r="9" fill="{WHITE}"/>'
    body += f'<rect x="21.5" y="4" width="5" height="3" rx="1" fill="{WHITE}"/>'
    body += f'<rect x="23" y="6" width="2" height="3" fill="{WHITE}"/>'
    body += stroke_path("M24 17 L24 11.5", 2, FAMILY["time"][1])
    body += stroke_path("M24 17 L28 19", 2, FAMILY["time"][1])
    body += stroke_path("M33 9 L35 7", 2.4)
    return svg(body)


# ---- data ---------------------------------------------------------------------------
def var_glyph():
    body = tile("var")
    body += f'<rect x="6" y="7" width="15" height="17" rx="2.5" fill="{WHITE}"/>'
    body += text(13.5, 20.5, "A", 12, FAMILY["var"][1])
    body += text(33, 21, "=", 16)
    return svg(body)


def code_glyph():
    body = tile("code")
    body += text(24, 21, "{ C }", 11.5)
    return svg(body)


# ---- outputs ------------------------------------------------------------------------
def led_shape(colour, lit):
    body = ""
    if lit:
        body += f'<circle cx="24" cy="13" r="11" fill="{colour}" opacity="0.35"/>'
        for deg in (-150, -115, -65, -30):
            a = math.radians(deg)
            x1, y1 = 24 + 12 * math.cos(a), 13 + 12 * math.sin(a)
            x2, y2 = 24 + 16 * math.cos(a), 13 + 16 * math.sin(a)
            body += stroke_path(f"M{x1:.2f} {y1:.2f} L{x2:.2f} {y2:.2f}", 2, colour)
    fill = colour if lit else "#59636e"
    edge = colour
    body += (f'<path d="M17 22 L17 12 A7 7 0 0 1 31 12 L31 22 Z" fill="{fill}" stroke="{edge}" '
             f'stroke-width="2"/>')
    body += f'<rect x="15" y="21" width="18" height="3" rx="1" fill="#c9ced6"/>'
    body += f'<rect x="19" y="24" width="2" height="5" fill="#c9ced6"/>'
    body += f'<rect x="27" y="24" width="2" height="5" fill="#c9ced6"/>'
    if lit:
        body += f'<ellipse cx="21.5" cy="11" rx="1.8" ry="3" fill="{WHITE}" opacity="0.7"/>'
    return body


def led_glyph(colour, lit, palette=False):
    body = tile("led")
    if palette:
        # Palette button: one green and one red LED side by side.
        body += f'<g transform="translate(-9 1) scale(0.95)">{led_shape("#3ddc5f", True)}</g>'
        body += f'<g transform="translate(12 1) scale(0.95)">{led_shape("#ff4d4d", False)}</g>'
        return svg(body)
    body += led_shape(colour, lit)
    body += text(41, 27, "ON" if lit else "OFF", 6.5, "#e7ebf0")
    return svg(body)


def out_glyph():
    body = tile("out")
    body += f'<rect x="6" y="8" width="15" height="16" rx="2" fill="{WHITE}"/>'
    for y in (11, 15, 19):
        body += f'<rect x="9" y="{y}" width="9" height="2" fill="{FAMILY["out"][1]}"/>'
    body += stroke_path("M24 16 L35 16", 3.2) + arrow_head(42, 16, 0, 7)
    return svg(body)


def lcd_glyph():
    body = tile("lcd")
    body += f'<rect x="6" y="6" width="36" height="20" rx="2.5" fill="#d8f5c8"/>'
    body += f'<rect x="6" y="6" width="36" height="20" rx="2.5" fill="none" stroke="#123f1e" stroke-width="1.5"/>'
    body += text(24, 15, "LCD", 7.5, "#123f1e")
    body += f'<rect x="10" y="18" width="28" height="2.2" fill="#123f1e" opacity="0.7"/>'
    body += f'<rect x="10" y="21.6" width="18" height="2.2" fill="#123f1e" opacity="0.7"/>'
    return svg(body)


def servo_glyph():
    body = tile("servo")
    body += f'<rect x="7" y="10" width="26" height="15" rx="2" fill="{WHITE}"/>'
    body += f'<rect x="4" y="14" width="32" height="4" rx="1" fill="{WHITE}"/>'
    body += f'<circle cx="14" cy="10" r="4" fill="{WHITE}"/>'
    body += (f'<rect x="12" y="1" width="4" height="16" rx="2" fill="#ffd43b" '
             f'transform="rotate(35 14 10)"/>')
    body += f'<circle cx="14" cy="10" r="1.6" fill="{FAMILY["servo"][1]}"/>'
    body += stroke_path("M37 8 A14 14 0 0 1 41 20", 2.2) + arrow_head(41.5, 22, 75, 5)
    return svg(body)


def pwm_glyph():
    body = tile("pwm")
    body += stroke_path("M5 22 L9 22 L9 9 L17 9 L17 22 L21 22 L21 9 L29 9 L29 22 L33 22 L33 9 L41 9 L41 22 L44 22", 2.6)
    body += text(25, 30, "6ch", 6, "#dbe9f7")
    return svg(body)


def setup_glyph():
    body = tile("setup")
    cx, cy, r1, r2 = 24, 15.5, 8.5, 11
    pts = []
    for k in range(16):
        a = math.radians(k * 22.5 + 11.25)
        r = r2 if k % 2 == 0 else r1
        pts.append(f"{cx + r*math.cos(a):.2f},{cy + r*math.sin(a):.2f}")
    body += f'<polygon points="{" ".join(pts)}" fill="{WHITE}"/>'
    body += f'<circle cx="{cx}" cy="{cy}" r="4" fill="{FAMILY["setup"][0]}"/>'
    return svg(body)


def sensor_glyph():
    body = tile("sensor")
    body += f'<rect x="7" y="9" width="11" height="14" rx="2" fill="{WHITE}"/>'
    body += f'<circle cx="12.5" cy="16" r="3" fill="{FAMILY["sensor"][1]}"/>'
    for r in (6, 11, 16):
        body += stroke_path(f"M{18 + r*0.55:.1f} {16 - r*0.8:.1f} A{r} {r} 0 0 1 {18 + r*0.55:.1f} {16 + r*0.8:.1f}", 2.3)
    return svg(body)


def dir_glyph():
    body = tile("dir")
    body += f'<circle cx="24" cy="16" r="11" fill="{WHITE}"/>'
    body += f'<polygon points="24,6 27.5,16 20.5,16" fill="#e03131"/>'
    body += f'<polygon points="24,26 27.5,16 20.5,16" fill="#5f6b78"/>'
    body += f'<circle cx="24" cy="16" r="1.8" fill="{WHITE}"/>'
    return svg(body)


# ---- tool bar (24 x 24, no tile) ---------------------------------------------------
def tool(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            + body + '</svg>\n')


TOOLS = {
    "tool_new": tool('<path d="M5 2 L14 2 L19 7 L19 22 L5 22 Z" fill="#ffffff" stroke="#3f5873" stroke-width="1.5" stroke-linejoin="round"/>'
                     '<path d="M14 2 L14 7 L19 7" fill="#dbe4ee" stroke="#3f5873" stroke-width="1.5" stroke-linejoin="round"/>'
                     '<circle cx="17" cy="18" r="5" fill="#2f9e44"/><path d="M17 15.2 V20.8 M14.2 18 H19.8" stroke="#fff" stroke-width="1.8"/>'),
    "tool_open": tool('<path d="M2 5 L9 5 L11 7 L20 7 L20 19 L2 19 Z" fill="#f4b63a" stroke="#a36f09" stroke-width="1.3" stroke-linejoin="round"/>'
                      '<path d="M2 19 L5.5 10.5 L23 10.5 L20 19 Z" fill="#ffd36b" stroke="#a36f09" stroke-width="1.3" stroke-linejoin="round"/>'),
    "tool_save": tool('<rect x="3" y="3" width="18" height="18" rx="2" fill="#2f6fc8" stroke="#1d4b8c" stroke-width="1.3"/>'
                      '<rect x="7" y="3.5" width="10" height="6" fill="#e9f1fb"/><rect x="13.5" y="4.5" width="2" height="4" fill="#2f6fc8"/>'
                      '<rect x="6" y="13" width="12" height="7.5" rx="1" fill="#ffffff"/>'),
    "tool_build": tool('<path d="M4 20 L13 11" stroke="#7a5230" stroke-width="3.2" stroke-linecap="round"/>'
                       '<path d="M11 5.5 L16.5 3 L21 7.5 L18.5 13 Z" fill="#6c7a89" stroke="#3b4654" stroke-width="1.2" stroke-linejoin="round"/>'
                       '<path d="M12.3 9.8 L14.7 12.2" stroke="#3b4654" stroke-width="1.2"/>'),
    "tool_download": tool('<rect x="5" y="13" width="14" height="9" rx="1.5" fill="#2b3542"/>'
                          '<path d="M7 22 V24 M11 22 V24 M15 22 V24 M7 11 V13 M11 11 V13 M15 11 V13" stroke="#8a96a3" stroke-width="1.4"/>'
                          '<path d="M12 1.5 V9" stroke="#1c7ed6" stroke-width="3" stroke-linecap="round"/>'
                          '<path d="M7.5 6.5 L12 11 L16.5 6.5 Z" fill="#1c7ed6"/>'),
    "tool_monitor": tool('<rect x="2" y="3" width="20" height="15" rx="2" fill="#1f2a36"/>'
                         '<path d="M4.5 13 L8 9 L11 12 L15 6 L19.5 10" fill="none" stroke="#51cf66" stroke-width="1.8" stroke-linejoin="round" stroke-linecap="round"/>'
                         '<rect x="9" y="18" width="6" height="3" fill="#6c7a89"/><rect x="6" y="20.5" width="12" height="1.8" rx="0.9" fill="#6c7a89"/>'),
    "tool_setup": tool('<circle cx="12" cy="12" r="6.5" fill="none" stroke="#4a5460" stroke-width="4" stroke-dasharray="3.2 1.9"/>'
                       '<circle cx="12" cy="12" r="5" fill="#5f6b78"/><circle cx="12" cy="12" r="2.2" fill="#fff"/>'),
    "tool_clib": tool('<rect x="3" y="3" width="7" height="18" rx="1" fill="#4a5a70"/><rect x="11" y="3" width="5" height="18" rx="1" fill="#1c6fd8"/>'
                      '<rect x="16.5" y="4" width="5" height="17" rx="1" fill="#ea7a12" transform="rotate(8 19 12)"/>'),
}


GLYPHS = {
    "motor": motion("motor"),
    "stop": motion("stop"),
    "fwd": motion("fwd"),
    "bwd": motion("bwd"),
    "lspin": motion("lspin"),
    "rspin": motion("rspin"),
    "flturn": motion("flturn"),
    "frturn": motion("frturn"),
    "blturn": motion("blturn"),
    "brturn": motion("brturn"),
    "motor3ch": three_channel(),
    "exmotor": ex_motor(),
    "if": if_glyph(),
    "elseif": elseif_glyph(),
    "else": else_glyph(),
    "endif": end_glyph("flow", "END"),
    "while": while_glyph(),
    "for": for_glyph(),
    "endwhile": end_glyph("loop", "END"),
    "endfor": end_glyph("loop", "NEXT"),
    "continue": continue_glyph(),
    "break": break_glyph(),
    "loop": loop_glyph(),
    "subprog": subprog_glyph(),
    "return": return_glyph(),
    "wait": wait_glyph(),
    "timer": timer_glyph(),
    "var": var_glyph(),
    "code": code_glyph(),
    "led": led_glyph(None, None, palette=True),
    "gledoff": led_glyph("#3ddc5f", False),
    "gledon": led_glyph("#3ddc5f", True),
    "rledoff": led_glyph("#ff4d4d", False),
    "rledon": led_glyph("#ff4d4d", True),
    "out": out_glyph(),
    "lcd": lcd_glyph(),
    "servo": servo_glyph(),
    "pwm": pwm_glyph(),
    "setup": setup_glyph(),
    "sensor": sensor_glyph(),
    "dir": dir_glyph(),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "icons")
    os.makedirs(out, exist_ok=True)
    names = []
    for name, data in list(GLYPHS.items()) + list(TOOLS.items()):
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(data)
        names.append(name)
    with open(os.path.join(here, "icons.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/">\n')
        for n in sorted(names):
            f.write(f'  <file>icons/{n}.svg</file>\n')
        f.write('</qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()
