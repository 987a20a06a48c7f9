// The legend: the scene's name and form, every node in its colour with its controller and
// keys, a badge while its pose is singular, the one-node form's dropped shears said plainly,
// the view's switches and how to move around.

function element(tag, className, parent, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  if (parent) parent.appendChild(e);
  return e;
}

function checkbox(parent, text, checked, onChange) {
  const row = element('label', 'xf-switch', parent);
  const box = element('input', '', row);
  box.type = 'checkbox';
  box.checked = checked;
  box.addEventListener('change', () => onChange(box.checked));
  row.appendChild(document.createTextNode(` ${text}`));
  return box;
}

export class Legend {
  // `rows`: [{name, colour (CSS), controller, keys, shear: {frame, residual} or null}].
  constructor(parent, page, rows, switches) {
    element('h1', '', parent, page.title);
    element('p', 'xf-form', parent, page.flat
      ? 'one-node form: translation, rotation and scale only'
      : 'exact: every sample is the scene\'s matrix');
    const dropped = rows.filter((r) => r.shear);
    if (dropped.length > 0) {
      const note = element('p', 'xf-warning', parent);
      const which = dropped.length === 1 ? 'one node strays from its' : `${dropped.length} nodes stray from their`;
      note.textContent = `⚠ This form drops shear: ${which} motion (most at ▲ on the timeline). ` +
        'Without --flat the view is exact.';
    }
    const list = element('ul', 'xf-nodes', parent);
    this.badges = new Map();
    for (const row of rows) {
      const item = element('li', '', list);
      const show = element('input', 'xf-show', item);
      show.type = 'checkbox';
      show.checked = true;
      show.title = `Show ${row.name}`;
      show.addEventListener('change', () => switches.node(row.name, show.checked));
      const swatch = element('span', 'xf-swatch', item);
      swatch.style.background = row.colour;
      element('span', 'xf-name', item, row.name);
      // Beside the name, where it is seen at once.
      const badge = element('span', 'xf-badge', item, 'singular: drawn unlit');
      badge.hidden = true;
      element('span', 'xf-about', item, `${row.controller ? `${row.controller} · ` : ''}${row.keys === 1 ? '1 key' : `${row.keys} keys`}`);
      this.badges.set(row.name, badge);
      if (row.shear)
        element('div', 'xf-shear', item,
          `drops a shear: off by ${row.shear.residual.toPrecision(3)} at frame ${row.shear.frame}`);
    }
    const options = element('div', 'xf-switches', parent);
    checkbox(options, 'trails', true, switches.trails);
    checkbox(options, 'axis tips', false, switches.tips);
    checkbox(options, 'names', true, switches.names);
    this.grid = element('p', 'xf-help', parent);
    element('p', 'xf-help', parent, 'drag: turn · right-drag: move · wheel: zoom · F: frame all');
    element('p', 'xf-help', parent, 'space: play · ← →: a frame · Home, End: the ends');
  }

  setGridStep(step) {
    this.grid.textContent = `grid: ${step} unit${step === 1 ? '' : 's'} a square · arrows: the scene's x, y, z`;
  }

  setSingular(name, singular) {
    const badge = this.badges.get(name);
    if (badge && badge.hidden === singular) badge.hidden = !singular;
  }
}
