// The page: keeps the answer live as the problem changes, through a worker
// built from the page's own inline text (so nothing is fetched, and the
// page works opened from disk). While a line is half typed the last answer
// stays, marked out of date; long work shows its progress and can be
// cancelled. The address follows what the user typed (long problems get a
// compressed link on request), examples replace the text undoably, and the
// report downloads as the program writes it or as UTF-8 text.
(function () {
  'use strict';

  const EXAMPLES = [
    ['Körbe érő függőségek', '(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n'],
    ['Elveszett függőség', '(A, B)\n(A, C)\n\nA -> B\nB -> C\n'],
    ['Idézett nevek', "(id, 'first name', dept)\n(dept, 'dept head')\n\n" +
      "id -> 'first name', dept\ndept -> 'dept head'\nid -> 'dept head'\n"],
    ['Lánc három sémán', '(A, B)\n(B, C)\n(C, D)\n\nA -> B\nB -> C\nC -> D\n'],
    ['Függőségőrző, de veszteséges', '(A, B)\n(C, D)\n\nA -> B\nC -> D\n'],
    ['Veszteséges: az ellenpélda tabló', '(A, B)\n(B, C)\n\nA -> C\n'],
    ['Név csak függőségben', '(A, B)\n(A, C)\n\nA -> X\nX -> B\n'],
  ];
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
  let report = null;      // bytes of the report on the shown verdict
  let json = null;
  let explanation = null;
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
    else if (message.phase === 'explanation') gotExplanation(message);
    else if (message.phase === 'json') gotJson(message);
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
    report = null;
    showWarnings([]);
    drawGutter({ marks: new Map() });
    showDetails({ summary: '' });
    enableDownloads();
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
    report = shown.report;
    showWarnings(shown.warnings || []);
    drawGutter({ warnings: true });
    $('details').classList.add('stale');  // until the certificates of this text arrive
    enableDownloads();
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
    report = null;
    showWarnings([]);
    drawGutter({ error: errorLine(shown.error) });
    showDetails({ summary: 'Nincs jelentés: a program ezzel a hibával áll le.' });
    enableDownloads();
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

  // Explanations longer than this start folded, and enter the page only
  // when unfolded: megabytes of text in the page take the browser seconds.
  const UNFOLDED_EXPLANATION = 200000;
  let foldedExplanation = null;

  let explanationLater = false;  // the worker writes it when asked
  let explanationWanted = '';    // 'show' or 'download', while asked for

  function requestExplanation(purpose) {
    explanationWanted = purpose;
    $('explanation-size').textContent = ' (készül…)';
    worker.postMessage({ type: 'explanation', revision: shownRevision });
  }

  function gotExplanation(message) {
    if (message.revision !== shownRevision || !explanationLater) return;
    if (message.status !== 0) {
      $('explanation-size').textContent = ' (nem készült el)';
      return;
    }
    explanation = message.explanation;
    explanationLater = false;
    $('explanation-size').textContent =
      ` (${(explanation.length / 1e6).toFixed(1).replace('.', ',')} millió karakter)`;
    if (explanationWanted === 'download') download(explanation, 'magyarazat.txt', 'text/plain;charset=utf-8');
    if ($('explanation-box').open) $('explanation').textContent = explanation;
    else foldedExplanation = explanation;
    explanationWanted = '';
    enableDownloads();
  }

  let jsonLater = false;  // the worker keeps it until asked

  function gotJson(message) {
    if (message.revision !== shownRevision || !jsonLater || message.status !== 0) return;
    json = message.json;
    jsonLater = false;
    download(json, 'depkeep.json', 'application/json');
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
    explanation = shown.explanation || null;
    json = shown.json || null;
    jsonLater = Boolean(shown.jsonLater);
    const size = explanation ? explanation.length : 0;
    const folded = size > UNFOLDED_EXPLANATION;
    $('explanation-box').open = !folded;
    $('explanation-size').textContent = folded ?
      ` (${(size / 1e6).toFixed(1).replace('.', ',')} millió karakter: nyisd ki, vagy töltsd le)` : '';
    $('explanation').textContent = folded ? '' : explanation || '';
    foldedExplanation = folded ? explanation : null;
    explanationLater = Boolean(shown.explanationLater);
    if (explanationLater) {
      $('explanation-box').open = false;
      $('explanation-size').textContent = ' (hosszú: nyisd ki, vagy töltsd le)';
    }
    enableDownloads();
  }

  function enableDownloads() {
    $('download').disabled = !report;
    $('download-text').disabled = !report;
    $('download-json').disabled = !json && !jsonLater;
    $('download-explanation').disabled = !explanation && !explanationLater;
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

  // The address: a short problem percent-encoded after "#problem=", kept
  // up to date on every change the user makes; a long one only on request,
  // compressed after "#z=".
  function keepLink() {
    const link = DepkeepAddress.quickLink(problem.value);
    if (link !== null) {
      DepkeepAddress.setAddress(link);
      $('share-note').textContent = '';
    } else if (location.hash) {
      DepkeepAddress.setAddress(location.pathname + location.search);  // no longer this text
      $('share-note').textContent = 'Hosszú feladat: a hivatkozást a gomb készíti el.';
    }
  }

  async function share() {
    const link = await DepkeepAddress.link(problem.value);
    DepkeepAddress.setAddress(link);
    const kb = Math.round(link.length / 1024);
    $('share-note').textContent = `A címsorban a hivatkozás (${kb ? `${kb} KB` : `${link.length} karakter`}).`;
    try {
      await navigator.clipboard.writeText(location.href);
      $('share-note').textContent += ' A vágólapra is került.';
    } catch (error) {
      // No clipboard here (a file opened from disk): the address holds it.
    }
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

  // Replaces the text area's contents as an edit the browser can undo
  // (Ctrl+Z), and offers to bring the old text back. The address is left
  // alone: it follows only what the user typed.
  let loading = false;
  function replaceUndoably(text, what) {
    const before = problem.value;
    if (before === text) return;
    loading = true;
    try {
      problem.focus();
      problem.select();
      if (!document.execCommand('insertText', false, text) || problem.value !== text) load(text);
    } finally {
      loading = false;
    }
    problem.setSelectionRange(0, 0);
    problem.scrollTop = 0;
    if (before.trim() === '' || EXAMPLES.some(([, example]) => example === before)) {
      $('undo-note').hidden = true;
      return;
    }
    $('undo-text').textContent = `${what} a korábbi szöveg helyére került.`;
    $('undo-note').hidden = false;
    undoText = before;
  }

  let undoText = null;
  function undo() {
    if (undoText === null) return;
    const text = undoText;
    undoText = null;
    replaceUndoably(text, 'A korábbi szöveg');
    $('undo-note').hidden = true;
    keepLink();
  }

  function changed() {
    ask();
    drawGutter();
    if (!loading) keepLink();
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The report for reading: the echoed problem (UTF-8, as the page saved
  // it) and the verdict in UTF-8 too, where the program writes ISO 8859-2.
  function reportText() {
    const end = report.lastIndexOf(10) + 1;
    return new TextDecoder().decode(report.subarray(0, end)) + shownVerdict + '\n';
  }

  // A file in UTF-8 as it stands; anything else is read as ISO 8859-2, the
  // report's encoding.
  async function openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (error) {
      text = new TextDecoder('iso-8859-2').decode(bytes);
    }
    replaceUndoably(text, `A(z) ${file.name} fájl`);
    keepLink();
  }

  const examples = $('examples');
  EXAMPLES.forEach(([title], i) => examples.add(new Option(title, String(i))));
  $('load-example').addEventListener('click', () => {
    const [title, text] = EXAMPLES[Number(examples.value)];
    replaceUndoably(text, `A(z) „${title}” példa`);
  });
  // The sample shown beside the format.
  $('format-example').addEventListener('click', () =>
    replaceUndoably('(A, B)\n(B, C)\n\nA -> B\nB -> C\n', 'A példa'));
  $('undo').addEventListener('click', undo);
  $('cancel').addEventListener('click', cancel);
  $('share').addEventListener('click', share);

  $('open').addEventListener('click', () => $('file').click());
  $('file').addEventListener('change', () => {
    if ($('file').files.length) openFile($('file').files[0]);
    $('file').value = '';
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('dropping');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('dropping'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('dropping');
    if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });

  $('explanation-box').addEventListener('toggle', () => {
    if (!$('explanation-box').open) return;
    if (explanationLater && !explanationWanted) requestExplanation('show');
    if (foldedExplanation === null) return;
    $('explanation').textContent = foldedExplanation;
    foldedExplanation = null;
  });
  problem.addEventListener('input', changed);
  window.addEventListener('hashchange', async () => {
    const text = await DepkeepAddress.linkedProblem();
    if (text !== null && text !== problem.value) load(text);
  });
  document.addEventListener('click', (event) => {
    const link = event.target.closest('a.line');
    if (link) {
      event.preventDefault();
      DepkeepEditor.goToLine(problem, Number(link.dataset.line));
      return;
    }
    const button = event.target.closest('button.load-design');
    if (button && designProblems && designProblems[button.dataset.design]) {
      // The suggested schemas over the same dependencies; the repair's
      // schemas go after the given ones, which they complete.
      const lines = shownText.split('\n');
      const blank = lines.findIndex((line) => line === '' || line === '\r');  // the first empty line
      const given = blank === -1 ? lines : lines.slice(0, blank);
      const dependencies = blank === -1 ? '' : lines.slice(blank + 1).join('\n');
      const schemas = designProblems[button.dataset.design];
      const chosen = button.dataset.design === 'repair' ? [...given, ...schemas] : schemas;
      replaceUndoably(`${chosen.join('\n')}\n\n${dependencies}`, 'A javasolt felbontás');
    }
  });
  $('download').addEventListener('click', () => {
    if (report) download(report, 'jelentes.txt', 'application/octet-stream');
  });
  $('download-text').addEventListener('click', () => {
    if (report) download(reportText(), 'jelentes-utf8.txt', 'text/plain;charset=utf-8');
  });
  $('download-json').addEventListener('click', () => {
    if (json) download(json, 'depkeep.json', 'application/json');
    else if (jsonLater) worker.postMessage({ type: 'json', revision: shownRevision });
  });
  $('download-explanation').addEventListener('click', () => {
    if (explanation) download(explanation, 'magyarazat.txt', 'text/plain;charset=utf-8');
    else if (explanationLater) requestExplanation('download');
  });

  startWorker();
  DepkeepAddress.linkedProblem().then((linked) => load(linked !== null ? linked : ''));
})();
