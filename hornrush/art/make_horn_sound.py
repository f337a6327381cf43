#!/usr/bin/env python3
"""Synthesises ../data/horn.wav: a two-note horn call, mono, 16-bit little-endian, 22050 Hz.

The game loops it on every horn and plays it at pitch 2.0, so the notes here sit an octave
below what the player hears (C3 gliding up to G3, heard as C4 and G4). The call starts and ends
in silence, so the loop joins without a click wherever the phase happens to be; harmonics that
brighten with loudness make it brassy and easy to place by ear.

    python3 make_horn_sound.py
"""
import math
import os
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050
LENGTH = 1.5  # seconds
LOW, HIGH = 130.81, 196.00  # C3, G3
HARMONICS = [1.0, 0.72, 0.52, 0.36, 0.25, 0.16, 0.10, 0.06]


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def envelope(t):
    """Swell in, a short dip where the call steps up, hold, fade out, then a little silence."""
    rise = smooth((t - 0.01) / 0.09)
    fall = 1 - smooth((t - 1.22) / 0.22)
    dip = 1 - 0.35 * math.exp(-((t - 0.62) / 0.05) ** 2)
    return rise * fall * dip


def frequency(t):
    step = smooth((t - 0.58) / 0.08)
    vibrato = 1 + 0.004 * math.sin(2 * math.pi * 5.2 * t) * smooth((t - 0.8) / 0.2)
    return (LOW + (HIGH - LOW) * step) * vibrato


def synthesise():
    frames = int(RATE * LENGTH)
    out, phase = [], 0.0
    for i in range(frames):
        t = i / RATE
        env = envelope(t)
        value = 0.0
        for k, amp in enumerate(HARMONICS, start=1):
            value += amp * env ** (0.35 * (k - 1)) * math.sin(k * phase)
        out.append(value * env)
        phase += 2 * math.pi * frequency(t) / RATE
    peak = max(abs(v) for v in out)
    return [round(v / peak * 0.8 * 32767) for v in out]


def main():
    samples = synthesise()
    # The loop seam: both ends must be silent, or the loop would click.
    assert samples[0] == 0 and abs(samples[-1]) < 4, "horn call does not end in silence"
    with wave.open(os.path.join(HERE, "..", "data", "horn.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
