// Times the DragonBones reference runtime on the benchmark's work: armatures of one skeleton, each
// playing its first animation, advanced and meshed frame after frame.
//
//   node dragonbones_bench.mjs <peers folder> <skeleton> <atlas> <armatures> <frames> <seconds per frame>
//
// Prints {"msPerFrame": ...}.
import fs from 'node:fs';
import { performance } from 'node:perf_hooks';
import { loadRuntime } from './dragonbones_peer.mjs';

const [peersDir, skeletonFile, atlasFile, countText, framesText, stepText] = process.argv.slice(2);
const { NullFactory, geometry } = await loadRuntime(peersDir);
const factory = new NullFactory();
factory.parseTextureAtlasData(JSON.parse(fs.readFileSync(atlasFile, 'utf8')), null, 'bench', 1);
const data = factory.parseDragonBonesData(JSON.parse(fs.readFileSync(skeletonFile, 'utf8')), 'bench', 1);
const armatures = [];
for (let i = 0; i < Number(countText); ++i) {
  const armature = factory.buildArmature(data.armatureNames[0], 'bench');
  armature.animation.play(armature.animation.animationNames[0]);
  armatures.push(armature);
}
const frames = Number(framesText), step = Number(stepText);
let vertices = 0;
const frame = () => {
  for (const armature of armatures) {
    armature.advanceTime(step);
    for (const slot of armature.getSlots()) {
      const g = geometry(slot);
      if (g) vertices += g.vertices.length;
    }
  }
};
for (let i = 0; i < Math.min(frames, 60); ++i) frame();  // let the JIT settle
const start = performance.now();
for (let i = 0; i < frames; ++i) frame();
const msPerFrame = (performance.now() - start) / frames;
console.log(JSON.stringify({ msPerFrame, vertices }));
