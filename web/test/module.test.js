// The WebAssembly module under node: the same answers as the native
// program, byte for byte, on textbook and random problems.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const paths = require('./paths.js');
const { runNative } = require('./native.js');

const createDepkeep = require(paths.module);
let depkeep;
test.before(async () => { depkeep = await createDepkeep(); });

// The module's verdict, in the shape of a native run.
function runModule(text) {
  const verdict = depkeep.verdict(text);
  return {
    status: verdict.status,
    stderr: verdict.status === 0 ? '' : `${verdict.error}\n`,
    report: verdict.status === 0 ? Buffer.from(verdict.report) : null,
    verdict,
  };
}

// The module's verdict and account on `text`, checked against the native
// program and against each other.
function sameAsNative(text) {
  const web = runModule(text);
  const native = runNative(text);
  assert.strictEqual(web.status, native.status, text);
  assert.strictEqual(web.stderr, native.stderr, text);
  assert.deepStrictEqual(web.report, native.report, text);
  const account = depkeep.account(text);
  assert.strictEqual(account.status, web.status, text);
  if (account.status === 0) {
    assert.strictEqual(account.preserved, web.verdict.verdict === 'függőségőrző', text);
    assert.strictEqual(JSON.parse(account.json).preserved, account.preserved, text);
  } else {
    assert.strictEqual(account.error, web.verdict.error, text);
  }
  return { ...web.verdict, ...account };
}

const TEXTBOOK = [
  ['cycle', '(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n', 'függőségőrző'],
  ['lost', '(A, B)\n(A, C)\n\nA -> B\nB -> C\n', 'nem függőségőrző'],
  ['quoted', "(id, 'first name', dept)\n(dept, 'dept head')\n\nid -> 'first name', dept\n" +
    "dept -> 'dept head'\nid -> 'dept head'\n", 'függőségőrző'],
  ['through a name of no schema', '(A, B)\n(B, C)\n\nA -> X\nX -> C\n', 'nem függőségőrző'],
  ['no dependencies', '(A)\n', 'függőségőrző'],
  ['accents, CRLF, no last line end', '(ő, ű)\r\n(ű, é)\r\n\r\nő -> ű\r\nő -> é', 'nem függőségőrző'],
];

test('textbook problems: the verdict in UTF-8, the report as the program writes it, and the account', () => {
  for (const [title, text, verdict] of TEXTBOOK) {
    const answer = sameAsNative(text);
    assert.strictEqual(answer.verdict, verdict, title);
    assert.ok(answer.explanation.length > 0, title);
  }
});

test('input errors are the program\'s message, with the line', () => {
  const answer = sameAsNative('(A, B)\n\nA -> B\nB C\n');
  assert.strictEqual(answer.error, 'Hiba tortent: \nHianyzo "->" a(z) 4. sorban: B C');
});

test('random problems, errors among them, match the program byte for byte', () => {
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const names = ['A', 'B', 'C', 'D', "'e f'", 'ő'];
  const pick = () => Array.from({ length: 1 + random(3) }, () => names[random(names.length)]);
  for (let round = 0; round < 100; ++round) {
    const lines = [];
    for (let i = random(4); i > 0; --i) lines.push(`(${pick().join(', ')})`);
    lines.push('');
    for (let i = random(6); i > 0; --i) {
      lines.push(random(25) === 0 ? pick().join(' ') : `${pick().join(',')} -> ${pick().join(' ')}`);
    }
    sameAsNative(lines.join(random(2) ? '\n' : '\r\n') + (random(2) ? '\n' : ''));
  }
});

test('warnings: the same as the program\'s --json and --explain, at once with the verdict', () => {
  const text = 'R1(A, B, C)\n(A, B, C)\n\nA -> BC\n{A} -> {B}\n';
  const native = runNative(text, ['--json']);
  const warnings = JSON.parse(native.stdout).warnings;
  assert.strictEqual(warnings.length, 3);
  assert.deepStrictEqual(JSON.parse(depkeep.verdict(text).warnings), warnings);
  const certificates = depkeep.certificates(text);
  assert.strictEqual(certificates.json, native.stdout);
  assert.strictEqual(depkeep.explanation(text).explanation, runNative(text, ['--explain']).stdout);
  assert.deepStrictEqual(JSON.parse(depkeep.verdict('(A, B)\n\nA -> B\n').warnings), []);
});

test('schema names are the JSON document\'s: ISO 8859-2 "á" and UTF-8 "á" stay two names', () => {
  // E1 is "á" in ISO 8859-2, C3 A1 in UTF-8: two names, alike when read.
  const text = Buffer.from('(\xe1, \xc3\xa1)\n\n\xe1 -> \xc3\xa1\n', 'latin1');
  const certificates = depkeep.certificates(new Uint8Array(text));
  assert.strictEqual(certificates.status, 0);
  assert.strictEqual(certificates.json, runNative(text, ['--json']).stdout);
  const [schema] = JSON.parse(certificates.schemas);
  const [dependency] = JSON.parse(certificates.json).dependencies;
  assert.deepStrictEqual(schema, ['\udce1', 'á']);
  assert.deepStrictEqual([...dependency.left, ...dependency.right], schema);
  // A name that is valid UTF-8 reads as it stands; another in ISO 8859-2
  // when no name is that reading.
  const alone = depkeep.certificates(new Uint8Array(Buffer.from('(\xf5, \xc3\xa9)\n', 'latin1')));
  assert.deepStrictEqual(JSON.parse(alone.schemas), [['ő', 'é']]);
});

test('the certificates before the design account, and the design account after them, are the program\'s', () => {
  const problems = [...TEXTBOOK.map(([, text]) => text), '(A, B, C)\n(C, D)\n\nA, B -> C\nC -> B\nB -> D\n'];
  for (const text of problems) {
    const native = runNative(text, ['--json']).stdout;
    const before = depkeep.certificatesBeforeDesign(text);
    assert.strictEqual(before.status, 0, text);
    const designed = depkeep.design(text);
    assert.strictEqual(designed.status, 0, text);
    assert.deepStrictEqual({ ...JSON.parse(before.json), ...JSON.parse(designed.design) }, JSON.parse(native), text);
    assert.strictEqual(depkeep.certificates(text).json, native, text);
  }
  assert.strictEqual(depkeep.design('(A, B)\n\nA -> B\nB C\n').status, 1);
});
