// Poses an armature on the DragonBones reference runtime and prints what it shows, for the C++ tests to
// compare with our runtime.
//
//   node dragonbones_pose.mjs <peers folder> <case folder>
//
// The peers folder holds node_modules with @cocos/dragonbones-js (build/peers). The case folder holds
// case.json: {"skeleton": file, "atlases": [files], "armature": name, "skinName": name (both optional),
// "steps": [...]}, where a
// step is one of
//   {"play": name, "times": n}            start an animation (-1: its own play times)
//   {"advance": seconds}                  advance the armature
//   {"time": seconds}                     set the playing animation's current time
//   {"offset": bone, "mode": 0|1|2, "x", "y", "rotation", "skew", "scaleX", "scaleY"}
//   {"display": slot, "index": n}         show another display of a slot
//   {"skin": skeleton file, "atlases": [files]}  put that file's first armature's default skin on
//   {"stop": true}                        stop every animation
//   {"dump": label}                       record the pose
// The output is one JSON object {"dumps": [...]}: per dump, every bone's world matrix and decomposed
// transform, every slot's display index, colour, blend and shown geometry (world vertices, atlas uvs with
// v up, triangles), the draw order, the last started animation's name, duration and current time
// (while one is started and not stopped), and the frame and sound events since the dump before. A slot
// showing a child armature holds the child's dump under "child": its slots' geometry placed by the slot
// and their colours tinted by it, as a display layer nests them. The runtime is used as shipped (y up). Its
// display layer is ours: the display hooks are empty and the geometry is computed here from the runtime's
// pose and data. An engine advances every armature of its clock each frame, the parent before its
// children; so does "advance".
import fs from 'node:fs';
import path from 'node:path';

import { loadRuntime } from './dragonbones_peer.mjs';

const [peersDir, caseDir] = process.argv.slice(2);
if (!peersDir || !caseDir) {
  console.error('usage: dragonbones_pose.mjs <peers folder> <case folder>');
  process.exit(2);
}
const { db, NullFactory, geometry } = await loadRuntime(peersDir);
const readJson = (file) => JSON.parse(fs.readFileSync(path.join(caseDir, file), 'utf8'));
const spec = readJson('case.json');
const factory = new NullFactory();

function register(name, skeletonFile, atlasFiles) {
  for (const file of atlasFiles || []) factory.parseTextureAtlasData(readJson(file), null, name, 1);
  return factory.parseDragonBonesData(readJson(skeletonFile), name, 1);
}
function forget(name) {
  factory.removeTextureAtlasData(name, false);
  factory.removeDragonBonesData(name, false);
}

const data = register('_tmpID', spec.skeleton, spec.atlases);
if (!data) { console.log(JSON.stringify({ refused: true })); process.exit(0); }
const armature = factory.buildArmature(spec.armature || data.armatureNames[0], '_tmpID', spec.skinName || '');
forget('_tmpID');

// Events reach the runtime's buffer only while someone listens for them.
const events = [];
const listens = (type) => type === db.EventObject.FRAME_EVENT || type === db.EventObject.SOUND_EVENT;
factory._dragonBones.eventManager.hasDBEventListener = listens;
const bufferEvent = factory._dragonBones.bufferEvent.bind(factory._dragonBones);
factory._dragonBones.bufferEvent = (e) => {
  const d = e.data;
  events.push({ type: e.type === db.EventObject.SOUND_EVENT ? 'sound' : 'frame', name: e.name,
                animation: e.animationState ? e.animationState.name : '', bone: e.bone ? e.bone.name : '',
                slot: e.slot ? e.slot.name : '', ints: d ? Array.from(d.ints) : [], floats: d ? Array.from(d.floats) : [],
                strings: d ? Array.from(d.strings) : [] });
  bufferEvent(e);
};
function listen(a) {
  a.eventDispatcher.hasDBEventListener = listens;
  for (const slot of a.getSlots()) for (const d of slot.displayList) if (d instanceof db.Armature) listen(d);
}
listen(armature);

// The armature's default actions run as the runtime runs those of a child armature it builds: buffered,
// then run at the end of the build's pose, so what they start shows from the next advance on.
for (const action of armature.armatureData.defaultActions) {
  const eventObject = db.BaseObject.borrowObject(db.EventObject);
  db.EventObject.actionDataToInstance(action, eventObject, armature);
  armature._bufferAction(eventObject, false);
}
advance(armature, 0);

function advance(a, seconds) {
  a.advanceTime(seconds);
  for (const slot of a.getSlots()) if (slot.childArmature) advance(slot.childArmature, seconds);
}

const apply = (m, x, y) => [m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty];

function dumpArmature(a, place, tint, animationState) {
  const bones = a.getBones().map((bone) => {
    bone.updateGlobalTransform();
    const m = bone.globalTransformMatrix, g = bone.global;
    return { name: bone.name, m: [m.a, m.b, m.c, m.d, m.tx, m.ty], g: [g.x, g.y, g.rotation, g.skew, g.scaleX, g.scaleY] };
  });
  const slots = a.getSlots().map((slot) => {
    const c = slot._colorTransform;
    const color = [c.redMultiplier * tint[0], c.greenMultiplier * tint[1], c.blueMultiplier * tint[2], c.alphaMultiplier * tint[3]];
    const g = geometry(slot);
    if (g && place) for (let i = 0; i < g.vertices.length; i += 2) [g.vertices[i], g.vertices[i + 1]] = apply(place, g.vertices[i], g.vertices[i + 1]);
    const entry = { name: slot.name, displayIndex: slot.displayIndex, blend: slot._blendMode, color, geometry: g };
    const child = slot.childArmature;
    if (child) {
      const m = slot.globalTransformMatrix;
      const own = place ? [m.a * place.a + m.b * place.c, m.a * place.b + m.b * place.d, m.c * place.a + m.d * place.c,
                           m.c * place.b + m.d * place.d, ...apply(place, m.tx, m.ty)] : [m.a, m.b, m.c, m.d, m.tx, m.ty];
      const childPlace = { a: own[0], b: own[1], c: own[2], d: own[3], tx: own[4], ty: own[5] };
      entry.child = dumpArmature(child, childPlace, color, child.animation.lastAnimationState);
    }
    return entry;
  });
  const drawOrder = a.getSlots().slice().sort((p, q) => p._zOrder - q._zOrder).map((slot) => slot.name);
  const animation = animationState && { name: animationState.name, duration: animationState.totalTime, currentTime: animationState.currentTime };
  return { bones, slots, drawOrder, animation };
}

function dump(label) {
  const d = dumpArmature(armature, null, [1, 1, 1, 1], state);
  return { label, ...d, events: events.splice(0) };
}

const dumps = [];
let state = null;
for (const step of spec.steps) {
  if ('play' in step) state = armature.animation.play(step.play, step.times ?? -1);
  else if ('advance' in step) advance(armature, step.advance);

  else if ('time' in step) { if (state) state.currentTime = step.time; }
  else if ('offset' in step) {
    const bone = armature.getBone(step.offset);
    bone.offsetMode = step.mode ?? 1;  // the runtime's OffsetMode: None 0, Additive 1, Override 2
    for (const key of ['x', 'y', 'rotation', 'skew', 'scaleX', 'scaleY']) if (key in step) bone.offset[key] = step[key];
    bone.invalidUpdate();  // the runtime poses a bone again only when told
  } else if ('display' in step) armature.getSlot(step.display).displayIndex = step.index;
  else if ('skin' in step) {
    const skinData = register('_tmpSkinID', step.skin, step.atlases);
    // The runtime finds a skin's textures under the name the skeleton file gives itself, not under the
    // registration; register the atlases there too, so the skin is drawn as its atlases intend.
    if (skinData) for (const file of step.atlases || []) factory.parseTextureAtlasData(readJson(file), null, skinData.name, 1);
    const armatureData = skinData && skinData.armatures[skinData.armatureNames[0]];
    if (armatureData && armatureData.defaultSkin) factory.replaceSkin(armature, armatureData.defaultSkin, false, null);
    forget('_tmpSkinID');
    if (skinData) forget(skinData.name);
  } else if ('stop' in step) { armature.animation.stop(); state = null; }
  else if ('dump' in step) dumps.push(dump(step.dump));
  else throw new Error('unknown step ' + JSON.stringify(step));
}
console.log(JSON.stringify({ dumps }));
