// The motion of an exported scene in three.js: the glb loaded with three's glTF loader, each
// scene node matched to its objects by walking the glTF hierarchy, and the clip played by the
// mixer at any time. No DOM here: the checks in Node run this same code.

import { AnimationMixer, LoopOnce } from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';

const TICKS_PER_SECOND = 4800;

function parseGltf(data) {
  return new Promise((resolve, reject) => new GLTFLoader().parse(data, '', resolve, reject));
}

// The loaded object of every glTF node of the scene, by glTF index, found by walking the
// scene's hierarchy beside the file's: the loader's own association of objects with nodes has
// mapped shape nodes that share a mesh to the wrong node in some releases.
function objectsByIndex(json, root) {
  const objects = new Map();
  const visit = (index, object, where) => {
    const def = json.nodes[index];
    if (!object || (def.name && object.userData.name !== def.name))
      throw new Error(`the loaded scene does not follow the file's hierarchy at ${where}`);
    objects.set(index, object);
    // The export's mesh has one primitive, so a node with it is the mesh itself and its
    // children are the node's glTF children, in the file's order.
    (def.children || []).forEach((child, i) => visit(child, object.children[i], `${where}/${i}`));
  };
  const sceneDef = json.scenes[json.scene ?? 0];
  // The glTF library leaves out an empty list: a scene without nodes has none.
  (sceneDef.nodes || []).forEach((index, i) => visit(index, root.children[i], `node ${index}`));
  return objects;
}

// The loader names objects and binds tracks by sanitised, numbered names, which two nodes can
// share ("a.b" becomes "ab", the "ab" after it "ab_1", which a third node may be called);
// names made of the nodes' indices cannot clash.
function bindTracksByIndex(json, clip, objects) {
  for (const [index, object] of objects) object.name = `xf_node_${index}`;
  const channels = json.animations[0].channels.filter((c) => c.target.node !== undefined);
  if (channels.length !== clip.tracks.length)
    throw new Error('the animation has channels the viewer cannot play');
  channels.forEach((channel, i) => {
    const track = clip.tracks[i];
    const property = track.name.slice(track.name.lastIndexOf('.') + 1);
    track.name = `xf_node_${channel.target.node}.${property}`;
  });
}

// Each scene node of the export: a root of the glTF scene, whose shape is the root itself
// (one-node form) or its child with the mesh (two-node form).
function sceneNodes(json, objects) {
  const sceneDef = json.scenes[json.scene ?? 0];
  return (sceneDef.nodes || []).map((index) => {
    const def = json.nodes[index];
    const shapeIndex =
      def.mesh !== undefined ? index : (def.children || []).find((c) => json.nodes[c].mesh !== undefined);
    if (shapeIndex === undefined) throw new Error(`node "${def.name}" has no shape`);
    return {
      name: def.name ?? `node ${index}`,
      root: objects.get(index),
      shape: objects.get(shapeIndex),
      keyTicks: (def.extras && def.extras.key_ticks) || [],
    };
  });
}

export class Motion {
  // `data`: the glb as an ArrayBuffer, or glTF JSON text.
  static async load(data) {
    const gltf = await parseGltf(data);
    return new Motion(gltf);
  }

  constructor(gltf) {
    const json = gltf.parser.json;
    this.scene = gltf.scene;
    const objects = objectsByIndex(json, gltf.scene);
    this.nodes = sceneNodes(json, objects);
    const extras = json.scenes[json.scene ?? 0].extras || {};
    this.ticksPerFrame = extras.ticks_per_frame || 160;
    this.timeZeroTick = extras.time_zero_tick || 0;
    this.clip = gltf.animations[0] || null;
    this.sampleSeconds = [0];
    if (this.clip) {
      bindTracksByIndex(json, this.clip, objects);
      this.sampleSeconds = Array.from(this.clip.tracks[0]?.times ?? [0]);
      this.mixer = new AnimationMixer(gltf.scene);
      this.action = this.mixer.clipAction(this.clip);
      // Played once and clamped: a looping action shows its first sample at its duration.
      this.action.setLoop(LoopOnce);
      this.action.clampWhenFinished = true;
      this.action.play();
    }
    this.start = this.sampleSeconds[0];
    this.end = this.sampleSeconds[this.sampleSeconds.length - 1];
    this.setTime(this.start);
  }

  // Poses every node at `seconds` (glTF time) and brings the world matrices up to date.
  setTime(seconds) {
    this.time = seconds;
    if (this.action) {
      // A zero step sets the time as it is: no wrapping, no clamping, the samples' values.
      this.action.time = seconds;
      this.mixer.update(0);
    }
    this.scene.updateMatrixWorld(true);
  }

  // Every scene node's shape's world matrix at `seconds`, column-major, by node name.
  shapeMatrices(seconds) {
    this.setTime(seconds);
    const matrices = {};
    for (const node of this.nodes) matrices[node.name] = Array.from(node.shape.matrixWorld.elements);
    return matrices;
  }

  // The scene's frame at glTF time `seconds`, and back.
  frameAt(seconds) {
    return (seconds * TICKS_PER_SECOND + this.timeZeroTick) / this.ticksPerFrame;
  }
  secondsAtFrame(frame) {
    return (frame * this.ticksPerFrame - this.timeZeroTick) / TICKS_PER_SECOND;
  }
  tickAt(seconds) {
    return seconds * TICKS_PER_SECOND + this.timeZeroTick;
  }
  secondsAtTick(tick) {
    return (tick - this.timeZeroTick) / TICKS_PER_SECOND;
  }
}
