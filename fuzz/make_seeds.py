#!/usr/bin/env python3
"""Writes the binary seeds of the fuzz corpora: small Standard MIDI Files (midi_file), stored-entry
zip archives (zip_reader) and short MP3 tones through libsndfile (sound_file). The text seeds (XML,
expressions, patch files) are written by hand. Rerun from anywhere: python3 fuzz/make_seeds.py
"""
import ctypes
import ctypes.util
import io
import math
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def corpus(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track(events):
    body = b"".join(vlq(delta) + data for delta, data in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def midi(fmt, division, tracks):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(tracks)


def midi_seeds():
    notes = [(0, b"\x90\x3c\x64"), (96, b"\x80\x3c\x00"), (0, b"\x90\x40\x50"), (48, b"\x40\x00"),
             (0, b"\xb0\x07\x64"), (0, b"\xe0\x00\x40"), (0, b"\xc0\x05"), (0, b"\xd0\x20")]
    corpus("midi_file", "format0.mid", midi(0, 96, [track(notes)]))
    tempo = track([(0, b"\xff\x51\x03\x07\xa1\x20"), (192, b"\xff\x51\x03\x03\xd0\x90"),
                   (0, b"\xff\x03\x04name"), (0, b"\xf0\x03\x7e\x00\xf7")])
    corpus("midi_file", "format1_tempo.mid", midi(1, 96, [tempo, track(notes)]))
    corpus("midi_file", "smpte.mid", midi(0, 0xE728, [track(notes)]))  # -25 fps, 40 ticks per frame


def zip_seeds():
    for name, entries in (("two_files.zip", {"a.txt": b"hello", "folder/b.xml": b"<rootnode/>"}),
                          ("empty_entry.zip", {"empty": b""})):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
            for entry, data in entries.items():
                archive.writestr(zipfile.ZipInfo(entry, (2020, 1, 2, 3, 4, 6)), data)
        corpus("zip_reader", name, buffer.getvalue())


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def mp3(path, rate, channels, seconds):
    sndfile = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo(0, rate, channels, 0x230000 | 0x0082, 0, 0)  # SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III
    handle = sndfile.sf_open(path.encode(), 0x20, ctypes.byref(info))  # SFM_WRITE
    if not handle:
        raise RuntimeError("libsndfile cannot write MP3")
    frames = int(rate * seconds)
    samples = (ctypes.c_float * (frames * channels))(
        *[0.5 * math.sin(2 * math.pi * 440 * (i // channels) / rate) for i in range(frames * channels)])
    sndfile.sf_writef_float(handle, samples, frames)
    sndfile.sf_close(handle)


def sound_seeds():
    folder = os.path.join(HERE, "corpus", "sound_file")
    os.makedirs(folder, exist_ok=True)
    mp3(os.path.join(folder, "tone_44100_stereo.mp3"), 44100, 2, 0.1)
    mp3(os.path.join(folder, "tone_22050_mono.mp3"), 22050, 1, 0.1)
    mp3(os.path.join(folder, "tone_48000_mono.mp3"), 48000, 1, 0.05)


if __name__ == "__main__":
    midi_seeds()
    zip_seeds()
    sound_seeds()
