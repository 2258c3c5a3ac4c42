#!/usr/bin/env python3
"""Writes the starting corpus of each fuzzing harness into OUT/<harness>/: the shipped files it
reads, and inputs larger than 64 KB of each kind (the fuzzer's own mutations stay small, and the
faults of deep nesting and long lists need big inputs). Usage: seeds.py REPO OUT"""
import json
import pathlib
import sys

repo, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])


def put(harness, name, text):
    folder = out / harness
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_text(text)


levels = sorted((repo / "data/levels/LevelJsons").glob("*.json"))
for file in levels:
    for harness in ("level_reader", "level_builder"):
        put(harness, file.name, file.read_text())
for file in sorted((repo / "data/authoring").glob("*.json")):
    put("authoring_reader", file.name, file.read_text())

# A long course: every list of the record, thousands of entries.
vec = lambda i: {"x": (i % 7) - 3.0, "y": 0.0, "z": float(i)}
n = 1500
long_level = {
    "DoorPositions": [vec(i) for i in range(n)], "doorAmount": [float(i % 9) for i in range(n)],
    "lockAmount": [float(i % 3) for i in range(n)], "doorMoveBools": [i % 2 == 0 for i in range(n)],
    "questionMarkDoor": [False] * n, "closedDoor": [i % 5 == 0 for i in range(n)],
    "doorTypes": [i % 3 for i in range(n)], "pervaneDoor": [i % 11 == 0 for i in range(n)],
    "climberDoor": [i % 13 == 0 for i in range(n)], "platformPositions": [vec(i) for i in range(50)],
    "platformScales": [{"x": 6.4, "y": 1.0, "z": 100.0}] * 50, "finishPosition": vec(n + 10),
}
for harness in ("level_reader", "level_builder"):
    put(harness, "long-course.json", json.dumps(long_level, separators=(",", ":")))

big_scene = {"scene": "Big", "objects": [
    {"name": f"Gate {i}", "position": vec(i), "components": {"SingleDoorScript": {"amount": i % 9}}}
    for i in range(2000)] + [{"name": "Finish", "tag": "FinishPrefab", "position": vec(2100)}]}
put("authoring_reader", "many-objects.json", json.dumps(big_scene, indent=1))

# The shipped tuning as one remote document, inline and as text, and a wide one.
tuning = {}
for file in sorted((repo / "data/tuning").glob("*.json")):
    tuning[file.stem] = json.loads(file.read_text())
put("remote_document", "shipped-inline.json", json.dumps(tuning))
put("remote_document", "shipped-as-text.json",
    json.dumps({k: json.dumps(v) for k, v in tuning.items()} | {"InterFirstLevel": 2, "Multiplier_Speed_Multiplier": 3}))
wide = {f"Unknown_{i}": f"a value of the publisher, number {i:04}, " * 2 for i in range(1000)}
wide["DoorCoefficients"] = {"doorCoefficients": [1.0 + (i % 10) / 10 for i in range(1000)]}
put("remote_document", "wide.json", json.dumps(wide))

# Replays: a short one and one with thousands of input frames.
def replay(frames, inputs):
    return json.dumps({
        "format": "facet-replay-1", "made_by": "sim", "scene": "MainScene", "seed": 5, "reseed": False,
        "remote_config": {"InterFirstLevel": 3}, "progress": {"Level": 3, "Power": 1.1},
        "sim": {"levels": 2, "frames_per_level": 14400, "autoplay": True, "ads": "finished",
                "multiplier": "never", "upgrades": False, "skill": "good"},
        "frames": frames, "end_hash": "0123456789abcdef",
        "input": [{"frame": f, "samples": [["down", 270, 288], ["move", 280.5, 288]]} for f in inputs]})
put("replay_reader", "short.json", replay(10, [0, 3]))
put("replay_reader", "long.json", replay(20000, list(range(0, 20000, 5))))
