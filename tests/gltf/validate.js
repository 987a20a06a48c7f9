// Validates glTF files with the Khronos glTF validator: any error or warning fails.
// Usage: node validate.js FILE...   (run `npm ci` in this folder first)

'use strict';

const fs = require('fs');
const validator = require('gltf-validator');

async function validate(file) {
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: file,
    format: file.endsWith('.glb') ? 'glb' : 'gltf',
    maxIssues: 0,
  });
  const issues = report.issues;
  console.log(`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
              `${issues.numInfos} infos, ${issues.numHints} hints`);
  for (const m of issues.messages) {
    // Severity 0 is an error, 1 a warning, 2 an info, 3 a hint.
    const kind = ['error', 'warning', 'info', 'hint'][m.severity];
    console.log(`  ${kind} ${m.code}: ${m.message}${m.pointer ? ' at ' + m.pointer : ''}`);
  }
  return issues.numErrors === 0 && issues.numWarnings === 0;
}

async function main(files) {
  if (files.length === 0) {
    console.error('usage: node validate.js FILE...');
    return 2;
  }
  let clean = 0;
  for (const file of files) {
    if (await validate(file)) clean += 1;
  }
  console.log(`${clean} of ${files.length} files without errors or warnings`);
  return clean === files.length ? 0 : 1;
}

main(process.argv.slice(2)).then((code) => process.exit(code), (e) => {
  console.error(e);
  process.exit(1);
});
