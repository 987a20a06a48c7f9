// Plays every exported file of a table with three.js, through the viewer's own loading and
// playing (web/src/motion.js: three's glTF loader and its mixer), and compares each shape's
// world matrix with `xfhost eval` at every sample, and with a plain reading of the glTF rules
// at every sample and halfway between samples: within 1e-5 of (1 + the largest entry) each.
// Where the one-node form strays (its export said so), eval is not the measure; the rules are.
// Usage: node three_playback.mjs XFHOST FILES.tsv   (FILES.tsv from export_table.sh)

import { readFileSync } from 'node:fs';
import { Motion } from '../../web/src/motion.js';
import { PlainPlayer, evalMatrices, sceneToGltf, share } from './gltf_reading.mjs';

const TOLERANCE = 1e-5;

// three's file loader reports progress with the browser's ProgressEvent, which Node lacks.
globalThis.ProgressEvent ??= class ProgressEvent extends Event {
  constructor(type, init = {}) {
    super(type);
    Object.assign(this, init);
  }
};

function strayingNodes(log) {
  return new Set([...readFileSync(log, 'utf8').matchAll(/node "(.+?)": the one-node form strays/g)].map((m) => m[1]));
}

async function check(xfhost, [file, scene, up, log]) {
  const bytes = readFileSync(file);
  const data = file.endsWith('.glb') ? bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) : bytes.toString('utf8');
  const motion = await Motion.load(data);
  const plain = new PlainPlayer(new Uint8Array(bytes));
  const seconds = plain.seconds(), ticks = plain.ticks();
  const expected = evalMatrices(xfhost, scene, ticks);
  const strays = strayingNodes(log);
  const worst = { eval: 0, samples: 0, halfway: 0 };
  let evalChecks = 0;
  const failures = [];
  const measure = (kind, name, t, got, want) => {
    const s = share(got, want);
    if (kind === 'eval') ++evalChecks;
    worst[kind] = Math.max(worst[kind], s);
    if (!(s <= TOLERANCE)) failures.push(`${name} at ${t} s: ${s.toExponential(2)} off ${kind === 'eval' ? 'xfhost eval' : 'the glTF rules'}`);
  };
  if (motion.nodes.length !== plain.shapes.length) failures.push('three.js finds another number of nodes');
  seconds.forEach((t, i) => {
    const three = motion.shapeMatrices(t);
    for (const { name, shape } of plain.shapes) {
      if (!strays.has(name)) measure('eval', name, t, three[name], sceneToGltf(expected.get(name).get(ticks[i]), up));
      measure('samples', name, t, three[name], plain.world(shape, t));
      if (i + 1 === seconds.length) continue;
      const half = (t + seconds[i + 1]) / 2;
      measure('halfway', name, half, motion.shapeMatrices(half)[name], plain.world(shape, half));
    }
  });
  const offEval = evalChecks ? worst.eval.toExponential(1) : 'unmeasured (every node strays)';
  console.log(`${file}: ${plain.shapes.length} nodes, ${seconds.length} samples; largest share off eval ` +
    `${offEval}, off the glTF rules ${worst.samples.toExponential(1)} at samples and ` +
    `${worst.halfway.toExponential(1)} halfway`);
  for (const f of failures.slice(0, 5)) console.log(`  FAILED ${f}`);
  return failures.length === 0;
}

async function main([xfhost, table]) {
  const rows = readFileSync(table, 'utf8').trim().split('\n').map((line) => line.split('\t'));
  let passed = 0;
  for (const row of rows) if (await check(xfhost, row)) ++passed;
  console.log(`${passed} passed, ${rows.length - passed} failed`);
  return passed === rows.length && rows.length > 0 ? 0 : 1;
}

main(process.argv.slice(2)).then((code) => process.exit(code), (e) => {
  console.error(e);
  process.exit(1);
});
