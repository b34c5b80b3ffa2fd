// The renderer on hand-written answers in the --json document's format:
// what the page draws for derivations, lost dependencies and the three
// kinds of lossless-join certificate.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { present, presentDesign, LIMITS } = require('../render.js');

// The module's answer for a problem, with `document` as its --json output.
function answer(schemas, document) {
  return {
    status: 0,
    preserved: document.preserved,
    explanation: 'magyarazat\n',
    json: JSON.stringify(document),
    schemas: JSON.stringify(schemas),
  };
}

// (A, B) / (A, C) / empty / A -> B / B -> C: line 5 is lost.
const lostProblem = answer([['A', 'B'], ['A', 'C']], {
  preserved: false,
  dependencies: [
    { line: 4, left: ['A'], right: ['B'], preserved: true, steps: [{ schema: 1, adds: ['B'] }] },
    { line: 5, left: ['B'], right: ['C'], preserved: false, closure: ['B'], missing: ['C'] },
  ],
  lossless: { lossless: true, row: 1, steps: [{ dependency: 4, rows: [1, 2], names: ['B'] }] },
});

const rowsOf = (html) => html.match(/<tr>/g).length;

test('a lost dependency is named by its line, with Z, the missing names and the two rows', () => {
  const shown = present(lostProblem);
  assert.match(shown.lost, /1 elveszett/);
  assert.match(shown.lost, /data-line="5">5\. sor<\/a>: <code>B<\/code> → <code>C<\/code>/);
  assert.match(shown.lost, /Z = \{<code>B<\/code>\}/);
  assert.match(shown.lost, /hiányzik: <code>C<\/code>/);
  // The whole two rows over A, B, C, then one projection per schema.
  const tables = shown.lost.split('<table>').slice(1);
  assert.strictEqual(tables.length, 3);
  assert.match(tables[0], /<th scope="row">t2<\/th><td><strong>1<\/strong><\/td><td>0<\/td><td><strong>1<\/strong><\/td>/);
  assert.match(tables[1], /a\(z\) 1\. sor sémájára/);
  assert.match(tables[2], /a\(z\) 2\. sor sémájára/);
  assert.strictEqual(shown.summary, '2 függőség, 1 megőrzött, 1 elveszett.');
  assert.strictEqual(shown.explanation, 'magyarazat\n');
});

test('derivations are a table of steps that cite schemas and dependencies by line', () => {
  const shown = present(answer([['A', 'B'], ['B', 'C']], {
    preserved: true,
    dependencies: [
      { line: 4, left: ['A'], right: ['B'], preserved: true, steps: [{ schema: 1, adds: ['B'] }] },
      { line: 5, left: ['B'], right: ['C'], preserved: true, steps: [{ schema: 2, adds: ['C'] }] },
      { line: 6, left: ['A'], right: ['C'], preserved: true,
        steps: [{ dependency: 4, adds: ['B'] }, { dependency: 5, adds: ['C'] }] },
      { line: 7, left: ['A'], right: ['A'], preserved: true, steps: [] },
      { line: 8, left: ['A'], right: ['C'], preserved: true, steps: [{ derivation: 6, adds: ['C'] }] },
      { line: 9, left: ['A'], right: ['C'], preserved: true, steps: [{ derivation: 6, from: 2, adds: ['C'] }] },
    ],
  }));
  assert.strictEqual(rowsOf(shown.derivations), 1 + 5);  // the head, and no row for line 7
  assert.match(shown.derivations, /data-line="6">6\. sor<\/a><\/th><td><code>A<\/code> → <code>C<\/code><\/td>/);
  assert.match(shown.derivations, /<li>függőség, <a [^>]*>4\. sor<\/a>: \+ <code>B<\/code><\/li><li>függőség, <a [^>]*>5\. sor<\/a>: \+ <code>C<\/code><\/li>/);
  assert.match(shown.derivations, /<li>függőség levezetése, <a [^>]*>6\. sor<\/a>: \+ <code>C<\/code><\/li>/);
  assert.match(shown.derivations, /<li>függőség levezetése a 2\. lépéstől, <a [^>]*>6\. sor<\/a>: \+ <code>C<\/code><\/li>/);
  assert.match(shown.lost, /Nincs elveszett/);
});

test('each kind of lossless-join certificate is drawn', () => {
  const lossless = present(lostProblem).lossless;
  assert.match(lossless, /^<p class="answer">Veszteségmentes: a\(z\) <a [^>]*>1\. sor<\/a>/);
  assert.match(lossless, /<th scope="row">1\.<\/th><td><a [^>]*>4\. sor<\/a><\/td><td><a [^>]*>1\. sor<\/a>, <a [^>]*>2\. sor<\/a><\/td><td><code>B<\/code><\/td>/);

  const outside = present(answer([['A', 'B'], ['C', 'D']], {
    preserved: true, dependencies: [],
    lossless: { lossless: false, outside: [{ schema: 1, name: 'C' }, { schema: 2, name: 'A' }] },
  })).lossless;
  assert.match(outside, /^<p class="answer">Nem veszteségmentes/);
  assert.match(outside, /1\. sor<\/a><\/th><td><code>C<\/code>/);
  assert.match(outside, /2\. sor<\/a><\/th><td><code>A<\/code>/);

  // The tableau as given: a for distinguished, s with its number for a
  // symbol shared in its column, - for a symbol of the row's own.
  const tableau = present(answer([['A', 'B'], ['B', 'C']], {
    preserved: true,
    dependencies: [{ line: 4, left: ['C'], right: ['B'], preserved: true, steps: [{ schema: 2, adds: ['B'] }] }],
    lossless: { lossless: false, tableau: [
      { schema: 1, distinguished: ['A', 'B'], shared: {} },
      { schema: 2, distinguished: ['B', 'C'], shared: { A: 7 } },
    ] },
  })).lossless;
  assert.match(tableau, /<th scope="col"><code>A<\/code><\/th><th scope="col"><code>B<\/code><\/th><th scope="col"><code>C<\/code><\/th>/);
  assert.match(tableau, /1\. sor<\/a><\/th><td><strong>a<\/strong><\/td><td><strong>a<\/strong><\/td><td>-<\/td>/);
  assert.match(tableau, /2\. sor<\/a><\/th><td>s7<\/td><td><strong>a<\/strong><\/td><td><strong>a<\/strong><\/td>/);

  const tooLarge = present(answer([['A']], {
    preserved: true, dependencies: [], lossless: { lossless: false, tableau: null } })).lossless;
  assert.match(tooLarge, /túl nagy/);

  const noSchemas = present(answer([], {
    preserved: true, dependencies: [], lossless: { lossless: false, tableau: [] } })).lossless;
  assert.match(noSchemas, /nincs összekapcsolandó séma/);
});

test('names are escaped, and a document without the optional keys still shows', () => {
  const shown = present(answer([['<b>', "'a&b'"]], {
    preserved: false,
    dependencies: [{ line: 3, left: ['<b>'], right: ['"q"'], preserved: false, closure: ['<b>'], missing: ['"q"'] }],
  }));
  assert.ok(!shown.lost.includes('<b>'));
  assert.match(shown.lost, /<code>&lt;b&gt;<\/code> → <code>&quot;q&quot;<\/code>/);
  assert.match(shown.lost, /<code>&#39;a&amp;b&#39;<\/code>/);
  assert.match(shown.lossless, /még nem ad számot/);

  const bare = present(answer([['A']], { preserved: true }));
  assert.strictEqual(bare.summary, '');
  assert.match(bare.lost, /még nem ad számot/);
});

test('failures pass through as the program prints them', () => {
  const message = 'Hiba tortent: \nHianyzo "->" a(z) 4. sorban: B C';
  assert.deepStrictEqual(present({ status: 1, error: message }), { status: 1, error: message });
});

test('a large answer names every lost line and cuts only the tables', () => {
  const count = LIMITS.derivations + LIMITS.lostDetails + 10;
  const dependencies = [];
  for (let i = 0; i < count; ++i) {
    dependencies.push({ line: 2 + 2 * i, left: ['A'], right: ['B'], preserved: true, steps: [{ schema: 1, adds: ['B'] }] });
    dependencies.push({ line: 3 + 2 * i, left: ['B'], right: ['C'], preserved: false, closure: ['B'], missing: ['C'] });
  }
  const shown = present(answer([['A', 'B']], { preserved: false, dependencies }));
  for (let i = 0; i < count; ++i) assert.ok(shown.lost.includes(`id="lost-${3 + 2 * i}"`), `line ${3 + 2 * i}`);
  assert.strictEqual(shown.lost.split('<table>').length - 1, 2 * LIMITS.lostDetails);
  assert.strictEqual(rowsOf(shown.derivations), 1 + LIMITS.derivations);
  assert.match(shown.derivations, new RegExp(`és még ${count - LIMITS.derivations}`));
});

test('a lost dependency whose Z is a reference shows the Z it stands for', () => {
  const shown = present(answer([['A', 'B'], ['A', 'C']], {
    format: 4,
    preserved: false,
    dependencies: [
      { line: 4, left: ['B'], right: ['C'], preserved: false, closure: ['B'], missing: ['C'] },
      { line: 5, left: ['B'], right: ['A'], preserved: false, closure: { of: 4, adds: [] }, missing: ['A'] },
      { line: 6, left: ['B', 'D'], right: ['A'], preserved: false, closure: { of: 5, adds: ['D'] }, missing: ['A'] },
      { line: 7, left: ['D'], right: ['A'], preserved: false, closure: { of: 6, adds: [], drops: ['B'] }, missing: ['A'] },
    ],
    lossless: { lossless: false, outside: [{ schema: 1, name: 'C' }, { schema: 2, name: 'B' }] },
  }));
  assert.match(shown.lost, /id="lost-5">.*?Z = \{<code>B<\/code>\}/);
  assert.match(shown.lost, /id="lost-6">.*?Z = \{<code>B<\/code>, <code>D<\/code>\}/);
  assert.match(shown.lost, /id="lost-7">.*?Z = \{<code>D<\/code>\}/);
});

test('the design account: keys, normal forms with witnesses, the cover and loadable designs', () => {
  const document = {
    format: 5, preserved: false, dependencies: [],
    // Format 5 leaves out keys_complete when true and violations when empty.
    universe: { names: ['A', 'B', 'C'], keys: [['A']], normal_form: '2NF' },
    schemas: [
      { line: 1, keys: [['A']], normal_form: 'BCNF' },
      { line: 2, keys: [['A'], ['B']], keys_complete: false, normal_form: '2NF',
        violations: { '3NF': { left: ['B'], right: 'C', outside: 'C', steps: [{ dependency: 5, adds: ['C'] }] } } },
      { line: 3, as: 1 },  // line 3 repeats line 1, and has its account
    ],
    cover: [{ left: ['A'], right: ['B'] }, { left: ['B'], right: ['C'] }],
    synthesis: [{ names: ['A', 'B'] }, { names: ['B', 'C'] }],
    bcnf: { schemas: [{ names: ['A', 'B'] }, { names: ['B', 'C'] }], lost: [6] },
    repair: [{ names: ['A', 'B', 'C'] }],
  };
  const shown = present(answer([['A', 'B'], ['A', 'B', 'C'], ['A', 'B']], document));
  assert.match(shown.design, /kulcsai \{<code>A<\/code>\}; normálformája <strong>2NF<\/strong>\.<\/p>/);
  for (const line of [1, 3]) {
    assert.match(shown.design, new RegExp(`${line}\\. sor<\\/a><\\/th><td data-title="Nevek"><code>A<\\/code>, <code>B<\\/code><\\/td><td [^>]*>\\{<code>A<\\/code>\\}<\\/td><td [^>]*><strong>BCNF<\\/strong><\\/td><td [^>]*>—<\\/td>`));
  }
  assert.match(shown.design, /\(nem mind\)<\/td><td [^>]*><strong>2NF<\/strong><\/td><td [^>]*>3NF sérül: <code>B<\/code> → <code>C<\/code>; \{<code>B<\/code>\} nem szuperkulcs \(lezártjából hiányzik: <code>C<\/code>\), és <code>C<\/code> nem elsődleges \(levezetés: <a [^>]*>5\. sor<\/a>: \+ <code>C<\/code>\)/);
  assert.match(shown.design, /elvesző függőségek: <a [^>]*>6\. sor<\/a>/);
  assert.strictEqual(shown.design.match(/class="load-design"/g).length, 3);
  assert.deepStrictEqual(shown.designProblems,
    { synthesis: ['(A, B)', '(B, C)'], bcnf: ['(A, B)', '(B, C)'], repair: ['(A, B, C)'] });
  // Without the keys, no section.
  assert.strictEqual(present(answer([['A']], { preserved: true, dependencies: [] })).design, undefined);
  // Only some of them: only those parts.
  const partial = present(answer([['A']], { preserved: true, dependencies: [], cover: [] }));
  assert.match(partial.design, /minimális fedése/);
  assert.ok(!partial.design.includes('load-design'));
});

test('the design account: the witness of the lowest form failed, parts the budget cut, and long lists cut', () => {
  const failing = {
    left: ['B'], right: 'D', outside: 'A', key: ['A', 'B'], steps: [{ dependency: 6, adds: ['D'] }],
  };
  const document = {
    preserved: true, dependencies: [],
    // A 1NF schema fails 2NF, 3NF and BCNF: the 2NF witness tells why.
    universe: { names: ['A', 'B', 'D'], keys: [], keys_complete: false, normal_form: null,
      violations: { BCNF: failing, '3NF': failing, '2NF': failing } },
    schemas: Array.from({ length: 60 }, (_, i) => ({ line: i + 1, keys: [['A']], keys_complete: true,
      normal_form: '1NF', violations: { BCNF: failing, '3NF': failing, '2NF': failing } })),
    cover: Array.from({ length: 60 }, () => ({ left: ['A'], right: ['B'] })),
    synthesis: null, bcnf: null, repair: [],
  };
  const shown = present(answer([['A', 'B', 'D']], document)).design;
  assert.match(shown, /kulcsai nem készültek el: elfogyott a lépéskorlát; normálformája eldöntetlen; 2NF sérül: <code>B<\/code> → <code>D<\/code>; \{<code>B<\/code>\} a\(z\) \{<code>A<\/code>, <code>B<\/code>\} kulcs valódi része, és <code>D<\/code> nem elsődleges/);
  assert.strictEqual(shown.match(/<tr>/g).length, 1 + 50);
  assert.match(shown, /… és még 10 séma:/);
  assert.match(shown, /… és még 10: a JSON-dokumentum/);
  assert.strictEqual(shown.match(/Ez nem készült el: elfogyott a lépéskorlát\./g).length, 2);
  assert.match(shown, /Nincs mit hozzáadni/);
  assert.ok(!shown.includes('load-design'));
});

test('a design account drawn apart from the certificates: the same section, and failures pass through', () => {
  const members = {
    universe: { names: ['A', 'B'], keys: [['A']], keys_complete: true, normal_form: 'BCNF', violations: {} },
    schemas: [{ line: 1, keys: [['A']], keys_complete: true, normal_form: 'BCNF', violations: {} }],
    cover: [{ left: ['A'], right: ['B'] }], synthesis: [{ names: ['A', 'B'] }],
    bcnf: { schemas: [{ names: ['A', 'B'] }], lost: [] }, repair: [],
  };
  const whole = present(answer([['A', 'B']], { preserved: true, dependencies: [], ...members }));
  const apart = presentDesign({ status: 0, design: JSON.stringify(members) }, JSON.stringify([['A', 'B']]));
  assert.deepStrictEqual(apart, { status: 0, design: whole.design, designProblems: whole.designProblems });
  // Certificates drawn without the design members leave the section out.
  assert.strictEqual(present(answer([['A', 'B']], { preserved: true, dependencies: [], ...members }),
    { design: false }).design, undefined);
  assert.deepStrictEqual(presentDesign({ status: 3, error: 'Ismeretlen hiba', cause: 'out of memory' }, null),
    { status: 3, error: 'Ismeretlen hiba', cause: 'out of memory' });
});
