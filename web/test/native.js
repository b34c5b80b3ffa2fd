// Runs the native program on a problem, as the page's answer is checked
// against it byte for byte.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const paths = require('./paths.js');

// {status, stderr, stdout, report} of `depkeep PROBLEM REPORT [options]` on
// `problem` (bytes or a string, saved as UTF-8); report is null when none
// was written.
function runNative(problem, options = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'depkeep-web-'));
  try {
    const problemPath = path.join(folder, 'problem.txt');
    const reportPath = path.join(folder, 'report.txt');
    fs.writeFileSync(problemPath, problem);
    const run = spawnSync(paths.native, [problemPath, reportPath, ...options], { maxBuffer: 1 << 28 });
    return {
      status: run.status,
      stderr: run.stderr.toString('utf8'),
      stdout: run.stdout.toString('utf8'),
      report: fs.existsSync(reportPath) ? fs.readFileSync(reportPath) : null,
    };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

module.exports = { runNative };
