#!/usr/bin/env python3
"""Writes data/chimes.wav: a short two-note bell chime of our own (22050 Hz,
16-bit mono), played when the board is ready for a download."""
import math
import struct
import sys
import wave

RATE = 22050
LENGTH = 1.1  # seconds


def bell(t, freq):
    # A struck bell: the fundamental with a few inharmonic partials, each
    # dying away at its own rate, and a soft attack.
    partials = ((1.0, 1.0, 3.0), (2.0, 0.45, 4.5), (2.76, 0.25, 6.0), (5.4, 0.1, 9.0))
    attack = min(1.0, t / 0.004)
    return attack * sum(a * math.exp(-d * t) * math.sin(2 * math.pi * freq * r * t)
                        for r, a, d in partials)


def main(path):
    notes = ((0.0, 1318.5), (0.18, 1046.5))  # E6, then C6
    frames = bytearray()
    for i in range(int(RATE * LENGTH)):
        t = i / RATE
        v = sum(bell(t - start, f) for start, f in notes if t >= start)
        v *= 0.32 * min(1.0, (LENGTH - t) / 0.05)  # fade out the tail
        frames += struct.pack("<h", max(-32767, min(32767, int(v * 32767))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/chimes.wav")
