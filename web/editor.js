// The text area's helpers for the page's script (DepkeepEditor): the line
// numbers beside it with marked lines, and going to a line.
(function (root) {
  'use strict';

  // Lines numbered beyond those in sight, above and below, so that scrolling
  // redraws the numbers only now and then.
  const SPARE_LINES = 200;

  // The line numbers in `gutter` for the text of `problem`, plain text but
  // for the marked lines (a Map of line to a class: warnings, a half-typed
  // line, an error), kept scrolled with the text area. Only the lines near
  // those in sight are numbered, blank blocks stand for the rest: tens of
  // thousands of numbers took the browser a tenth of a second to lay out
  // on every paste. Redrawn only when the count of lines, the marks or the
  // numbered stretch change.
  function gutterOf(gutter, problem) {
    let lines = 1;
    let marks = new Map();
    let drawn = '';
    let from = 1;  // the numbered stretch
    let to = 1;

    // Where the text area stands, as of its last scroll or resize: reading
    // it afresh on each change would lay out a long text in the middle of
    // the input event.
    let height = 0;   // of a line
    let top = 0;      // the text area's scrollTop
    let inSight = 0;  // its clientHeight
    function measure() {
      if (!height) {
        // The pitch the browser lays lines at, rounded as its layout rounds
        // (21.28 px in CSS is 21.28125): a thousand lines show it, where the
        // CSS value would drift a line off by line 8,000.
        const probe = document.createElement('span');
        probe.style.display = 'block';
        probe.textContent = `${'0\n'.repeat(999)}0`;
        gutter.append(probe);
        height = probe.getBoundingClientRect().height / 1000 || 20;
        probe.remove();
      }
      top = problem.scrollTop;
      inSight = problem.clientHeight;
    }

    function render() {
      if (!height) measure();
      const first = Math.max(1, Math.floor(top / height) + 1);
      const last = first + Math.ceil(inSight / height);
      if (first >= from && last <= to) return;
      from = Math.max(1, first - SPARE_LINES);
      to = Math.min(lines, last + SPARE_LINES);
      const key = `${lines}|${from}|${to}|${[...marks].join(';')}`;
      if (key === drawn) return;
      drawn = key;
      // Blank blocks stand for the lines not numbered; the widest number
      // sets the width, wherever the text is scrolled.
      const blank = (count) => {
        const block = document.createElement('span');
        block.style.display = 'block';
        block.style.height = `${count * height}px`;
        return block;
      };
      gutter.style.minWidth = `${String(lines).length}ch`;
      gutter.textContent = '';
      gutter.append(blank(from - 1));
      let next = from;
      const numbers = (end) => {
        let run = '';
        for (let i = next; i <= end; ++i) run += `${i}\n`;
        return run;
      };
      const marked = [...marks].filter(([line]) => line >= from && line <= to).sort((a, b) => a[0] - b[0]);
      for (const [line, kind] of marked) {
        gutter.append(numbers(line - 1));
        const mark = document.createElement('mark');
        mark.className = kind;
        mark.textContent = `${line}`;
        gutter.append(mark, '\n');
        next = line + 1;
      }
      gutter.append(numbers(to), blank(lines - to));
    }

    problem.addEventListener('scroll', () => {
      measure();
      render();
      gutter.scrollTop = top;
    });
    // A taller window shows more lines. (A ResizeObserver on the text area
    // would also fire when the numbers widen the gutter on a paste, and
    // redraw them in the frame that lays out the pasted text: seconds.)
    window.addEventListener('resize', () => {
      measure();
      to = 0;
      render();
    });

    return function draw(newMarks) {
      marks = newMarks;
      lines = 1;
      const text = problem.value;
      for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) ++lines;
      to = 0;  // the stretch afresh: the count of lines may have changed
      render();
    };
  }

  // Selects line `line` of the text area and scrolls to it.
  function goToLine(problem, line) {
    const text = problem.value;
    let start = 0;
    for (let i = 1; i < line; ++i) {
      const next = text.indexOf('\n', start);
      if (next === -1) break;
      start = next + 1;
    }
    let end = text.indexOf('\n', start);
    if (end === -1) end = text.length;
    problem.focus();
    problem.setSelectionRange(start, end);
    const lineHeight = parseFloat(getComputedStyle(problem).lineHeight) || 20;
    problem.scrollTop = Math.max(0, (line - 3) * lineHeight);
  }

  root.DepkeepEditor = { gutterOf, goToLine };
})(globalThis);
