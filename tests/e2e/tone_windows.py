#!/usr/bin/env python3
"""Where a tone sounds in a 16-bit PCM WAVE file (first channel).

    tone_windows.py <file.wav> <hz>

Splits the file into 50 ms windows and finds those that hold the tone (RMS
at least 0.01 of full scale and a zero-crossing frequency within 3 % of hz).
Windows less than 0.5 s apart form one stretch; other sounds of the run may
pass through hz for a moment, so the longest stretch is the tone. Prints one
line: "windows=<n> first=<s> last=<s> rms=<r> others=<m>": the stretch's
window count, the start times of its first and last windows in seconds (-1
when none), their mean RMS, and how many tone windows lie outside it.
"""
import math
import struct
import sys


def read_wave(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a WAVE file: " + path)
    at, channels, rate, samples = 12, 0, 0, b""
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            channels, rate = struct.unpack_from("<HI", body, 2)
        elif tag == b"data":
            samples = body
        at += 8 + size + (size & 1)
    count = len(samples) // 2
    values = struct.unpack("<%dh" % count, samples[:count * 2])
    return rate, [v / 32768.0 for v in values[::max(channels, 1)]]


def crossing_frequency(values, rate):
    crossings, first, last, armed = 0, 0, 0, False
    for i in range(1, len(values)):
        if values[i] < -0.005:
            armed = True
        if armed and values[i - 1] < 0.0 <= values[i]:
            if crossings == 0:
                first = i
            last = i
            crossings += 1
            armed = False
    return 0.0 if crossings < 2 else (crossings - 1) * rate / (last - first)


def main():
    rate, values = read_wave(sys.argv[1])
    hz = float(sys.argv[2])
    step = rate // 20
    found = []
    for start in range(0, len(values) - step + 1, step):
        window = values[start:start + step]
        rms = math.sqrt(sum(v * v for v in window) / len(window))
        if rms >= 0.01 and abs(crossing_frequency(window, rate) - hz) <= hz * 0.03:
            found.append((start / rate, rms))
    stretches = []
    for window in found:
        if stretches and window[0] - stretches[-1][-1][0] < 0.5:
            stretches[-1].append(window)
        else:
            stretches.append([window])
    tone = max(stretches, key=len) if stretches else []
    first = tone[0][0] if tone else -1
    last = tone[-1][0] if tone else -1
    mean = sum(r for _, r in tone) / len(tone) if tone else 0.0
    print("windows=%d first=%.2f last=%.2f rms=%.3f others=%d" % (len(tone), first, last, mean,
                                                                  len(found) - len(tone)))


if __name__ == "__main__":
    main()
