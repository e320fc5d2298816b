// Poses an armature on the DragonBones reference runtime and prints what it shows, for the C++ tests to
// compare with our runtime.
//
//   node dragonbones_pose.mjs <peers folder> <case folder>
//
// The peers folder holds node_modules with @cocos/dragonbones-js (build/peers). The case folder holds
// case.json: {"skeleton": file, "atlases": [files], "armature": name (optional), "steps": [...]}, where a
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
// v up, triangles), and the draw order. The runtime is used as shipped (y up). Its display layer is ours:
// the display hooks are empty and the geometry is computed here from the runtime's pose and data.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [peersDir, caseDir] = process.argv.slice(2);
if (!peersDir || !caseDir) {
  console.error('usage: dragonbones_pose.mjs <peers folder> <case folder>');
  process.exit(2);
}
const db = await import(pathToFileURL(path.join(peersDir, 'node_modules/@cocos/dragonbones-js/out/dragonBones.js')).href);
const info = console.info;
console.info = () => {};  // the runtime greets on first use

class NullProxy {
  constructor() { this._armature = null; }
  dbInit(armature) { this._armature = armature; }
  dbClear() { this._armature = null; }
  dbUpdate() {}
  dispose() { if (this._armature) { this._armature.dispose(); this._armature = null; } }
  hasDBEventListener() { return false; }
  dispatchDBEvent() {}
  addDBEventListener() {}
  removeDBEventListener() {}
  hasEvent() { return false; }
  addEvent() {}
  removeEvent() {}
  get armature() { return this._armature; }
  get animation() { return this._armature.animation; }
}
class NullTextureData extends db.TextureData {
  static toString() { return '[class NullTextureData]'; }
}
class NullAtlasData extends db.TextureAtlasData {
  static toString() { return '[class NullAtlasData]'; }
  createTexture() { return db.BaseObject.borrowObject(NullTextureData); }
}
class NullSlot extends db.Slot {
  static toString() { return '[class NullSlot]'; }
  _initDisplay() {} _disposeDisplay() {} _onUpdateDisplay() {} _addDisplay() {} _replaceDisplay() {}
  _removeDisplay() {} _updateZOrder() {} _updateVisible() {} _updateBlendMode() {} _updateColor() {}
  _updateFrame() {} _updateMesh() {} _updateGlueMesh() {} _updateTransform() {} _identityTransform() {}
}
class NullFactory extends db.BaseFactory {
  constructor() {
    super(null);
    this._dragonBones = new db.DragonBones(new NullProxy());
  }
  _buildTextureAtlasData(data) { return data || db.BaseObject.borrowObject(NullAtlasData); }
  _buildArmature(dataPackage) {
    const armature = db.BaseObject.borrowObject(db.Armature);
    const proxy = new NullProxy();
    armature.init(dataPackage.armature, proxy, proxy, this._dragonBones);
    return armature;
  }
  _buildSlot(dataPackage, slotData, displays) {
    const slot = db.BaseObject.borrowObject(NullSlot);
    slot.init(slotData, displays, {}, {});
    return slot;
  }
}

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
const armature = factory.buildArmature(spec.armature || data.armatureNames[0], '_tmpID');
forget('_tmpID');

// A point of the shown picture (s right, t down) to atlas uvs with v up; a rotated region holds the
// picture turned a quarter turn clockwise.
function atlasUv(texture, s, t) {
  const atlas = texture.parent, r = texture.region;
  const width = atlas.width > 0 ? atlas.width : 1, height = atlas.height > 0 ? atlas.height : 1;
  const px = texture.rotated ? r.x + (1 - t) * r.width : r.x + s * r.width;
  const py = texture.rotated ? r.y + s * r.height : r.y + t * r.height;
  return [px / width, 1 - py / height];
}

function geometry(slot) {
  const display = slot._displayData, texture = slot._textureData;
  if (!display || !texture || slot._displayIndex < 0) return null;
  const m = slot.globalTransformMatrix;
  const vertices = [], uvs = [];
  if (display.type === db.DisplayType.Image) {
    const w = texture.rotated ? texture.region.height : texture.region.width;
    const h = texture.rotated ? texture.region.width : texture.region.height;
    const left = -slot._pivotX, top = slot._pivotY - h;
    for (const [s, t] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
      const x = left + s * w, y = top + t * h;
      vertices.push(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
      uvs.push(...atlasUv(texture, s, t));
    }
    return { vertices, uvs, triangles: [0, 1, 2, 1, 3, 2] };
  }
  if (display.type !== db.DisplayType.Mesh) return null;
  const verticesData = display.vertices, ints = verticesData.data.intArray, floats = verticesData.data.floatArray;
  const count = ints[verticesData.offset], triangleCount = ints[verticesData.offset + 1];
  const floatOffset = ints[verticesData.offset + 2];
  const deform = slot._deformVertices.vertices;
  const weight = verticesData.weight;
  if (weight) {
    const boneCount = weight.bones.length;
    const weightFloats = ints[weight.offset + 1];
    let at = weight.offset + 2 + boneCount, f = weightFloats, influence = 0;
    const bones = slot._deformVertices.bones;
    for (let v = 0; v < count; ++v) {
      const n = ints[at++];
      let x = 0, y = 0;
      for (let k = 0; k < n; ++k, ++influence) {
        const bm = bones[ints[at++]].globalTransformMatrix;
        const w = floats[f], lx = floats[f + 1] + (deform[influence * 2] || 0), ly = floats[f + 2] + (deform[influence * 2 + 1] || 0);
        f += 3;
        x += (bm.a * lx + bm.c * ly + bm.tx) * w;
        y += (bm.b * lx + bm.d * ly + bm.ty) * w;
      }
      vertices.push(x, y);
    }
  } else {
    for (let v = 0; v < count; ++v) {
      const x = floats[floatOffset + v * 2] + (deform[v * 2] || 0), y = floats[floatOffset + v * 2 + 1] + (deform[v * 2 + 1] || 0);
      vertices.push(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    }
  }
  for (let v = 0; v < count; ++v)
    uvs.push(...atlasUv(texture, floats[floatOffset + count * 2 + v * 2], floats[floatOffset + count * 2 + v * 2 + 1]));
  const triangles = [];
  for (let i = 0; i < triangleCount * 3; ++i) triangles.push(ints[verticesData.offset + 4 + i]);
  return { vertices, uvs, triangles };
}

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
  return { label, bones, slots, drawOrder };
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
    const armatureData = skinData && skinData.armatures[skinData.armatureNames[0]];
    if (armatureData && armatureData.defaultSkin) factory.replaceSkin(armature, armatureData.defaultSkin, false, null);
    forget('_tmpSkinID');
  } else if ('stop' in step) { armature.animation.stop(); state = null; }
  else if ('dump' in step) dumps.push(dump(step.dump));
  else throw new Error('unknown step ' + JSON.stringify(step));
}
console.info = info;
console.log(JSON.stringify({ dumps }));
