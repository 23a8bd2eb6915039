#!/usr/bin/python3
"""Prints what an independent decoder (Pillow) reads from an animated GIF, as one JSON line: the
size, frame count, loop and display times; with --digests also the SHA-256 of each frame's R, G, B
bytes as the frame shows on screen."""
import hashlib
import json
import sys

from PIL import Image

path = sys.argv[-1]
with Image.open(path) as image:
    durations = []
    digests = []
    for index in range(image.n_frames):
        image.seek(index)
        durations.append(image.info.get("duration"))
        if "--digests" in sys.argv[1:-1]:
            digests.append(hashlib.sha256(image.convert("RGB").tobytes()).hexdigest())
    print(json.dumps({
        "width": image.width,
        "height": image.height,
        "frames": image.n_frames,
        "loop": image.info.get("loop"),
        "durations": durations,
        "digests": digests,
    }))
