// The path of every node drawn once for the whole motion: the shape's origin (and, when asked,
// the tips of its axes) at the samples and between them, as the mixer plays them, a dot at
// every key, and the bounds of all the shapes' cubes for framing the camera.

import * as THREE from 'three';
import { Line2 } from 'three/addons/lines/Line2.js';
import { LineGeometry } from 'three/addons/lines/LineGeometry.js';
import { LineMaterial } from 'three/addons/lines/LineMaterial.js';
import { AXIS_COLOURS } from './colours.js';

// Points along the whole motion at most; long motions are drawn through every n-th sample.
const MAX_TIMES = 20000;
const STEPS_BETWEEN_SAMPLES = 4;
// Times whose cube corners the camera is framed on, at most.
const MAX_FRAMING_TIMES = 2000;
const CUBE_CORNERS = [-0.5, 0.5].flatMap((x) =>
  [-0.5, 0.5].flatMap((y) => [-0.5, 0.5].map((z) => new THREE.Vector3(x, y, z))));

// The times the trails pass through: every sample (or every n-th, and the last) and steps
// between them.
function trailTimes(samples) {
  const stride = Math.max(1, Math.ceil((samples.length * STEPS_BETWEEN_SAMPLES) / MAX_TIMES));
  const kept = samples.filter((_, i) => i % stride === 0 || i === samples.length - 1);
  const times = [];
  kept.forEach((t, i) => {
    times.push(t);
    if (i + 1 === kept.length) return;
    for (let s = 1; s < STEPS_BETWEEN_SAMPLES; ++s)
      times.push(t + ((kept[i + 1] - t) * s) / STEPS_BETWEEN_SAMPLES);
  });
  return times;
}

// A line `width` pixels wide whose colour runs from pale at the start to full at the end: the
// direction of motion.
function rampLine(points, colour, background, width, opacity = 1) {
  const positions = [], colours = [];
  const c = new THREE.Color();
  // A line needs two points; a motion that stands still has its one point twice.
  const path = points.length === 1 ? [points[0], points[0]] : points;
  path.forEach((p, i) => {
    positions.push(p.x, p.y, p.z);
    c.copy(background).lerp(colour, 0.3 + (0.7 * i) / Math.max(1, path.length - 1));
    colours.push(c.r, c.g, c.b);
  });
  const geometry = new LineGeometry();
  geometry.setPositions(positions);
  geometry.setColors(colours);
  return new Line2(geometry, new LineMaterial({ vertexColors: true, linewidth: width, transparent: opacity < 1, opacity }));
}

export class Trails {
  // `axes`: the scene's x, y and z in glTF's axes, whose tips the axis trails follow.
  constructor(motion, colours, axes, background) {
    this.group = new THREE.Group();
    this.tips = new THREE.Group();
    this.tips.visible = false;
    this.group.add(this.tips);
    this.bounds = new THREE.Box3();
    this.corners = [];  // where the cubes' corners pass, to frame the camera on
    const times = trailTimes(motion.sampleSeconds);
    const framingStride = Math.max(1, Math.ceil(times.length / MAX_FRAMING_TIMES));
    const origins = motion.nodes.map(() => []);
    const tips = motion.nodes.map(() => axes.map(() => []));
    times.forEach((t, i) => {
      motion.setTime(t);
      motion.nodes.forEach((node, n) => {
        const m = node.shape.matrixWorld;
        origins[n].push(new THREE.Vector3().setFromMatrixPosition(m));
        axes.forEach((axis, a) => tips[n][a].push(axis.clone().applyMatrix4(m)));
        if (i % framingStride === 0 || i === times.length - 1)
          for (const c of CUBE_CORNERS) this.corners.push(c.clone().applyMatrix4(m));
      });
    });
    if (this.corners.length === 0) this.corners.push(...CUBE_CORNERS);
    this.bounds.setFromPoints(this.corners);
    const size = this.bounds.getSize(new THREE.Vector3()).length();
    // What each node draws here, to hide with the node.
    this.ofNode = motion.nodes.map((node, n) => {
      const drawn = [
        rampLine(origins[n], colours[n], background, 3),
        this.keyDots(motion, node, colours[n], 0.008 * size + 0.01),
      ];
      this.group.add(...drawn);
      const tipLines = axes.map((_, a) => rampLine(tips[n][a], new THREE.Color(AXIS_COLOURS[a]), background, 1.5, 0.6));
      this.tips.add(...tipLines);
      return { path: drawn, tips: tipLines };
    });
  }

  // A dot where the node's origin is at each of its keys inside the motion.
  keyDots(motion, node, colour, radius) {
    const keys = node.keyTicks
      .map((tick) => motion.secondsAtTick(tick))
      .filter((t) => t >= motion.start && t <= motion.end);
    const dots = new THREE.InstancedMesh(
      new THREE.SphereGeometry(radius, 16, 8), new THREE.MeshBasicMaterial({ color: colour }), Math.max(1, keys.length));
    dots.count = keys.length;
    const place = new THREE.Matrix4();
    keys.forEach((t, i) => {
      motion.setTime(t);
      dots.setMatrixAt(i, place.makeTranslation(new THREE.Vector3().setFromMatrixPosition(node.shape.matrixWorld)));
    });
    return dots;
  }
}
