// The page: keeps the answer live as the problem changes, through a worker
// built from the page's own inline text (so nothing is fetched, and the
// page works opened from disk), keeps the address a link to the problem,
// opens dropped and chosen files, and downloads the report.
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
  // Longer links than this are left out of the address (browsers refuse
  // addresses of a few megabytes); the address then holds no problem.
  const LINK_LIMIT = 1 << 20;
  // Links up to this long follow every key; longer ones wait for a pause.
  const QUICK_LINK = 1 << 15;
  const LINK_PAUSE_MS = 1000;
  // A worker busy this long while newer text waits is started afresh.
  const PATIENCE_MS = 1500;

  const $ = (id) => document.getElementById(id);
  const problem = $('problem');
  const answer = $('answer');
  const workerUrl = URL.createObjectURL(
    new Blob([$('worker-source').textContent], { type: 'text/javascript' }));

  let worker = null;
  let revision = 0;       // of the text area's contents
  let busySince = 0;      // when the worker got its current text; 0 when idle
  let busyRevision = 0;   // the revision of that text
  let waiting = null;     // the newest text not yet sent
  let patienceTimer = 0;
  let shownRevision = 0;  // of the verdict on the page
  let verdictMs = 0;
  let report = null;      // bytes of the report on the shown verdict
  let json = null;
  let explanation = null;

  function startWorker() {
    if (worker) worker.terminate();
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => received(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      received({ revision: busyRevision, status: 3, error: 'Ismeretlen hiba', done: true });
    };
    busySince = 0;
    clearTimeout(patienceTimer);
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
    worker.postMessage(job);
  }

  function sendWaiting() {
    if (!waiting) return;
    const next = waiting;
    waiting = null;
    send(next);
  }

  function ask() {
    revision += 1;
    if (answer.dataset.state !== 'busy') {
      answer.dataset.state = 'busy';
      $('status').textContent = 'Számolás…';
    }
    send({ revision, text: problem.value });
  }

  function received(message) {
    if (message.done) {
      busySince = 0;
      clearTimeout(patienceTimer);
      if (message.status === 3) startWorker();  // the module may be in pieces
      sendWaiting();
    }
    if (message.phase === 'account') showAccount(message);
    else showVerdict(message);
  }

  // The verdict and the report, or the program's message. An older answer
  // still replaces an even older one, so the page is never blank.
  function showVerdict(shown) {
    if (shown.revision < shownRevision) return;
    shownRevision = shown.revision;
    answer.dataset.revision = shown.revision;
    const current = shown.revision === revision;
    const failed = shown.status !== 0;
    verdictMs = shown.milliseconds || 0;
    answer.dataset.state = !current ? 'busy' : (failed ? 'error' : 'verdict');
    $('status').textContent = !current ? 'Számolás…' :
      (failed ? 'A program hibát jelez.' : `Ítélet: ${Math.round(verdictMs)} ms; a tanúsítványok készülnek…`);
    $('error').hidden = !failed;
    $('error').textContent = failed ? shown.error : '';
    $('verdict').textContent = failed ? '' : shown.verdict;
    $('verdict').className = failed ? '' : (shown.verdict.startsWith('nem') ? 'no' : 'yes');
    report = failed ? null : shown.report;
    $('download').disabled = !report;
    drawGutter(failed && current ? errorLine(shown.error) : 0);
    if (failed) {
      showDetails({ summary: 'Nincs jelentés: a program ezzel a hibával áll le.' });
    } else {
      $('details').classList.add('stale');  // until the certificates of this text arrive
    }
  }

  // The certificates of the verdict on the page.
  function showAccount(shown) {
    if (shown.revision !== shownRevision) return;
    const current = shown.revision === revision;
    answer.dataset.state = current ? 'ready' : 'busy';
    $('status').textContent = current ?
      `Kész: ítélet ${Math.round(verdictMs)} ms, tanúsítványok ${Math.round(shown.milliseconds)} ms.` :
      'Számolás…';
    if (shown.status !== 0) showDetails({ summary: `A tanúsítványok nem készültek el: ${shown.error}` });
    else showDetails(shown);
  }

  // Explanations longer than this start folded, and enter the page only
  // when unfolded: megabytes of text in the page take the browser seconds.
  const UNFOLDED_EXPLANATION = 200000;
  let foldedExplanation = null;

  function showDetails(shown) {
    $('details').classList.remove('stale');
    $('summary').textContent = shown.summary || '';
    $('lost').innerHTML = shown.lost || '';
    $('derivations').innerHTML = shown.derivations || '';
    $('lossless').innerHTML = shown.lossless || '';
    explanation = shown.explanation || null;
    json = shown.json || null;
    const size = explanation ? explanation.length : 0;
    const folded = size > UNFOLDED_EXPLANATION;
    $('explanation-box').open = !folded;
    $('explanation-size').textContent = folded ?
      ` (${(size / 1e6).toFixed(1)} millió karakter: nyisd ki, vagy töltsd le)` : '';
    $('explanation').textContent = folded ? '' : explanation || '';
    foldedExplanation = folded ? explanation : null;
    $('download-json').disabled = !json;
    $('download-explanation').disabled = !explanation;
  }

  // The line a message names ("a(z) N. sorban"), or 0.
  function errorLine(message) {
    const found = /a\(z\) (\d+)\. sorban/.exec(message);
    return found ? Number(found[1]) : 0;
  }

  // The line numbers beside the text area, plain text but for the marked
  // line, so that long problems cost little to number.
  let gutterLines = 0;
  let gutterMark = 0;
  function drawGutter(mark = gutterMark) {
    let lines = 1;
    for (let at = problem.value.indexOf('\n'); at !== -1; at = problem.value.indexOf('\n', at + 1)) ++lines;
    if (lines === gutterLines && mark === gutterMark) return;
    gutterLines = lines;
    gutterMark = mark;
    const numbers = (from, to) => {
      let text = '';
      for (let i = from; i <= to; ++i) text += `${i}\n`;
      return text;
    };
    const gutter = $('gutter');
    if (mark >= 1 && mark <= lines) {
      gutter.textContent = numbers(1, mark - 1);
      const marked = document.createElement('mark');
      marked.textContent = `${mark}`;
      gutter.append(marked, `\n${numbers(mark + 1, lines)}`);
    } else {
      gutter.textContent = numbers(1, lines);
    }
  }

  // Selects line `line` of the text area and scrolls to it.
  function goToLine(line) {
    const lines = problem.value.split('\n');
    let start = 0;
    for (let i = 0; i < line - 1 && i < lines.length; ++i) start += lines[i].length + 1;
    problem.focus();
    problem.setSelectionRange(start, start + (lines[line - 1] || '').length);
    const lineHeight = problem.scrollHeight / Math.max(lines.length, 1);
    problem.scrollTop = Math.max(0, (line - 3) * lineHeight);
  }

  // Keeps the address a link to the problem. A long address costs the
  // browser a good fraction of a second to set, so long problems update it
  // when typing pauses, not on every key.
  let linkTimer = 0;
  function keepLink() {
    clearTimeout(linkTimer);
    const encoded = encodeURIComponent(problem.value);
    const link = encoded.length <= LINK_LIMIT ? `#problem=${encoded}` : location.pathname;
    const setLink = () => {
      try {
        history.replaceState(null, '', link);
      } catch (error) {
        // An address the browser refuses: the page works on without a link.
      }
    };
    if (encoded.length <= QUICK_LINK) setLink();
    else linkTimer = setTimeout(setLink, LINK_PAUSE_MS);
  }

  function linkedProblem() {
    const prefix = '#problem=';
    if (!location.hash.startsWith(prefix)) return null;
    const encoded = location.hash.slice(prefix.length);
    try {
      return decodeURIComponent(encoded);
    } catch (error) {
      return encoded;  // not percent-encoding: taken as it stands
    }
  }

  function load(text) {
    problem.value = text;
    changed();
  }

  function changed() {
    ask();
    drawGutter();
    keepLink();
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
    load(text);
  }

  const examples = $('examples');
  examples.add(new Option('Válassz…', ''));
  EXAMPLES.forEach(([title], i) => examples.add(new Option(title, String(i))));
  examples.addEventListener('change', () => {
    if (examples.value !== '') load(EXAMPLES[Number(examples.value)][1]);
  });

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
    if (!$('explanation-box').open || foldedExplanation === null) return;
    $('explanation').textContent = foldedExplanation;
    foldedExplanation = null;
  });
  problem.addEventListener('input', changed);
  problem.addEventListener('scroll', () => { $('gutter').scrollTop = problem.scrollTop; });
  window.addEventListener('hashchange', () => {
    const text = linkedProblem();
    if (text !== null && text !== problem.value) load(text);
  });
  answer.addEventListener('click', (event) => {
    const link = event.target.closest('a.line');
    if (!link) return;
    event.preventDefault();
    goToLine(Number(link.dataset.line));
  });
  $('download').addEventListener('click', () => {
    if (report) download(report, 'jelentes.txt', 'application/octet-stream');
  });
  $('download-json').addEventListener('click', () => {
    if (json) download(json, 'depkeep.json', 'application/json');
  });
  $('download-explanation').addEventListener('click', () => {
    if (explanation) download(explanation, 'magyarazat.txt', 'text/plain;charset=utf-8');
  });

  startWorker();
  const linked = linkedProblem();
  load(linked !== null ? linked : EXAMPLES[0][1]);
})();
