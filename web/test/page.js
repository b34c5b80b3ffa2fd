// The page in the system's headless Chromium, opened from disk (file://)
// with no server, for the page's browser tests: one browser a test file,
// the page's faults (anything it fetches, its uncaught errors) failing the
// file, and the helpers that type a problem and wait for its answer.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');
const paths = require('./paths.js');

const SITE = pathToFileURL(paths.site).href;
const CYCLE = '(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n';
const LOST = '(A, B)\n(A, C)\n\nA -> B\nB -> C\n';

// Starts the browser before the file's tests and closes it after them.
// Gives `page`, which stands for the browser's page once it is open, and
// the helpers below.
function usePage() {
  let browser;
  let profile;
  let current = null;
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
    current = await browser.newPage();
    // Anything the page fetches from outside itself is a fault: it must
    // work offline, from one file.
    await current.setRequestInterception(true);
    current.on('request', (request) => {
      const url = request.url();
      if ([SITE, 'about:blank', 'data:', 'blob:'].some((start) => url.startsWith(start))) {
        request.continue();
      } else {
        request.abort();
        faults.push(`fetched ${url}`);
      }
    });
    current.on('pageerror', (error) => faults.push(error.message));
  });

  test.after(async () => {
    if (browser) await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    assert.deepStrictEqual(faults, []);
  });

  const page = new Proxy({}, {
    get(target, key) {
      const value = current[key];
      return typeof value === 'function' ? value.bind(current) : value;
    },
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

  // The browser's own undo (Ctrl+Z) in the text area, until it holds `want`.
  async function undoByKeyboard(want) {
    await page.focus('#problem');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    await page.waitForFunction((text) => document.getElementById('problem').value === text, {}, want);
  }

  return { page, answered, open, type, undoByKeyboard };
}

module.exports = { usePage, SITE, CYCLE, LOST };
