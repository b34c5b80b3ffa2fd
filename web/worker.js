// The page's worker: answers each problem text with the module, off the
// page's thread, so that typing never waits. It runs after the module
// (createDepkeep) and the renderer (DepkeepRender) in the same script.
// Each text gets two messages: the verdict, the report and the warnings
// first, then (done) the certificates drawn for the page; a failure ends at
// the first. A long text's explanation and JSON document follow only when
// the page asks for them.
// The page cancels long work by ending the worker.
'use strict';

const depkeepReady = createDepkeep();

// A failure of the module itself (out of memory, say), reported as the
// program reports one it did not foresee, with what the module said.
function attempt(work) {
  try {
    return work();
  } catch (error) {
    return { status: 3, error: 'Ismeretlen hiba', cause: String(error && error.message || error) };
  }
}

// Explanations of texts up to this long come with the certificates; longer
// ones (megabytes to write) only when the page asks. So does the JSON
// document of a longer text: the worker keeps it, as copying megabytes to
// the page takes the page's thread a tenth of a second.
const EAGER_EXPLANATION = 50000;
let last = { revision: 0, text: '', json: null };

self.onmessage = async (event) => {
  const depkeep = await depkeepReady;
  if (event.data.type === 'explanation') {
    if (event.data.revision !== last.revision) return;
    const explained = attempt(() => depkeep.explanation(last.text));
    self.postMessage({ ...explained, phase: 'explanation', revision: last.revision });
    return;
  }
  if (event.data.type === 'json') {
    if (event.data.revision !== last.revision || last.json === null) return;
    self.postMessage({ status: 0, json: last.json, phase: 'json', revision: last.revision });
    return;
  }
  const { revision, text } = event.data;
  last = { revision, text, json: null };
  let start = performance.now();
  const verdict = attempt(() => depkeep.verdict(text));
  if (typeof verdict.warnings === 'string') verdict.warnings = JSON.parse(verdict.warnings);
  const done = verdict.status !== 0;
  self.postMessage({ ...verdict, phase: 'verdict', done, revision, milliseconds: performance.now() - start },
    verdict.report ? [verdict.report.buffer] : []);
  if (done) return;
  start = performance.now();
  const account = attempt(() => {
    const certificates = depkeep.certificates(text);
    if (certificates.status === 0 && text.length <= EAGER_EXPLANATION) {
      certificates.explanation = depkeep.explanation(text).explanation;
    }
    return DepkeepRender.present(certificates);
  });
  if (account.status === 0 && account.explanation === undefined) account.explanationLater = true;
  if (account.status === 0 && text.length > EAGER_EXPLANATION) {
    last.json = account.json;
    delete account.json;
    account.jsonLater = true;
  }
  self.postMessage({ ...account, phase: 'account', done: true, revision, milliseconds: performance.now() - start });
};
