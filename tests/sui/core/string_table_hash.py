#!/usr/bin/env python3
"""Recomputes the BaseTextHash table of StringTableToolsTest.cpp on its own, from the rule:
h1 = h2 = 0x15051505 over 32-bit little-endian words of two UTF-16 code units (an odd count pairs
the last unit with the terminating zero); per round h1 takes one word and, when more than two units
are left, h2 takes the next; the hash is h1 + h2 * 0x5D588B65, all modulo 2**32.

Usage: string_table_hash.py          prints one line per case of the test's table
       string_table_hash.py --check  exits 1 unless every case gives the hash the test expects"""
import struct
import sys

M = 0xFFFFFFFF


def text_hash(text):
    units = list(struct.unpack('<%dH' % (len(text.encode('utf-16-le')) // 2), text.encode('utf-16-le')))
    n = len(units)
    if n == 0:
        return 0x2D2816FE
    units.append(0)  # the terminator
    words = [units[i] | (units[i + 1] << 16) for i in range(0, n, 2)]
    h1 = h2 = 0x15051505
    i = 0
    while n > 0:
        h1 = (((h1 << 5) + h1 + (h1 >> 27)) & M) ^ words[i]
        i += 1
        if n <= 2:
            break
        h2 = (((h2 << 5) + h2 + (h2 >> 27)) & M) ^ words[i]
        i += 1
        n -= 4
    return (h1 + h2 * 0x5D588B65) & M


# (name, text, the hash StringTableToolsTest.cpp expects)
CASES = [
    ('empty', '', 0x2D2816FE),
    ('abc', 'abc', 0x2001D81A),
    ('one unit', 'a', 0xCDCAB7BF),
    ('two units', 'ab', 0xCDE8B7BF),
    ('four units', 'abcd', 0x5F0DD81A),
    ('five units', 'abcde', 0x17C4914D),
    ('sentence', 'Connect the router to the wall socket.', 0x3866167A),
    ('German', 'Schlie\u00dfen Sie den Router an \u2013 fertig!', 0xA946873B),
    ('surrogate pair', '\U0001F600 ok', 0x04BD0BCF),
    ('10,000 characters', ''.join(chr(0x41 + i % 26) for i in range(10000)), 0x84ADD2A7),
]

if __name__ == '__main__':
    wrong = 0
    for name, text, expected in CASES:
        got = text_hash(text)
        print('%-20s 0x%08X%s' % (name, got, '' if got == expected else '  (the test expects 0x%08X)' % expected))
        wrong += got != expected
    sys.exit(1 if wrong and '--check' in sys.argv else 0)
