#!/usr/bin/env python3
"""Writes the named seeds of the VST 2 fuzz targets (fuzz/corpus/twirlix and
fuzz/corpus/quorlin): each a short host session in the byte language of
FuzzHarness.h, named after what it drives. Run it after a change of that
language:  python3 fuzz/MakeSeeds.py fuzz/corpus/twirlix fuzz/corpus/quorlin
The fuzzer's own finds stay in build/fuzz/corpus/<name> (see ./run fuzz)."""
import struct
import sys


def u8(v): return bytes([v & 0xff])
def u16(v): return struct.pack('<H', v & 0xffff)
def f32(v): return struct.pack('<f', v)


def index(i):  # TBytes::Index: a small number, or any 32-bit number after a byte >= 200
    return u8(i + 1) if -1 <= i <= 6 else u8(255) + struct.pack('<i', i)


# One step each (TSession::Step).
def request(op, idx=0, value=0, opt=None, ptr='null', text=b''):
    b = u8(1) + u8(op + 2) + index(idx) + u8(0) + index(value)
    b += u8(0) + u16(0) if opt is None else u8(200) + f32(opt)
    b += {'null': u8(0), 'zero': u8(1), 'text': u8(2) + u8(len(text)) + text}[ptr]
    if op == 14:  # effEditOpen: no headless choice
        b += u8(0)
    return b
def set_parameter(i, v): return u8(2) + index(i) + f32(v)
def get_parameter(i): return u8(3) + index(i)
def audio(frames, shape=4, fill=62):  # samples made by the harness (fill % 4 != 0)
    b = u8(4) + u8(shape) + u16(frames + 4) + u8(fill)
    return b + u8(0) if shape % 8 == 2 else b
def audio_samples(pairs):  # samples taken from the input
    b = u8(4) + u8(4) + u16(len(pairs) + 4) + u8(0)
    return b + b''.join(f32(l) + f32(r) for l, r in pairs)
def editor_open(): return u8(6) + u8(0)  # on the headless backend
def editor_close(): return u8(6) + u8(1)
def editor_idle(): return u8(6) + u8(2)
def mouse(kind, button, x, y): return u8(6) + u8(3) + u8(kind) + u8(button) + u16(x + 50) + u16(y + 50)
def advance(ms): return u8(6) + u8(4) + u16(ms)
def render(w, h): return u8(6) + u8(5) + u16(w) + u16(h)
def text_out(k, i): return u8(7) + u8(2 * k + 1) + index(i)  # k: program name .. indexed program name
def text_in(k, i, text, terminated=True):  # k: program name, string to parameter, can-do
    return u8(7) + u8(2 * k) + u8(len(text)) + text + u8(1 if terminated else 0) + index(i)


DOWN, MOVE, UP = 1, 2, 3
LEFT, RIGHT, MIDDLE = 1, 2, 3
NAN, INF = float('nan'), float('inf')
START = u8(1)  # a host that answers the version request (0xEE: one that does not)


def audio_blocks():
    s = START + audio(512) + audio(300, shape=0) + audio(300, shape=1, fill=61) + audio(64, shape=2)
    s += audio(64, shape=3) + audio(700, shape=0x44)  # in place, shared input, null output, null inputs, accumulating
    s += audio(0) + audio(-3) + audio(1) + audio(2095)
    return s + audio_samples([(NAN, INF), (-INF, 1e-40), (3e38, -0.0), (1.0, -1.0)] * 4)


def editor_session():
    s = START + editor_close() + editor_open() + audio(256) * 3 + advance(40) * 3 + editor_idle() + render(454, 187)
    for x, y in [(380, 150), (380, 120), (390, 95)]:  # the meter's RMS and Peak areas, its style switch
        s += mouse(DOWN, LEFT, x, y) + mouse(MOVE, LEFT, x + 3, y + 1) + mouse(UP, LEFT, x + 3, y + 1)
        s += audio(256) + advance(40) + editor_idle()
    return s + render(454, 187) + render(100, 50) + get_parameter(0) + editor_close() + editor_open() + advance(40) + editor_close()


def number_texts():
    s = START
    texts = [b'0.5', b'-1', b'1e3', b'1E-3', b'abc', b'', b'nan', b'inf', b' 2', b'0,25', b'9' * 20, b'-0', b'12.5 Hz', b'+.5']
    for i in range(4):
        for t in texts:
            s += text_in(1, i, t) + text_out(2, i)
        s += text_in(1, i, b'7' * 200, terminated=False) + text_out(2, i)
        for v in [1e-7, 0.999999, 0.33333, 0.0, 1.0]:
            s += set_parameter(i, v) + text_out(2, i) + text_out(1, i) + text_out(3, i)
    return s


def programs_and_rates():
    s = START
    for p in [-1, 0, 1, 2, 3, 4, 5, 6, 1000]:
        s += request(2, value=p) + request(3) + text_out(0, 0) + text_out(7, p)
    s += text_in(0, 0, b'Renamed') + text_in(0, 0, b'A name far longer than any program name may be')
    s += text_in(0, 0, b'n' * 100, terminated=False) + text_out(0, 0) + request(67) + request(2, value=2) + request(68)
    for rate in [0.0, -1.0, NAN, INF, 1e9, 8000.0, 192000.0, 44100.0]:
        s += request(10, opt=rate) + audio(64)
    for n in [0, -1, 1, 4096, 100000]:
        s += request(11, value=n)
    return s + request(12, value=0) + request(12, value=1) + request(71) + audio(32) + request(72)


def odd_requests():
    s = START
    for i in [-1, 6, 100000, -100000]:
        s += set_parameter(i, 0.5) + get_parameter(i) + text_out(2, i) + text_out(3, i) + text_out(1, i) + text_out(7, i)
    for t in [b'receiveVstTimeInfo', b'plugAsChannelInsert', b'bypass', b'2in2out', b'1in1out', b'sendVstEvents', b'']:
        s += text_in(2, 0, t)
    s += text_in(2, 0, b'x' * 50, terminated=False) + text_in(1, 0, b'0.5', terminated=False) + text_in(1, -1, b'0.5')
    for op in [45, 47, 48, 5, 6, 7, 8]:
        s += request(op, ptr='text', text=b'preset text in the buffer')
    for op in [4, 51, 5, 29, 7]:
        s += request(op)  # null pointers
    for op in [33, 34]:  # pin properties, in and out of range
        for i in [-1, 0, 1, 2, 6]:
            s += request(op, i, ptr='zero')
    for op in [35, 49, 52, 57, 58]:
        s += request(op)
    s += text_in(0, 0, b'x' * 30, terminated=False)
    s += request(50, 1, 2, 1.0, 'zero') + request(14)  # a vendor request not ours; an open without the headless choice
    s += editor_open() + audio(128) + advance(40)
    s += mouse(MOVE, 0, 100, 100) + mouse(DOWN, RIGHT, 380, 120) + mouse(UP, RIGHT, 380, 120)
    s += mouse(DOWN, LEFT, 380, 150) + mouse(MOVE, LEFT, 200, 50) + mouse(UP, LEFT, -40, -40)
    s += mouse(DOWN, LEFT, 390, 95) + mouse(UP, LEFT, 10, 10) + mouse(DOWN, MIDDLE, 10, 10) + mouse(0, 0, 5, 5)
    for w, h in [(0, 0), (1, 1), (519, 259), (454, 187), (498, 13), (454, 6), (512, 0)]:
        s += render(w, h)
    return s + editor_idle() * 3 + request(14) + advance(1999) + editor_idle() + request(1)


def refusing_host():
    return u8(0xEE) + set_parameter(0, 0.5) + audio(64)


SEEDS = [audio_blocks, editor_session, number_texts, programs_and_rates, odd_requests, refusing_host]

if __name__ == '__main__':
    for folder in sys.argv[1:]:
        for seed in SEEDS:
            with open(f'{folder}/{seed.__name__}', 'wb') as f:
                f.write(seed())
