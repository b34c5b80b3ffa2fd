// The page's worker: answers each problem text with the module, off the
// page's thread, so that typing never waits. It runs after the module
// (createDepkeep) and the renderer (DepkeepRender) in the same script.
// Each text gets two messages: the verdict, the report and the warnings
// first, then (done) the certificates drawn for the page; a long text gets
// its design account in a third. A failure ends at the message it stops.
// A long text's explanation and JSON document follow only when the page
// asks for them.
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

// Texts up to this long get their whole account at once. A longer one gets
// its certificates first and then its design account, which on large
// problems takes as long as the rest; its explanation and its JSON
// document (megabytes to write, and copying them to the page takes the
// page's thread a tenth of a second) only when the page asks.
const EAGER_EXPLANATION = 50000;
let last = { revision: 0, text: '' };

self.onmessage = async (event) => {
  const depkeep = await depkeepReady;
  if (event.data.type === 'explanation' || event.data.type === 'json') {
    if (event.data.revision !== last.revision) return;
    const answer = attempt(() => (event.data.type === 'json' ?
      depkeep.certificates(last.text) : depkeep.explanation(last.text)));
    const { status, error, cause } = answer;
    self.postMessage({ status, error, cause, [event.data.type]: answer[event.data.type],
      phase: event.data.type, revision: last.revision });
    return;
  }
  const { revision, text } = event.data;
  last = { revision, text };
  let start = performance.now();
  const verdict = attempt(() => depkeep.verdict(text));
  if (typeof verdict.warnings === 'string') verdict.warnings = JSON.parse(verdict.warnings);
  let done = verdict.status !== 0;
  self.postMessage({ ...verdict, phase: 'verdict', done, revision, milliseconds: performance.now() - start },
    verdict.report ? [verdict.report.buffer] : []);
  if (done) return;
  start = performance.now();
  const large = text.length > EAGER_EXPLANATION;
  let schemas = null;
  const account = attempt(() => {
    if (!large) {
      const certificates = depkeep.certificates(text);
      if (certificates.status === 0) certificates.explanation = depkeep.explanation(text).explanation;
      return DepkeepRender.present(certificates);
    }
    const certificates = depkeep.certificatesBeforeDesign(text);
    schemas = certificates.schemas;
    return DepkeepRender.present(certificates, { design: false });
  });
  done = account.status !== 0 || !large;
  if (account.status === 0 && large) {
    delete account.json;
    account.explanationLater = true;
    account.jsonLater = true;
    account.designLater = true;
  }
  self.postMessage({ ...account, phase: 'account', done, revision, milliseconds: performance.now() - start });
  if (done) return;
  start = performance.now();
  const designed = attempt(() => DepkeepRender.presentDesign(depkeep.design(text), schemas));
  self.postMessage({ ...designed, phase: 'design', done: true, revision, milliseconds: performance.now() - start });
};
