// What every view has: the renderer, an orbit camera, lights, the ground grid and the scene's
// axes. glTF is Y-up; `up` names the scene's up axis, so the axes carry the scene's names.

import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { CSS2DObject, CSS2DRenderer } from 'three/addons/renderers/CSS2DRenderer.js';
import { AXIS_COLOURS } from './colours.js';

// The scene's x, y and z in glTF's axes: with a Z-up scene the export maps (x, y, z) to
// (x, z, -y).
export function sceneAxes(up) {
  return up === 'y'
    ? [new THREE.Vector3(1, 0, 0), new THREE.Vector3(0, 1, 0), new THREE.Vector3(0, 0, 1)]
    : [new THREE.Vector3(1, 0, 0), new THREE.Vector3(0, 0, -1), new THREE.Vector3(0, 1, 0)];
}

// 1, 2 or 5 times a power of ten, at least `value`.
export function niceStep(value) {
  const power = 10 ** Math.floor(Math.log10(value));
  for (const m of [1, 2, 5, 10]) if (m * power >= value) return m * power;
  return 10 * power;
}

export function label(text, className, colour) {
  const element = document.createElement('div');
  element.className = className;
  element.textContent = text;
  if (colour !== undefined) element.style.color = colour;
  return new CSS2DObject(element);
}

export class Stage {
  constructor(container, up) {
    this.container = container;
    this.up = up;
    // Throws where the browser has no WebGL; the caller says so.
    this.renderer = new THREE.WebGLRenderer({ antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    container.appendChild(this.renderer.domElement);
    this.labels = new CSS2DRenderer();
    this.labels.domElement.className = 'xf-labels';
    container.appendChild(this.labels.domElement);

    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0xf3f4f6);
    this.camera = new THREE.PerspectiveCamera(35, 1, 0.01, 1000);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.enableDamping = true;
    this.controls.addEventListener('change', () => this.requestRender());

    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x8a8f99, 2.2));
    this.sun = new THREE.DirectionalLight(0xffffff, 1.6);
    this.scene.add(this.sun);
    this.scene.add(this.sun.target);

    this.dirty = true;
    new ResizeObserver(() => this.resize()).observe(container);
    this.resize();
  }

  requestRender() {
    this.dirty = true;
  }

  resize() {
    const { clientWidth: w, clientHeight: h } = this.container;
    if (w === 0 || h === 0) return;
    this.renderer.setSize(w, h, false);
    this.renderer.domElement.style.width = `${w}px`;
    this.renderer.domElement.style.height = `${h}px`;
    this.labels.setSize(w, h);
    this.camera.aspect = w / h;
    this.applyInset();
    this.requestRender();
  }

  // Moves the picture's centre right by half of `leftInset` pixels (the legend's width), so
  // that the motion sits in the room beside the legend.
  setInset(leftInset) {
    this.leftInset = leftInset;
    this.applyInset();
  }

  applyInset() {
    const { clientWidth: w, clientHeight: h } = this.container;
    const shift = Math.min(this.leftInset || 0, w / 2) / 2;
    if (shift > 0 && w > 0 && h > 0) this.camera.setViewOffset(w, h, -shift, 0, w, h);
    else this.camera.clearViewOffset();
    this.camera.updateProjectionMatrix();
  }

  // The ground grid and the axes, sized to the motion's bounds (glTF's axes).
  addGround(bounds) {
    const reach = Math.max(
      Math.abs(bounds.min.x), Math.abs(bounds.max.x), Math.abs(bounds.min.z), Math.abs(bounds.max.z), 1);
    this.gridStep = niceStep(reach / 5);
    const half = (Math.ceil(reach / this.gridStep) + 1) * this.gridStep;
    const grid = new THREE.GridHelper(2 * half, Math.round((2 * half) / this.gridStep), 0x9aa0aa, 0xd5d8de);
    this.scene.add(grid);
    const length = this.axisLength();
    sceneAxes(this.up).forEach((direction, i) => {
      const colour = AXIS_COLOURS[i];
      const arrow = new THREE.ArrowHelper(direction, new THREE.Vector3(), length, colour, 0.12 * length, 0.05 * length);
      this.scene.add(arrow);
      const name = label('xyz'[i], 'xf-axis-label', `#${colour.toString(16).padStart(6, '0')}`);
      name.position.copy(direction).multiplyScalar(length * 1.08);
      this.scene.add(name);
    });
  }

  axisLength() {
    return Math.max(1.5, this.gridStep);
  }

  // The origin and the tips of the axes, to keep in view.
  axisPoints() {
    return [new THREE.Vector3(), ...sceneAxes(this.up).map((a) => a.clone().multiplyScalar(1.1 * this.axisLength()))];
  }

  // Points the camera at the motion from above, in front and to the right, near enough that
  // every one of `points` is just in view.
  frame(points) {
    const all = [...points, ...this.axisPoints()];
    const bounds = new THREE.Box3().setFromPoints(all);
    const center = bounds.getCenter(new THREE.Vector3());
    const direction = new THREE.Vector3(1, 1.1, 1.6).normalize();
    const right = new THREE.Vector3(0, 1, 0).cross(direction).normalize();
    const up = direction.clone().cross(right);
    const vertical = Math.tan(THREE.MathUtils.degToRad(this.camera.fov) / 2);
    const { clientWidth: w, clientHeight: h } = this.container;
    const room = Math.max(w / 2, w - Math.min(this.leftInset || 0, w / 2));
    const horizontal = vertical * (h > 0 ? room / h : this.camera.aspect);
    let distance = 0.5;
    const p = new THREE.Vector3();
    for (const point of all) {
      p.copy(point).sub(center);
      const toward = p.dot(direction);
      distance = Math.max(distance, toward + Math.abs(p.dot(right)) / horizontal, toward + Math.abs(p.dot(up)) / vertical);
    }
    distance *= 1.12;
    const radius = bounds.getSize(new THREE.Vector3()).length() / 2;
    this.controls.target.copy(center);
    this.camera.position.copy(center).addScaledVector(direction, distance);
    this.camera.near = distance / 100;
    this.camera.far = distance * 100;
    this.camera.updateProjectionMatrix();
    this.sun.position.copy(center).add(new THREE.Vector3(0.6, 2, 1.2).multiplyScalar(radius + 1));
    this.sun.target.position.copy(center);
    this.controls.update();
    this.requestRender();
  }

  // Draws when something changed; the orbit's damping keeps moving for a while after a drag.
  renderIfDirty() {
    if (this.controls.update()) this.dirty = true;
    if (!this.dirty) return;
    this.dirty = false;
    this.renderer.render(this.scene, this.camera);
    this.labels.render(this.scene, this.camera);
  }
}
