// The DragonBones reference runtime without a display: a factory whose slots, atlases and armature
// proxies have empty display hooks, and the geometry a display layer would draw, computed from the
// runtime's pose and data (world vertices, atlas uvs with v up, triangles; meshes on surfaces through the
// surface's own map of each vertex, as the runtime's display layers draw them). Shared by the pose and
// timing scripts.
import path from 'node:path';
import { pathToFileURL } from 'node:url';

export async function loadRuntime(peersDir) {
  const db = await import(pathToFileURL(path.join(peersDir, 'node_modules/@cocos/dragonbones-js/out/dragonBones.js')).href);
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
      // On a surface each vertex takes the map the surface gives its place, as the runtime's display
      // layers draw it.
      const surface = slot.parent._boneData.type === db.BoneType.Surface ? slot.parent : null;
      for (let v = 0; v < count; ++v) {
        const x = floats[floatOffset + v * 2] + (deform[v * 2] || 0), y = floats[floatOffset + v * 2 + 1] + (deform[v * 2 + 1] || 0);
        const vm = surface ? surface._getGlobalTransformMatrix(x, y) : m;
        vertices.push(vm.a * x + vm.c * y + vm.tx, vm.b * x + vm.d * y + vm.ty);
      }
    }
    for (let v = 0; v < count; ++v)
      uvs.push(...atlasUv(texture, floats[floatOffset + count * 2 + v * 2], floats[floatOffset + count * 2 + v * 2 + 1]));
    const triangles = [];
    for (let i = 0; i < triangleCount * 3; ++i) triangles.push(ints[verticesData.offset + 4 + i]);
    return { vertices, uvs, triangles };
  }

  return { db, NullFactory, geometry };
}
