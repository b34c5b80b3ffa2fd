// The page: keeps the answer live as the problem changes, through a worker
// built from the page's own inline text (so nothing is fetched, and the
// page works opened from disk). While a line is half typed the last answer
// stays, marked out of date; long work shows its progress and can be
// cancelled. What brings text in (examples, files, designs, the address)
// is DepkeepLoading's; the answer's files are DepkeepDownloads'.
(function () {
  'use strict';

  // A line that stays wrong this long after the last key shows its error.
  const ERROR_PAUSE_MS = 1200;
  // Work that takes longer than this shows its progress and a cancel button.
  const PROGRESS_AFTER_MS = 500;
  // A worker busy this long while newer text waits is started afresh.
  const PATIENCE_MS = 1500;

  const $ = (id) => document.getElementById(id);
  const problem = $('problem');
  const answers = $('answers');
  const answer = $('answer');
  const workerUrl = URL.createObjectURL(
    new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

  let worker = null;
  let revision = 0;       // of the text area's contents
  let busySince = 0;      // when the worker got its current text; 0 when idle
  let busyRevision = 0;   // the revision of that text
  let busyPhase = '';     // 'verdict', then 'account'
  let waiting = null;     // the newest text not yet sent
  let patienceTimer = 0;
  let progressTimer = 0;
  let errorTimer = 0;
  let lastInput = 0;      // when the text last changed
  let shownRevision = 0;  // of the verdict on the page
  let verdictMs = 0;
  let accountMs = 0;
  let designPending = false;  // the certificates on the page wait for their design account
  let shownText = '';     // the text of the verdict on the page
  let shownVerdict = '';
  let designProblems = null;
  let warningLines = new Map();

  function setState(state) {
    answers.dataset.state = state;
    answer.dataset.state = state;
  }

  function startWorker() {
    if (worker) worker.terminate();
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => received(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      received({ revision: busyRevision, status: 3, error: 'Ismeretlen hiba', done: true, phase: busyPhase });
    };
    busySince = 0;
    clearTimeout(patienceTimer);
    stopProgress();
  }

  function send(job) {
    if (busySince) {
      waiting = job;
      clearTimeout(patienceTimer);
      patienceTimer = setTimeout(() => {
        startWorker();  // it is still on an older text: drop that work
        sendWaiting();
      }, Math.max(0, busySince + PATIENCE_MS - performance.now()));
      return;
    }
    busySince = performance.now();
    busyRevision = job.revision;
    busyPhase = 'verdict';
    worker.postMessage(job);
    startProgress();
  }

  function sendWaiting() {
    if (!waiting) return;
    const next = waiting;
    waiting = null;
    send(next);
  }

  // Progress: after half a second of work, the time so far and a cancel
  // button.
  function startProgress() {
    clearInterval(progressTimer);
    progressTimer = setInterval(() => {
      if (!busySince) return stopProgress();
      const elapsed = performance.now() - busySince;
      if (elapsed < PROGRESS_AFTER_MS) return;
      $('cancel').hidden = false;
      const what = { account: 'Az ítélet kész; a részletek készülnek',
        design: 'A részletek készek; a tervezés készül' }[busyPhase] || 'Számolás';
      $('status').textContent = `${what}… ${(elapsed / 1000).toFixed(1).replace('.', ',')} s`;
    }, 100);
  }

  function stopProgress() {
    clearInterval(progressTimer);
    progressTimer = 0;
    $('cancel').hidden = true;
  }

  function cancel() {
    waiting = null;
    startWorker();
    $('status').textContent = 'Megszakítva: a részletek nem készültek el.';
    if ($('lossless-verdict').textContent === 'számolás…') showLossless(null, 'megszakítva');
    if (designPending) showDesignNote('Megszakítva: nem készült el.');
    $('details').classList.remove('stale');
    setState(shownRevision === revision ? 'cancelled' : 'stale');
  }

  function ask() {
    revision += 1;
    lastInput = performance.now();
    clearTimeout(errorTimer);
    if (problem.value.trim() === '') {
      showEmpty();
      return;
    }
    $('format').hidden = true;
    if (answers.dataset.state !== 'empty') markStale();
    else setState('busy');
    send({ revision, text: problem.value });
  }

  function markStale() {
    setState('busy');
    answers.classList.add('stale');
    $('details').classList.add('stale');
  }

  function received(message) {
    if (message.done) {
      busySince = 0;
      clearTimeout(patienceTimer);
      stopProgress();
      if (message.status === 3) startWorker();  // the module may be in pieces
      sendWaiting();
    } else if (message.phase === 'verdict') {
      busyPhase = 'account';
    } else if (message.phase === 'account') {
      busyPhase = 'design';
    }
    if (message.phase === 'account') showAccount(message);
    else if (message.phase === 'design') showDesign(message);
    else if (message.phase === 'explanation') files.gotExplanation(message);
    else if (message.phase === 'json') files.gotJson(message);
    else showVerdict(message);
  }

  // An empty text area: the format and an example, and no verdict.
  function showEmpty() {
    waiting = null;
    if (busySince) startWorker();
    shownRevision = revision;
    setState('empty');
    answers.classList.remove('stale');
    $('format').hidden = false;
    $('error').hidden = true;
    $('verdict').textContent = '—';
    $('verdict').className = 'pending';
    showLossless(null, '—');
    $('status').textContent = 'Írj be egy feladatot, vagy tölts be egy példát.';
    files.showReport(null, '');
    showWarnings([]);
    drawGutter({ marks: new Map() });
    showDetails({ summary: '' });
  }

  // The verdict, the report and the warnings. A failure on the current text
  // keeps the last answer, marked out of date, until typing pauses.
  function showVerdict(shown) {
    if (shown.revision < shownRevision || shown.revision !== revision) return;
    const failed = shown.status !== 0;
    if (failed) {
      pendingError(shown);
      return;
    }
    shownRevision = shown.revision;
    answers.dataset.revision = shown.revision;
    answer.dataset.revision = shown.revision;
    answers.classList.remove('stale');
    $('error').hidden = true;
    verdictMs = shown.milliseconds || 0;
    setState('verdict');
    $('status').textContent = `Ítélet: ${Math.round(verdictMs)} ms; a részletek készülnek…`;
    shownVerdict = shown.verdict;
    shownText = problem.value;
    $('verdict').textContent = shown.verdict;
    $('verdict').className = shown.verdict.startsWith('nem') ? 'no' : 'yes';
    showLossless(null, 'számolás…');
    files.showReport(shown.report, shown.verdict);
    showWarnings(shown.warnings || []);
    drawGutter({ warnings: true });
    $('details').classList.add('stale');  // until the certificates of this text arrive
  }

  // The program's message for the current text: the line is marked at
  // once, the message shown only when the text stays so after a pause.
  function pendingError(shown) {
    const line = errorLine(shown.error);
    if (shownRevision !== 0 && answers.dataset.state !== 'empty' && answers.dataset.state !== 'error') {
      answers.classList.add('stale');
      // In the status line's place, so that nothing below moves.
      $('status').textContent = line ?
        `Ez a válasz egy korábbi szövegé: a(z) ${line}. sor még nem teljes.` :
        'Ez a válasz egy korábbi szövegé.';
      setState('stale');
    }
    drawGutter({ pending: line });
    clearTimeout(errorTimer);
    errorTimer = setTimeout(() => {
      if (shown.revision === revision) showError(shown);
    }, Math.max(0, lastInput + ERROR_PAUSE_MS - performance.now()));
  }

  function showError(shown) {
    shownRevision = shown.revision;
    answers.dataset.revision = shown.revision;
    answer.dataset.revision = shown.revision;
    setState('error');
    answers.classList.remove('stale');
    $('verdict').textContent = '—';
    $('verdict').className = 'pending';
    showLossless(null, '—');
    $('error').hidden = false;
    $('error-text').textContent = plainError(shown.error);
    $('error-program').textContent = shown.error;
    $('status').textContent = 'A feladat szövege hibás, ezért nincs válasz.';
    files.showReport(null, '');
    showWarnings([]);
    drawGutter({ error: errorLine(shown.error) });
    showDetails({ summary: 'Nincs jelentés: a program ezzel a hibával áll le.' });
    announce(plainError(shown.error));
  }

  // The certificates of the verdict on the page.
  function showAccount(shown) {
    if (shown.revision !== shownRevision || answers.dataset.state === 'error') return;
    const current = shown.revision === revision;
    if (shown.status !== 0) {
      const memory = /memory|alloc|Aborted/i.test(shown.cause || '');
      $('status').textContent = memory ?
        'Az ítélet kész, a részletek nem: a böngésző memóriája nem volt elég hozzájuk.' :
        'Az ítélet kész, a részletek nem: a számolás váratlanul leállt.';
      showLossless(null, 'nem készült el');
      showDetails({ summary: $('status').textContent });
      setState(current ? 'ready' : 'stale');
      announce(`Függőségek megőrzése: ${shownVerdict}.`);
      return;
    }
    setState(current ? (shown.designLater ? 'certificates' : 'ready') : 'stale');
    accountMs = shown.milliseconds;
    if (current) {
      $('status').textContent = shown.designLater ?
        `Ítélet ${Math.round(verdictMs)} ms, részletek ${Math.round(accountMs)} ms; a tervezés készül…` :
        `Kész: ítélet ${Math.round(verdictMs)} ms, részletek ${Math.round(accountMs)} ms.`;
    }
    showLossless(shown.losslessAnswer);
    showDetails(shown);
    if (shown.designLater) showDesignNote('Készül…');
    if (current) {
      const lossless = shown.losslessAnswer === null ? '' :
        ` Összekapcsolás: ${shown.losslessAnswer ? 'veszteségmentes' : 'nem veszteségmentes'}.`;
      announce(`Függőségek megőrzése: ${shownVerdict}.${lossless}`);
    }
  }

  // The design account of the certificates on the page, made after them.
  function showDesign(shown) {
    if (shown.revision !== shownRevision || !designPending) return;
    const current = shown.revision === revision;
    designPending = false;
    setState(current ? 'ready' : 'stale');
    if (shown.status !== 0) {
      const memory = /memory|alloc|Aborted/i.test(shown.cause || '');
      showDesignNote(memory ? 'Nem készült el: a böngésző memóriája nem volt elég hozzá.' :
        'Nem készült el: a számolás váratlanul leállt.');
      return;
    }
    $('design').innerHTML = shown.design || '';
    $('design').hidden = !shown.design;
    designProblems = shown.designProblems || null;
    if (current) {
      $('status').textContent = `Kész: ítélet ${Math.round(verdictMs)} ms, részletek ` +
        `${Math.round(accountMs)} ms, tervezés ${Math.round(shown.milliseconds)} ms.`;
    }
  }

  function showDesignNote(text) {
    $('design').innerHTML = '<h3>Tervezés: kulcsok és normálformák</h3><p></p>';
    $('design').querySelector('p').textContent = text;
    $('design').hidden = false;
  }

  function showLossless(lossless, text) {
    const shown = $('lossless-verdict');
    if (lossless === true || lossless === false) {
      shown.textContent = lossless ? 'veszteségmentes' : 'nem veszteségmentes';
      shown.className = lossless ? 'yes' : 'no';
    } else {
      shown.textContent = text || '—';
      shown.className = 'pending';
    }
  }

  let lastAnnounced = '';
  function announce(text) {
    if (text === lastAnnounced) return;
    lastAnnounced = text;
    $('announce').textContent = text;
  }

  function showWarnings(warnings) {
    warningLines = new Map();
    const list = $('warning-list');
    list.textContent = '';
    for (const warning of warnings) {
      warningLines.set(warning.line, 'warn');
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = '#';
      link.className = 'line';
      link.dataset.line = warning.line;
      link.textContent = `${warning.line}. sor`;
      item.append(link, `: ${warning.text}`);
      list.append(item);
    }
    $('warnings').hidden = warnings.length === 0;
  }

  function showDetails(shown) {
    $('details').classList.remove('stale');
    $('summary').textContent = shown.summary || '';
    $('lost').innerHTML = shown.lost || '';
    $('derivations').innerHTML = shown.derivations || '';
    $('lossless').innerHTML = shown.lossless || '';
    $('design').innerHTML = shown.design || '';
    $('design').hidden = !shown.design;
    designProblems = shown.designProblems || null;
    designPending = Boolean(shown.designLater);
    files.showFiles(shown);
  }

  // The line a message names ("a(z) N. sorban"), or 0.
  function errorLine(message) {
    const found = /a\(z\) (\d+)\. sorban/.exec(message || '');
    return found ? Number(found[1]) : 0;
  }

  // The program's message in the page's words.
  function plainError(message) {
    const missing = /^(?:Hiba tortent: \n)?Hianyzo "->" a\(z\) (\d+)\. sorban: (.*)$/s.exec(message || '');
    if (missing) {
      return `A(z) ${missing[1]}. sorból hiányzik a „->”: „${missing[2]}”. A függőségek sorai így ` +
        'néznek ki: A, B -> C. Ha ez a sor séma, az üres sor előtt a helye.';
    }
    if (/Ismeretlen hiba/.test(message || '')) return 'A számolás váratlanul leállt.';
    return message;
  }

  // The marks beside the text area: warnings, and a half-typed or wrong line.
  const drawMarks = DepkeepEditor.gutterOf($('gutter'), problem);
  let gutterMarks = new Map();
  function drawGutter({ warnings = false, pending = 0, error = 0, marks = null } = {}) {
    if (marks) gutterMarks = marks;
    else if (warnings || pending || error) {
      gutterMarks = new Map(warningLines);
      if (pending) gutterMarks.set(pending, 'pending');
      if (error) gutterMarks.set(error, 'error');
    }
    drawMarks(gutterMarks);
  }

  // Puts `text` in the text area without touching the address.
  function load(text) {
    problem.value = text;
    changed();
  }

  function changed() {
    ask();
    drawGutter();
    if (!loader.loading()) loader.keepLink();
  }

  const files = DepkeepDownloads.attach({
    ask: (message) => worker.postMessage(message), shownRevision: () => shownRevision });
  const loader = DepkeepLoading.attach({
    problem, load, shownText: () => shownText, designProblems: () => designProblems });
  $('cancel').addEventListener('click', cancel);
  problem.addEventListener('input', changed);
  window.addEventListener('hashchange', async () => {
    const text = await DepkeepAddress.linkedProblem();
    if (text !== null && text !== problem.value) load(text);
  });
  document.addEventListener('click', (event) => {
    const link = event.target.closest('a.line');
    if (!link) return;
    event.preventDefault();
    DepkeepEditor.goToLine(problem, Number(link.dataset.line));
  });
  startWorker();
  DepkeepAddress.linkedProblem().then((linked) => load(linked !== null ? linked : ''));
})();
