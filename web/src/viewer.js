// The interactive view of a motion: the stage with every node's shape (outlined in its
// colour, unlit while its pose is singular), the trails, the legend and the timeline.

import * as THREE from 'three';
import { nodeColour } from './colours.js';
import { Legend } from './legend.js';
import { Stage, label, sceneAxes } from './stage.js';
import { Timeline } from './timeline.js';
import { Trails } from './trails.js';

// A pose whose volume is below this share of its largest axis cubed draws unlit: its normals
// are not defined (an exactly singular one draws black when lit).
const SINGULAR_SHARE = 1e-6;

function isSingular(matrix) {
  const e = matrix.elements;
  const scale = Math.max(Math.hypot(e[0], e[1], e[2]), Math.hypot(e[4], e[5], e[6]), Math.hypot(e[8], e[9], e[10]));
  return scale === 0 || Math.abs(matrix.determinant()) <= SINGULAR_SHARE * scale ** 3;
}

// The shape's two looks: its own lit material and an unlit one with the same face colours.
function prepareShape(node, colour) {
  const mesh = node.shape;
  const lit = mesh.material;
  const unlit = new THREE.MeshBasicMaterial({ vertexColors: lit.vertexColors, color: lit.color, side: lit.side });
  const outline = new THREE.LineSegments(new THREE.EdgesGeometry(mesh.geometry), new THREE.LineBasicMaterial({ color: colour }));
  mesh.add(outline);
  const name = label(node.name, 'xf-node-label');
  name.element.style.borderColor = colour.getStyle();
  node.root.add(name);
  return { node, lit, unlit, name, singular: false, shown: true };
}

export class Viewer {
  constructor(elements, motion, page) {
    this.motion = motion;
    const colours = motion.nodes.map((_, i) => nodeColour(i));
    this.stage = new Stage(elements.view, page.up);
    this.stage.scene.add(motion.scene);
    const pageNodes = new Map((page.nodes || []).map((n) => [n.name, n]));
    this.shapes = motion.nodes.map((node, i) => prepareShape(node, colours[i]));
    this.trails = new Trails(motion, colours, sceneAxes(page.up), this.stage.scene.background);
    this.stage.scene.add(this.trails.group);
    this.trailsShown = true;
    this.stage.addGround(this.trails.bounds);

    const frameOf = (tick) => Math.round((tick / motion.ticksPerFrame) * 100) / 100;
    const marks = [], strays = [], rows = [];
    motion.nodes.forEach((node, i) => {
      const about = pageNodes.get(node.name) || {};
      const colour = colours[i].getStyle();
      for (const tick of node.keyTicks)
        marks.push({ frame: tick / motion.ticksPerFrame, colour, row: i, title: `key of ${node.name} at frame ${frameOf(tick)}` });
      const shear = about.dropped_shear
        ? { frame: frameOf(about.dropped_shear.tick), residual: about.dropped_shear.residual }
        : null;
      if (shear) strays.push({ frame: shear.frame, title: `${node.name}: the one-node form is off by ${shear.residual.toPrecision(3)} here` });
      rows.push({ name: node.name, colour, controller: about.controller, keys: node.keyTicks.length, shear });
    });
    this.legend = new Legend(elements.legend, page, rows, {
      node: (name, shown) => this.showNode(name, shown),
      trails: (shown) => this.showTrails(shown),
      tips: (shown) => this.showTips(shown),
      names: (shown) => this.showNames(shown),
    });
    this.legend.setGridStep(this.stage.gridStep);
    this.stage.setInset(elements.legend.offsetLeft + elements.legend.offsetWidth);
    this.stage.frame(this.trails.corners);
    this.timeline = new Timeline(elements.timeline, motion, marks, strays, (t) => this.showTime(t));
    this.listenToKeys();
    this.showTime(motion.start);
  }

  // Poses the shapes at `seconds`, each unlit while singular.
  showTime(seconds) {
    this.motion.setTime(seconds);
    for (const s of this.shapes) {
      const singular = isSingular(s.node.shape.matrixWorld);
      if (singular !== s.singular) {
        s.singular = singular;
        s.node.shape.material = singular ? s.unlit : s.lit;
        this.legend.setSingular(s.node.name, singular);
      }
    }
    this.timeline.draw();
    this.stage.requestRender();
  }

  // A node hidden takes its trails and key dots with it.
  showNode(name, shown) {
    const n = this.shapes.findIndex((x) => x.node.name === name);
    this.shapes[n].shown = shown;
    this.shapes[n].node.root.visible = shown;
    for (const tip of this.trails.ofNode[n].tips) tip.visible = shown;
    this.showTrails(this.trailsShown);
  }

  // The origins' trails and dots of the nodes shown; the axis tips have a switch of their own.
  showTrails(shown) {
    this.trailsShown = shown;
    this.shapes.forEach((s, n) => {
      for (const drawn of this.trails.ofNode[n].path) drawn.visible = shown && s.shown;
    });
    this.stage.requestRender();
  }

  showTips(shown) {
    this.trails.tips.visible = shown;
    this.stage.requestRender();
  }

  showNames(shown) {
    for (const s of this.shapes) s.name.visible = shown;
    this.stage.requestRender();
  }

  listenToKeys() {
    window.addEventListener('keydown', (e) => {
      // Space and Enter on a button or a switch are that control's own.
      const control = e.target instanceof HTMLButtonElement || e.target instanceof HTMLInputElement;
      if (control && (e.key === ' ' || e.key === 'Enter')) return;
      const t = this.timeline;
      const actions = {
        ' ': () => t.setPlaying(!t.playing),
        ArrowLeft: () => t.stepFrames(-1),
        ArrowRight: () => t.stepFrames(1),
        Home: () => (t.setPlaying(false), this.showTime(this.motion.start)),
        End: () => (t.setPlaying(false), this.showTime(this.motion.end)),
        l: () => t.setLoop(!t.loop),
        f: () => this.stage.frame(this.trails.corners),
      };
      const action = actions[e.key] || actions[e.key.toLowerCase()];
      if (!action) return;
      e.preventDefault();
      action();
    });
  }

  // Plays in real time from now on.
  run(playing) {
    this.timeline.setPlaying(playing);
    let before = performance.now();
    const tick = (now) => {
      this.timeline.advance(Math.min(0.1, (now - before) / 1000));
      before = now;
      this.stage.renderIfDirty();
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  // Draws now, for a page that must show its pose before it says it is ready.
  renderNow() {
    this.stage.requestRender();
    this.stage.renderIfDirty();
  }
}
