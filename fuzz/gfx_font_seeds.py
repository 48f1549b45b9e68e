"""Writes the seeds of the gfx_font fuzz target: a small TrueType font with square glyphs for
the space, "A" and "B", and the same font with an "SVG " table drawing "A" and "B".

usage: /usr/bin/python3 gfx_font_seeds.py corpus/gfx_font/outline.ttf corpus/gfx_font/svg.ttf
"""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables.S_V_G_ import SVGDocument
import sys

def square(size):
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0)); pen.lineTo((100, size)); pen.lineTo((100 + size, size)); pen.lineTo((100 + size, 0)); pen.closePath()
    return pen.glyph()

def build(path, svg):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "space", "A", "B"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B"})
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({".notdef": square(500), "space": empty, "A": square(700), "B": square(600)})
    fb.setupHorizontalMetrics({g: (800, 100) for g in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seed", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if svg:
        table = newTable("SVG ")
        table.docList = [SVGDocument('<svg xmlns="http://www.w3.org/2000/svg"><rect id="glyph2" x="0" y="-700" width="700" height="700" fill="#00f"/><circle id="glyph3" cx="300" cy="-300" r="250" fill="red"/></svg>', 2, 3, False)]
        fb.font["SVG "] = table
    fb.save(path)

build(sys.argv[1], False)
build(sys.argv[2], True)
