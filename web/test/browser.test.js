// The page in the system's headless Chromium, opened from disk (file://)
// with no server: verdicts, lost dependencies, errors, links, the
// downloaded report, the design account, keyboard use, and screenshots at
// desktop and phone width for a person to look at. Large problems are in
// large.test.js.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const paths = require('./paths.js');
const { runNative } = require('./native.js');
const { usePage, CYCLE, LOST } = require('./page.js');

const { page, answered, open, type, undoByKeyboard } = usePage();

test('textbook verdicts, exactly as the report spells them', async () => {
  assert.strictEqual((await open(CYCLE)).verdict, 'függőségőrző');
  assert.strictEqual((await type(LOST)).verdict, 'nem függőségőrző');
  assert.strictEqual((await type('(A, B)\n(B, C)\n\nA -> X\nX -> C\n')).verdict, 'nem függőségőrző');
  assert.strictEqual((await type("('a b', c)\n\n'a b' -> c\n")).verdict, 'függőségőrző');
  // The lossless join: the chase steps, the names no row reaches, the tableau.
  await type('(A, B)\n(B, C)\n(C, D)\n\nA -> B\nB -> C\nC -> D\n');
  assert.match(await page.$eval('#lossless', (e) => e.textContent), /^Veszteségmentes: a\(z\) 1\. sor/);
  assert.strictEqual(await page.$$eval('#lossless tbody tr', (rows) => rows.length), 2);
  await type('(A, B)\n(C, D)\n\nA -> B\nC -> D\n');
  assert.match(await page.$eval('#lossless', (e) => e.textContent), /^Nem veszteségmentes.*1\. sorC2\. sorA$/s);
  await type('(A, B)\n(B, C)\n\nA -> C\n');
  assert.deepStrictEqual(await page.$$eval('#lossless tbody tr', (rows) => rows.map((row) => row.textContent)),
    ['1. soraa-', '2. sor-aa']);
  // Both answers stand at the top.
  assert.strictEqual((await type(CYCLE)).lossless, 'veszteségmentes');
  assert.strictEqual((await type('(A, B)\n(C, D)\n\nA -> B\n')).lossless, 'nem veszteségmentes');
});

test('a lost dependency is named by its line and explained', async () => {
  const shown = await open(LOST);
  assert.match(shown.lostText, /5\. sor: B → C/);
  assert.match(shown.lostText, /Z = \{B\}/);
  assert.match(shown.lostText, /hiányzik: C/);
  // The counterexample: the two rows, and their projection on each schema.
  assert.strictEqual(await page.$$eval('#lost-5 table', (tables) => tables.length), 3);
  // The explanation is the module's own, and names the lost line.
  const createDepkeep = require(paths.module);
  const depkeep = await createDepkeep();
  assert.strictEqual(shown.explanation, depkeep.account(LOST).explanation);
  assert.match(shown.explanation, /5\. sor: B -> C/);
  // A line link selects that line in the text area.
  await page.click('#lost-5 a.line');
  const selected = await page.evaluate(() => {
    const problem = document.getElementById('problem');
    return problem.value.slice(problem.selectionStart, problem.selectionEnd);
  });
  assert.strictEqual(selected, 'B -> C');
});

test('a line without an arrow shows the program\'s message, with its line', async () => {
  const text = '(A, B)\n\nA -> B\nB C\n';
  const shown = await type(text);
  assert.strictEqual(shown.state, 'error');
  assert.strictEqual(`${shown.error}\n`, runNative(text).stderr);
  assert.strictEqual(shown.error, 'Hiba tortent: \nHianyzo "->" a(z) 4. sorban: B C');
  assert.match(shown.plainError, /^A\(z\) 4\. sorból hiányzik a „->”: „B C”/);
  assert.strictEqual(shown.verdict, '—');
  assert.strictEqual(await page.$eval('#gutter mark.error', (line) => line.textContent), '4');
  assert.ok(await page.$eval('#download', (button) => button.disabled));
  // Mending the line brings the answer back.
  assert.strictEqual((await type('(A, B)\n\nA -> B\nB -> A\n')).verdict, 'függőségőrző');
});

test('the address keeps a link to the problem, and the link opens it', async () => {
  const text = "(név, 'első # 100%', x&y)\n\nnév -> 'első # 100%'\nx&y -> név\n";
  await open(CYCLE);
  const typed = await type(text);
  assert.strictEqual(typed.hash, `#problem=${encodeURIComponent(text)}`);
  const link = page.url();
  await page.goto('about:blank');
  await page.goto(link);
  const reopened = await answered();
  assert.strictEqual(reopened.problem, text);
  assert.strictEqual(reopened.verdict, typed.verdict);
  // A link changed in the address bar is followed too.
  await page.evaluate((hash) => { location.hash = hash; }, `problem=${encodeURIComponent(LOST)}`);
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, LOST);
  assert.strictEqual((await answered()).verdict, 'nem függőségőrző');
});

test('the downloaded report is byte for byte what depkeep writes', async () => {
  const folder = fs.mkdtempSync(path.join(paths.artifacts, 'download-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  const text = "(ő, 'ű x')\n(ű x, é)\n\nő -> 'ű x'\nő -> é";  // no last line end
  await open(text);
  await page.click('#download');
  const saved = path.join(folder, 'jelentes.txt');
  for (let waited = 0; !fs.existsSync(saved) && waited < 10000; waited += 50) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const native = runNative(text);
  assert.strictEqual(native.status, 0);
  assert.deepStrictEqual(fs.readFileSync(saved), native.report);
  fs.rmSync(folder, { recursive: true, force: true });
});

test('a file opens when dropped on the text area, or, in ISO 8859-2, through the file button', async () => {
  await open(CYCLE);
  await page.evaluate(() => {
    const files = new DataTransfer();
    files.items.add(new File(['(A)\n\nA -> B\n'], 'dropped.txt'));
    document.getElementById('drop').dispatchEvent(
      new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => document.getElementById('problem').value === '(A)\n\nA -> B\n');
  assert.strictEqual((await answered()).verdict, 'nem függőségőrző');

  const file = path.join(paths.artifacts, 'latin2.txt');
  fs.writeFileSync(file, Buffer.from('(\xd5, \xdb)\n\n\xd5 -> \xdb\n', 'latin1'));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open')]);
  await chooser.accept([file]);
  await page.waitForFunction(() => document.getElementById('problem').value.startsWith('(Ő'));
  assert.strictEqual((await answered()).problem, '(Ő, Ű)\n\nŐ -> Ű\n');
});

test('keyboard alone: browsing the examples keeps the text; loading one is undone by Ctrl+Z', async () => {
  const mine = '(A, B)\n(B, C)\n\nA -> B\nB -> A\n';
  await open(mine);
  const address = page.url();
  await page.focus('body');
  await page.keyboard.press('Tab');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'examples');
  await page.keyboard.press('ArrowDown');  // the second example: a lost dependency
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.strictEqual(await page.$eval('#problem', (e) => e.value), mine);
  await page.keyboard.press('Tab');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'load-example');
  await page.keyboard.press('Enter');
  assert.strictEqual((await answered()).verdict, 'nem függőségőrző');
  assert.strictEqual(await page.$eval('#problem', (e) => e.value), LOST);
  assert.ok(!(await page.$eval('#undo-note', (e) => e.hidden)));
  assert.strictEqual(page.url(), address);  // the address keeps what the user typed
  await page.screenshot({ path: path.join(paths.artifacts, 'example-loaded.png') });
  // The browser's own undo brings the typed text back.
  await undoByKeyboard(mine);
  assert.strictEqual((await answered()).verdict, 'függőségőrző');
  // So does the note's button, after another load.
  await page.click('#load-example');
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, LOST);
  await page.click('#undo');
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, mine);
  // The rest of the controls follow in reading order.
  await page.focus('#examples');
  const order = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepStrictEqual(order.slice(0, 5), ['load-example', 'open', 'problem', 'share', 'download']);
});

// Two schemas, and B -> D lost between them: every normal form below BCNF
// has its witness, and the repair adds a schema.
const DESIGN = '(A, B, C)\n(C, D)\n\nA, B -> C\nC -> B\nB -> D\n';

test('the design account of a textbook problem, and a design loaded as a new problem', async () => {
  await page.setViewport({ width: 1280, height: 900 });
  assert.strictEqual((await open(DESIGN)).verdict, 'nem függőségőrző');
  const design = await page.evaluate(() => {
    const section = document.getElementById('design');
    const texts = (selector) => [...section.querySelectorAll(selector)].map((e) => e.textContent);
    return {
      hidden: section.hidden,
      universe: section.querySelector('p').textContent,
      rows: [...section.querySelectorAll('tbody tr')].map((row) => [...row.cells].map((c) => c.textContent)),
      headings: texts('h4'),
      lists: [...section.querySelectorAll('ul.schemas')].map((l) => [...l.children].map((i) => i.textContent)),
      text: section.textContent,
      buttons: texts('button.load-design'),
    };
  });
  assert.ok(!design.hidden);
  assert.strictEqual(design.universe, 'Az összes név (4) egy sémaként: kulcsai {A, B}, {A, C}; normálformája 1NF; ' +
    '2NF sérül: B → D; {B} a(z) {A, B} kulcs valódi része, és D nem elsődleges (levezetés: 6. sor: + D).');
  assert.deepStrictEqual(design.rows, [
    ['1. sor', 'A, B, C', '{A, B}, {A, C}', '3NF',
      'BCNF sérül: C → B; {C} nem szuperkulcs (lezártjából hiányzik: A) (levezetés: 5. sor: + B)'],
    ['2. sor', 'C, D', '{C}', 'BCNF', '—'],
  ]);
  assert.deepStrictEqual(design.headings,
    ['A függőségek minimális fedése', '3NF-szintézis', 'BCNF-felbontás', 'Javított felbontás']);
  assert.deepStrictEqual(design.lists, [
    ['A, B → C', 'C → B', 'B → D'],
    ['{A, B, C}', '{B, D}'],
    ['{A, C}', '{B, C}', '{B, D}'],
    ['{B, D}'],
  ]);
  assert.match(design.text, /elvesző függőségek: 4\. sor/);
  assert.deepStrictEqual(design.buttons, ['A 3NF-szintézis betöltése új feladatként',
    'A BCNF-felbontás betöltése új feladatként', 'A javított felbontás betöltése új feladatként']);
  // The section as a student sees it, on a desktop (and on a phone, below).
  const section = await page.$('#design');
  await section.screenshot({ path: path.join(paths.artifacts, 'design-desktop.png') });

  // The repair, loaded: the given schemas and the added one, over the same
  // dependencies; the page proves it preserving and lossless.
  await page.click('button.load-design[data-design="repair"]');
  const repaired = '(A, B, C)\n(C, D)\n(B, D)\n\nA, B -> C\nC -> B\nB -> D\n';
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, repaired);
  let shown = await answered();
  assert.strictEqual(shown.state, 'ready');
  assert.strictEqual(shown.verdict, 'függőségőrző');
  assert.strictEqual(shown.lossless, 'veszteségmentes');
  assert.ok(!(await page.$eval('#undo-note', (e) => e.hidden)));
  assert.match(await page.$eval('#design', (e) => e.textContent), /Nincs mit hozzáadni/);
  // Undone by the browser's own undo.
  await undoByKeyboard(DESIGN);
  assert.strictEqual((await answered()).verdict, 'nem függőségőrző');
  // The BCNF decomposition loses A, B -> C (line 4 then, 5 now), as the section said; the note's
  // button brings the problem back.
  await page.click('button.load-design[data-design="bcnf"]');
  const bcnf = '(A, C)\n(B, C)\n(B, D)\n\nA, B -> C\nC -> B\nB -> D\n';
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, bcnf);
  shown = await answered();
  assert.strictEqual(shown.verdict, 'nem függőségőrző');
  assert.strictEqual(shown.lossless, 'veszteségmentes');
  assert.match(shown.lostText, /5\. sor: A, B → C/);
  await page.click('#undo');
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, DESIGN);
  assert.strictEqual((await answered()).verdict, 'nem függőségőrző');
  // With no schemas (the text begins with its empty line) the repair is
  // the whole design.
  await type('\nA -> B\n');
  await page.click('button.load-design[data-design="repair"]');
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, '(A, B)\n\nA -> B\n');
  assert.strictEqual((await answered()).verdict, 'függőségőrző');

  // On a phone (the viewport's change reloads the page).
  await page.setViewport({ width: 390, height: 844, isMobile: true, deviceScaleFactor: 2 });
  await open(DESIGN);
  await (await page.$('#design')).screenshot({ path: path.join(paths.artifacts, 'design-phone.png') });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.ok(overflow <= 0, `the page is ${overflow} px wider than the phone`);
  await page.setViewport({ width: 1280, height: 900 });
});

test('screenshots at desktop and phone width, with nothing wider than the phone', async () => {
  await open(LOST);
  await page.setViewport({ width: 1280, height: 900 });
  await page.screenshot({ path: path.join(paths.artifacts, 'desktop.png'), fullPage: true });
  await page.setViewport({ width: 390, height: 844, isMobile: true, deviceScaleFactor: 2 });
  await open(LOST);
  await page.screenshot({ path: path.join(paths.artifacts, 'phone.png'), fullPage: true });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.ok(overflow <= 0, `the page is ${overflow} px wider than the phone`);
  console.log(`screenshots: ${path.join(paths.artifacts, 'desktop.png')}, phone.png`);
});

test('warnings name the line and the fix, and leave the report alone', async () => {
  const text = 'R1(A, B, C)\n(A, B, C)\n\nA -> BC\n{A} -> {B}\n';
  const shown = await open(text);
  assert.strictEqual(shown.state, 'ready');
  const warnings = await page.$$eval('#warnings li', (items) => items.map((item) => item.textContent));
  assert.strictEqual(warnings.length, 3, warnings.join('\n'));
  assert.match(warnings[0], /^1\. sor: .*"R1" a sema egyik neve lesz/);
  assert.match(warnings[1], /^4\. sor: .*"BC".*vesszo valassza el oket: "B, C"/);
  assert.match(warnings[2], /^5\. sor: .*"A -> B"/);
  assert.deepStrictEqual(await page.$$eval('#gutter mark.warn', (marks) => marks.map((m) => m.textContent)),
    ['1', '4', '5']);
  assert.strictEqual(shown.verdict, 'nem függőségőrző');
  // The explanation names them too, before the answer.
  assert.match(shown.explanation, /^Figyelmeztetesek/);
  // A missing empty line: warned, though the text reads.
  await type('(A, B)\n(B, C)\nA -> B\n');
  assert.match(await page.$eval('#warnings', (e) => e.textContent), /3\. sor: .*hianyzik az ures sor/);
  await page.screenshot({ path: path.join(paths.artifacts, 'warnings.png') });
});

test('typing a dependency key by key keeps the last answer, marked out of date', async () => {
  await open(CYCLE);
  await page.focus('#problem');
  await page.evaluate(() => {
    const problem = document.getElementById('problem');
    problem.setSelectionRange(problem.value.length, problem.value.length);
  });
  const seen = [];
  for (const key of 'A -> C') {
    await page.keyboard.type(key);
    await new Promise((resolve) => setTimeout(resolve, 120));
    if (key === '-') await page.screenshot({ path: path.join(paths.artifacts, 'typing.png') });
    seen.push(await page.evaluate(() => ({
      verdict: document.getElementById('verdict').textContent,
      error: !document.getElementById('error').hidden,
      pending: (document.querySelector('#gutter mark.pending') || {}).textContent || '',
      stale: document.getElementById('answers').classList.contains('stale'),
    })));
  }
  for (const step of seen) {
    assert.strictEqual(step.verdict, 'függőségőrző', JSON.stringify(seen));
    assert.strictEqual(step.error, false, JSON.stringify(seen));
  }
  // While the arrow is missing, line 7 is marked and the answer is out of date.
  assert.strictEqual(seen[0].pending, '7');
  assert.ok(seen[0].stale);
  assert.strictEqual((await answered()).state, 'ready');
  assert.strictEqual(await page.$eval('#gutter mark.pending', () => true).catch(() => false), false);
  // A line that stays wrong shows its error after the pause.
  await page.keyboard.type('\nB C');
  const shown = await answered();
  assert.strictEqual(shown.state, 'error');
  assert.match(shown.plainError, /8\. sorból hiányzik/);
});

test('an empty text area shows the format and an example, not a verdict', async () => {
  const shown = await open();
  assert.strictEqual(shown.state, 'empty');
  assert.strictEqual(shown.verdict, '—');
  assert.ok(!(await page.$eval('#format', (e) => e.hidden)));
  assert.match(await page.$eval('#format', (e) => e.textContent), /üres sor/);
  assert.ok(await page.$eval('#download', (button) => button.disabled));
  await page.screenshot({ path: path.join(paths.artifacts, 'empty.png') });
  await page.click('#format-example');
  const loaded = await answered();
  assert.strictEqual(loaded.problem, await page.$eval('#format .sample', (e) => `${e.textContent}\n`));
  assert.strictEqual(loaded.verdict, 'függőségőrző');
  assert.ok(await page.$eval('#format', (e) => e.hidden));
  assert.strictEqual((await type('  \n')).state, 'empty');
});

test('on a phone both answers show without scrolling, with equal weight', async () => {
  await page.setViewport({ width: 390, height: 844, isMobile: true, deviceScaleFactor: 2 });
  await open(LOST);
  const boxes = await page.$$eval('.card', (cards) => cards.map((card) => {
    const box = card.getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, width: box.width, height: box.height,
      size: getComputedStyle(card.querySelector('.verdict-line')).fontSize };
  }));
  assert.strictEqual(boxes.length, 2);
  for (const box of boxes) assert.ok(box.top >= 0 && box.bottom <= 844, JSON.stringify(boxes));
  assert.ok(Math.abs(boxes[0].width - boxes[1].width) < 2, JSON.stringify(boxes));
  assert.strictEqual(boxes[0].size, boxes[1].size);
  assert.deepStrictEqual(await page.$$eval('.verdict-line span', (s) => s.map((e) => e.textContent)),
    ['nem függőségőrző', 'veszteségmentes']);
  await page.screenshot({ path: path.join(paths.artifacts, 'phone-top.png') });
  await page.setViewport({ width: 1280, height: 900 });
  for (const bottom of await page.$$eval('.card', (cards) => cards.map((c) => c.getBoundingClientRect().bottom))) {
    assert.ok(bottom <= 900);
  }
});

test('access: a named text area, a visible focus mark, one live announcement', async () => {
  await open(CYCLE);
  const name = await page.evaluate(() => document.getElementById('problem').labels[0].textContent);
  assert.match(name, /A feladat szövege/);
  assert.strictEqual(await page.$$eval('[aria-live]', (live) => live.length), 1);
  await page.focus('#problem');
  const outline = await page.$eval('.editor', (e) => parseFloat(getComputedStyle(e).outlineWidth));
  assert.ok(outline >= 2, `the focus mark is ${outline} px`);
  assert.match(await page.$eval('#announce', (e) => e.textContent),
    /^Függőségek megőrzése: függőségőrző\. Összekapcsolás: veszteségmentes\.$/);
});

test('dark mode follows the system', async () => {
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  try {
    await open(LOST);
    const colours = await page.evaluate(() => ({
      paper: getComputedStyle(document.body).backgroundColor,
      ink: getComputedStyle(document.body).color,
    }));
    assert.strictEqual(colours.paper, 'rgb(22, 24, 29)');
    assert.strictEqual(colours.ink, 'rgb(230, 232, 236)');
    await page.screenshot({ path: path.join(paths.artifacts, 'dark.png') });
  } finally {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  }
});

test('the report downloads as the program writes it and as UTF-8 text', async () => {
  const folder = fs.mkdtempSync(path.join(paths.artifacts, 'download-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  const text = '(ő, ű)\n\nő -> ű\n';
  await open(text);
  await page.click('#download-text');
  const saved = path.join(folder, 'jelentes-utf8.txt');
  for (let waited = 0; !fs.existsSync(saved) && waited < 10000; waited += 50) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const bytes = fs.readFileSync(saved);
  assert.strictEqual(new TextDecoder('utf-8', { fatal: true }).decode(bytes), `${text}\n\nfüggőségőrző\n`);
  fs.rmSync(folder, { recursive: true, force: true });
});
