// The text area's helpers for the page's script (DepkeepEditor): the line
// numbers beside it with marked lines, and going to a line.
(function (root) {
  'use strict';

  // The line numbers in `gutter` for the text of `problem`, plain text but
  // for the marked lines (a Map of line to a class: warnings, a half-typed
  // line, an error), so that long problems cost little to number. Redrawn
  // only when the count of lines or the marks change.
  function gutterOf(gutter, problem) {
    let drawn = '';
    return function draw(marks) {
      let lines = 1;
      const text = problem.value;
      for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) ++lines;
      const key = `${lines}|${[...marks].join(';')}`;
      if (key === drawn) return;
      drawn = key;
      gutter.textContent = '';
      let from = 1;
      const numbers = (to) => {
        let run = '';
        for (let i = from; i <= to; ++i) run += `${i}\n`;
        return run;
      };
      const marked = [...marks].filter(([line]) => line >= 1 && line <= lines).sort((a, b) => a[0] - b[0]);
      for (const [line, kind] of marked) {
        gutter.append(numbers(line - 1));
        const mark = document.createElement('mark');
        mark.className = kind;
        mark.textContent = `${line}`;
        gutter.append(mark, '\n');
        from = line + 1;
      }
      gutter.append(numbers(lines));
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
