#!/usr/bin/env python3
"""Makes the program's images from the text grids below.

    python3 res/make_images.py

writes, next to this script:
  ship.bmp        ship sprite sheet, 42 x 13, 8 bits per pixel, 256-entry
                  colour table, rows bottom-up
  explosion.bmp   explosion sprite sheet, 128 x 18, 4 bits per pixel, the 16
                  standard colours as its table, rows bottom-up
  drovane.ico     the application icon: 32 x 32 and 16 x 16, 4 bits per pixel,
                  AND mask all clear
  icons/drovane-16.png, icons/drovane-32.png
                  the icon's two pictures for the desktop
  icons/drovane-48.png, -64, -128, -256
                  the same pictures enlarged by whole multiples, each pixel
                  a square block (nearest neighbour), so the pixel art stays
                  sharp: 64, 128 and 256 from the 32 px picture (x2, x4, x8);
                  48 from the 16 px one (x3), as 48 is no whole multiple of 32

The generated files are committed; the build embeds them and never runs this
script.  Standard library only.  The output is deterministic: running the
script again on unchanged grids rewrites identical files.
"""

import os
import struct
import zlib

# The 16 standard colours, in the order of the colour tables written here.
PALETTE16 = [
    (0, 0, 0),        # 0  black
    (128, 0, 0),      # 1  dark red
    (0, 128, 0),      # 2  green
    (128, 128, 0),    # 3  olive
    (0, 0, 128),      # 4  navy
    (128, 0, 128),    # 5  purple
    (0, 128, 128),    # 6  teal
    (192, 192, 192),  # 7  light grey
    (128, 128, 128),  # 8  grey
    (255, 0, 0),      # 9  red
    (0, 255, 0),      # 10 green (bright)
    (255, 255, 0),    # 11 yellow
    (0, 0, 255),      # 12 blue
    (255, 0, 255),    # 13 magenta
    (0, 255, 255),    # 14 cyan
    (255, 255, 255),  # 15 white
]

# One character per pixel, as the grids use them.
LEGEND = {
    '.': (0, 0, 0),        # black: transparent on the sheets
    'O': (255, 255, 255),  # white
    'L': (192, 192, 192),  # light grey
    'G': (128, 128, 128),  # grey
    'R': (255, 0, 0),      # red
    'D': (128, 0, 0),      # dark red
    'Y': (255, 255, 0),    # yellow
    'B': (0, 0, 255),      # blue
    'M': (255, 0, 255),    # magenta
    'C': (0, 255, 255),    # cyan
}

# Ship sheet, top row first: frames 0, 1, 2 side by side, 14 columns each.
SHIP = """
......OL............O..............O......
......OL...........OO..............OO.....
......OL...........OO..............OO.....
.....OCBL..........OB..............CO.....
.....OBBL.........LOBB............BBOL....
..M..OBBL..M....M.OOBBM..........MBBOOMM..
..M.OOOOOG.M....M.OOOOM..........MOOOOGM..
..R.OOOOOG.R....ROOOOOR..........ROOOLOR..
..RLOOOOOGOR....ROLOOOO..........OOOOLOR..
.ORLOOMROGORL..OROLOOMR..........MROOLORO.
OORLOOOOOGORLOOOROLOOOOO........OOOOOLOROO
OORLOLLLLGORLOOOROOOLLOO........OOLLLLOROO
O.R..RRRR..R.OO.R..RR.RO........OR.RR..R.O
"""

# Explosion frames 0-3 and 4-7, rows 0-15 of each 16 x 16 frame, top row
# first; the frames of a block are separated by one blank for reading.
EXPLOSION_0_3 = """
................ ................ ................ ................
................ ................ ................ ................
................ ................ .......M........ ....R..MY.......
................ ......R......... .......R........ ..R..R.R.R.R....
......R......... ......Y......... .......R........ ......YR.Y......
......R......... ......R......... .....O.R.O...... ...R.O.R.O..R...
......Y......... ......Y......... ......YOY....... ....Y.YOY..R....
...RRYYYDR...... ..RYRYOYDMM..... ..MRRROLORMMM... ..MRRROLORYMM...
......Y......... ......Y......... ......YOG....... ...Y..YOG...R...
......D......... ......D......... .....O.R.Y...... ....RO.R.Y.R....
......R......... ......M......... .......M........ ...Y...M..Y.....
................ ......R......... .......M........ ..R....M.R......
................ ................ .......M........ .....R.M..R.....
................ ................ ................ ................
................ ................ ................ ................
................ ................ ................ ................
"""

EXPLOSION_4_7 = """
................ ................ ................ ................
.....R.R.G...... .....R...G...... ...R..R.....R... ...R..R.....R...
...R..OYR.R..... ......OYR.R..... ................ ................
..RROYRYYYY.R... ..RROYR..YY.R... ..R......R...... ..R......R......
....YYYRYRY..... ....Y.YRY....... .........Y...R.. .........Y...R..
.RYYYOLOOLGRR... .R...O..OL.RR... ...RR.O..RY..... ....R...........
.OYYRLRYYYGGDD.. .OY..LR.Y.G.DD.. R.R.Y.O.R....... R...............
.YRYORYOLGRD.... .YRYO..O.G.D.... ..O...LRL.R..... .......R..R.....
..R.YYLLLLDRGR.. ..R.........GR.. ...LL.Y.O..R.... ....L...........
.RYYRLYGDRGDR... .R.YRLYG.R.DR... ...O.RR.L.R.Y.R. .....R........R.
...RY.GRG.DRD... ...RY.GRG.DRD... ..L...R......R.. .............R..
..R..YDDDD..R... ..R..YD..D..R... .R...Y....R..... ..........R.....
...R.DGDG.R..... ...R.DGD..R..... ...LLL..Y.R..... ....L...Y.......
.....R.R.R...... .....R.R.R...... .R.R.RR..RR...R. .R............R.
................ ................ ....R.....R..... ..........R.....
................ ................ ......D.....R... ......D.....R...
"""

# The icon: the player's ship climbing into a black sky while a missile
# comes down at it, a few stars around.  No transparent pixels.
ICON_32 = """
................................
....................G...........
................................
............C...................
...O........................Y...
...........................Y....
.................O........D.....
.........................R......
........................R.......
.......................R........
......................O.........
.G..............................
...............OO...............
...............OO...............
..............OOOG..............
..............OCBG...........O..
..............OBBG..............
.............OBBBBG.............
.............OBBBBG.............
..........M..OOOOOG..M..........
..Y.......M..OOOOOG..M..........
..........R.LOOOOOGL.R..........
..........R.LOOOOOGL.R..........
.........RR.LOOMMOGL.RR.........
........ORRLOOOOOOOGLRRO........
........ORRLOOOOOOOGLRRO...C....
........ORRLOLLLLLLGLRRO........
........O.R..RRRRRR..R.O........
..............YYYY..............
.....O.........YY.............G.
................................
................................
"""

ICON_16 = """
................
......G.......Y.
..O..........Y..
............R...
...........R....
..........O.....
.......OO.......
......OCBG......
......OBBG......
....M.OOOG.M....
....R.OOOG.R....
.C.ORLOMMOGRO...
...ORLOOOOGRO.G.
...O.R.RR.R.O...
.......YY.......
................
"""

EXPLOSION_FRAME = 16
GUIDE_ROWS = 2


def rows_of(text):
    return [line for line in text.strip('\n').split('\n')]


def grid(text, width, height):
    rows = rows_of(text)
    assert len(rows) == height, (len(rows), height)
    for row in rows:
        assert len(row) == width and all(c in LEGEND for c in row), row
    return rows


def explosion_rows():
    """The 16 picture rows of all eight frames, then the two guide rows."""
    rows = [''] * EXPLOSION_FRAME
    for block in (EXPLOSION_0_3, EXPLOSION_4_7):
        lines = rows_of(block)
        assert len(lines) == EXPLOSION_FRAME
        for y, line in enumerate(lines):
            cells = line.split(' ')
            assert len(cells) == 4 and all(len(c) == EXPLOSION_FRAME for c in cells), line
            rows[y] += ''.join(cells)
    width = len(rows[0])
    # Dashed guide line: white and red alternating, the pattern swapped from
    # one frame to the next; both guide rows alike.
    guide = ''.join('O' if (x + x // EXPLOSION_FRAME) % 2 == 0 else 'R' for x in range(width))
    rows += [guide] * GUIDE_ROWS
    return grid('\n'.join(rows), 8 * EXPLOSION_FRAME, EXPLOSION_FRAME + GUIDE_ROWS)


def index_of(ch):
    return PALETTE16.index(LEGEND[ch])


def palette_bytes(colours):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in colours)


def pixel_rows(rows, bits):
    """Packed rows of palette indices, each padded to four bytes."""
    out = []
    for row in rows:
        idx = [index_of(c) for c in row]
        if bits == 8:
            data = bytes(idx)
        elif bits == 4:
            if len(idx) % 2:
                idx.append(0)
            data = bytes((idx[i] << 4) | idx[i + 1] for i in range(0, len(idx), 2))
        else:
            raise ValueError(bits)
        data += b'\0' * (-len(data) % 4)
        out.append(data)
    return out


def info_header(width, height, bits, image_size, colours):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size, 0, 0,
                       colours, 0)


def bmp_file(rows, bits, table):
    width, height = len(rows[0]), len(rows)
    image = b''.join(reversed(pixel_rows(rows, bits)))  # bottom-up
    colours = palette_bytes(table)
    offset = 14 + 40 + len(colours)
    header = struct.pack('<2sIHHI', b'BM', offset + len(image), 0, 0, offset)
    return header + info_header(width, height, bits, len(image), len(table)) + colours + image


def ico_file(pictures):
    """An icon file of 4-bit images with their AND masks all clear."""
    images = []
    for rows in pictures:
        size = len(rows)
        xor = b''.join(reversed(pixel_rows(rows, 4)))
        mask_row = (size + 31) // 32 * 4
        mask = b'\0' * (mask_row * size)
        images.append((size, info_header(size, 2 * size, 4, len(xor) + len(mask), 16) +
                       palette_bytes(PALETTE16) + xor + mask))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b''.join(data for _, data in images)


def png_file(rows):
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    width, height = len(rows[0]), len(rows)
    raw = b''.join(b'\0' + bytes(v for c in row for v in LEGEND[c]) for row in rows)
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) +
            chunk(b'IEND', b''))


def enlarged(rows, k):
    """The picture with every pixel made a k x k block."""
    return [''.join(c * k for c in row) for row in rows for _ in range(k)]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)
    print(f'{path}: {len(data)} bytes')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ship = grid(SHIP, 42, 13)
    icon32 = grid(ICON_32, 32, 32)
    icon16 = grid(ICON_16, 16, 16)
    # 256-entry table: the 16 colours the sheet uses, the rest unused (black).
    table256 = PALETTE16 + [(0, 0, 0)] * (256 - len(PALETTE16))
    write(os.path.join(here, 'ship.bmp'), bmp_file(ship, 8, table256))
    write(os.path.join(here, 'explosion.bmp'), bmp_file(explosion_rows(), 4, PALETTE16))
    write(os.path.join(here, 'drovane.ico'), ico_file([icon32, icon16]))
    write(os.path.join(here, 'icons', 'drovane-16.png'), png_file(icon16))
    write(os.path.join(here, 'icons', 'drovane-32.png'), png_file(icon32))
    for size, picture in ((48, icon16), (64, icon32), (128, icon32), (256, icon32)):
        rows = enlarged(picture, size // len(picture))
        assert len(rows) == size and len(rows[0]) == size
        write(os.path.join(here, 'icons', f'drovane-{size}.png'), png_file(rows))


if __name__ == '__main__':
    main()
