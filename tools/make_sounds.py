#!/usr/bin/env python3
"""Writes the program's seven WAVE sounds: PCM, mono, 11025 Hz, 16 bits per sample.

  drip1.wav .. drip5.wav  (resources 129 to 133)  single drips of 1.35 to 2.15 s: a plop whose
                          pitch falls quickly, a droplet or two falling back, and a soft
                          reverberant tail that dies away.
  rain1.wav, rain2.wav    (resources 134 and 135)  6.9 s and 6.4 s of rain: a dense wash of tiny
                          ticks over a faint hiss, the odd larger drop, fading in and out.

They are meant for a screen saver that may run at night: drips peak at -12 dBFS, rain at about
-17 dBFS with its average far lower. Deterministic: the generator draws from its own seeded
sequence, so every run writes the same bytes.   Usage: make_sounds.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys

RATE = 11025


class Draws:
    """A small 32-bit xorshift generator, so that the output does not depend on Python's own."""

    def __init__(self, seed):
        self.state = (seed * 2654435761) & 0xFFFFFFFF or 1

    def unit(self):
        """A number in [0, 1)."""
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 4294967296.0

    def between(self, low, high):
        return low + (high - low) * self.unit()

    def noise(self):
        return 2.0 * self.unit() - 1.0


def add_plop(out, start, amplitude, pitch_from, pitch_to, glide, decay):
    """A water plop: a sine that slides from pitch_from down to pitch_to (glide: time constant in
    seconds) under a 2 ms rise and an exponential decay, with a faint octave above it."""
    phase = 0.0
    length = min(len(out) - start, int(decay * 7.0 * RATE))
    rise = 0.002 * RATE
    for n in range(length):
        t = n / RATE
        frequency = pitch_to + (pitch_from - pitch_to) * math.exp(-t / glide)
        phase += 2.0 * math.pi * frequency / RATE
        envelope = math.exp(-t / decay)
        if n < rise:
            envelope *= 0.5 - 0.5 * math.cos(math.pi * n / rise)
        out[start + n] += amplitude * envelope * (math.sin(phase) + 0.18 * math.sin(2.0 * phase))


def add_tick(out, start, amplitude, frequency, decay):
    """A raindrop too small to have a pitch of its own: a few cycles of a damped sine."""
    length = min(len(out) - start, int(decay * 6.0 * RATE))
    step = 2.0 * math.pi * frequency / RATE
    for n in range(length):
        out[start + n] += amplitude * math.exp(-n / (decay * RATE)) * math.sin(step * n)


def reverb(dry, seconds, wet):
    """A small, dark room: four damped comb filters in parallel, then two all-pass filters.
    seconds: time for the tail to fall by 60 dB."""
    combs = []
    for delay_ms in (29.7, 37.1, 41.1, 43.7):
        delay = int(delay_ms * RATE / 1000.0)
        gain = 10.0 ** (-3.0 * delay_ms / 1000.0 / seconds)
        combs.append([delay, gain, [0.0] * delay, 0, 0.0])
    tail = [0.0] * len(dry)
    for n, sample in enumerate(dry):
        total = 0.0
        for comb in combs:
            delay, gain, line, index, low = comb
            echoed = line[index]
            # The lowpass in the loop makes the highs die first, as in a real room.
            low = 0.55 * echoed + 0.45 * low
            line[index] = sample + gain * low
            comb[3] = (index + 1) % delay
            comb[4] = low
            total += echoed
        tail[n] = total * 0.25
    for delay_ms in (5.0, 1.7):
        delay = int(delay_ms * RATE / 1000.0)
        line = [0.0] * delay
        index = 0
        for n in range(len(tail)):
            delayed = line[index]
            value = tail[n] + 0.7 * delayed
            line[index] = value
            tail[n] = delayed - 0.7 * value
            index = (index + 1) % delay
    return [d + wet * w for d, w in zip(dry, tail)]


def highpass(samples, cutoff):
    """One-pole high-pass: removes any offset and rumble."""
    k = math.exp(-2.0 * math.pi * cutoff / RATE)
    out = []
    previous_in = 0.0
    previous_out = 0.0
    for sample in samples:
        previous_out = k * (previous_out + sample - previous_in)
        previous_in = sample
        out.append(previous_out)
    return out


def lowpass(samples, cutoff):
    k = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    out = []
    state = 0.0
    for sample in samples:
        state += k * (sample - state)
        out.append(state)
    return out


def fade(samples, fade_in, fade_out):
    """Raised-cosine fades at both ends, so that nothing clicks."""
    rise = int(fade_in * RATE)
    fall = int(fade_out * RATE)
    count = len(samples)
    for n in range(count):
        gain = 1.0
        if n < rise:
            gain = 0.5 - 0.5 * math.cos(math.pi * n / rise)
        if n >= count - fall:
            gain *= 0.5 + 0.5 * math.cos(math.pi * (n - (count - fall)) / fall)
        samples[n] *= gain
    return samples


def scaled(samples, peak_dbfs):
    """16-bit samples whose largest magnitude is peak_dbfs below full scale."""
    largest = max(abs(s) for s in samples)
    gain = 32767.0 * 10.0 ** (peak_dbfs / 20.0) / largest
    return [int(round(s * gain)) for s in samples]


def drip(seed, seconds):
    draws = Draws(seed)
    out = [0.0] * int(seconds * RATE)
    start = int(0.01 * RATE)
    pitch = draws.between(1100.0, 1700.0)
    add_plop(out, start, 1.0, pitch, pitch * draws.between(0.32, 0.42),
             draws.between(0.012, 0.022), draws.between(0.045, 0.075))
    # The splash: a breath of noise at the moment of impact.
    for n in range(int(0.006 * RATE)):
        out[start + n] += 0.12 * draws.noise() * (1.0 - n / (0.006 * RATE))
    # A droplet or two thrown up by the impact fall back, softer and higher.
    when = 0.0
    for _ in range(1 + int(draws.unit() * 2.0)):
        when += draws.between(0.09, 0.22)
        echo_pitch = pitch * draws.between(1.1, 1.5)
        add_plop(out, start + int(when * RATE), draws.between(0.12, 0.25), echo_pitch,
                 echo_pitch * 0.45, 0.010, draws.between(0.025, 0.04))
    wet = reverb(lowpass(out, 3200.0), seconds * 0.9, 0.5)
    return scaled(fade(highpass(wet, 60.0), 0.0, 0.25), -12.0)


def rain(seed, seconds):
    draws = Draws(seed)
    count = int(seconds * RATE)
    out = [0.0] * count
    # Ticks arrive at random, about 700 a second, most of them faint.
    t = 0.0
    while True:
        t += -math.log(1.0 - draws.unit()) / 700.0
        start = int(t * RATE)
        if start >= count:
            break
        loudness = draws.unit() ** 3
        add_tick(out, start, 0.05 + 0.5 * loudness, draws.between(1500.0, 4800.0),
                 draws.between(0.0008, 0.0025))
    # Now and then a larger drop lands nearby.
    t = 0.0
    while True:
        t += -math.log(1.0 - draws.unit()) / 5.0
        start = int(t * RATE)
        if start >= count:
            break
        pitch = draws.between(900.0, 1600.0)
        add_plop(out, start, draws.between(0.15, 0.35), pitch, pitch * 0.5, 0.008,
                 draws.between(0.015, 0.03))
    # The wash under it all: soft hiss that swells and ebbs a little.
    hiss = lowpass([draws.noise() for _ in range(count)], 2500.0)
    swell_rate = draws.between(0.15, 0.3)
    for n in range(count):
        swell = 0.8 + 0.2 * math.sin(2.0 * math.pi * swell_rate * n / RATE)
        out[n] = out[n] * swell + 0.35 * hiss[n] * swell
    wet = reverb(out, 0.8, 0.35)
    return scaled(fade(highpass(wet, 120.0), 0.5, 0.9), -17.0)


def write_wave(path, samples):
    data = struct.pack('<%dh' % len(samples), *samples)
    header = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVE'
    # PCM, one channel, RATE samples a second, 2 bytes a sample.
    header += b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b'data' + struct.pack('<I', len(data))
    with open(path, 'wb') as output:
        output.write(header + data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for number, seconds in enumerate((1.35, 1.55, 1.75, 1.95, 2.15), start=1):
        write_wave(os.path.join(folder, 'drip%d.wav' % number), drip(number, seconds))
    write_wave(os.path.join(folder, 'rain1.wav'), rain(101, 6.9))
    write_wave(os.path.join(folder, 'rain2.wav'), rain(102, 6.4))


if __name__ == '__main__':
    main()
