// Runs the glTF validator over every .glb of the generated asset folder and fails on any error, naming the
// file and the first few messages.
//   node validate_gltf.js VALIDATOR_MODULE_DIR ASSET_DIR
'use strict';
const fs = require('fs');
const path = require('path');

const [validatorDir, assetDir] = process.argv.slice(2);
const validator = require(path.resolve(validatorDir));

function glbFiles(dir) {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...glbFiles(full));
    else if (entry.name.endsWith('.glb')) found.push(full);
  }
  return found.sort();
}

async function main() {
  const files = glbFiles(assetDir);
  if (files.length === 0) throw new Error(`no .glb files under ${assetDir}`);
  let failed = 0;
  for (const file of files) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
      uri: path.relative(assetDir, file),
      maxIssues: 20,
    });
    const errors = report.issues.numErrors;
    if (errors > 0) {
      failed += 1;
      const first = report.issues.messages
        .filter((message) => message.severity === 0)
        .slice(0, 3)
        .map((message) => `  ${message.code} at ${message.pointer || '-'}: ${message.message}`);
      console.log(`${path.relative(assetDir, file)}: ${errors} error(s)\n${first.join('\n')}`);
    }
  }
  console.log(`${files.length - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
