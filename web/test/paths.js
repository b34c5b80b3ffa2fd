// Where the page's tests find what they test: set by ctest (web/CMakeLists.txt),
// or the default folders of the web preset and the native build.
'use strict';
const path = require('node:path');
const fs = require('node:fs');

const root = path.resolve(__dirname, '..', '..');
const paths = {
  module: process.env.DEPKEEP_MODULE || path.join(root, 'build-web/web/depkeep_web.js'),
  site: process.env.DEPKEEP_SITE || path.join(root, 'build-web/site/index.html'),
  artifacts: process.env.DEPKEEP_ARTIFACTS || path.join(root, 'build-web/test-artifacts'),
  native: process.env.DEPKEEP_NATIVE || path.join(root, 'build/depkeep'),
  generate: process.env.DEPKEEP_GENERATE || path.join(root, 'build/bench/depkeep_generate'),
  chromium: process.env.DEPKEEP_CHROMIUM || '/usr/bin/chromium',
};
for (const need of ['module', 'native']) {
  if (!fs.existsSync(paths[need])) {
    throw new Error(`${paths[need]} is missing: web/test/run builds it`);
  }
}
fs.mkdirSync(paths.artifacts, { recursive: true });
module.exports = paths;
