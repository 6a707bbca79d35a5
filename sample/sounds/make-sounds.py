#!/usr/bin/env python3
"""Makes the sample's sounds from nothing but arithmetic: five short WAV chimes, the
pre-announcement chime again as MP3 (through lame), and a MIDI tune for the terminus.
Run it from anywhere; it writes next to itself. Needs python3 and, for the MP3, lame."""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def bell(freq, length, gain=0.5):
    """A struck-bell tone: a few decaying partials with a short attack."""
    partials = [(1.0, 1.0, 3.0), (2.0, 0.45, 5.0), (3.01, 0.2, 8.0), (4.2, 0.08, 11.0)]
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.004)
        v = sum(a * math.exp(-d * t) * math.sin(2 * math.pi * freq * m * t) for m, a, d in partials)
        out.append(gain * attack * v / 1.73)
    return out


def mix(parts, length):
    """parts: (start seconds, samples)."""
    buf = [0.0] * int(length * RATE)
    for start, samples in parts:
        off = int(start * RATE)
        for i, s in enumerate(samples):
            if off + i < len(buf):
                buf[off + i] += s
    return buf


def fade_out(samples, seconds=0.05):
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - i / n
    return samples


def write_wav(name, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    with wave.open(os.path.join(HERE, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def key_click():
    rnd = random.Random(7)  # fixed seed: the same file every time
    n = int(0.03 * RATE)
    return [0.45 * math.exp(-i / (0.004 * RATE)) * (0.6 * rnd.uniform(-1, 1) + 0.4 * math.sin(2 * math.pi * 2400 * i / RATE))
            for i in range(n)]


def midi_tune():
    """A short music-box phrase for the terminus, format 0, 480 ticks a beat."""
    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, 0x80 | (n & 0x7F))
            n >>= 7
        return bytes(out)

    track = b""
    track += vlq(0) + b"\xFF\x51\x03" + (500000).to_bytes(3, "big")  # 120 beats a minute
    track += vlq(0) + b"\xC0\x0A"                                     # music box
    track += vlq(0) + b"\xB0\x07\x7F"                                 # full channel volume
    # (note, beats): C5 E5 G5 C6 (hold), B5 G5 A5 G5 (hold)
    melody = [(72, 0.5), (76, 0.5), (79, 0.5), (84, 1.0), (83, 0.5), (79, 0.5), (81, 0.5), (79, 1.5)]
    for note, beats in melody:
        ticks = int(beats * 480)
        track += vlq(0) + bytes([0x90, note, 127])
        track += vlq(ticks) + bytes([0x80, note, 64])
    track += vlq(0) + b"\xFF\x2F\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480)
    return header + b"MTrk" + struct.pack(">I", len(track)) + track


def main():
    # route set: the two-tone "pin-pon"
    write_wav("route-set.wav", fade_out(mix([(0.0, bell(659.3, 0.9)), (0.28, bell(523.3, 0.62))], 0.9)))
    write_wav("key-click.wav", key_click())
    write_wav("data-step.wav", fade_out(bell(784.0, 0.5, 0.4)))
    pre = fade_out(mix([(0.00, bell(523.3, 1.5, 0.4)), (0.22, bell(659.3, 1.28, 0.4)),
                        (0.44, bell(784.0, 1.06, 0.4)), (0.66, bell(1046.5, 0.84, 0.4))], 1.5))
    write_wav("pre-announce.wav", pre)
    # stop request (降車ボタン): a bright, quick "pin-pon" that cuts through the cabin
    write_wav("stop-request.wav", fade_out(mix([(0.0, bell(1174.7, 0.8, 0.45)), (0.22, bell(880.0, 0.58, 0.45))], 0.8)))

    lame = shutil.which("lame")
    if lame:
        subprocess.run([lame, "--quiet", "-m", "m", "-b", "48", "--noreplaygain",
                        os.path.join(HERE, "pre-announce.wav"), os.path.join(HERE, "pre-announce.mp3")], check=True)
    else:
        print("make-sounds: lame not found; pre-announce.mp3 not made", file=sys.stderr)

    with open(os.path.join(HERE, "terminus.mid"), "wb") as f:
        f.write(midi_tune())


if __name__ == "__main__":
    main()
