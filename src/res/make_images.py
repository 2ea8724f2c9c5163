#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the toolbar images (16 x 15) and the program icon as PNG files.

Run from anywhere: python3 src/res/make_images.py. The images are committed;
this script only documents how they were made and remakes them.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = {
    '.': None,                   # transparent
    'k': (0, 0, 0),
    'g': (128, 128, 128),
    's': (192, 192, 192),
    'w': (255, 255, 255),
    'y': (255, 214, 64),
    'o': (196, 140, 0),
    'b': (32, 64, 192),
    'B': (96, 144, 232),
    'G': (0, 160, 0),
    'R': (208, 0, 0),
    'p': (240, 150, 170),
    'P': (190, 80, 110),
}


def png(path, rows):
    h = len(rows)
    w = len(rows[0])
    raw = b''
    for r in rows:
        assert len(r) == w, (path, r)
        raw += b'\x00'
        for ch in r:
            c = PALETTE[ch]
            raw += bytes(c + (255,)) if c else b'\x00\x00\x00\x00'

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(data)


CHIP = [  # a 24Cxx in its DIP package, 16 wide
    '....k.k.k.k.....',
    '...kkkkkkkkk....',
    '...kgggggggk....',
    '...kgwgggggk....',
    '...kgggggggk....',
    '...kkkkkkkkk....',
    '....k.k.k.k.....',
]

IMAGES = {
    'TB_OPEN': [
        '................',
        '..........kkk...',
        '.........k...k.k',
        '..............kk',
        '.kkk.........kkk',
        'kyyykkkkkkk.....',
        'kyyyyyyyyyk.....',
        'kyyyykkkkkkkkkkk',
        'kyyykooooooooook',
        'kyykooooooooook.',
        'kykooooooooook..',
        'kkooooooooook...',
        'kkkkkkkkkkkk....',
        '................',
        '................',
    ],
    'TB_SAVE': [
        '................',
        '.kkkkkkkkkkkkkk.',
        '.kbkwwwwwwwwkbk.',
        '.kbkwwwwwwwwkbk.',
        '.kbkwwwwwwwwkbk.',
        '.kbkwwwwwwwwkbk.',
        '.kbbkkkkkkkkbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbkkkkkkkkbbk.',
        '.kbbkssskkkkbbk.',
        '.kbbkssskkkkbbk.',
        '.kbbkssskkkkbbk.',
        '..kkkkkkkkkkkkk.',
        '................',
        '................',
    ],
    'TB_READ': CHIP + [
        '.......GG.......',
        '.......GG.......',
        '....GGGGGGGG....',
        '.....GGGGGG.....',
        '......GGGG......',
        '.......GG.......',
        '................',
        'kkkkkkkkkkkkkkkk',
    ],
    'TB_WRITE': CHIP + [
        '.......RR.......',
        '......RRRR......',
        '.....RRRRRR.....',
        '....RRRRRRRR....',
        '.......RR.......',
        '.......RR.......',
        '................',
        'kkkkkkkkkkkkkkkk',
    ],
    'TB_ERASE': [
        '................',
        '.........kkkkk..',
        '........kpppppk.',
        '.......kpppppkk.',
        '......kpppppkPk.',
        '.....kkkkkkkPPk.',
        '....kwwwwwkPPk..',
        '...kwwwwwkPPk...',
        '..kwwwwwkPPk....',
        '.kwwwwwkPPk.....',
        '.kwwwwwkPk......',
        '.kwwwwwkk.......',
        '..kkkkkk........',
        '................',
        'kkkkkkkkkkkkkkk.',
    ],
    'TB_VERIFY': [
        'kkkkkkk.........',
        'kwwwwwk.........',
        'kwgggwk.........',
        'kwwwwwk..kkkkkkk',
        'kwgggwk..kwwwwwk',
        'kwwwwwk..kwgggwk',
        'kwgggwk..kwwwwwk',
        'kwwwwwk..kwgggwk',
        'kkkkkkk..kwwwwwk',
        '.........kwgggwk',
        '..BBBBB..kwwwwwk',
        '.........kkkkkkk',
        '..BBBBB.........',
        '................',
        '................',
    ],
}


def icon():
    # 32 x 32: a chip on a blue ground with the program's "T".
    rows = []
    for y in range(32):
        r = ''
        for x in range(32):
            edge = x in (0, 31) or y in (0, 31)
            if edge:
                r += 'b'
            elif 8 <= y <= 23 and 6 <= x <= 25:
                if y in (8, 23) or x in (6, 25):
                    r += 'k'
                elif 11 <= y <= 13 and 10 <= x <= 21 or 11 <= y <= 20 and 14 <= x <= 17:
                    r += 'w'
                else:
                    r += 'g'
            elif (y in range(4, 8) or y in range(24, 28)) and 8 <= x <= 23 and x % 3 == 2:
                r += 's'
            else:
                r += 'B'
        rows.append(r)
    return rows


def main():
    for name, rows in IMAGES.items():
        assert len(rows) == 15 and all(len(r) == 16 for r in rows), name
        png(os.path.join(HERE, 'toolbar', name + '.png'), rows)
    png(os.path.join(HERE, 'icons', 'IDR_MAINFRAME.png'), icon())


if __name__ == '__main__':
    main()
