// The page of `xfhost view`: the glb inlined in base64 beside what the export said of the
// scene, played in three.js. With ?report=T1,T2,... it writes the shapes' world matrices at
// those times into <pre id="xf-report"> for checks and scripts. Either way <body> gets
// data-ready="1" once done, or data-error with the reason.

import { Motion } from './motion.js';
import { report, reportTimes } from './report.js';
import { Viewer } from './viewer.js';

function decodeBase64(text) {
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}

function showProblem(message) {
  const box = document.getElementById('xf-problem');
  box.textContent = message;
  box.hidden = false;
}

// The view where the browser can draw it; the report does not need it.
function openViewer(motion, page) {
  try {
    return new Viewer({
      view: document.getElementById('xf-view'),
      legend: document.getElementById('xf-legend'),
      timeline: document.getElementById('xf-timeline'),
    }, motion, page);
  } catch (e) {
    showProblem(`This browser cannot draw the motion (${e.message}); is WebGL turned off?`);
    return null;
  }
}

async function main() {
  const page = JSON.parse(document.getElementById('xf-data').textContent);
  const times = reportTimes(window.location.search);
  const motion = await Motion.load(decodeBase64(document.getElementById('xf-glb').textContent));
  const viewer = openViewer(motion, page);
  if (times) {
    const out = document.getElementById('xf-report');
    out.textContent = JSON.stringify(report(motion, times));
    // The view stays at the last time asked for, paused.
    viewer?.showTime(times[times.length - 1]);
  }
  viewer?.run(!times);
  viewer?.renderNow();
}

main().then(
  () => (document.body.dataset.ready = '1'),
  (e) => {
    document.body.dataset.error = e.message || String(e);
    showProblem(`The motion could not be shown: ${e.message || e}`);
  },
);
