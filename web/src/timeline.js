// The timeline: play/pause, loop, the time in frames and ticks, and a scrubber in frames with
// each node's keys marked in its colour, the one-node form's worst strays marked in red, and
// the frame, tick and second under the pointer shown on hover.

const KEY_ROWS_MAX = 6;  // more nodes than this share one row of key marks
const SIDE = 14;         // pixels left and right of the scrubber's ends

function element(tag, className, parent) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (parent) parent.appendChild(e);
  return e;
}

// The spacing of labelled frames: 1, 2 or 5 times a power of ten, at least `minimum` frames.
function labelSpacing(minimum) {
  for (let power = 1; ; power *= 10)
    for (const m of [1, 2, 5]) if (m * power >= minimum) return m * power;
}

// At most `digits` decimals, and none where they are zeros.
function formatted(value, digits) {
  return String(Number(value.toFixed(digits)));
}

export class Timeline {
  // `marks`: [{frame, colour, row, title}] of keys; `strays`: [{frame, title}].
  constructor(parent, motion, marks, strays, onTime) {
    this.motion = motion;
    this.marks = marks;
    this.strays = strays;
    this.onTime = onTime;
    this.first = motion.frameAt(motion.start);
    this.last = motion.frameAt(motion.end);
    const nodes = Math.max(1, ...marks.map((m) => m.row + 1));
    this.rows = nodes > KEY_ROWS_MAX ? 1 : nodes;

    this.playButton = element('button', 'xf-play', parent);
    this.playButton.title = 'Play or pause (space)';
    this.loopButton = element('button', 'xf-loop', parent);
    this.loopButton.textContent = '⟲ loop';
    this.loopButton.title = 'Play again from the start at the end (L)';
    this.readout = element('div', 'xf-readout', parent);
    this.canvas = element('canvas', 'xf-scrubber', parent);
    this.canvas.style.height = `${this.trackY() + 30}px`;
    this.tip = element('div', 'xf-tip', document.body);
    this.tip.hidden = true;

    this.playing = false;
    this.loop = true;
    this.hover = null;
    this.playButton.addEventListener('click', () => this.setPlaying(!this.playing));
    this.loopButton.addEventListener('click', () => this.setLoop(!this.loop));
    this.listenToPointer();
    new ResizeObserver(() => this.draw()).observe(this.canvas);
    this.setLoop(true);
    this.setPlaying(false);
  }

  setPlaying(playing) {
    if (playing && !this.loop && this.motion.time >= this.motion.end) this.onTime(this.motion.start);
    this.playing = playing && this.motion.end > this.motion.start;
    this.playButton.textContent = this.playing ? '❚❚' : '▶';
    this.playButton.setAttribute('aria-label', this.playing ? 'pause' : 'play');
  }

  setLoop(loop) {
    this.loop = loop;
    this.loopButton.setAttribute('aria-pressed', String(loop));
  }

  // Moves on by `seconds` of play: round again at the end when looping, else stops there.
  advance(seconds) {
    if (!this.playing) return;
    const { start, end } = this.motion;
    let t = this.motion.time + seconds;
    if (t > end) {
      if (this.loop) t = start + ((t - start) % (end - start));
      else (t = end), this.setPlaying(false);
    }
    this.onTime(t);
  }

  stepFrames(count) {
    this.setPlaying(false);
    const frame = Math.round(this.motion.frameAt(this.motion.time)) + count;
    this.onTime(this.clampedSeconds(this.motion.secondsAtFrame(frame)));
  }

  clampedSeconds(t) {
    return Math.min(this.motion.end, Math.max(this.motion.start, t));
  }

  x(frame) {
    const w = this.canvas.clientWidth - 2 * SIDE;
    return this.last > this.first ? SIDE + ((frame - this.first) / (this.last - this.first)) * w : SIDE + w / 2;
  }

  frameAtX(x) {
    const w = this.canvas.clientWidth - 2 * SIDE;
    const share = Math.min(1, Math.max(0, (x - SIDE) / w));
    return this.first + share * (this.last - this.first);
  }

  listenToPointer() {
    const c = this.canvas;
    // Whole frames while dragging; with Shift, any time between them.
    const seek = (e) => {
      const frame = this.frameAtX(e.offsetX);
      const snapped = e.shiftKey ? frame : Math.round(frame);
      this.onTime(this.clampedSeconds(this.motion.secondsAtFrame(snapped)));
    };
    c.addEventListener('pointerdown', (e) => {
      c.setPointerCapture(e.pointerId);
      this.setPlaying(false);
      seek(e);
    });
    c.addEventListener('pointermove', (e) => {
      if (c.hasPointerCapture(e.pointerId)) seek(e);
      this.showTip(e);
    });
    c.addEventListener('pointerleave', () => {
      this.hover = null;
      this.tip.hidden = true;
      this.draw();
    });
  }

  // The time a click there would choose: a whole frame, or with Shift the time under it.
  showTip(e) {
    const exact = this.frameAtX(e.offsetX);
    const frame = e.shiftKey ? exact : Math.min(this.last, Math.max(this.first, Math.round(exact)));
    this.hover = frame;
    const seconds = this.motion.secondsAtFrame(frame);
    const near = this.marks.filter((m) => Math.abs(m.frame - frame) < 0.5);
    const strays = this.strays.filter((s) => Math.abs(s.frame - frame) < 0.5);
    const lines = [
      `frame ${formatted(frame, 2)} · tick ${Math.round(this.motion.tickAt(seconds))} · ${seconds.toFixed(3)} s`,
      ...near.map((m) => m.title),
      ...strays.map((s) => s.title),
    ];
    this.tip.textContent = lines.join('\n');
    this.tip.hidden = false;
    const box = this.canvas.getBoundingClientRect();
    this.tip.style.left = `${Math.min(window.innerWidth - this.tip.offsetWidth - 4, Math.max(4, box.left + e.offsetX - this.tip.offsetWidth / 2))}px`;
    this.tip.style.top = `${box.top - this.tip.offsetHeight - 6}px`;
    this.draw();
  }

  // The time in the readout and the scrubber.
  draw() {
    const motion = this.motion;
    const frame = motion.frameAt(motion.time);
    this.readout.textContent = `frame ${formatted(frame, 2)}  (${formatted(this.first, 2)}–${formatted(this.last, 2)})   tick ${Math.round(motion.tickAt(motion.time))}`;
    const c = this.canvas;
    const ratio = window.devicePixelRatio || 1;
    const w = c.clientWidth, h = c.clientHeight;
    if (w === 0) return;
    c.width = Math.round(w * ratio);
    c.height = Math.round(h * ratio);
    const g = c.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, w, h);
    const trackY = this.trackY();
    this.drawFrames(g, trackY);
    this.drawMarks(g);
    if (this.hover !== null) {
      g.fillStyle = 'rgba(40, 44, 52, 0.35)';
      g.fillRect(Math.round(this.x(this.hover)), 0, 1, h);
    }
    const x = this.x(frame);
    g.fillStyle = '#20242c';
    g.fillRect(x - 1, 2, 2, h - 4);
    g.beginPath();
    g.arc(x, trackY, 5, 0, 2 * Math.PI);
    g.fill();
  }

  // Below a row of key marks for each node.
  trackY() {
    return 8 + this.rows * 7 + 4;
  }

  // The track, a tick at every frame where they fit, and labels at round frame numbers.
  drawFrames(g, y) {
    const w = this.canvas.clientWidth;
    g.fillStyle = '#c9cdd4';
    g.fillRect(SIDE, y - 1.5, w - 2 * SIDE, 3);
    const span = Math.max(this.last - this.first, 1e-9);
    const pixelsPerFrame = (w - 2 * SIDE) / span;
    const every = labelSpacing(56 / pixelsPerFrame);
    const tickEvery = pixelsPerFrame >= 5 ? 1 : labelSpacing(5 / pixelsPerFrame);
    g.fillStyle = '#6b7280';
    g.font = '11px system-ui, sans-serif';
    g.textAlign = 'center';
    g.textBaseline = 'top';
    for (let f = Math.ceil(this.first / tickEvery) * tickEvery; f <= this.last + 1e-9; f += tickEvery) {
      const labelled = Math.round(f) % every === 0;
      const x = Math.round(this.x(f)) + 0.5;
      g.fillRect(x - 0.5, y + 3, 1, labelled ? 7 : 4);
      if (labelled) g.fillText(String(Math.round(f)), x, y + 11);
    }
  }

  // A diamond at every key in its node's colour (a row per node while they fit) and a red
  // triangle where the one-node form strays most.
  drawMarks(g) {
    for (const m of this.marks) {
      const x = this.x(m.frame), y = 8 + (this.rows > 1 ? m.row : 0) * 7;
      g.fillStyle = m.colour;
      g.beginPath();
      g.moveTo(x, y - 4);
      g.lineTo(x + 4, y);
      g.lineTo(x, y + 4);
      g.lineTo(x - 4, y);
      g.closePath();
      g.fill();
    }
    g.fillStyle = '#d62728';
    for (const s of this.strays) {
      const x = this.x(s.frame), y = this.canvas.clientHeight - 2;
      g.beginPath();
      g.moveTo(x, y - 9);
      g.lineTo(x + 5, y);
      g.lineTo(x - 5, y);
      g.closePath();
      g.fill();
    }
  }
}
