// The page's worker: answers each problem text with the module, off the
// page's thread, so that typing never waits. It runs after the module
// (createDepkeep) and the renderer (DepkeepRender) in the same script.
'use strict';

const depkeepReady = createDepkeep();

self.onmessage = async (event) => {
  const { revision, text } = event.data;
  let shown;
  const start = performance.now();
  try {
    const result = (await depkeepReady).answer(text);
    shown = DepkeepRender.present(result);
    if (result.report) shown.report = result.report;
  } catch (error) {
    // A failure of the module itself (out of memory, say), as the program
    // reports one it did not foresee.
    shown = { status: 3, error: 'Ismeretlen hiba' };
  }
  shown.revision = revision;
  shown.milliseconds = performance.now() - start;
  self.postMessage(shown, shown.report ? [shown.report.buffer] : []);
};
