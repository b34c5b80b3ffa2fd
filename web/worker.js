// The page's worker: answers each problem text with the module, off the
// page's thread, so that typing never waits. It runs after the module
// (createDepkeep) and the renderer (DepkeepRender) in the same script.
// Each text gets two messages: the verdict and the report first, then
// (done) the certificates drawn for the page; a failure ends at the first.
'use strict';

const depkeepReady = createDepkeep();

// A failure of the module itself (out of memory, say), reported as the
// program reports one it did not foresee.
function attempt(work) {
  try {
    return work();
  } catch (error) {
    return { status: 3, error: 'Ismeretlen hiba' };
  }
}

self.onmessage = async (event) => {
  const { revision, text } = event.data;
  const depkeep = await depkeepReady;
  let start = performance.now();
  const verdict = attempt(() => depkeep.verdict(text));
  const done = verdict.status !== 0;
  self.postMessage({ ...verdict, phase: 'verdict', done, revision, milliseconds: performance.now() - start },
    verdict.report ? [verdict.report.buffer] : []);
  if (done) return;
  start = performance.now();
  const account = attempt(() => DepkeepRender.present(depkeep.account(text)));
  self.postMessage({ ...account, phase: 'account', done: true, revision, milliseconds: performance.now() - start });
};
