// Runs the native program on a problem, as the page's answer is checked
// against it byte for byte.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const paths = require('./paths.js');

// {status, stderr, report} of `depkeep PROBLEM REPORT` on `problem` (bytes
// or a string, saved as UTF-8); report is null when none was written.
function runNative(problem) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'depkeep-web-'));
  try {
    const problemPath = path.join(folder, 'problem.txt');
    const reportPath = path.join(folder, 'report.txt');
    fs.writeFileSync(problemPath, problem);
    const run = spawnSync(paths.native, [problemPath, reportPath]);
    return {
      status: run.status,
      stderr: run.stderr.toString('utf8'),
      report: fs.existsSync(reportPath) ? fs.readFileSync(reportPath) : null,
    };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

module.exports = { runNative };
