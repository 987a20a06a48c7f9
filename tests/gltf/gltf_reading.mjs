// What the checks by three.js share: a plain reading of the glTF rules (written from glTF's
// own definitions, nothing of three.js), the scene's matrices from `xfhost eval` in glTF's
// axes, and how far apart two matrices are.

import { execFileSync } from 'node:child_process';

const TICKS_PER_SECOND = 4800;
const FLOAT = 5126;
const COMPONENTS = { SCALAR: 1, VEC3: 3, VEC4: 4 };

// The JSON and buffer 0 of a .glb (header, JSON chunk, BIN chunk) or a .gltf (the buffer as a
// data URI).
function container(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length >= 12 && view.getUint32(0, true) === 0x46546c67) {
    const jsonLength = view.getUint32(12, true);
    const json = JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + jsonLength)));
    const binStart = 20 + jsonLength + 8;
    return { json, buffer: bytes.subarray(binStart, binStart + view.getUint32(20 + jsonLength, true)) };
  }
  const json = JSON.parse(new TextDecoder().decode(bytes));
  const uri = json.buffers[0].uri;
  return { json, buffer: new Uint8Array(Buffer.from(uri.slice(uri.indexOf(',') + 1), 'base64')) };
}

function floats(file, index) {
  const a = file.json.accessors[index];
  const view = file.json.bufferViews[a.bufferView];
  if (a.componentType !== FLOAT) throw new Error(`accessor ${index} is not of floats`);
  const n = COMPONENTS[a.type];
  const stride = view.byteStride || 4 * n;
  const data = new DataView(file.buffer.buffer, file.buffer.byteOffset + (view.byteOffset || 0) + (a.byteOffset || 0));
  const out = [];
  for (let i = 0; i < a.count; ++i) {
    const element = [];
    for (let c = 0; c < n; ++c) element.push(data.getFloat32(i * stride + 4 * c, true));
    out.push(element);
  }
  return out;
}

const lerp = (a, b, u) => a.map((x, i) => x + (b[i] - x) * u);

// glTF's slerp, with its turn to the short way and its linear fallback.
function slerp(a, b, u) {
  let d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  if (d < 0) (b = b.map((x) => -x)), (d = -d);
  if (d > 0.9995) {
    const q = lerp(a, b, u);
    const length = Math.hypot(...q);
    return q.map((x) => x / length);
  }
  const angle = Math.acos(d), s = Math.sin(angle);
  return a.map((x, i) => (Math.sin((1 - u) * angle) / s) * x + (Math.sin(u * angle) / s) * b[i]);
}

// T·R·S, column-major.
function trs(t, q, s) {
  const [x, y, z, w] = q;
  const r = [
    1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),
    2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
    2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y),
  ];
  return [
    r[0] * s[0], r[1] * s[0], r[2] * s[0], 0,
    r[3] * s[1], r[4] * s[1], r[5] * s[1], 0,
    r[6] * s[2], r[7] * s[2], r[8] * s[2], 0,
    t[0], t[1], t[2], 1,
  ];
}

export function product(a, b) {
  const p = new Array(16).fill(0);
  for (let c = 0; c < 4; ++c)
    for (let r = 0; r < 4; ++r)
      for (let k = 0; k < 4; ++k) p[4 * c + r] += a[4 * k + r] * b[4 * c + k];
  return p;
}

// A glTF file played by glTF's rules: LINEAR channels, the parent's transform
// before the child's.
export class PlainPlayer {
  constructor(bytes) {
    this.file = container(bytes);
    const json = this.file.json;
    this.parents = new Map();
    (json.nodes || []).forEach((node, i) => (node.children || []).forEach((c) => this.parents.set(c, i)));
    this.channels = new Map();
    for (const channel of json.animations?.[0]?.channels || []) {
      const sampler = json.animations[0].samplers[channel.sampler];
      if (sampler.interpolation !== 'LINEAR') throw new Error('only LINEAR channels are read here');
      const key = `${channel.target.node}.${channel.target.path}`;
      this.channels.set(key, { times: floats(this.file, sampler.input).map((t) => t[0]), values: floats(this.file, sampler.output) });
    }
    const scene = json.scenes[json.scene ?? 0];
    this.extras = scene.extras || {};
    // Each scene node: a root of the scene, its shape the root itself or its child with a mesh.
    this.shapes = (scene.nodes || []).map((root) => {
      const def = json.nodes[root];
      const shape = def.mesh !== undefined ? root : def.children.find((c) => json.nodes[c].mesh !== undefined);
      return { name: def.name, shape };
    });
  }

  // The sample times in seconds (the first channel's input; the export shares one).
  seconds() {
    const first = this.channels.values().next().value;
    return first ? first.times : [0];
  }

  // The tick of each sample, as the file's extras place glTF time.
  ticks() {
    return this.seconds().map((s) => Math.round(s * TICKS_PER_SECOND) + (this.extras.time_zero_tick || 0));
  }

  value(node, path, t, fallback) {
    const channel = this.channels.get(`${node}.${path}`);
    if (!channel) return fallback;
    const { times, values } = channel;
    if (t <= times[0]) return values[0];
    if (t >= times[times.length - 1]) return values[values.length - 1];
    let i = 0;
    while (times[i + 1] <= t) ++i;
    const u = (t - times[i]) / (times[i + 1] - times[i]);
    return path === 'rotation' ? slerp(values[i], values[i + 1], u) : lerp(values[i], values[i + 1], u);
  }

  local(node, t) {
    const def = this.file.json.nodes[node];
    return trs(
      this.value(node, 'translation', t, def.translation || [0, 0, 0]),
      this.value(node, 'rotation', t, def.rotation || [0, 0, 0, 1]),
      this.value(node, 'scale', t, def.scale || [1, 1, 1]));
  }

  world(node, t) {
    const local = this.local(node, t);
    return this.parents.has(node) ? product(this.world(this.parents.get(node), t), local) : local;
  }
}

// A scene matrix (4 rows of 3: the images of the axes, then the translation) in glTF's
// column-major form; with a Z-up scene, glTF's (x, y, z) is the scene's (x, z, -y).
export function sceneToGltf(rows, up) {
  const c = up === 'y' ? [[1, 0, 0], [0, 1, 0], [0, 0, 1]] : [[1, 0, 0], [0, 0, 1], [0, -1, 0]];
  const apply = (v) => c.map((row) => row[0] * v[0] + row[1] * v[1] + row[2] * v[2]);
  const m = new Array(16).fill(0);
  // Column j is the image of glTF's axis j: the scene's image of the axis that C takes to it.
  for (let j = 0; j < 3; ++j) {
    const axis = [0, 1, 2].map((i) => c[j][i]);  // Cᵀ e_j, in the scene's axes
    const image = [0, 1, 2].map((k) => axis[0] * rows[0][k] + axis[1] * rows[1][k] + axis[2] * rows[2][k]);
    apply(image).forEach((x, i) => (m[4 * j + i] = x));
  }
  apply(rows[3]).forEach((x, i) => (m[12 + i] = x));
  m[15] = 1;
  return m;
}

// node name -> tick -> the scene matrix `xfhost eval` gives.
export function evalMatrices(xfhost, scene, ticks) {
  const at = [...new Set(ticks)].flatMap((t) => ['--at', String(t)]);
  const rows = JSON.parse(execFileSync(xfhost, ['eval', scene, '--format', 'json', ...at], { maxBuffer: 1 << 28 }));
  const out = new Map();
  for (const row of rows) {
    if (!out.has(row.node)) out.set(row.node, new Map());
    out.get(row.node).set(row.time, row.matrix);
  }
  return out;
}

// The largest difference of two matrices as a share of (1 + the largest entry of `want`).
export function share(got, want) {
  let difference = 0, largest = 0;
  for (let i = 0; i < 16; ++i) {
    difference = Math.max(difference, Math.abs(got[i] - want[i]));
    largest = Math.max(largest, Math.abs(want[i]));
  }
  return difference / (1 + largest);
}
