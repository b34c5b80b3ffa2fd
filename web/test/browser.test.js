// The page in the system's headless Chromium, opened from disk (file://)
// with no server: verdicts, lost dependencies, errors, links, the
// downloaded report, a large problem's time, keyboard use, and
// screenshots at desktop and phone width for a person to look at.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');
const paths = require('./paths.js');
const { runNative } = require('./native.js');

const SITE = pathToFileURL(paths.site).href;
const CYCLE = '(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n';
const LOST = '(A, B)\n(A, C)\n\nA -> B\nB -> C\n';

let browser;
let profile;
let page;
const faults = [];  // requests the page should not make, and its uncaught errors

test.before(async () => {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'depkeep-chromium-'));
  browser = await puppeteer.launch({
    executablePath: paths.chromium,
    headless: true,
    userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = await browser.newPage();
  // Anything the page fetches from outside itself is a fault: it must
  // work offline, from one file.
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if ([SITE, 'about:blank', 'data:', 'blob:'].some((start) => url.startsWith(start))) {
      request.continue();
    } else {
      request.abort();
      faults.push(`fetched ${url}`);
    }
  });
  page.on('pageerror', (error) => faults.push(error.message));
});

test.after(async () => {
  if (browser) await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
  assert.deepStrictEqual(faults, []);
});

// Waits for the answer on the text area's current contents.
async function answered() {
  await page.waitForFunction(() => {
    const state = document.getElementById('answer').dataset.state;
    return ['ready', 'error', 'empty', 'cancelled'].includes(state);
  }, { timeout: 60000 });
  return page.evaluate(() => ({
    state: document.getElementById('answer').dataset.state,
    verdict: document.getElementById('verdict').textContent,
    lossless: document.getElementById('lossless-verdict').textContent,
    error: document.getElementById('error-program').textContent,
    plainError: document.getElementById('error-text').textContent,
    explanation: document.getElementById('explanation').textContent,
    lostText: document.getElementById('lost').textContent,
    problem: document.getElementById('problem').value,
    hash: location.hash,
  }));
}

// Opens the page afresh (a new document, not a jump within it).
async function open(text) {
  await page.goto('about:blank');
  await page.goto(text === undefined ? SITE : `${SITE}#problem=${encodeURIComponent(text)}`);
  return answered();
}

// Replaces the text area's contents as typing would.
async function type(text) {
  await page.evaluate((value) => {
    const problem = document.getElementById('problem');
    problem.value = value;
    problem.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  return answered();
}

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
  await page.focus('#problem');
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, mine);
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
  await page.focus('#problem');
  await page.keyboard.down('Control');
  await page.keyboard.press('z');
  await page.keyboard.up('Control');
  await page.waitForFunction((want) => document.getElementById('problem').value === want, {}, DESIGN);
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
  // On a phone (the viewport's change reloads the page).
  await page.setViewport({ width: 390, height: 844, isMobile: true, deviceScaleFactor: 2 });
  await open(DESIGN);
  await (await page.$('#design')).screenshot({ path: path.join(paths.artifacts, 'design-phone.png') });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  assert.ok(overflow <= 0, `the page is ${overflow} px wider than the phone`);
  await page.setViewport({ width: 1280, height: 900 });
});

test('the line numbers stay beside their lines far down a long problem, marks included', async () => {
  await page.setViewport({ width: 1280, height: 900 });
  // 9,000 lines; line 8,000 draws a warning.
  const lines = ['(A, B)', ''];
  while (lines.length < 9000) lines.push(lines.length === 7999 ? '{A} -> {B}' : 'A -> B');
  await open(CYCLE);
  await type(`${lines.join('\n')}\n`);
  for (const line of [8000, 4321, 9000]) {
    await page.evaluate((at) => DepkeepEditor.goToLine(document.getElementById('problem'), at), line);
    await new Promise((resolve) => setTimeout(resolve, 100));
    // Where the number stands in the gutter, against where it would stand
    // among all the numbers in one text, as the text area lays its lines.
    const place = await page.evaluate((at) => {
      const gutter = document.getElementById('gutter');
      const top = (node, offset) => {
        const range = document.createRange();
        range.setStart(node, offset);
        range.setEnd(node, offset + String(at).length);
        return range.getBoundingClientRect().top;
      };
      let shown = null;
      const walker = document.createTreeWalker(gutter, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node && shown === null; node = walker.nextNode()) {
        const found = `\n${node.textContent}\n`.indexOf(`\n${at}\n`);
        if (found >= 0) shown = top(node, found);
      }
      const whole = gutter.cloneNode(false);
      whole.removeAttribute('id');
      const style = getComputedStyle(gutter);
      for (const key of ['fontFamily', 'fontSize', 'lineHeight', 'paddingTop']) whole.style[key] = style[key];
      whole.style.position = 'absolute';
      whole.style.visibility = 'hidden';
      let numbers = '';
      for (let i = 1; i <= at; ++i) numbers += `${i}\n`;
      whole.textContent = numbers;
      document.body.append(whole);
      const pitch = top(whole.firstChild, numbers.length - `${at}\n`.length) - whole.getBoundingClientRect().top;
      whole.remove();
      return { shown: shown - gutter.getBoundingClientRect().top + gutter.scrollTop, pitch,
        scrolled: gutter.scrollTop === document.getElementById('problem').scrollTop };
    }, line);
    assert.ok(place.scrolled, `line ${line}`);
    assert.ok(Math.abs(place.shown - place.pitch) < 1, `line ${line}: ${JSON.stringify(place)}`);
  }
  await page.evaluate(() => DepkeepEditor.goToLine(document.getElementById('problem'), 8000));
  await new Promise((resolve) => setTimeout(resolve, 100));
  assert.deepStrictEqual(await page.$$eval('#gutter mark.warn', (marks) => marks.map((m) => m.textContent)), ['8000']);
});

test('a random problem of 10,000 dependencies: the time to its answer', async (t) => {
  if (!fs.existsSync(paths.generate)) {
    t.skip(`${paths.generate} is missing: web/test/run builds it`);
    return;
  }
  const text = execFileSync(paths.generate, ['random', '10000'], { maxBuffer: 1 << 28 }).toString('utf8');
  await open(CYCLE);
  const verdictTimes = [];
  const accountTimes = [];
  const designTimes = [];
  const longestTasks = [];
  const longestFrames = [];
  for (let run = 0; run < 3; ++run) {
    // From the input event to the verdict on the page, to the certificates,
    // and to the design account after them, measured in the page.
    await page.evaluate((value) => {
      const problem = document.getElementById('problem');
      problem.value = value;
      window.depkeepTimes = { started: performance.now(), longest: 0, frame: 0 };
      // The page's own thread: its longest stretch of work through the
      // answer, and its longest frame, which counts the layout of the text
      // too (a long task does not).
      new PerformanceObserver((list) => list.getEntries().forEach((entry) => {
        window.depkeepTimes.longest = Math.max(window.depkeepTimes.longest, entry.duration);
      })).observe({ type: 'longtask' });
      new PerformanceObserver((list) => list.getEntries().forEach((entry) => {
        window.depkeepTimes.frame = Math.max(window.depkeepTimes.frame, entry.duration);
      })).observe({ type: 'long-animation-frame' });
      new MutationObserver((changes, observer) => {
        const state = document.getElementById('answer').dataset.state;
        const times = window.depkeepTimes;
        if (state === 'verdict' && !times.verdict) times.verdict = performance.now();
        if (state === 'certificates' && !times.certificates) times.certificates = performance.now();
        if (state === 'ready') {
          times.ready = performance.now();
          if (!times.certificates) times.certificates = times.ready;
          if (!times.verdict) times.verdict = times.certificates;
          observer.disconnect();
        }
      }).observe(document.getElementById('answer'), { attributes: true, attributeFilter: ['data-state'] });
      problem.dispatchEvent(new Event('input', { bubbles: true }));
    }, run % 2 ? `${text}\n` : text);
    const shown = await answered();
    const measured = await page.evaluate(() => window.depkeepTimes);
    verdictTimes.push(measured.verdict - measured.started);
    accountTimes.push(measured.certificates - measured.started);
    designTimes.push(measured.ready - measured.started);
    longestTasks.push(measured.longest);
    longestFrames.push(measured.frame);
    assert.strictEqual(shown.state, 'ready');
    assert.strictEqual(shown.verdict, 'függőségőrző');
  }
  // The design account came after the certificates.
  assert.match(await page.$eval('#design', (e) => e.textContent), /^Tervezés: kulcsok és normálformákAz összes név/);
  // Megabytes of explanation enter the page only when unfolded.
  assert.strictEqual((await answered()).explanation, '');
  await page.click('#explanation-box summary');
  await page.waitForFunction(() => document.getElementById('explanation').textContent.length > 0);
  assert.match(await page.$eval('#explanation', (e) => e.textContent), /^Fuggosegek: \d+;/);
  // So does the JSON document, which downloads as the program writes it.
  const folder = fs.mkdtempSync(path.join(paths.artifacts, 'download-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  await page.click('#download-json');
  const saved = path.join(folder, 'depkeep.json');
  for (let waited = 0; !fs.existsSync(saved) && waited < 20000; waited += 50) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.strictEqual(fs.readFileSync(saved, 'utf8'), runNative(text, ['--json']).stdout);  // the last run's text
  fs.rmSync(folder, { recursive: true, force: true });
  const report = runNative(text).report;
  assert.strictEqual(new TextDecoder('iso-8859-2').decode(report.subarray(report.lastIndexOf(10) + 1)),
    'függőségőrző');
  const ms = (times) => times.map((time) => `${Math.round(time)}`).join(', ');
  const nativeStart = process.hrtime.bigint();
  runNative(text);
  const nativeMs = Number(process.hrtime.bigint() - nativeStart) / 1e6;
  const line = `random 10000 (${text.length} bytes) in the page: the verdict in ${ms(verdictTimes)} ms ` +
    `(best ${Math.round(Math.min(...verdictTimes))}), the certificates in ${ms(accountTimes)} ms, ` +
    `the design account in ${ms(designTimes)} ms, ` +
    `the page's thread busy at most ${ms(longestTasks)} ms at a time, ` +
    `its longest frame (layout included) ${ms(longestFrames)} ms; ` +
    `the native program took ${Math.round(nativeMs)} ms\n`;
  t.diagnostic(line.trim());
  fs.writeFileSync(path.join(paths.artifacts, 'random-10000.txt'), line);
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

test('cancelling the design account keeps the certificates, and the page works on', async (t) => {
  if (!fs.existsSync(paths.generate)) {
    t.skip(`${paths.generate} is missing: web/test/run builds it`);
    return;
  }
  const text = execFileSync(paths.generate, ['random', '10000'], { maxBuffer: 1 << 28 }).toString('utf8');
  await open(CYCLE);
  await page.evaluate((value) => {
    const problem = document.getElementById('problem');
    problem.value = value;
    problem.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  // The certificates are drawn; the design account is on its way.
  await page.waitForFunction(() => document.getElementById('answer').dataset.state === 'certificates',
    { timeout: 60000 });
  assert.match(await page.$eval('#design', (e) => e.textContent), /Készül…/);
  // Its progress, with the cancel button.
  await page.waitForFunction(() => !document.getElementById('cancel').hidden &&
    /a tervezés készül… \d+,\d s/.test(document.getElementById('status').textContent));
  await page.click('#cancel');
  const shown = await answered();
  assert.strictEqual(shown.state, 'cancelled');
  assert.strictEqual(shown.verdict, 'függőségőrző');
  assert.strictEqual(shown.lossless, 'veszteségmentes');
  assert.match(await page.$eval('#derivations', (e) => e.textContent), /függőség levezetése/);
  assert.match(await page.$eval('#design', (e) => e.textContent), /Megszakítva/);
  assert.strictEqual((await type(LOST)).verdict, 'nem függőségőrző');
  assert.match(await page.$eval('#design', (e) => e.textContent), /3NF-szintézis/);
});

// (A1, A2), ..., (An, A1) with A1 -> A2, ..., An -> A1.
function ring(n) {
  let schemas = '';
  let dependencies = '';
  for (let i = 1; i <= n; ++i) {
    schemas += `(A${i}, A${(i % n) + 1})\n`;
    dependencies += `A${i} -> A${(i % n) + 1}\n`;
  }
  return `${schemas}\n${dependencies}`;
}

test('a ring of 10,000 schemas: the verdict at once, then the whole account', async (t) => {
  await open(CYCLE);
  await page.evaluate((value) => {
    const problem = document.getElementById('problem');
    problem.value = value;
    window.depkeepRingStarted = performance.now();
    new MutationObserver((changes, observer) => {
      if (document.getElementById('answer').dataset.state !== 'ready') return;
      window.depkeepRingReady = performance.now();
      observer.disconnect();
    }).observe(document.getElementById('answer'), { attributes: true, attributeFilter: ['data-state'] });
    problem.dispatchEvent(new Event('input', { bubbles: true }));
  }, ring(10000));
  await page.waitForFunction(() => document.getElementById('verdict').textContent === 'függőségőrző' &&
    !document.getElementById('answers').classList.contains('stale'), { timeout: 30000 });
  const shown = await answered();
  assert.strictEqual(shown.state, 'ready');
  assert.strictEqual(shown.verdict, 'függőségőrző');
  assert.strictEqual(shown.lossless, 'veszteségmentes');
  assert.match(await page.$eval('#lossless', (e) => e.textContent), /^Veszteségmentes: a\(z\) 1\. sor/);
  const ms = await page.evaluate(() => window.depkeepRingReady - window.depkeepRingStarted);
  // The design account: each schema in BCNF (the first 50 drawn), and what
  // the step budget cut short said so.
  const design = await page.$eval('#design', (e) => ({ hidden: e.hidden, text: e.textContent,
    rows: e.querySelectorAll('tbody tr').length }));
  assert.ok(!design.hidden);
  assert.strictEqual(design.rows, 50);
  assert.match(design.text, /1\. sorA1, A2\{A1\}, \{A2\}BCNF/);
  assert.match(design.text, /… és még 9950 séma/);
  assert.match(design.text, /3NF-szintézisEz nem készült el: elfogyott a lépéskorlát\./);
  await page.screenshot({ path: path.join(paths.artifacts, 'ring.png') });
  const line = `ring 10000 in the page: the whole account in ${Math.round(ms)} ms\n`;
  t.diagnostic(line.trim());
  fs.writeFileSync(path.join(paths.artifacts, 'ring-10000.txt'), line);
});

test('a long problem\'s link is made on request, compressed, and opens the problem', async () => {
  let text = '(A, B)\n\n';
  for (let i = 0; i < 2000; ++i) text += `A -> B${i}\n`;
  await open(CYCLE);
  await type(text);
  assert.strictEqual(new URL(page.url()).hash, '');  // no longer the old text, and not this long one
  await page.click('#share');
  await page.waitForFunction(() => location.hash.startsWith('#z='));
  const link = page.url();
  assert.ok(link.length < encodeURIComponent(text).length / 4, `${link.length} characters`);
  await page.goto('about:blank');
  await page.goto(link);
  assert.strictEqual((await answered()).problem, text);
});
