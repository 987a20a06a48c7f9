// Opens each page of xfhost view in headless Chromium from file://, with every request that is
// not file:, data: or blob: refused, and asks it ?report= at every frame and half frame: at
// frames each shape's world matrix must be xfhost eval's, halfway the glTF rules' (a plain
// reading of the page's own glb), within 1e-5 of (1 + the largest entry); no request may leave
// the page and no console error appear. Two screenshots of the demo at two times must differ.
// Usage: node viewer_check.mjs XFHOST CHROMIUM PAGES.tsv OUT_DIR   (PAGES.tsv from viewer_check.sh)

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { PlainPlayer, evalMatrices, sceneToGltf, share } from '../gltf/gltf_reading.mjs';

const TOLERANCE = 1e-5;
const here = dirname(fileURLToPath(import.meta.url));
// puppeteer-core is among the viewer's packages, pinned by web/package-lock.json.
const puppeteer = createRequire(join(here, '../../web/package.json'))('puppeteer-core');

function launch(executablePath) {
  const profile = mkdtempSync(join(tmpdir(), 'xf-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
    // WebGL in software, as a machine without a GPU draws it; Chromium asks for this opt-in.
    '--enable-unsafe-swiftshader',
  ];
  // Chromium will not start as root with its sandbox; people are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return { profile, browser: puppeteer.launch({ executablePath, args, headless: true }) };
}

// The glb inlined in the page.
function pageGlb(html) {
  const open = html.indexOf('<script id="xf-glb"');
  const start = html.indexOf('>', open) + 1;
  return new Uint8Array(Buffer.from(html.slice(start, html.indexOf('</script>', start)), 'base64'));
}

// Every whole and half frame from the first sample to the last, in glTF seconds, with the tick
// of each whole frame.
function frameTimes(plain) {
  const tpf = plain.extras.ticks_per_frame, zero = plain.extras.time_zero_tick || 0;
  const ticks = plain.ticks();
  const out = [];
  for (let f = Math.ceil(ticks[0] / tpf); f * tpf <= ticks[ticks.length - 1]; f += 0.5)
    out.push({ frame: f, tick: Number.isInteger(f) ? f * tpf : null, t: (f * tpf - zero) / 4800 });
  return out;
}

// Opens `url` and waits for the page to say it is done; what it reported, refused and logged.
async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const left = [], errors = [];
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (/^(file|data|blob):/.test(request.url())) return request.continue();
    left.push(request.url());
    return request.abort();
  });
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready || document.body.dataset.error, { timeout: 120000 });
  const state = await page.evaluate(() => ({
    error: document.body.dataset.error,
    report: document.getElementById('xf-report').textContent,
    names: [...document.querySelectorAll('.xf-name')].map((e) => e.textContent),
    warning: document.querySelector('.xf-warning')?.textContent ?? null,
    readout: document.querySelector('.xf-readout')?.textContent ?? '',
  }));
  return { page, left, errors, ...state };
}

function straying(log) {
  return new Set([...readFileSync(log, 'utf8').matchAll(/node "(.+?)": the one-node form drops a shear/g)].map((m) => m[1]));
}

async function checkPage(browser, xfhost, [file, scene, up, log]) {
  const plain = new PlainPlayer(pageGlb(readFileSync(file, 'utf8')));
  const times = frameTimes(plain);
  const expected = evalMatrices(xfhost, scene, times.filter((x) => x.tick !== null).map((x) => x.tick));
  const strays = straying(log);
  const opened = await open(browser, `${pathToFileURL(file)}?report=${times.map((x) => x.t).join(',')}`);
  await opened.page.close();
  const failures = [...opened.left.map((u) => `a request left the page: ${u}`), ...opened.errors.map((e) => `console error: ${e}`)];
  if (opened.error) failures.push(`the page says: ${opened.error}`);
  const names = plain.shapes.map((s) => s.name);
  if (JSON.stringify(opened.names) !== JSON.stringify(names)) failures.push(`the legend names ${opened.names}, not ${names}`);
  if ((strays.size > 0) !== (opened.warning !== null)) failures.push(`the note on dropped shear: ${opened.warning}`);
  const report = opened.error ? [] : JSON.parse(opened.report);
  if (report.length !== times.length) failures.push(`${report.length} reported times of ${times.length}`);
  const worst = { frames: 0, halves: 0 };
  let evalChecks = 0;
  report.forEach((entry, i) => {
    const { frame, tick, t } = times[i];
    if (entry.t !== t) failures.push(`reported time ${entry.t}, asked ${t}`);
    for (const { name, shape } of plain.shapes) {
      const byEval = tick !== null && !strays.has(name);
      const want = byEval ? sceneToGltf(expected.get(name).get(tick), up) : plain.world(shape, t);
      const s = share(entry.m[name], want);
      const kind = byEval ? 'frames' : 'halves';
      if (byEval) ++evalChecks;
      worst[kind] = Math.max(worst[kind], s);
      if (!(s <= TOLERANCE)) failures.push(`${name} at frame ${frame}: ${s.toExponential(2)} off ${byEval ? 'xfhost eval' : 'the glTF rules'}`);
    }
  });
  const offEval = evalChecks ? worst.frames.toExponential(1) : 'unmeasured (every node strays)';
  console.log(`${file}: ${report.length} times; largest share off eval at frames ${offEval}, ` +
    `off the glTF rules ${worst.halves.toExponential(1)}; ${opened.left.length} requests left, ${opened.errors.length} console errors`);
  for (const f of failures.slice(0, 5)) console.log(`  FAILED ${f}`);
  return failures.length === 0;
}

// The demo at its first frame and a third of the way on: the pictures must differ.
async function checkScreenshots(browser, file, out) {
  const plain = new PlainPlayer(pageGlb(readFileSync(file, 'utf8')));
  const frames = frameTimes(plain).filter((x) => x.tick !== null);
  const shots = [];
  for (const at of [frames[0], frames[Math.floor(frames.length / 3)]]) {
    const opened = await open(browser, `${pathToFileURL(file)}?report=${at.t}`);
    const path = join(out, `viewer-frame-${at.frame}.png`);
    shots.push({ path, png: await opened.page.screenshot({ path }), readout: opened.readout, frame: at.frame, clean: opened.left.length + opened.errors.length === 0 });
    await opened.page.close();
  }
  const differ = Buffer.compare(shots[0].png, shots[1].png) !== 0;
  const readouts = shots.every((s) => s.readout.startsWith(`frame ${s.frame} `));
  console.log(`screenshots ${shots.map((s) => s.path).join(', ')}: ${differ ? 'differ' : 'FAILED: the same'}` +
    `${readouts ? '' : `; FAILED: the timeline reads ${shots.map((s) => s.readout)}`}`);
  return differ && readouts && shots.every((s) => s.clean);
}

// A time that is not one gets the reason in data-error, and no report.
async function checkBadReport(browser, file) {
  const opened = await open(browser, `${pathToFileURL(file)}?report=0,soon`);
  await opened.page.close();
  const said = opened.error === 'report: "soon" is not a time in seconds (0 or more)' && opened.report === '';
  console.log(`?report=0,soon: ${said ? '' : 'FAILED: '}data-error "${opened.error}"`);
  return said;
}

async function main([xfhost, executable, table, out]) {
  const rows = readFileSync(table, 'utf8').trim().split('\n').map((line) => line.split('\t'));
  const { profile, browser: launching } = launch(executable);
  const browser = await launching;
  let passed = 0, total = rows.length + 2;
  try {
    for (const row of rows) if (await checkPage(browser, xfhost, row)) ++passed;
    if (await checkScreenshots(browser, rows[0][0], out)) ++passed;
    if (await checkBadReport(browser, rows[0][0])) ++passed;
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${total - passed} failed`);
  writeFileSync(join(out, 'summary.txt'), `${passed} passed, ${total - passed} failed\n`);
  return passed === total ? 0 : 1;
}

main(process.argv.slice(2)).then((code) => process.exit(code), (e) => {
  console.error(e);
  process.exit(1);
});
