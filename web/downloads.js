// The answer's files for the page's script (DepkeepDownloads): the report,
// as the program writes it or as UTF-8 text, the JSON document and the
// explanation. A long explanation starts folded; a long problem's JSON
// document and explanation stay in the worker until asked for.
(function (root) {
  'use strict';

  // Explanations longer than this start folded, and enter the page only
  // when unfolded: megabytes of text in the page take the browser seconds.
  const UNFOLDED_EXPLANATION = 200000;

  // Saves `bytes`, a string or a typed array, as the file `name`.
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

  function millions(size) {
    return (size / 1e6).toFixed(1).replace('.', ',');
  }

  // Wires the download buttons and the explanation's fold. `ask(message)`
  // sends the worker a request; `shownRevision()` is the revision of the
  // answer on the page, whose files these are.
  function attach({ ask, shownRevision }) {
    const $ = (id) => document.getElementById(id);
    let report = null;  // bytes of the report on the shown verdict
    let verdict = '';
    let json = null;
    let jsonLater = false;  // the worker keeps it until asked
    let explanation = null;
    let explanationLater = false;  // the worker writes it when asked
    let explanationWanted = '';    // 'show' or 'download', while asked for
    let foldedExplanation = null;

    function enable() {
      $('download').disabled = !report;
      $('download-text').disabled = !report;
      $('download-json').disabled = !json && !jsonLater;
      $('download-explanation').disabled = !explanation && !explanationLater;
    }

    // The report for reading: the echoed problem (UTF-8, as the page saved
    // it) and the verdict in UTF-8 too, where the program writes ISO 8859-2.
    function reportText() {
      const end = report.lastIndexOf(10) + 1;
      return new TextDecoder().decode(report.subarray(0, end)) + verdict + '\n';
    }

    function requestExplanation(purpose) {
      explanationWanted = purpose;
      $('explanation-size').textContent = ' (készül…)';
      ask({ type: 'explanation', revision: shownRevision() });
    }

    // The report of the verdict on the page and the verdict's words, or null.
    function showReport(bytes, words) {
      report = bytes;
      verdict = words;
      enable();
    }

    // The JSON document and the explanation of an account, either of them
    // perhaps left in the worker (`jsonLater`, `explanationLater`).
    function showFiles(shown) {
      explanation = shown.explanation || null;
      json = shown.json || null;
      jsonLater = Boolean(shown.jsonLater);
      const size = explanation ? explanation.length : 0;
      const folded = size > UNFOLDED_EXPLANATION;
      $('explanation-box').open = !folded;
      $('explanation-size').textContent = folded ?
        ` (${millions(size)} millió karakter: nyisd ki, vagy töltsd le)` : '';
      $('explanation').textContent = folded ? '' : explanation || '';
      foldedExplanation = folded ? explanation : null;
      explanationLater = Boolean(shown.explanationLater);
      if (explanationLater) {
        $('explanation-box').open = false;
        $('explanation-size').textContent = ' (hosszú: nyisd ki, vagy töltsd le)';
      }
      enable();
    }

    function gotExplanation(message) {
      if (message.revision !== shownRevision() || !explanationLater) return;
      if (message.status !== 0) {
        $('explanation-size').textContent = ' (nem készült el)';
        return;
      }
      explanation = message.explanation;
      explanationLater = false;
      $('explanation-size').textContent = ` (${millions(explanation.length)} millió karakter)`;
      if (explanationWanted === 'download') download(explanation, 'magyarazat.txt', 'text/plain;charset=utf-8');
      if ($('explanation-box').open) $('explanation').textContent = explanation;
      else foldedExplanation = explanation;
      explanationWanted = '';
      enable();
    }

    function gotJson(message) {
      if (message.revision !== shownRevision() || !jsonLater || message.status !== 0) return;
      json = message.json;
      jsonLater = false;
      download(json, 'depkeep.json', 'application/json');
    }

    $('explanation-box').addEventListener('toggle', () => {
      if (!$('explanation-box').open) return;
      if (explanationLater && !explanationWanted) requestExplanation('show');
      if (foldedExplanation === null) return;
      $('explanation').textContent = foldedExplanation;
      foldedExplanation = null;
    });
    $('download').addEventListener('click', () => {
      if (report) download(report, 'jelentes.txt', 'application/octet-stream');
    });
    $('download-text').addEventListener('click', () => {
      if (report) download(reportText(), 'jelentes-utf8.txt', 'text/plain;charset=utf-8');
    });
    $('download-json').addEventListener('click', () => {
      if (json) download(json, 'depkeep.json', 'application/json');
      else if (jsonLater) ask({ type: 'json', revision: shownRevision() });
    });
    $('download-explanation').addEventListener('click', () => {
      if (explanation) download(explanation, 'magyarazat.txt', 'text/plain;charset=utf-8');
      else if (explanationLater) requestExplanation('download');
    });

    return { showReport, showFiles, gotExplanation, gotJson };
  }

  root.DepkeepDownloads = { attach };
})(globalThis);
