#!/usr/bin/python3
"""Pose model of Spine 4.2 skeletons, the second opinion the runtime tests compare against.

Reads a skeleton (JSON), its atlas (text) and a list of steps, runs the steps and prints, after each one,
what the skeleton looks like: bone world matrices, slot attachments and colours, and the world vertices,
texture coordinates and colours of every attachment drawn, in draw order.

It is written from the published descriptions of the JSON and atlas formats and of how a skeleton is
posed, apart from the player's own runtime, so that the two can be held against each other:

  bones      local transform = translation (x, y), then an x axis turned by rotation + shearX and
             scaled by scaleX, and a y axis turned by rotation + 90 + shearY and scaled by scaleY; the
             world transform is the parent's world transform applied to it, reduced by the bone's
             inherit mode (only the parent's translation; the parent without its rotation and
             reflection; the parent's rotation without its scale, keeping or dropping reflection).
  curves     linear, stepped, or a cubic Bezier through the two keys with handles given as
             (time, value) pairs; the Bezier is followed as ten straight pieces at equal steps of the
             curve parameter, the way the curve is stored at run time.
  keys       before the first key a timeline shows the setup pose, after the last the last key.
  tracks     each track has a current entry; setting an animation on a busy track cross-fades from
             the entry that was there over the new entry's mix duration.  Lower tracks are posed
             first; a property a lower track (or the older entry of a mix) already keys is blended
             over the pose so far, one nobody keyed yet is blended from the setup pose.  An older
             entry holds its pose where the newer entry keys the same property, and fades to the
             setup pose where it does not; this is decided for each property a timeline sets (x
             and y of a translation, the rgb and the alpha of a colour), not for the timeline as a
             whole.  Rotations mix along the shortest way round, keeping their direction once the
             mix has begun.  Attachments and draw order switch to the new entry at once.
  steps      {"op": "set_animation", "track", "name", "loop"} | {"op": "mix_duration", "track", "value"}
             | {"op": "time_scale", "track", "value"} | {"op": "track_time", "track", "value"}
             | {"op": "update", "dt"} | {"op": "apply"} (apply the tracks, then world transforms)
             | {"op": "clear_tracks"} | {"op": "set_skin", "name"} | {"op": "setup_pose"}
             | {"op": "slots_setup_pose"} | {"op": "bones_setup_pose"}

Usage: spine_pose.py SKELETON.json ATLAS.atlas STEPS.json   (prints {"states": [...]} as JSON)
Only the standard library is used.
"""

import json
import math
import sys
from dataclasses import dataclass, field
from typing import Optional

# Blends and directions of applying a timeline.
SETUP, FIRST, REPLACE = "setup", "first", "replace"
MIX_IN, MIX_OUT = "in", "out"
# What a timeline of a track entry does when the entry is applied (see AnimationState.compute_modes).
SUBSEQUENT, FIRST_KEY, HOLD_SUBSEQUENT, HOLD_FIRST, HOLD_MIX = range(5)


class SpineError(Exception):
    pass


def rad(degrees):
    return degrees * math.pi / 180.0


def sign(v):
    return 1.0 if v > 0 else (-1.0 if v < 0 else 0.0)


def parse_color(text, with_alpha=True):
    digits = 8 if with_alpha else 6
    if not isinstance(text, str) or len(text) != digits:
        raise SpineError("bad colour %r" % (text,))
    channels = [int(text[i:i + 2], 16) / 255.0 for i in range(0, digits, 2)]
    return channels if with_alpha else channels + [1.0]


# --- atlas ---------------------------------------------------------------------------------------------

@dataclass
class Page:
    name: str
    width: int = 0
    height: int = 0
    pma: bool = False


@dataclass
class Region:
    name: str
    page: Page
    x: int = 0
    y: int = 0
    w: int = 0         # packed size in the image's own orientation
    h: int = 0
    ox: float = 0      # whitespace cut from the left and the bottom of the original image
    oy: float = 0
    ow: float = 0      # original size
    oh: float = 0
    degrees: int = 0   # turned counter-clockwise by this much in the page

    def page_point(self, qu, qv, whole_image):
        """Texture coordinate (v down) of a point given in fractions of the region (v down).

        whole_image: the fractions are of the original image (meshes), else of the packed part."""
        if whole_image:
            w, h = self.ow, self.oh
            trim = {0: (self.ox, self.oh - self.oy - self.h),
                    90: (self.oh - self.oy - self.h, self.ow - self.ox - self.w),
                    180: (self.ow - self.ox - self.w, self.oy),
                    270: (self.oy, self.ox)}[self.degrees]
            left, top = self.x - trim[0], self.y - trim[1]
        else:
            w, h, left, top = self.w, self.h, self.x, self.y
        px, py = {0: (qu * w, qv * h),
                  90: (qv * h, (1 - qu) * w),
                  180: ((1 - qu) * w, (1 - qv) * h),
                  270: ((1 - qv) * h, qu * w)}[self.degrees]
        return (left + px) / self.page.width, (top + py) / self.page.height


def numbers(value):
    return [float(v) for v in value.split(",")]


def read_atlas(text):
    pages, regions = [], {}
    page = region = None
    for raw in text.replace("\r", "").split("\n"):
        line = raw.strip()
        if not line:
            page = region = None
            continue
        key, colon, value = line.partition(":")
        if not colon:
            if page is None:
                page = Page(line)
                pages.append(page)
            else:
                region = Region(line, page)
                regions.setdefault(line, region)
            continue
        key, value = key.strip(), value.strip()
        if region is None:
            if key == "size":
                page.width, page.height = (int(v) for v in numbers(value))
            elif key == "pma":
                page.pma = value == "true"
            continue
        if key == "bounds":
            region.x, region.y, region.w, region.h = (int(v) for v in numbers(value))
        elif key == "xy":
            region.x, region.y = (int(v) for v in numbers(value))
        elif key == "size":
            region.w, region.h = (int(v) for v in numbers(value))
        elif key in ("offsets",):
            region.ox, region.oy, region.ow, region.oh = numbers(value)
        elif key == "offset":
            region.ox, region.oy = numbers(value)
        elif key == "orig":
            region.ow, region.oh = numbers(value)
        elif key == "rotate":
            region.degrees = {"true": 90, "false": 0}.get(value)
            if region.degrees is None:
                region.degrees = int(float(value)) % 360
    for r in regions.values():
        if not r.ow and not r.oh:
            r.ow, r.oh = r.w, r.h
    return pages, regions


# --- skeleton data ---------------------------------------------------------------------------------------

@dataclass
class BoneData:
    index: int
    name: str
    parent: Optional["BoneData"]
    x: float = 0.0
    y: float = 0.0
    rotation: float = 0.0
    scale_x: float = 1.0
    scale_y: float = 1.0
    shear_x: float = 0.0
    shear_y: float = 0.0
    inherit: str = "normal"
    skin_required: bool = False


@dataclass
class SlotData:
    index: int
    name: str
    bone: BoneData
    color: list
    attachment: Optional[str]
    blend: str


@dataclass(eq=False)
class RegionAttachment:
    name: str
    region: Region
    corners: list      # bone-local x, y of the four corners: bottom left, upper left, upper right, bottom right
    uvs: list
    color: list
    triangles: tuple = (0, 1, 2, 2, 3, 0)


@dataclass(eq=False)
class MeshAttachment:
    name: str
    region: Region
    region_uvs: list
    triangles: list
    vertices: list                # unweighted: x, y per vertex; weighted: [[(bone, x, y, weight), ...], ...]
    weighted: bool
    color: list
    uvs: list = field(default_factory=list)
    timeline_owner: Optional["MeshAttachment"] = None   # whose deform keys move this mesh

    def __post_init__(self):
        self.uvs = [c for i in range(0, len(self.region_uvs), 2)
                    for c in self.region.page_point(self.region_uvs[i], self.region_uvs[i + 1], True)]
        if self.timeline_owner is None:
            self.timeline_owner = self

    def deform_size(self):
        return sum(2 * len(v) for v in self.vertices) if self.weighted else len(self.vertices)

    def setup_deform(self):
        return [0.0] * self.deform_size() if self.weighted else list(self.vertices)


@dataclass
class Skin:
    name: str
    attachments: dict = field(default_factory=dict)   # (slot index, name) -> attachment
    bones: set = field(default_factory=set)


class Curve:
    """How one value goes from a key to the next."""

    def __init__(self, kind, points=None):
        self.kind, self.points = kind, points

    @staticmethod
    def bezier(t1, v1, cx1, cy1, cx2, cy2, t2, v2):
        points = [(t1, v1)]
        for k in range(1, 10):
            s = k / 10
            u = 1 - s
            points.append((u ** 3 * t1 + 3 * u * u * s * cx1 + 3 * u * s * s * cx2 + s ** 3 * t2,
                           u ** 3 * v1 + 3 * u * u * s * cy1 + 3 * u * s * s * cy2 + s ** 3 * v2))
        points.append((t2, v2))
        return Curve("bezier", points)

    def value(self, time, t1, v1, t2, v2):
        if self.kind == "stepped":
            return v1
        if self.kind == "linear":
            return v1 + (v2 - v1) * (time - t1) / (t2 - t1)
        for (xa, ya), (xb, yb) in zip(self.points, self.points[1:]):
            if time <= xb:
                return yb if xb == xa else ya + (yb - ya) * (time - xa) / (xb - xa)
        return self.points[-1][1]


def read_curves(key, starts, ends, t1, t2):
    """One curve per value, from the key's "curve" to the next key."""
    curve = key.get("curve")
    if curve is None:
        return [Curve("linear")] * len(starts)
    if curve == "stepped":
        return [Curve("stepped")] * len(starts)
    if not isinstance(curve, list) or len(curve) < 4 * len(starts):
        raise SpineError("curve too short")
    return [Curve.bezier(t1, a, *curve[4 * i:4 * i + 4], t2, b) for i, (a, b) in enumerate(zip(starts, ends))]


class Timeline:
    """Keys of one or more values; frames are (time, values, curves to the next key)."""

    def __init__(self, ids, frames):
        self.ids, self.frames = set(ids), frames
        self.id_list = list(ids)     # the property of each value, in order

    def values(self, time):
        frames = self.frames
        k = max(i for i, f in enumerate(frames) if f[0] <= time) if time >= frames[0][0] else 0
        if k == len(frames) - 1:
            return list(frames[k][1])
        t1, starts, curves = frames[k]
        t2, ends, _ = frames[k + 1]
        return [c.value(time, t1, a, t2, b) for c, a, b in zip(curves, starts, ends)]


def read_keyed(keys, names, defaults, ids, parse=None):
    """Frames of a timeline whose keys carry the named values (colours through `parse`)."""
    if not isinstance(keys, list) or not keys:
        raise SpineError("timeline without keys")

    def values_of(key):
        if parse:
            return parse(key)
        return [float(key.get(n, d)) for n, d in zip(names, defaults)]

    frames = []
    for i, key in enumerate(keys):
        time = float(key.get("time", 0))
        values = values_of(key)
        if i + 1 < len(keys):
            nxt = keys[i + 1]
            curves = read_curves(key, values, values_of(nxt), time, float(nxt.get("time", 0)))
        else:
            curves = [Curve("linear")] * len(values)
        frames.append((time, values, curves))
    return Timeline(ids, frames)


class BoneTimeline(Timeline):
    def __init__(self, kind, bone, base):
        self.kind, self.bone = kind, bone
        super().__init__(base.id_list, base.frames)

    def apply(self, skel, time, alpha, blend, direction, only=None):
        """Poses the bone; `only`, when given, is the set of property ids to pose."""
        bone = skel.bones[self.bone]
        if not bone.active:
            return
        data = bone.data
        props = {"rotate": ["rotation"], "translate": ["x", "y"], "translatex": ["x"], "translatey": ["y"],
                 "scale": ["scale_x", "scale_y"], "scalex": ["scale_x"], "scaley": ["scale_y"],
                 "shear": ["shear_x", "shear_y"], "shearx": ["shear_x"], "sheary": ["shear_y"]}[self.kind]
        posed = [only is None or pid in only for pid in self.id_list]
        if time < self.frames[0][0]:
            for p, pose in zip(props, posed):
                if not pose:
                    continue
                if blend == SETUP:
                    setattr(bone, p, getattr(data, p))
                elif blend == FIRST:
                    setattr(bone, p, getattr(bone, p) + (getattr(data, p) - getattr(bone, p)) * alpha)
            return
        for p, v, pose in zip(props, self.values(time), posed):
            if not pose:
                continue
            setup, now = getattr(data, p), getattr(bone, p)
            if p.startswith("scale"):
                target = v * setup
                if alpha == 1:
                    setattr(bone, p, target)
                elif direction == MIX_OUT:
                    base = setup if blend == SETUP else now
                    setattr(bone, p, base + (abs(target) * sign(base) - base) * alpha)
                else:
                    base = abs(setup if blend == SETUP else now) * sign(target)
                    setattr(bone, p, base + (target - base) * alpha)
            elif blend == SETUP:
                setattr(bone, p, setup + v * alpha)
            else:
                setattr(bone, p, now + (setup + v - now) * alpha)


class ColorTimeline(Timeline):
    def __init__(self, slot, channels, base):
        self.slot, self.channels = slot, channels     # channel indices of r, g, b, a the keys carry
        super().__init__(base.id_list, base.frames)

    def channel_id(self, c):
        return ("alpha" if c == 3 else "rgb", self.slot)

    def apply(self, skel, time, alpha, blend, direction, only=None):
        """Colours the slot; `only`, when given, is the set of property ids (rgb, alpha) to set."""
        slot = skel.slots[self.slot]
        if not slot.bone.active:
            return
        setup = slot.data.color
        if time < self.frames[0][0]:
            for c in self.channels:
                if only is not None and self.channel_id(c) not in only:
                    continue
                if blend == SETUP:
                    slot.color[c] = setup[c]
                elif blend == FIRST:
                    slot.color[c] += (setup[c] - slot.color[c]) * alpha
            return
        for c, v in zip(self.channels, self.values(time)):
            if only is not None and self.channel_id(c) not in only:
                continue
            if alpha == 1:
                slot.color[c] = v
            else:
                if blend == SETUP:
                    slot.color[c] = setup[c]
                slot.color[c] += (v - slot.color[c]) * alpha
        slot.color = [min(1.0, max(0.0, c)) for c in slot.color]


class AttachmentTimeline:
    def __init__(self, slot, frames):
        self.slot, self.frames = slot, frames     # (time, name or None)
        self.ids = {("attachment", slot)}

    def name_at(self, time):
        return [name for t, name in self.frames if t <= time][-1]


class DeformTimeline:
    def __init__(self, slot, owner, frames):
        self.slot, self.owner, self.frames = slot, owner, frames   # frames: (time, vertices, curve)
        self.ids = {("deform", slot, id(owner))}

    def apply(self, skel, time, alpha, blend, direction, only=None):
        slot = skel.slots[self.slot]
        att = slot.attachment
        if not slot.bone.active or not isinstance(att, MeshAttachment) or att.timeline_owner is not self.owner:
            return
        if not slot.deform:
            blend = SETUP
        frames = self.frames
        setup = att.setup_deform()
        if time < frames[0][0]:
            if blend == SETUP or (blend == FIRST and alpha == 1):
                slot.deform = []
            elif blend == FIRST:
                if not slot.deform:
                    slot.deform = list(setup)
                slot.deform = [d + (s - d) * alpha for d, s in zip(slot.deform, setup)]
            return
        if time >= frames[-1][0]:
            target = frames[-1][1]
        else:
            k = max(i for i, f in enumerate(frames) if f[0] <= time)
            (t1, a, curve), (t2, b, _) = frames[k], frames[k + 1]
            p = curve.value(time, t1, 0.0, t2, 1.0)
            target = [x + (y - x) * p for x, y in zip(a, b)]
        current = slot.deform if slot.deform else list(setup)
        if alpha == 1:
            slot.deform = list(target)
        elif blend == SETUP:
            slot.deform = [s + (t - s) * alpha for s, t in zip(setup, target)]
        else:
            slot.deform = [d + (t - d) * alpha for d, t in zip(current, target)]


class DrawOrderTimeline:
    def __init__(self, frames):
        self.frames = frames   # (time, list of setup slot indices in draw order, or None)
        self.ids = {("drawOrder",)}

    def apply(self, skel, time, alpha, blend, direction, only=None):
        if direction == MIX_OUT:
            if blend == SETUP:
                skel.draw_order = list(skel.slots)
            return
        if time < self.frames[0][0]:
            if blend in (SETUP, FIRST):
                skel.draw_order = list(skel.slots)
            return
        order = [o for t, o in self.frames if t <= time][-1]
        skel.draw_order = list(skel.slots) if order is None else [skel.slots[i] for i in order]


@dataclass
class Animation:
    name: str
    timelines: list
    duration: float

    def keys_any(self, ids):
        return any(t.ids & ids for t in self.timelines)


class SkeletonData:
    def __init__(self, doc, regions):
        version = str(doc.get("skeleton", {}).get("spine", ""))
        if not version.startswith("4.2."):
            raise SpineError("unsupported version " + version)
        self.bones, self.slots = [], []
        for b in doc.get("bones", []):
            parent = None
            if "parent" in b:
                parent = next((p for p in self.bones if p.name == b["parent"]), None)
                if parent is None:
                    raise SpineError("parent after child: " + b["name"])
            self.bones.append(BoneData(len(self.bones), b["name"], parent, b.get("x", 0.0), b.get("y", 0.0),
                                       b.get("rotation", 0.0), b.get("scaleX", 1.0), b.get("scaleY", 1.0),
                                       b.get("shearX", 0.0), b.get("shearY", 0.0), b.get("inherit", "normal"),
                                       b.get("skin", False)))
        bone_named = {b.name: b for b in self.bones}
        for s in doc.get("slots", []):
            self.slots.append(SlotData(len(self.slots), s["name"], bone_named[s["bone"]],
                                       parse_color(s.get("color", "ffffffff")), s.get("attachment"),
                                       s.get("blend", "normal")))
        self.slot_named = {s.name: s for s in self.slots}
        self.regions = regions
        self.skins = {}
        linked = []
        for s in doc.get("skins", []):
            skin = Skin(s["name"], bones={bone_named[n].index for n in s.get("bones", [])})
            self.skins[skin.name] = skin
            for slot_name, entries in s.get("attachments", {}).items():
                slot = self.slot_named[slot_name]
                for name, a in entries.items():
                    att = self.read_attachment(name, a, linked, skin, slot)
                    if att is not None:
                        skin.attachments[(slot.index, name)] = att
        self.default_skin = self.skins.get("default")
        self.resolve_linked(linked)
        self.animations = {name: self.read_animation(name, a) for name, a in doc.get("animations", {}).items()}

    def region(self, path):
        if path not in self.regions:
            raise SpineError("region not found: " + path)
        return self.regions[path]

    def read_attachment(self, name, a, linked, skin, slot):
        kind = a.get("type", "region")
        path = a.get("path", a.get("name", name))
        color = parse_color(a.get("color", "ffffffff"))
        if kind == "region":
            region = self.region(path)
            sx, sy = a.get("scaleX", 1.0), a.get("scaleY", 1.0)
            w, h = a.get("width", 32.0), a.get("height", 32.0)
            rx, ry = w / region.ow * sx, h / region.oh * sy
            left, bottom = -w / 2 * sx + region.ox * rx, -h / 2 * sy + region.oy * ry
            right, top = left + region.w * rx, bottom + region.h * ry
            cos, sin = math.cos(rad(a.get("rotation", 0.0))), math.sin(rad(a.get("rotation", 0.0)))
            x, y = a.get("x", 0.0), a.get("y", 0.0)
            corners = []
            for px, py in ((left, bottom), (left, top), (right, top), (right, bottom)):
                corners += [x + px * cos - py * sin, y + px * sin + py * cos]
            uvs = []
            for qu, qv in ((0, 1), (0, 0), (1, 0), (1, 1)):
                uvs += region.page_point(qu, qv, False)
            return RegionAttachment(name, region, corners, uvs, color)
        if kind == "mesh":
            uvs, raw = a["uvs"], a["vertices"]
            count = len(uvs) // 2
            if len(raw) == len(uvs):
                vertices, weighted = [float(v) for v in raw], False
            else:
                vertices, weighted, i = [], True, 0
                for _ in range(count):
                    n = int(raw[i])
                    vertices.append([(int(raw[i + 1 + 4 * j]), raw[i + 2 + 4 * j], raw[i + 3 + 4 * j],
                                      raw[i + 4 + 4 * j]) for j in range(n)])
                    i += 1 + 4 * n
            return MeshAttachment(name, self.region(path), uvs, a["triangles"], vertices, weighted, color)
        if kind == "linkedmesh":
            linked.append((skin, slot, name, a, path, color))
            return None
        return None    # bounding boxes, points, paths and clipping draw nothing

    def resolve_linked(self, linked):
        while linked:
            progress = False
            for item in list(linked):
                skin, slot, name, a, path, color = item
                owner = self.skins.get(a.get("skin", "default"))
                parent = owner and owner.attachments.get((slot.index, a["parent"]))
                if parent is None:
                    continue
                mesh = MeshAttachment(name, self.region(path), parent.region_uvs, parent.triangles,
                                      parent.vertices, parent.weighted, color,
                                      timeline_owner=parent.timeline_owner if a.get("timelines", True) else None)
                skin.attachments[(slot.index, name)] = mesh
                linked.remove(item)
                progress = True
            if not progress:
                raise SpineError("linked mesh without its parent")

    def read_animation(self, name, doc):
        timelines = []
        bone_named = {b.name: b for b in self.bones}
        for bone_name, kinds in doc.get("bones", {}).items():
            bone = bone_named[bone_name].index
            for kind, keys in kinds.items():
                names, defaults, ids = {
                    "rotate": (["value"], [0], [("rotate", bone)]),
                    "translate": (["x", "y"], [0, 0], [("x", bone), ("y", bone)]),
                    "translatex": (["value"], [0], [("x", bone)]),
                    "translatey": (["value"], [0], [("y", bone)]),
                    "scale": (["x", "y"], [1, 1], [("scaleX", bone), ("scaleY", bone)]),
                    "scalex": (["value"], [1], [("scaleX", bone)]),
                    "scaley": (["value"], [1], [("scaleY", bone)]),
                    "shear": (["x", "y"], [0, 0], [("shearX", bone), ("shearY", bone)]),
                    "shearx": (["value"], [0], [("shearX", bone)]),
                    "sheary": (["value"], [0], [("shearY", bone)]),
                }.get(kind, (None, None, None))
                if names is None:
                    continue   # inherit timelines are not modelled
                timelines.append(BoneTimeline(kind, bone, read_keyed(keys, names, defaults, ids)))
        for slot_name, kinds in doc.get("slots", {}).items():
            slot = self.slot_named[slot_name].index
            for kind, keys in kinds.items():
                if kind == "attachment":
                    timelines.append(AttachmentTimeline(slot, [(float(k.get("time", 0)), k.get("name"))
                                                               for k in keys]))
                elif kind == "rgba":
                    timelines.append(ColorTimeline(slot, [0, 1, 2, 3], read_keyed(
                        keys, None, None, [("rgb", slot), ("alpha", slot)], lambda k: parse_color(k["color"]))))
                elif kind == "rgb":
                    timelines.append(ColorTimeline(slot, [0, 1, 2], read_keyed(
                        keys, None, None, [("rgb", slot)], lambda k: parse_color(k["color"], False)[:3])))
                elif kind == "alpha":
                    timelines.append(ColorTimeline(slot, [3], read_keyed(keys, ["value"], [0], [("alpha", slot)])))
        for skin_name, slots in doc.get("attachments", {}).items():
            skin = self.skins[skin_name]
            for slot_name, atts in slots.items():
                slot = self.slot_named[slot_name].index
                for att_name, kinds in atts.items():
                    mesh = skin.attachments[(slot, att_name)]
                    if "deform" in kinds:
                        timelines.append(self.read_deform(slot, mesh, kinds["deform"]))
        if "drawOrder" in doc:
            timelines.append(self.read_draw_order(doc["drawOrder"]))
        duration = 0.0
        for t in timelines:
            duration = max(duration, t.frames[-1][0])
        return Animation(name, timelines, duration)

    def read_deform(self, slot, mesh, keys):
        size = mesh.deform_size()
        frames = []
        for i, key in enumerate(keys):
            if "vertices" in key:
                deform = [0.0] * size
                start = key.get("offset", 0)
                for j, v in enumerate(key["vertices"]):
                    deform[start + j] = float(v)
                if not mesh.weighted:
                    deform = [d + s for d, s in zip(deform, mesh.vertices)]
            else:
                deform = mesh.setup_deform()
            time = float(key.get("time", 0))
            if i + 1 < len(keys):
                curve = read_curves(key, [0.0], [1.0], time, float(keys[i + 1].get("time", 0)))[0]
            else:
                curve = Curve("linear")
            frames.append((time, deform, curve))
        return DeformTimeline(slot, mesh.timeline_owner, frames)

    def read_draw_order(self, keys):
        frames = []
        n = len(self.slots)
        for key in keys:
            offsets = key.get("offsets")
            if offsets is None:
                frames.append((float(key.get("time", 0)), None))
                continue
            order = [None] * n
            moved = {self.slot_named[o["slot"]].index: o["offset"] for o in offsets}
            for index, offset in moved.items():
                order[index + offset] = index
            rest = iter(i for i in range(n) if i not in moved)
            order = [o if o is not None else next(rest) for o in order]
            frames.append((float(key.get("time", 0)), order))
        return DrawOrderTimeline(frames)


# --- posed skeleton --------------------------------------------------------------------------------------

class Bone:
    def __init__(self, data, parent):
        self.data, self.parent = data, parent
        self.active = True
        self.a, self.b, self.c, self.d, self.wx, self.wy = 1.0, 0.0, 0.0, 1.0, 0.0, 0.0
        self.setup()

    def setup(self):
        d = self.data
        self.x, self.y, self.rotation = d.x, d.y, d.rotation
        self.scale_x, self.scale_y, self.shear_x, self.shear_y = d.scale_x, d.scale_y, d.shear_x, d.shear_y

    def local_axes(self, turn):
        """Columns of the local 2x2 matrix, the axes turned by `turn` more degrees."""
        ax, ay = rad(self.rotation + self.shear_x + turn), rad(self.rotation + 90 + self.shear_y + turn)
        return (math.cos(ax) * self.scale_x, math.sin(ax) * self.scale_x,
                math.cos(ay) * self.scale_y, math.sin(ay) * self.scale_y)

    def update_world(self):
        p = self.parent
        if p is None:
            xa, xc, yb, yd = self.local_axes(0)
            self.a, self.b, self.c, self.d = xa, yb, xc, yd
            self.wx, self.wy = self.x, self.y
            return
        self.wx = p.a * self.x + p.b * self.y + p.wx
        self.wy = p.c * self.x + p.d * self.y + p.wy
        mode = self.data.inherit
        if mode == "normal":
            m = (p.a, p.b, p.c, p.d)
            xa, xc, yb, yd = self.local_axes(0)
        elif mode == "onlyTranslation":
            m = (1.0, 0.0, 0.0, 1.0)
            xa, xc, yb, yd = self.local_axes(0)
        elif mode == "noRotationOrReflection":
            # The parent as a turn of its x axis with a stretch along it and across it (no shear and
            # no reflection), and the bone turned back by that same angle.
            length2 = p.a * p.a + p.c * p.c
            if length2 > 0.0001:
                s = abs(p.a * p.d - p.b * p.c) / length2
                m = (p.a, -p.c * s, p.c, p.a * s)
                turn = math.degrees(math.atan2(p.c, p.a))
            else:
                m = (0.0, -p.b, 0.0, p.d)
                turn = 90 - math.degrees(math.atan2(p.d, p.b))
            xa, xc, yb, yd = self.local_axes(-turn)
        else:
            # noScale / noScaleOrReflection: the direction the parent turns the bone's rotation to,
            # as a unit axis, with a unit y axis square to it (mirrored for a mirrored parent unless
            # reflection is dropped too); shear and the bone's own scale on top.
            dx = p.a * math.cos(rad(self.rotation)) + p.b * math.sin(rad(self.rotation))
            dy = p.c * math.cos(rad(self.rotation)) + p.d * math.sin(rad(self.rotation))
            length = math.hypot(dx, dy)
            # a parent squashed to (nearly) nothing leaves the axis squashed too
            factor = 1 / length if length > 0.00001 else length
            dx, dy = dx * factor, dy * factor
            length = math.hypot(dx, dy)
            if mode == "noScale" and (p.a * p.d - p.b * p.c < 0):
                length = -length
            up = math.pi / 2 + math.atan2(dy, dx)
            m = (dx, math.cos(up) * length, dy, math.sin(up) * length)
            xa = math.cos(rad(self.shear_x)) * self.scale_x
            xc = math.sin(rad(self.shear_x)) * self.scale_x
            yb = math.cos(rad(90 + self.shear_y)) * self.scale_y
            yd = math.sin(rad(90 + self.shear_y)) * self.scale_y
        ma, mb, mc, md = m
        self.a, self.b = ma * xa + mb * xc, ma * yb + mb * yd
        self.c, self.d = mc * xa + md * xc, mc * yb + md * yd


class Slot:
    def __init__(self, data, bone, skeleton):
        self.data, self.bone, self.skeleton = data, bone, skeleton
        self.attachment = None
        self.deform = []
        self.attachment_state = 0
        self.setup()

    def set_attachment(self, att):
        if att is self.attachment:
            return
        old = self.attachment
        if not (isinstance(att, MeshAttachment) and isinstance(old, MeshAttachment)
                and att.timeline_owner is old.timeline_owner):
            self.deform = []
        self.attachment = att

    def setup(self):
        self.color = list(self.data.color)
        self.attachment = None
        self.deform = []
        name = self.data.attachment
        self.set_attachment(None if name is None else self.skeleton.attachment(self.data.index, name))


class Skeleton:
    def __init__(self, data):
        self.data = data
        self.skin = None
        self.bones = []
        for b in data.bones:
            self.bones.append(Bone(b, self.bones[b.parent.index] if b.parent else None))
        self.slots = [Slot(s, self.bones[s.bone.index], self) for s in data.slots]
        self.draw_order = list(self.slots)
        self.update_active()

    def attachment(self, slot_index, name):
        for skin in (self.skin, self.data.default_skin):
            if skin and (slot_index, name) in skin.attachments:
                return skin.attachments[(slot_index, name)]
        return None

    def update_active(self):
        for bone in self.bones:
            bone.active = not bone.data.skin_required
        for index in (self.skin.bones if self.skin else ()):
            bone = self.bones[index]
            while bone:
                bone.active = True
                bone = bone.parent

    def set_skin(self, name):
        if name not in self.data.skins:
            raise SpineError("Skin not found: " + name)
        new = self.data.skins[name]
        if new is self.skin:
            return
        if self.skin is None:
            for slot in self.slots:
                if slot.data.attachment and (slot.data.index, slot.data.attachment) in new.attachments:
                    slot.set_attachment(new.attachments[(slot.data.index, slot.data.attachment)])
        else:
            for slot in self.slots:
                for (index, key), att in self.skin.attachments.items():
                    if index == slot.data.index and att is slot.attachment and slot.attachment is not None:
                        if (index, key) in new.attachments:
                            slot.set_attachment(new.attachments[(index, key)])
                        break
        self.skin = new
        self.update_active()

    def bones_setup(self):
        for bone in self.bones:
            bone.setup()

    def slots_setup(self):
        self.draw_order = list(self.slots)
        for slot in self.slots:
            slot.setup()

    def update_world(self):
        for bone in self.bones:
            if bone.active:
                bone.update_world()


def world_vertices(skel, slot):
    att = slot.attachment
    if isinstance(att, RegionAttachment):
        b = slot.bone
        out = []
        for i in range(0, 8, 2):
            x, y = att.corners[i], att.corners[i + 1]
            out += [b.a * x + b.b * y + b.wx, b.c * x + b.d * y + b.wy]
        return out
    if not att.weighted:
        local = slot.deform if slot.deform else att.vertices
        b = slot.bone
        out = []
        for i in range(0, len(local), 2):
            out += [b.a * local[i] + b.b * local[i + 1] + b.wx, b.c * local[i] + b.d * local[i + 1] + b.wy]
        return out
    out, f = [], 0
    for influences in att.vertices:
        wx = wy = 0.0
        for bone_index, vx, vy, weight in influences:
            if slot.deform:
                vx, vy = vx + slot.deform[f], vy + slot.deform[f + 1]
            f += 2
            b = skel.bones[bone_index]
            wx += (b.a * vx + b.b * vy + b.wx) * weight
            wy += (b.c * vx + b.d * vy + b.wy) * weight
        out += [wx, wy]
    return out


# --- tracks ------------------------------------------------------------------------------------------------

class TrackEntry:
    def __init__(self, track, animation, loop):
        self.track, self.animation, self.loop = track, animation, loop
        self.time_scale, self.alpha = 1.0, 1.0
        self.track_time, self.mix_time, self.mix_duration = 0.0, 0.0, 0.0
        self.interrupt_alpha = 1.0
        self.mixing_from = self.mixing_to = None
        self.applied = False
        self.modes = []        # per timeline: property id -> (mode, hold), see compute_modes
        self.turns = None      # per rotate timeline: [total turn so far, last difference]

    def animation_time(self):
        duration = self.animation.duration
        if self.loop:
            return math.fmod(self.track_time, duration) if duration else 0.0
        return min(self.track_time, duration)


class AnimationState:
    def __init__(self):
        self.tracks = []
        self.time_scale = 1.0
        self.changed = False
        self.unkeyed = 0

    def set_animation(self, track, animation, loop):
        if not 0 <= track <= 255:
            raise SpineError("track index out of range")
        while len(self.tracks) <= track:
            self.tracks.append(None)
        current = self.tracks[track]
        if current is not None and not current.applied:
            # an entry nobody saw is dropped rather than mixed from
            self.tracks[track] = current.mixing_from
        entry = TrackEntry(track, animation, loop)
        old = self.tracks[track]
        self.tracks[track] = entry
        if old is not None:
            entry.mixing_from, old.mixing_to = old, entry
            if old.mixing_from is not None and old.mix_duration > 0:
                entry.interrupt_alpha *= min(1.0, old.mix_time / old.mix_duration)
            old.turns = None
        self.changed = True
        return entry

    def clear_tracks(self):
        self.tracks = []
        self.changed = True

    def update(self, dt):
        dt *= self.time_scale
        for entry in self.tracks:
            if entry is None:
                continue
            if entry.mixing_from is not None and self.update_mixing(entry, dt):
                # every entry below has finished mixing: drop what is left of the chain
                old, entry.mixing_from = entry.mixing_from, None
                if old is not None:
                    old.mixing_to = None
                self.changed = True
            entry.track_time += dt * entry.time_scale

    def update_mixing(self, to, dt):
        """Advances the entries `to` mixes from; true when none is left below it."""
        old = to.mixing_from
        if old is None:
            return True
        done = self.update_mixing(old, dt)
        if to.mix_time > 0 and to.mix_time >= to.mix_duration:
            to.mixing_from = old.mixing_from
            if old.mixing_from is not None:
                old.mixing_from.mixing_to = to
            to.interrupt_alpha = old.interrupt_alpha
            self.changed = True
            return done
        old.track_time += dt * old.time_scale
        to.mix_time += dt
        return False

    def compute_modes(self):
        self.changed = False
        keyed = set()
        for entry in self.tracks:
            if entry is None:
                continue
            while entry.mixing_from is not None:
                entry = entry.mixing_from
            while entry is not None:
                to = entry.mixing_to
                entry.modes = []    # per timeline: property id -> (mode, the entry whose mix fades a hold)
                for timeline in entry.animation.timelines:
                    modes = {}
                    for pid in sorted(timeline.ids, key=repr):
                        hold = None
                        if pid in keyed:
                            mode = SUBSEQUENT
                        elif (to is None or isinstance(timeline, (AttachmentTimeline, DrawOrderTimeline))
                              or not to.animation.keys_any({pid})):
                            mode = FIRST_KEY
                        else:
                            mode = HOLD_FIRST
                            later = to.mixing_to
                            while later is not None and later.animation.keys_any({pid}):
                                later = later.mixing_to
                            if later is not None and later.mix_duration > 0:
                                mode, hold = HOLD_MIX, later
                        keyed.add(pid)
                        modes[pid] = (mode, hold)
                    entry.modes.append(modes)
                entry = to

    def apply(self, skel):
        if self.changed:
            self.compute_modes()
        for i, entry in enumerate(self.tracks):
            if entry is None:
                continue
            blend = FIRST if i == 0 else REPLACE
            mix = entry.alpha
            if entry.mixing_from is not None:
                mix *= self.apply_mixing(entry, skel, blend)
            time = entry.animation_time()
            timelines = entry.animation.timelines
            if i == 0 and mix == 1:
                for timeline in timelines:
                    if isinstance(timeline, AttachmentTimeline):
                        self.apply_attachments(timeline, skel, time, blend, True)
                    else:
                        timeline.apply(skel, time, mix, blend, MIX_IN)
            else:
                first = entry.turns is None
                if first:
                    entry.turns = [[0.0, 0.0] for _ in timelines]
                for k, timeline in enumerate(timelines):
                    for (mode, _), only in self.groups(entry.modes[k]):
                        own = blend if mode == SUBSEQUENT else SETUP
                        if isinstance(timeline, BoneTimeline) and timeline.kind == "rotate":
                            self.apply_rotation(timeline, skel, time, mix, own, entry.turns[k], first)
                        elif isinstance(timeline, AttachmentTimeline):
                            self.apply_attachments(timeline, skel, time, blend, True)
                        else:
                            timeline.apply(skel, time, mix, own, MIX_IN, only)
            entry.applied = True
        # slots only a fading entry keyed go back to their setup attachment
        for slot in skel.slots:
            if slot.attachment_state == self.unkeyed + 1:
                name = slot.data.attachment
                slot.set_attachment(None if name is None else skel.attachment(slot.data.index, name))
        self.unkeyed += 2

    def apply_mixing(self, to, skel, blend):
        old = to.mixing_from
        if old.mixing_from is not None:
            self.apply_mixing(old, skel, blend)
        if to.mix_duration == 0:
            mix = 1.0
            if blend == FIRST:
                blend = SETUP
        else:
            mix = min(1.0, to.mix_time / to.mix_duration)
            if blend != FIRST:
                blend = REPLACE
        held = old.alpha * to.interrupt_alpha
        fading = held * (1 - mix)
        time = old.animation_time()
        first = old.turns is None
        if first:
            old.turns = [[0.0, 0.0] for _ in old.animation.timelines]
        for k, timeline in enumerate(old.animation.timelines):
            for (mode, later), only in self.groups(old.modes[k]):
                if mode == SUBSEQUENT:
                    if isinstance(timeline, DrawOrderTimeline):
                        continue
                    own, alpha = blend, fading
                elif mode == FIRST_KEY:
                    own, alpha = SETUP, fading
                elif mode == HOLD_SUBSEQUENT:
                    own, alpha = blend, held
                elif mode == HOLD_FIRST:
                    own, alpha = SETUP, held
                else:
                    own, alpha = SETUP, held * max(0.0, 1 - later.mix_time / later.mix_duration)
                if isinstance(timeline, BoneTimeline) and timeline.kind == "rotate":
                    self.apply_rotation(timeline, skel, time, alpha, own, old.turns[k], first)
                elif isinstance(timeline, AttachmentTimeline):
                    self.apply_attachments(timeline, skel, time, own, False)
                else:
                    timeline.apply(skel, time, alpha, own, MIX_OUT, only)
        return mix

    @staticmethod
    def groups(modes):
        """A timeline's properties grouped by how they are applied: ((mode, hold), set of ids) pairs."""
        grouped = {}
        for pid, how in modes.items():
            grouped.setdefault((how[0], id(how[1])), (how, set()))[1].add(pid)
        return list(grouped.values())

    def apply_attachments(self, timeline, skel, time, blend, keyed):
        slot = skel.slots[timeline.slot]
        if not slot.bone.active:
            return
        if time < timeline.frames[0][0]:
            if blend in (SETUP, FIRST):
                self.set_attachment(skel, slot, slot.data.attachment, keyed)
        else:
            self.set_attachment(skel, slot, timeline.name_at(time), keyed)
        if slot.attachment_state <= self.unkeyed:
            slot.attachment_state = self.unkeyed + 1

    def set_attachment(self, skel, slot, name, keyed):
        slot.set_attachment(None if name is None else skel.attachment(slot.data.index, name))
        if keyed:
            slot.attachment_state = self.unkeyed + 2

    @staticmethod
    def apply_rotation(timeline, skel, time, alpha, blend, turn, first):
        if first:
            turn[0] = 0.0
        if alpha == 1:
            timeline.apply(skel, time, 1.0, blend, MIX_IN)
            return
        bone = skel.bones[timeline.bone]
        if not bone.active:
            return
        setup = bone.data.rotation
        if time < timeline.frames[0][0]:
            if blend == SETUP:
                bone.rotation = setup
                return
            if blend != FIRST:
                return
            start, end = bone.rotation, setup
        else:
            start = setup if blend == SETUP else bone.rotation
            end = setup + timeline.values(time)[0]
        diff = end - start
        diff -= math.ceil(diff / 360 - 0.5) * 360
        # the way round chosen on the first frame is kept: of the turns that end where this frame's
        # difference does, the one nearest the turn so far (a difference of 0 is no turn, or whole turns)
        total = diff if first else diff + 360 * math.floor((turn[0] - diff) / 360 + 0.5)
        turn[0] = total
        turn[1] = diff
        bone.rotation = start + total * alpha


# --- driver ------------------------------------------------------------------------------------------------

def snapshot(skel):
    bones = [{"name": b.data.name, "active": b.active,
              "m": [b.a, b.b, b.c, b.d, b.wx, b.wy]} for b in skel.bones]
    slots = [{"name": s.data.name, "attachment": s.attachment.name if s.attachment else None,
              "color": list(s.color)} for s in skel.slots]
    draw = []
    for slot in skel.draw_order:
        att = slot.attachment
        if not slot.bone.active or not isinstance(att, (RegionAttachment, MeshAttachment)):
            continue
        draw.append({"slot": slot.data.name, "attachment": att.name, "page": att.region.page.name,
                     "pma": att.region.page.pma, "blend": slot.data.blend,
                     "color": [s * c for s, c in zip(slot.color, att.color)],
                     "vertices": world_vertices(skel, slot), "uvs": list(att.uvs),
                     "triangles": list(att.triangles)})
    return {"bones": bones, "slots": slots, "draw": draw}


def run(skeleton_text, atlas_text, steps):
    _, regions = read_atlas(atlas_text)
    data = SkeletonData(json.loads(skeleton_text), regions)
    skel = Skeleton(data)
    skel.update_world()
    state = AnimationState()
    states = []
    for step in steps:
        op = step["op"]
        entry = None
        if "track" in step and op != "set_animation":
            track = step["track"]
            entry = state.tracks[track] if track < len(state.tracks) else None
        if op == "set_animation":
            state.set_animation(step["track"], data.animations[step["name"]], step.get("loop", False))
        elif op == "mix_duration":
            entry.mix_duration = float(step["value"])
        elif op == "time_scale":
            entry.time_scale = float(step["value"])
        elif op == "track_time":
            entry.track_time = float(step["value"])
        elif op == "update":
            state.update(float(step["dt"]))
        elif op == "apply":
            state.apply(skel)
            skel.update_world()
        elif op == "clear_tracks":
            state.clear_tracks()
        elif op == "set_skin":
            skel.set_skin(step["name"])
        elif op == "setup_pose":
            skel.bones_setup()
            skel.slots_setup()
        elif op == "slots_setup_pose":
            skel.slots_setup()
        elif op == "bones_setup_pose":
            skel.bones_setup()
        else:
            raise SpineError("unknown step " + op)
        states.append(snapshot(skel))
    return states


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        skeleton_text = f.read()
    with open(argv[2], encoding="utf-8") as f:
        atlas_text = f.read()
    with open(argv[3], encoding="utf-8") as f:
        steps = json.load(f)
    json.dump({"states": run(skeleton_text, atlas_text, steps)}, sys.stdout)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
