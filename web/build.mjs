// Builds the viewer's page: src/ bundled with three.js by esbuild into one HTML template,
// which xfhost fills with a scene's title, its data and its glb. Writes the template itself
// (--html) and a C++ source that holds it as bytes (--cpp), for xfhost and the Python module.
// Usage: node build.mjs --html OUT.html --cpp OUT.cpp   (after npm ci in this folder)

import { build } from 'esbuild';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
// What xfhost puts in, each exactly once, ahead of the script.
const SLOTS = ['<!--xf:title-->', '<!--xf:data-->', '<!--xf:glb-->'];

function options(argv) {
  const out = {};
  for (let i = 2; i < argv.length; i += 2) {
    if (!['--html', '--cpp'].includes(argv[i]) || argv[i + 1] === undefined)
      throw new Error(`usage: node build.mjs --html OUT.html --cpp OUT.cpp (got ${argv[i]})`);
    out[argv[i].slice(2)] = argv[i + 1];
  }
  return out;
}

async function bundle() {
  const result = await build({
    entryPoints: [join(here, 'src/main.js')],
    bundle: true,
    minify: true,
    format: 'iife',
    target: ['es2020'],
    legalComments: 'eof',
    write: false,
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

// The page with the style and the script inlined; refused when the script could end its own
// element early or take a slot.
function page(template, css, script) {
  if (/<\/script|<!--/i.test(script)) throw new Error('the bundle holds "</script" or "<!--"');
  if (SLOTS.some((slot) => script.includes(slot) || css.includes(slot)))
    throw new Error('the bundle holds a slot of the page');
  const html = template.replace('/*xf:css*/', () => css).replace('/*xf:bundle*/', () => script);
  for (const slot of SLOTS)
    if (html.split(slot).length !== 2) throw new Error(`the page must hold ${slot} once`);
  return html;
}

function cppSource(html) {
  const bytes = Buffer.from(html, 'utf8');
  const lines = [];
  for (let i = 0; i < bytes.length; i += 24) lines.push(`    ${Array.from(bytes.subarray(i, i + 24)).join(',')},`);
  return `// Made by web/build.mjs from web/src and the npm packages of web/package-lock.json.
#include "viewer/viewer_template.h"

namespace viewer {
namespace {
const unsigned char kTemplate[] = {
${lines.join('\n')}
};
}  // namespace

std::string_view ViewerTemplate() {
  return {reinterpret_cast<const char*>(kTemplate), sizeof kTemplate};
}

}  // namespace viewer
`;
}

async function main() {
  const out = options(process.argv);
  const [template, css, script] = await Promise.all([
    readFile(join(here, 'src/index.html'), 'utf8'),
    readFile(join(here, 'src/viewer.css'), 'utf8'),
    bundle(),
  ]);
  const html = page(template, css, script);
  for (const [kind, path] of Object.entries(out)) {
    await mkdir(dirname(path), { recursive: true });
    await writeFile(path, kind === 'html' ? html : cppSource(html));
  }
  console.log(`viewer page: ${(html.length / 1024).toFixed(0)} KB`);
}

main().catch((e) => {
  console.error(`web/build.mjs: ${e.message}`);
  process.exit(1);
});
