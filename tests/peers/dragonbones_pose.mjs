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
// v up, triangles), the draw order, and the last started animation's name, duration and current time
// (while one is started and not stopped). The runtime is used as shipped (y up). Its display layer is ours:
// the display hooks are empty and the geometry is computed here from the runtime's pose and data.
import fs from 'node:fs';
import path from 'node:path';

import { loadRuntime } from './dragonbones_peer.mjs';

const [peersDir, caseDir] = process.argv.slice(2);
if (!peersDir || !caseDir) {
  console.error('usage: dragonbones_pose.mjs <peers folder> <case folder>');
  process.exit(2);
}
const { NullFactory, geometry } = await loadRuntime(peersDir);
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

function dump(label) {
  const bones = armature.getBones().map((bone) => {
    bone.updateGlobalTransform();
    const m = bone.globalTransformMatrix, g = bone.global;
    return { name: bone.name, m: [m.a, m.b, m.c, m.d, m.tx, m.ty], g: [g.x, g.y, g.rotation, g.skew, g.scaleX, g.scaleY] };
  });
  const slots = armature.getSlots().map((slot) => {
    const c = slot._colorTransform;
    return {
      name: slot.name, displayIndex: slot.displayIndex, blend: slot._blendMode,
      color: [c.redMultiplier, c.greenMultiplier, c.blueMultiplier, c.alphaMultiplier],
      geometry: geometry(slot),
    };
  });
  const drawOrder = armature.getSlots().slice().sort((p, q) => p._zOrder - q._zOrder).map((slot) => slot.name);
  const animation = state && { name: state.name, duration: state.totalTime, currentTime: state.currentTime };
  return { label, bones, slots, drawOrder, animation };
}

const dumps = [];
let state = null;
for (const step of spec.steps) {
  if ('play' in step) state = armature.animation.play(step.play, step.times ?? -1);
  else if ('advance' in step) armature.advanceTime(step.advance);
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
