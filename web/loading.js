// What brings text into the page's text area and takes it out, for the
// page's script (DepkeepLoading): examples, files and suggested designs
// replace the text as an edit the browser can undo, and the address
// follows what the user typed.
(function (root) {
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

  // Wires the page's loading controls to the text area `problem`. `load`
  // puts a text in it as a change of the user's; `shownText` and
  // `designProblems` give the text of the answer on the page and its
  // suggested designs. Returns keepLink(), which points the address at the
  // current text, and loading(), true while a replacement is under way.
  function attach({ problem, load, shownText, designProblems }) {
    const $ = (id) => document.getElementById(id);

    // The address: a short problem percent-encoded after "#problem=", kept
    // up to date on every change the user makes; a long one only on
    // request, compressed after "#z=".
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

    // Replaces the text area's contents as an edit the browser can undo
    // (Ctrl+Z), and offers to bring the old text back. The address is left
    // alone: it follows only what the user typed.
    let loading = false;
    let undoText = null;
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

    function undo() {
      if (undoText === null) return;
      const text = undoText;
      undoText = null;
      replaceUndoably(text, 'A korábbi szöveg');
      $('undo-note').hidden = true;
      keepLink();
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

    // The suggested schemas over the same dependencies; the repair's
    // schemas go after the given ones, which they complete.
    function loadDesign(design) {
      const lines = shownText().split('\n');
      const blank = lines.findIndex((line) => line === '' || line === '\r');  // the first empty line
      const given = blank === -1 ? lines : lines.slice(0, blank);
      const dependencies = blank === -1 ? '' : lines.slice(blank + 1).join('\n');
      const schemas = designProblems()[design];
      const chosen = design === 'repair' ? [...given, ...schemas] : schemas;
      replaceUndoably(`${chosen.join('\n')}\n\n${dependencies}`, 'A javasolt felbontás');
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
    document.addEventListener('click', (event) => {
      const button = event.target.closest('button.load-design');
      const designs = designProblems();
      if (button && designs && designs[button.dataset.design]) loadDesign(button.dataset.design);
    });

    return { keepLink, loading: () => loading };
  }

  root.DepkeepLoading = { attach };
})(globalThis);
