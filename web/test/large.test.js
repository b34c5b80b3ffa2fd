// Large problems in the page, in the system's headless Chromium: the line
// numbers far down a long text, the time to each part of the answer of a
// random problem of 10,000 dependencies and of a ring of 10,000 schemas,
// cancelling, and the link of a long problem.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const paths = require('./paths.js');
const { runNative } = require('./native.js');
const { usePage, CYCLE, LOST } = require('./page.js');

const { page, answered, open, type } = usePage();

// A problem of the bench's generator, or null (the test skipped) where it
// has not been built.
function generated(t, ...args) {
  if (!fs.existsSync(paths.generate)) {
    t.skip(`${paths.generate} is missing: web/test/run builds it`);
    return null;
  }
  return execFileSync(paths.generate, args, { maxBuffer: 1 << 28 }).toString('utf8');
}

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
  const text = generated(t, 'random', '10000');
  if (text === null) return;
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

test('cancelling the design account keeps the certificates, and the page works on', async (t) => {
  const text = generated(t, 'random', '10000');
  if (text === null) return;
  // The design account of this problem takes a fraction of a second, less
  // than the page waits before it offers to cancel; so the page's workers
  // here hold back its answer, as if it were still on its way.
  const holding = await page.evaluateOnNewDocument(() => {
    const RealWorker = window.Worker;
    window.Worker = class extends RealWorker {
      set onmessage(handler) {
        super.onmessage = (event) => {
          if (window.depkeepHoldDesign && event.data.phase === 'design') return;
          handler(event);
        };
      }
    };
  });
  await open(CYCLE);
  await page.evaluate(() => { window.depkeepHoldDesign = true; });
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
  // The page works on.
  await page.evaluate(() => { window.depkeepHoldDesign = false; });
  await page.removeScriptToEvaluateOnNewDocument(holding.identifier);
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
  // The design account, whole: each schema in BCNF (the first 50 drawn),
  // the synthesis, and the BCNF design, one schema of every name (the
  // first 50 names drawn).
  const design = await page.$eval('#design', (e) => ({ hidden: e.hidden, text: e.textContent,
    rows: e.querySelectorAll('tbody tr').length }));
  assert.ok(!design.hidden);
  assert.strictEqual(design.rows, 50);
  assert.match(design.text, /1\. sorA1, A2\{A1\}, \{A2\}BCNF/);
  assert.match(design.text, /… és még 9950 séma/);
  assert.match(design.text, /3NF-szintézisFüggőségőrző és veszteségmentes, minden sémája 3NF\./);
  assert.match(design.text, /BCNF-felbontásVeszteségmentes és függőségőrző, minden sémája BCNF\.\{A1, A2, [^}]*A50, … és még 9950 név\}/);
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
