#!/usr/bin/env python3
"""The design sheet of the shipped levels: writes the authoring scenes LevelNN.json here.

The authoring scenes are what a level designer opens and edits; this sheet only laid out their
first versions in one readable place. After running it, export each scene:

    for f in data/authoring/Level*.json; do build/dev/facet export-level "$f"; done

Course frame: the vehicle starts at z = 0 and runs toward +z at about 9 units a second. The road
is 6.4 wide (x from -3.2 to 3.2); gates are 2.8 wide, side by side at x = -1.55 and 1.55 or alone
at 0. A gate's "DoorArea" lies 3 units before it; a doubler's copies land 5.24 ahead of the print,
so a doubler sits about 6.5 before its gate. An arena takes 46 units, the finish 50; the arena
lays its own strip of road collectables from 28 to 14.5 units before its entry, which the
course keeps free of gates and hazards.

Fixtures the level file has no field for (obstacles, slow and fast zones, hole grids) are in the
scene too; the exporter writes them into LevelNN.fixtures.json beside the level file. An obstacle
knocks the vehicle 3 units back, so it always leaves a lane free; a slow zone gives the drum more
turns, and so more hits, per metre of road, a fast zone fewer. A gate's holes lie in its area and
each one filled is a hit; the holes past the finish line each fire a shot at the barrel line. A
climber ramp flattens the gates 2 to 12 units behind its gate, in its lane.
"""
import json
import os

L, R, C0 = -1.55, 1.55, 0.0
# The relief levels: an easy course with a barrel holding the in-game reward before the toll.
RELIEF = {"Level06", "Level11", "Level16", "Level21", "Level26", "Level31", "Level36"}
AMOUNT, WIDTH, POWER = 0, 1, 2


def gate(kind, amount, lock=0, moving=False, q=False, closed=False, pervane=False, climber=False):
    fields = {"_doorType": kind, "amount": amount}
    if lock:
        fields["lockPower"] = lock
    for key, on in (("movingDoor", moving), ("questionMarkedDoor", q), ("closedDoor", closed),
                    ("pervaneDoor", pervane), ("climberDoor", climber)):
        if on:
            fields[key] = True
    return fields


def Cnt(n, **kw): return gate(AMOUNT, n, **kw)
def Pow(n, **kw): return gate(POWER, n, **kw)
def Wid(n=0, **kw): return gate(WIDTH, n, **kw)


def vec(x=0.0, y=0.0, z=0.0):
    return {"x": x, "y": y, "z": z}


class Level:
    def __init__(self, name, finish, road_breaks=()):
        self.name, self.finish = name, finish
        self.road_breaks = list(road_breaks)
        self.rows, self.zones, self.hazards, self.arenas, self.parked = [], [], [], [], []
        self.fixtures, self.gate_holes = [], {}

    # Gates: a row of one or two at z.
    def pair(self, z, left, right):
        self.rows.append((z, [("Left", L, left), ("Right", R, right)]))
        return self

    def single(self, z, door, x=C0):
        # A moving gate sweeps between the two lanes from where it stands; at 0 it would not move.
        if door.get("movingDoor") and x == C0:
            x = L
        self.rows.append((z, [("Gate", x, door)]))
        return self

    def toll(self, n, left_worse=True, spread=10):
        """The last row before the finish: two gates that both take diamonds, the better one n.
        A full stack that raises the better one still loses some, so the finish sees smaller stacks
        on the harder levels."""
        better, worse = Cnt(-n), Cnt(-n - spread)
        self.toll_x = R if left_worse else L
        return self.pair(self.finish - 12, worse, better) if left_worse else self.pair(self.finish - 12, better, worse)

    def _zone(self, tag, name, z, length, x, width):
        self.zones.append({"name": name, "tag": tag, "position": vec(x, 0.0, z + length / 2),
                           "scale": vec(width, 1.0, length)})
        return self

    def multiplier(self, z, length=8, x=0.0, width=6.4):
        return self._zone("MultiplierZone", "Multiplier", z, length, x, width)

    def nopress(self, z, length=10, x=0.0, width=6.4):
        return self._zone("Basilamaz", "NoPress", z, length, x, width)

    def reverse(self, z, length=8, x=0.0, width=6.4):
        # Under the Hazards group, which the exporter detaches them from.
        self.hazards.append({"name": "Reverse", "tag": "ReverseMultiplier", "position": vec(x, 0.0, z + length / 2),
                             "scale": vec(width, 1.0, length)})
        return self

    def bump(self, z, length=4, x=0.0, width=6.4):
        self.hazards.append({"name": "Bump", "tag": "TumsekMultiplier", "position": vec(x, 0.0, z + length / 2),
                             "scale": vec(width, 1.0, length)})
        return self

    def doubler(self, gate_z, x):
        self.zones.append({"name": "Doubler", "position": vec(x, 0.0, gate_z - 6.5), "components": {"Doubler": {}}})
        return self

    def barrel(self, z, x, power):
        self.hazards.append({"name": "Barrel", "tag": "InGameVaril", "position": vec(x, 0.0, z),
                             "components": {"SingleVaril": {"power": power, "ingameVaril": True}}})
        return self

    def propeller(self, z, side):
        left = side == "left"
        self.hazards.append({"name": "Propeller " + side, "position": vec(-4.03 if left else 2.9, 2.4, z),
                             "rotation": vec(0.0, 0.0 if left else 180.0, 0.0),
                             "components": {"InGamePropeller": {}}})
        return self

    def arena(self, z):
        self.arenas.append({"name": "Arena", "position": vec(0.0, 0.0, z), "components": {"MiniGameScript": {}}})
        return self

    def park(self, z, door):
        """A gate the designer keeps switched off in the scene: it is not exported."""
        self.parked.append({"name": "Parked gate", "active": False, "position": vec(0.0, 0.0, z),
                            "components": {"SingleDoorScript": door}})
        return self

    def reward(self, power=40, ahead=26):
        """A barrel in the lane of the toll's better gate that holds the in-game reward: a player who
        empties it and rolls over its prize spins the drum fast across the finish line."""
        # A block just before it: a player who cuts back into the lane late misses its area.
        self.obstacle(self.finish - ahead - 7, self.toll_x)
        return self.barrel(self.finish - ahead, self.toll_x, power)

    # Fixtures that ride in the fixtures file.
    def obstacle(self, z, x, width=2.4, depth=0.6):
        self.fixtures.append({"name": "Obstacle", "tag": "Engel", "position": vec(x, 0.0, z),
                              "scale": vec(width, 1.0, depth)})
        return self

    def slow(self, z, length=10, x=0.0, width=6.4):
        x = {L: -1.6, R: 1.6}.get(x, x)  # a lane zone: half the road, meeting the other half at 0
        self.fixtures.append({"name": "Slow", "tag": "BackSpeeder", "position": vec(x, 0.0, z + length / 2),
                              "scale": vec(width, 1.0, length)})
        return self

    def fast(self, z, length=10, x=0.0, width=6.4):
        x = {L: -1.6, R: 1.6}.get(x, x)  # a lane zone: half the road, meeting the other half at 0
        self.fixtures.append({"name": "Fast", "tag": "SpeedUp", "position": vec(x, 0.0, z + length / 2),
                              "scale": vec(width, 1.0, length)})
        return self

    def holes(self, gate_z, x, cols=3, rows=3):
        """Holes in the area of the gate at (x, gate_z): each one a diamond fills is a hit on it."""
        self.gate_holes[(float(gate_z), float(x))] = {
            "name": "Holes", "position": vec(-0.8 * (cols - 1) / 2, 0.0, -2.7),
            "components": {"HoleParents": {"x": cols, "z": rows, "xDif": 0.8, "zDif": 0.8, "door": True}}}
        return self

    def finish_holes(self, cols=7, rows=4):
        """Holes past the finish line: each one a diamond fills fires a shot at the barrel line."""
        self.fixtures.append({"name": "FinishHoles", "position": vec(-0.8 * (cols - 1) / 2, 0.0, self.finish + 4.0),
                              "components": {"HoleParents": {"x": cols, "z": rows, "xDif": 0.8, "zDif": 0.8}}})
        return self

    def scene(self):
        edges = [-10.0] + [float(b) for b in self.road_breaks] + [float(self.finish)]
        road = []
        for i, (a, b) in enumerate(zip(edges, edges[1:])):
            road.append({"name": "Road %d" % (i + 1), "tag": "Platform", "position": vec(0.0, 0.0, (a + b) / 2),
                         "scale": vec(6.4, 1.0, b - a)})
        rows = []
        for z, gates in sorted(self.rows, key=lambda r: r[0]):
            children = []
            for n, x, d in gates:
                child = {"name": n, "position": vec(x, 0.0, 0.0), "components": {"SingleDoorScript": d}}
                if (float(z), float(x)) in self.gate_holes:
                    child["children"] = [self.gate_holes[(float(z), float(x))]]
                children.append(child)
            rows.append({"name": "Row %g" % z, "position": vec(0.0, 0.0, float(z)), "children": children})
        objects = [{"name": "Road", "children": road}, {"name": "Gates", "children": rows}]
        if self.zones:
            objects.append({"name": "Zones", "children": self.zones})
        if self.hazards:
            objects.append({"name": "Hazards", "children": self.hazards})
        if self.arenas:
            objects.append({"name": "MiniGames", "children": self.arenas})
        if self.fixtures:
            objects.append({"name": "Fixtures", "children": self.fixtures})
        objects.extend(self.parked)
        objects.append({"name": "Finish", "tag": "FinishPrefab", "position": vec(0.0, 0.0, float(self.finish))})
        return {"scene": self.name, "objects": objects}


LEVELS = [
    # 1. Gates and their numbers: pick the bigger side.
    Level("Level01", 200, [100])
    .pair(30, Cnt(5), Cnt(10)).pair(65, Pow(1), Cnt(8)).pair(100, Cnt(10), Cnt(-5))
    .single(135, Cnt(15)).pair(165, Pow(2), Cnt(-8))
    .toll(50),
    # 2. Multiplier zones: spin faster, hit the gate ahead more.
    Level("Level02", 210, [105])
    .pair(28, Cnt(6), Cnt(3)).multiplier(50).pair(66, Cnt(10), Pow(1)).pair(100, Cnt(-6), Cnt(12))
    .multiplier(125, x=-1.6, width=3.2).pair(140, Cnt(15), Cnt(-10)).pair(175, Pow(2), Pow(-1))
    .toll(51, left_worse=False),
    # 3. Weak locks to shoot open, and a gate that gives nothing.
    Level("Level03", 220, [110])
    .pair(30, Cnt(8, lock=3), Cnt(4)).pair(60, Wid(), Cnt(10)).multiplier(78).pair(95, Cnt(12, lock=5), Pow(1))
    .pair(130, Cnt(-8), Cnt(15, lock=8)).single(165, Cnt(20, lock=6)).pair(190, Pow(2), Wid())
    .toll(53),
    # 4. Doublers before gates, and the first barrel on the road.
    Level("Level04", 230, [80, 160])
    .pair(30, Cnt(8), Cnt(5)).doubler(62, L).pair(62, Cnt(5), Cnt(10)).barrel(95, C0, 40)
    .doubler(125, R).pair(125, Cnt(-5, lock=4), Cnt(10)).pair(160, Pow(2), Cnt(12))
    .multiplier(182).pair(200, Cnt(15), Cnt(-10))
    .toll(76, left_worse=False),
    # 5. No-press areas and a moving gate.
    Level("Level05", 240, [120])
    .pair(30, Cnt(10), Cnt(6)).nopress(50, 12, x=-1.6, width=3.2).pair(68, Cnt(12), Cnt(8))
    .single(100, Cnt(15, moving=True)).nopress(122).pair(140, Pow(2), Cnt(-6))
    .barrel(170, L, 20).barrel(170, R, 10).single(205, Cnt(20, lock=6, moving=True))
    .park(215, Cnt(30))
    .toll(60),
    # 6. The first mini-game arena, and gates that hide their number.
    Level("Level06", 260, [85, 175])
    .pair(30, Cnt(8), Cnt(12, lock=5, q=True)).pair(50, Pow(1), Cnt(10)).arena(85)
    .pair(150, Cnt(15, lock=8, q=True), Cnt(-8)).multiplier(172).pair(190, Cnt(20), Pow(2))
    .single(225, Cnt(10, moving=True))
    
    .toll(46, left_worse=False, spread=4).reward(),
    # 7. Reverse zones slow the drum, a bump to climb, a strong lock.
    Level("Level07", 260, [130])
    .pair(30, Cnt(10), Cnt(5)).reverse(55).pair(70, Cnt(15), Cnt(-5)).bump(98)
    .pair(112, Cnt(12), Cnt(20, lock=25)).reverse(138, x=1.6, width=3.2).pair(155, Pow(2), Cnt(10))
    .doubler(192, C0).single(192, Cnt(15, lock=12)).pair(225, Cnt(-10), Cnt(25, lock=30))
    .toll(52),
    # 8. Propellers push sideways; closed gates open only when shot.
    Level("Level08", 260, [90, 180])
    .pair(30, Cnt(10), Cnt(8)).propeller(60, "left").pair(75, Cnt(12, lock=6, closed=True), Cnt(6))
    .propeller(105, "right").multiplier(112).pair(125, Pow(2), Cnt(15, lock=10, closed=True))
    .barrel(160, C0, 25).propeller(190, "left").propeller(205, "right")
    .pair(222, Cnt(-12), Cnt(18, lock=12, q=True))
    .toll(60, left_worse=False),
    # 9. A propeller gate and climber gates with their ramps.
    Level("Level09", 275, [140])
    .pair(30, Cnt(10), Cnt(10)).single(60, Cnt(15, lock=8, pervane=True))
    .pair(95, Cnt(12, lock=10, climber=True), Cnt(6)).multiplier(120).pair(135, Cnt(15), Pow(2))
    .doubler(170, R).pair(170, Cnt(-8), Cnt(12, pervane=True)).nopress(195, 8, x=1.6, width=3.2)
    .pair(215, Cnt(20, lock=15, climber=True), Cnt(-10)).single(250, Cnt(15, moving=True))
    .toll(63),
    # 10. Everything so far around an arena.
    Level("Level10", 315, [105, 210])
    .pair(30, Cnt(12), Pow(1)).doubler(55, L).pair(55, Cnt(8), Cnt(8, lock=6, q=True)).barrel(70, R, 20)
    .arena(105).pair(170, Cnt(20, lock=15), Cnt(-12)).reverse(195, x=-1.6, width=3.2)
    .pair(210, Pow(2), Cnt(15)).propeller(238, "right").pair(255, Cnt(25, lock=20, closed=True), Cnt(10))
    .single(285, Cnt(30, lock=25, moving=True))
    .toll(66, left_worse=False),
    # 11. Power first: the power gates make the later locks easy.
    Level("Level11", 270, [135])
    .pair(28, Pow(2), Cnt(8)).pair(55, Pow(3), Cnt(6)).multiplier(75).pair(92, Cnt(15, lock=20), Cnt(-10))
    .bump(118, x=1.6, width=3.2).pair(135, Cnt(-15), Cnt(18, lock=25, q=True)).barrel(165, L, 30)
    .barrel(165, R, 30).doubler(200, L).pair(200, Cnt(12), Wid()).pair(235, Cnt(30, lock=35), Cnt(-20))
    
    .toll(46, spread=4).reward(),
    # 12. Two propellers in a row, and a narrow no-press lane.
    Level("Level12", 285, [95, 190])
    .pair(30, Cnt(12), Cnt(-6)).propeller(55, "left").propeller(70, "left")
    .pair(88, Cnt(15, lock=12, closed=True), Cnt(10)).nopress(105, 20, x=-1.6, width=3.2).multiplier(108, 12, x=1.6, width=3.2)
    .pair(130, Cnt(-12), Cnt(20)).single(160, Cnt(15, lock=18, pervane=True)).propeller(185, "right")
    .pair(205, Pow(3), Cnt(15, lock=15, q=True)).reverse(225).pair(245, Cnt(25), Cnt(-15))
    .toll(60, left_worse=False),
    # 13. A second arena, fed by a longer run-up.
    Level("Level13", 330, [120, 230])
    .pair(30, Cnt(12), Cnt(10, lock=8)).multiplier(48).pair(62, Cnt(15), Pow(2)).doubler(82, R)
    .pair(82, Cnt(-10), Cnt(14, lock=12)).arena(115).bump(172).pair(190, Cnt(20, lock=22, climber=True), Cnt(-12))
    .barrel(225, C0, 35).pair(255, Pow(2), Cnt(20, lock=25, closed=True)).single(290, Cnt(30, lock=30, moving=True))
    .toll(66),
    # 14. Moving gates and question marks everywhere.
    Level("Level14", 290, [145])
    .single(30, Cnt(12, moving=True)).pair(58, Cnt(15, lock=10, q=True), Cnt(-8)).single(85, Pow(2, moving=True))
    .multiplier(100).pair(118, Cnt(20, lock=18, q=True), Cnt(20, lock=6, q=True)).reverse(140, x=1.6, width=3.2)
    .single(160, Cnt(-15, moving=True)).doubler(190, L).pair(190, Cnt(18, lock=15, q=True), Cnt(8))
    .propeller(215, "left").pair(235, Cnt(-20), Cnt(30, lock=35, q=True)).single(265, Cnt(25, moving=True))
    .toll(66, left_worse=False),
    # 15. Climber gates and the bumps between them.
    Level("Level15", 300, [100, 200])
    .pair(30, Cnt(15), Pow(2)).pair(60, Cnt(12, lock=15, climber=True), Cnt(-10)).bump(88)
    .pair(105, Cnt(18, lock=12), Cnt(10, pervane=True)).multiplier(125).pair(140, Cnt(-15), Cnt(20, lock=20, climber=True))
    .barrel(170, L, 40).nopress(185, 10).pair(205, Pow(3), Cnt(15, lock=25, closed=True)).bump(222, x=-1.6, width=3.2)
    .pair(240, Cnt(25, lock=30, pervane=True), Cnt(-20)).single(270, Cnt(35, lock=40, climber=True))
    .toll(69),
    # 16. An arena between two propeller stretches.
    Level("Level16", 340, [110, 230])
    .pair(30, Cnt(15), Cnt(-10)).propeller(50, "right").pair(68, Cnt(18, lock=15, closed=True), Pow(2))
    .propeller(78, "left").doubler(90, C0).single(90, Cnt(20, lock=20)).arena(120).reverse(180)
    .pair(198, Cnt(-15), Cnt(22, lock=25, q=True)).barrel(225, R, 40).propeller(245, "left")
    .pair(262, Pow(3), Cnt(-20)).multiplier(280).pair(300, Cnt(35, lock=40), Cnt(-25))
    
    .toll(46, left_worse=False, spread=4).reward(),
    # 17. Doublers in pairs feed strong locks.
    Level("Level17", 300, [150])
    .pair(30, Cnt(15), Cnt(12)).doubler(62, L).doubler(62, R).pair(62, Cnt(20, lock=25), Cnt(20, lock=25))
    .reverse(80, x=-1.6, width=3.2).pair(100, Cnt(-18), Pow(3)).multiplier(120).doubler(140, L)
    .pair(140, Cnt(25, lock=30, q=True), Cnt(-12)).barrel(170, L, 45).barrel(170, R, 25)
    .nopress(188, 14, x=1.6, width=3.2).doubler(215, R).pair(215, Cnt(-20), Cnt(30, lock=35, closed=True))
    .single(250, Cnt(-25, moving=True)).pair(275, Cnt(40, lock=45), Pow(-2))
    .toll(66),
    # 18. Every hazard in a short, dense course.
    Level("Level18", 310, [100, 210])
    .pair(28, Cnt(15), Cnt(5)).propeller(50, "left").bump(62).pair(78, Cnt(20, lock=22, climber=True), Cnt(10))
    .reverse(100).nopress(108, 6, x=1.6, width=3.2).pair(120, Cnt(-15), Cnt(22, lock=20, q=True))
    .propeller(140, "right").multiplier(150).doubler(168, L).pair(168, Cnt(25, lock=28), Cnt(-18))
    .barrel(195, C0, 50).single(220, Cnt(20, lock=25, pervane=True, moving=True))
    .pair(250, Pow(3), Cnt(30, lock=35, closed=True)).bump(268, x=1.6, width=3.2).pair(285, Cnt(-30), Cnt(35, lock=40, q=True))
    .toll(67, left_worse=False),
    # 19. A long run of gates with small margins.
    Level("Level19", 320, [160])
    .pair(30, Cnt(18), Cnt(15, lock=12)).pair(55, Cnt(-12), Pow(2)).multiplier(70).pair(88, Cnt(22, lock=25, q=True), Cnt(-15))
    .single(115, Cnt(20, moving=True, lock=15)).doubler(145, R).pair(145, Cnt(-20), Cnt(25, lock=30, climber=True))
    .propeller(170, "left").propeller(182, "right").pair(200, Cnt(30, lock=35, closed=True), Cnt(-18))
    .reverse(220, x=1.6, width=3.2).barrel(235, L, 50).pair(255, Pow(3), Cnt(-25)).multiplier(268)
    .pair(285, Cnt(40, lock=50, q=True), Cnt(45, lock=60, pervane=True))
    .toll(75),
    # 20. The last of the order: an arena, then the hardest locks.
    Level("Level20", 350, [120, 240])
    .pair(30, Cnt(18), Cnt(-10)).doubler(55, L).pair(55, Cnt(20, lock=22), Pow(3)).propeller(70, "right")
    .pair(80, Cnt(-15), Cnt(25, lock=28, closed=True)).arena(110).bump(170, x=-1.6, width=3.2)
    .pair(185, Cnt(30, lock=35, climber=True), Cnt(-20)).nopress(200, 10).barrel(218, R, 55)
    .reverse(232).pair(250, Pow(-2), Cnt(30, lock=40, q=True)).propeller(268, "left")
    .multiplier(280).doubler(298, R).pair(298, Cnt(-30), Cnt(45, lock=55)).single(325, Cnt(50, lock=65, moving=True))
    .toll(77, left_worse=False),
    # 21. A breather: blocks on the road, a lane free beside each.
    Level("Level21", 250, [125])
    .pair(30, Cnt(10), Cnt(6)).obstacle(52, R).pair(62, Cnt(6), Cnt(14)).multiplier(80)
    .pair(100, Pow(2), Cnt(10)).obstacle(125, L).pair(135, Cnt(15), Cnt(8))
    .pair(170, Cnt(12, lock=5), Cnt(-5)).single(200, Cnt(10))
    
    .toll(46, left_worse=False, spread=4).reward(),
    # 22. Slow lanes: more turns of the drum, more hits on the lock ahead.
    Level("Level22", 270, [135])
    .pair(30, Cnt(10), Cnt(8)).slow(48, 14, x=L, width=3.2).pair(65, Cnt(15, lock=14), Cnt(8))
    .pair(100, Cnt(-8), Pow(2)).multiplier(118).pair(135, Cnt(20, lock=18), Cnt(10))
    .slow(150, 12, x=R, width=3.2).pair(165, Cnt(-10), Cnt(22, lock=20)).barrel(195, C0, 25)
    .pair(225, Cnt(25, lock=25, q=True), Cnt(-12))
    .toll(62, left_worse=False),
    # 23. Fast stretches: the locks get fewer hits; the slow lane beside the fast one pays.
    Level("Level23", 280, [140])
    .pair(30, Cnt(12), Cnt(8)).fast(45, 14).pair(62, Cnt(15, lock=10), Cnt(6))
    .doubler(95, L).pair(95, Cnt(12, lock=12), Cnt(5)).obstacle(120, C0, width=2.0).pair(132, Cnt(15), Pow(2))
    .fast(150, 12, x=L, width=3.2).slow(150, 12, x=R, width=3.2).pair(166, Cnt(20, lock=22), Cnt(20, lock=22))
    .reverse(190).pair(210, Cnt(-10), Cnt(18, lock=15, closed=True)).single(240, Cnt(20, moving=True))
    .toll(66),
    # 24. Holes before the gates: every hole a diamond fills is a hit.
    Level("Level24", 290, [145])
    .pair(30, Cnt(12), Cnt(6)).holes(60, L).pair(60, Cnt(10, lock=12), Cnt(8)).multiplier(78)
    .pair(95, Pow(2), Cnt(12)).propeller(115, "left").holes(130, R, 4, 3)
    .pair(130, Cnt(-10), Cnt(20, lock=22, q=True)).obstacle(155, L).pair(165, Cnt(18), Cnt(10))
    .barrel(195, R, 30).holes(225, L).pair(225, Cnt(25, lock=28, closed=True), Cnt(-12))
    .single(255, Cnt(15, moving=True))
    .toll(70, left_worse=False),
    # 25. Climber ramps that flatten the wall of gates behind them.
    Level("Level25", 300, [150])
    .pair(30, Cnt(12), Cnt(8)).pair(60, Cnt(10, lock=8, climber=True), Cnt(4)).pair(68, Cnt(-12), Cnt(-12))
    .slow(85, 10).pair(105, Cnt(15, lock=14), Cnt(-6)).multiplier(125).pair(140, Pow(2), Cnt(12))
    .obstacle(162, R).pair(172, Cnt(10), Cnt(20, lock=18)).pair(205, Cnt(-8), Cnt(12, lock=12, climber=True))
    .pair(213, Cnt(-15), Cnt(-15)).fast(228, 10).pair(250, Cnt(25, lock=28, q=True), Cnt(-12))
    .toll(74),
    # 26. A breather with holes past the finish line: each one filled is a shot at the barrels.
    Level("Level26", 260, [130])
    .pair(30, Cnt(12), Cnt(10)).slow(50, 10).pair(65, Cnt(12, lock=10), Cnt(10)).multiplier(85)
    .pair(100, Cnt(15), Pow(2)).fast(120, 10).pair(140, Cnt(-5), Cnt(15)).single(180, Cnt(15))
    .pair(210, Cnt(10), Cnt(12, lock=6))
    .toll(46, left_worse=False, spread=4).reward(),
    # 27. An arena between two stretches of blocks and lanes.
    Level("Level27", 330, [110, 220])
    .pair(30, Cnt(12), Pow(1)).obstacle(50, L).pair(60, Cnt(15, lock=12), Cnt(8)).arena(110)
    .pair(170, Cnt(20, lock=20), Cnt(-10)).obstacle(190, R).slow(193, 10, x=L, width=3.2)
    .pair(210, Cnt(-12), Cnt(22, lock=22)).holes(245, L).pair(245, Cnt(25, lock=28), Pow(2))
    .fast(262, 10).pair(285, Cnt(-15), Cnt(25, lock=30, q=True))
    .toll(64),
    # 28. Ramps and holes: open the climber, or pay the wall behind it.
    Level("Level28", 300, [150])
    .pair(30, Cnt(15), Cnt(10)).pair(60, Cnt(12, lock=10, climber=True), Cnt(6)).pair(68, Cnt(-12), Cnt(-12))
    .holes(100, R).pair(100, Cnt(-10), Cnt(20, lock=20)).multiplier(118).pair(135, Pow(2), Cnt(15))
    .obstacle(160, C0, width=2.0).pair(170, Cnt(18), Cnt(18, lock=10, closed=True))
    .pair(205, Cnt(15, lock=15, climber=True), Cnt(-10)).pair(213, Cnt(-15), Cnt(8))
    .pair(245, Cnt(25, lock=30, q=True), Cnt(-15)).finish_holes()
    .toll(68, left_worse=False),
    # 29. Fast and slow, propellers, and locks in pairs.
    Level("Level29", 310, [155])
    .pair(30, Cnt(15), Cnt(8)).fast(45, 12).pair(65, Cnt(15, lock=15), Cnt(-8)).propeller(85, "right")
    .pair(100, Cnt(12), Pow(2)).slow(115, 14, x=R, width=3.2).pair(135, Cnt(20, lock=25), Cnt(20, lock=25))
    .reverse(155).obstacle(172, L).pair(185, Cnt(25, lock=28, q=True), Cnt(-12))
    .doubler(215, R).pair(215, Cnt(-15), Cnt(25, lock=30)).fast(232, 12).single(260, Cnt(30, lock=35, moving=True))
    .toll(74),
    # 30. Everything at once, close together.
    Level("Level30", 320, [160])
    .pair(28, Cnt(15), Cnt(5)).obstacle(45, R).holes(55, R).pair(55, Cnt(10), Cnt(18, lock=18)).bump(72)
    .pair(90, Cnt(20, lock=22, climber=True), Cnt(10)).pair(98, Cnt(-18), Cnt(-6))
    .slow(115, 10, x=L, width=3.2).pair(130, Cnt(22, lock=25), Cnt(-12)).propeller(150, "left").fast(160, 10)
    .pair(180, Pow(3), Cnt(20, lock=20, closed=True)).barrel(210, C0, 40).obstacle(232, L)
    .pair(242, Cnt(30, lock=35, q=True), Cnt(-15)).single(275, Cnt(25, moving=True)).finish_holes()
    .toll(80, left_worse=False),
    # 31. A breather with an arena.
    Level("Level31", 300, [100, 200])
    .pair(30, Cnt(12), Cnt(10)).slow(45, 12).pair(60, Cnt(15, lock=10), Cnt(8)).arena(100)
    .pair(160, Cnt(15), Pow(2)).obstacle(180, L).pair(190, Cnt(20), Cnt(10)).multiplier(210)
    .pair(230, Cnt(12), Cnt(15, lock=8))
    .toll(46, spread=4).reward(),
    # 32. Choose the lane: fast or slow before twin locks.
    Level("Level32", 320, [160])
    .pair(30, Cnt(15), Cnt(-10)).fast(48, 10, x=L, width=3.2).slow(48, 10, x=R, width=3.2)
    .pair(65, Cnt(18, lock=20), Cnt(18, lock=20)).obstacle(90, C0, width=2.0).pair(100, Cnt(15), Pow(3))
    .holes(130, L, 4, 3).pair(130, Cnt(25, lock=30, q=True), Cnt(-12)).reverse(150, x=1.6, width=3.2)
    .pair(168, Cnt(-15), Cnt(20, lock=22, climber=True)).pair(176, Cnt(-8), Cnt(-20)).barrel(205, L, 45)
    .propeller(225, "right").pair(245, Cnt(30, lock=35, closed=True), Cnt(-18)).fast(262, 10)
    .pair(285, Cnt(35, lock=40), Cnt(-20))
    .toll(66),
    # 33. A slalom of blocks, then locks with holes.
    Level("Level33", 330, [165])
    .pair(30, Cnt(15), Cnt(10, lock=10)).obstacle(48, L).obstacle(58, R).pair(70, Cnt(20, lock=18), Cnt(12))
    .multiplier(88).pair(105, Pow(2), Cnt(-10)).slow(120, 14, x=L, width=3.2).holes(140, L)
    .pair(140, Cnt(25, lock=30), Cnt(15)).propeller(160, "left").pair(178, Cnt(-15), Cnt(25, lock=28, q=True))
    .fast(195, 12).pair(215, Cnt(20, lock=25, climber=True), Cnt(-10)).pair(223, Cnt(-20), Cnt(5))
    .doubler(255, R).pair(255, Cnt(-18), Cnt(30, lock=35)).obstacle(275, R).single(290, Cnt(35, lock=40, moving=True))
    .toll(70, left_worse=False),
    # 34. An arena after holes and a fast stretch.
    Level("Level34", 340, [120, 230])
    .pair(30, Cnt(15), Pow(2)).holes(60, R).pair(60, Cnt(10), Cnt(20, lock=22)).fast(70, 10)
    .obstacle(86, L, width=2.0).arena(120).pair(180, Cnt(25, lock=28), Cnt(-15)).slow(195, 12, x=R, width=3.2)
    .pair(215, Cnt(-15), Cnt(28, lock=32, q=True)).pair(245, Cnt(25, lock=30, climber=True), Cnt(-10))
    .pair(253, Cnt(-25), Cnt(8)).barrel(280, C0, 50).pair(305, Cnt(40, lock=45, closed=True), Cnt(-20))
    .finish_holes()
    .toll(76),
    # 35. The end of a run: strong locks behind every hazard.
    Level("Level35", 350, [175])
    .pair(30, Cnt(18), Cnt(-10)).obstacle(48, L).pair(58, Cnt(20, lock=22), Pow(3)).fast(75, 14)
    .pair(95, Cnt(-15), Cnt(25, lock=28, closed=True)).holes(125, L, 4, 3).pair(125, Cnt(30, lock=35, q=True), Cnt(-18))
    .slow(140, 10, x=R, width=3.2).propeller(158, "right").pair(170, Cnt(-20), Cnt(30, lock=35))
    .pair(200, Cnt(30, lock=35, climber=True), Cnt(-20)).pair(208, Cnt(-25), Cnt(10)).reverse(225)
    .barrel(245, R, 55).obstacle(262, R).pair(275, Cnt(35, lock=45, q=True), Cnt(-25)).fast(290, 10)
    .single(320, Cnt(40, lock=55, moving=True)).finish_holes()
    .toll(80, left_worse=False),
    # 36. A breather: holes, a slow stretch and an easy finish.
    Level("Level36", 280, [140])
    .pair(30, Cnt(15), Cnt(12)).holes(60, L).pair(60, Cnt(15, lock=12), Cnt(10)).slow(75, 10)
    .pair(100, Cnt(20), Pow(2)).multiplier(120).obstacle(140, R).pair(150, Cnt(12), Cnt(20))
    .pair(190, Cnt(15, lock=10), Cnt(-5)).single(225, Cnt(20))
    .toll(46, spread=4).reward(),
    # 37. An arena, then ramps and lanes.
    Level("Level37", 330, [110, 220])
    .pair(30, Cnt(18), Cnt(10)).fast(45, 10).pair(62, Cnt(20, lock=25), Cnt(-8)).obstacle(76, R, width=2.0)
    .arena(110).holes(175, R).pair(175, Cnt(-15), Cnt(28, lock=30))
    .pair(205, Cnt(25, lock=25, climber=True), Cnt(-12)).pair(213, Cnt(-25), Cnt(10))
    .slow(228, 12, x=L, width=3.2).pair(250, Cnt(35, lock=40, q=True), Cnt(-20)).propeller(268, "left")
    .fast(278, 10).pair(300, Cnt(-25), Cnt(40, lock=45, closed=True))
    .toll(67),
    # 38. Blocks, holes and a ramp wall, all strong.
    Level("Level38", 340, [170])
    .pair(30, Cnt(18), Cnt(-12)).obstacle(45, L).obstacle(55, R).pair(66, Cnt(22, lock=25), Cnt(22, lock=25, q=True))
    .doubler(95, L).pair(95, Cnt(25, lock=28), Pow(3)).fast(110, 12).pair(132, Cnt(-18), Cnt(28, lock=30, closed=True))
    .holes(160, L, 4, 3).pair(160, Cnt(30, lock=38), Cnt(-15)).reverse(178, x=1.6, width=3.2).propeller(190, "right")
    .pair(205, Cnt(30, lock=35, climber=True), Cnt(-15)).pair(213, Cnt(-20), Cnt(-20)).barrel(240, L, 55)
    .slow(255, 12, x=R, width=3.2).pair(275, Cnt(-25), Cnt(40, lock=48, q=True))
    .single(310, Cnt(45, lock=55, moving=True)).finish_holes()
    .toll(74, left_worse=False),
    # 39. Two propellers and a ramp between the strongest locks.
    Level("Level39", 345, [170])
    .pair(30, Cnt(18), Cnt(15, lock=14)).fast(45, 12).pair(66, Cnt(-15), Cnt(25, lock=28)).obstacle(88, L)
    .pair(100, Cnt(25, lock=30, q=True), Pow(3)).slow(115, 12, x=L, width=3.2).holes(140, L)
    .pair(140, Cnt(30, lock=35), Cnt(-18)).pair(170, Cnt(30, lock=35, climber=True), Cnt(-20))
    .pair(178, Cnt(-20), Cnt(8)).propeller(195, "left").propeller(205, "right")
    .pair(222, Cnt(-20), Cnt(35, lock=40, closed=True)).multiplier(240).obstacle(258, R)
    .pair(270, Cnt(40, lock=50, q=True), Cnt(-25)).fast(285, 10).pair(310, Cnt(45, lock=55), Cnt(-30))
    .toll(78),
    # 40. The last of the order: an arena, a ramp wall and the hardest locks.
    Level("Level40", 355, [120, 240])
    .pair(30, Cnt(18), Cnt(-10)).holes(60, R).pair(60, Cnt(12), Cnt(25, lock=28)).fast(70, 10)
    .obstacle(86, L, width=2.0).arena(120).pair(180, Cnt(30, lock=35, climber=True), Cnt(-20))
    .pair(188, Cnt(-25), Cnt(10)).slow(200, 12, x=R, width=3.2).pair(220, Cnt(-20), Cnt(35, lock=40, q=True))
    .barrel(245, C0, 60).obstacle(262, R).pair(275, Cnt(40, lock=48, closed=True), Cnt(-25)).fast(290, 10)
    .doubler(318, R).pair(318, Cnt(-30), Cnt(45, lock=55)).finish_holes()
    .toll(82, left_worse=False),
]



def dump(value, indent=""):
    """JSON with every object or list that holds no other one on a single line."""
    flat = not isinstance(value, (dict, list)) or not any(
        isinstance(v, (dict, list)) for v in (value.values() if isinstance(value, dict) else value))
    if flat:
        return json.dumps(value, separators=(", ", ": "))
    inner = indent + "  "
    if isinstance(value, dict):
        items = ['%s%s: %s' % (inner, json.dumps(k), dump(v, inner)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + indent + "}"
    return "[\n" + ",\n".join(inner + dump(v, inner) for v in value) + "\n" + indent + "]"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for level in LEVELS:
        with open(os.path.join(here, level.name + ".json"), "w") as out:
            out.write(dump(level.scene()) + "\n")


if __name__ == "__main__":
    main()
