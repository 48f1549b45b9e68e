"""Writes the OpenType-SVG test font: DejaVu Sans cut down to "A", "B" and the space, with an
"SVG " table that draws "A" as a red square; "B" keeps its outline only.

usage: make_svg_font.py <DejaVuSans.ttf> <output.ttf>
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.S_V_G_ import SVGDocument


def main(source, output):
    options = subset.Options()
    options.name_IDs = ["*"]
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="AB ")
    subsetter.subset(font)

    glyph = font.getGlyphID("A")
    # Font units, y down from the baseline: a square of 1024 units standing on the baseline.
    document = (
        '<svg xmlns="http://www.w3.org/2000/svg">'
        f'<rect id="glyph{glyph}" x="128" y="-1024" width="1024" height="1024" fill="#ff0000"/>'
        "</svg>"
    )
    table = newTable("SVG ")
    table.docList = [SVGDocument(document, glyph, glyph, False)]
    font["SVG "] = table
    font.save(output)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
