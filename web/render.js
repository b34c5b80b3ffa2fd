// Turns the module's answer into what the page shows: the verdict, the
// explanation, and HTML for the lost dependencies, the derivations and the
// lossless join, read from the --json document. Pure functions of their
// input, with no DOM, so they run in the worker and under node alike.
(function (root) {
  'use strict';

  // Tables are drawn only where a reader can take them in; the text and the
  // JSON document always hold the whole account.
  const LIMITS = {
    derivations: 50,    // rows of the derivation table
    lostDetails: 50,    // lost dependencies shown with their counterexample
    tableNames: 12,     // names in a counterexample or tableau table
    tableRows: 12,      // schemas projected, or tableau rows
    chaseSteps: 50,     // rows of the lossless join's steps
  };

  function escape(text) {
    return String(text).replace(/[&<>"']/g, (c) => (
      { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
  }

  const name = (n) => `<code>${escape(n)}</code>`;
  const names = (list) => (list.length ? list.map(name).join(', ') : '∅');
  const set = (list) => `{${list.map(name).join(', ')}}`;
  const arrow = (dep) => `${names(dep.left)} → ${names(dep.right)}`;
  const lineLink = (line) => `<a href="#" class="line" data-line="${line}">${line}. sor</a>`;

  // Every name of the problem, in first appearance: the schemas' names, then
  // those that appear only in dependencies.
  function allNames(schemas, dependencies) {
    const seen = new Set();
    for (const schema of schemas) schema.forEach((n) => seen.add(n));
    for (const dep of dependencies) {
      dep.left.forEach((n) => seen.add(n));
      dep.right.forEach((n) => seen.add(n));
    }
    return [...seen];
  }

  function table(head, rows, caption) {
    const th = head.map((h) => `<th scope="col">${h}</th>`).join('');
    const body = rows.map((row) => `<tr>${row.map((cell, i) => (
      i === 0 ? `<th scope="row">${cell}</th>` : `<td>${cell}</td>`)).join('')}</tr>`).join('');
    return `<div class="table"><table>${caption ? `<caption>${caption}</caption>` : ''}` +
      `<thead><tr>${th}</tr></thead><tbody>${body}</tbody></table></div>`;
  }

  function step(s) {
    const source = 'schema' in s ? `séma, ${lineLink(s.schema)}` : `függőség, ${lineLink(s.dependency)}`;
    return `${source}: + ${names(s.adds)}`;
  }

  function derivations(dependencies) {
    const derived = dependencies.filter((d) => d.preserved && d.steps && d.steps.length > 0);
    if (derived.length === 0) {
      return '<p>Nincs levezetendő függőség: mindegyik elveszett, vagy a bal oldala már tartalmazza a jobbat.</p>';
    }
    const shown = derived.slice(0, LIMITS.derivations);
    const rows = shown.map((d) => [lineLink(d.line), arrow(d),
      `<ol class="steps">${d.steps.map((s) => `<li>${step(s)}</li>`).join('')}</ol>`]);
    let html = `<p>${derived.length} függőség levezetése, Z = X-ből indulva; minden lépés Z-hez ad nevet, ` +
      'amíg Z a jobb oldalt is tartalmazza.</p>' + table(['Sor', 'Függőség', 'Lépések'], rows);
    if (derived.length > shown.length) {
      html += `<p>… és még ${derived.length - shown.length}: a JSON-dokumentum mindet tartalmazza.</p>`;
    }
    return html;
  }

  // The two rows that agree exactly on Z, over the given names.
  function twoRows(columns, closure) {
    const inZ = new Set(closure);
    return [
      ['t1', ...columns.map(() => '0')],
      ['t2', ...columns.map((n) => (inZ.has(n) ? '0' : '<strong>1</strong>'))],
    ];
  }

  function counterexample(dep, schemas, everyName) {
    if (everyName.length > LIMITS.tableNames || schemas.length > LIMITS.tableRows ||
        schemas.some((s) => s.length > LIMITS.tableNames)) {
      return '';
    }
    let html = '<p>Ellenpélda: két sor, amely pontosan Z nevein egyezik. Minden sémára vetítve ' +
      'teljesítik a sémán belül érvényesíthető függőségeket, a függőséget mégis megsértik: ' +
      'a bal oldalon egyeznek, a hiányzó neveken nem.</p>';
    html += table(['Sor', ...everyName.map(name)], twoRows(everyName, dep.closure), 'A két sor');
    schemas.forEach((schema, i) => {
      if (schema.length === 0) return;
      html += table(['Sor', ...schema.map(name)], twoRows(schema, dep.closure),
        `Vetület a(z) ${i + 1}. sor sémájára`);
    });
    return html;
  }

  function lost(dependencies, schemas) {
    const lostOnes = dependencies.filter((d) => !d.preserved);
    if (lostOnes.length === 0) return '<p>Nincs elveszett függőség.</p>';
    const everyName = allNames(schemas, dependencies);
    const items = lostOnes.map((d, i) => {
      let item = `<li id="lost-${d.line}"><p><strong>${lineLink(d.line)}: ${arrow(d)}</strong></p>` +
        `<p>Z = ${set(d.closure)} (ahová X-ből a sémák eljutnak); hiányzik: ${names(d.missing)}</p>`;
      if (i < LIMITS.lostDetails) item += counterexample(d, schemas, everyName);
      return `${item}</li>`;
    });
    return `<p>${lostOnes.length} elveszett függőség:</p><ul class="lost">${items.join('')}</ul>`;
  }

  function tableau(entries, columns) {
    if (entries.length > LIMITS.tableRows || columns.length > LIMITS.tableNames) {
      return '<p>A tabló túl nagy a megjelenítéshez; a JSON-dokumentum tartalmazza.</p>';
    }
    const rows = entries.map((row) => {
      const distinguished = new Set(row.distinguished);
      return [lineLink(row.schema), ...columns.map((n) => {
        if (distinguished.has(n)) return '<strong>a</strong>';
        if (row.shared && n in row.shared) return `s${escape(row.shared[n])}`;
        return '-';
      })];
    });
    return '<p>A végső tabló az ellenpélda: relációként teljesít minden függőséget, a sémákra ' +
      'vetített részeinek összekapcsolása mégis tartalmazza a csupa <strong>a</strong> sort, ' +
      'amely a tablóban nincs. (<strong>a</strong>: megkülönböztetett; s1, s2, …: oszlopon belül ' +
      'közös jelek; -: a sor saját jele.)</p>' +
      table(['Séma', ...columns.map(name)], rows);
  }

  function lossless(answer, schemas, dependencies) {
    if (!answer) return '<p>Erről ez a változat még nem ad számot.</p>';
    if (schemas.length === 0) return '<p class="answer">Nem veszteségmentes: nincs összekapcsolandó séma.</p>';
    if (answer.lossless) {
      const steps = answer.steps || [];
      const rows = steps.slice(0, LIMITS.chaseSteps).map((s, i) => [`${i + 1}.`, lineLink(s.dependency),
        `${lineLink(s.rows[0])}, ${lineLink(s.rows[1])}`, names(s.names)]);
      return `<p class="answer">Veszteségmentes: a(z) ${lineLink(answer.row)} sémájának sora ` +
        'a sémák minden nevén megkülönböztetett lesz.</p>' +
        (rows.length ? table(['Lépés', 'Függőség', 'Egyező sorok', 'Egyenlővé tett nevek'], rows) :
          '<p>Ehhez egy lépés sem kell.</p>') +
        (steps.length > rows.length ?
          `<p>… és még ${steps.length - rows.length} lépés: a JSON-dokumentum mindet tartalmazza.</p>` : '');
    }
    let html = '<p class="answer">Nem veszteségmentes.</p>';
    if (answer.outside) {
      html += '<p>Minden sémához van név, amelyet a séma nevei lezártja nem ér el, így a sora ' +
        'sosem lesz teljes:</p>' +
        table(['Séma', 'Soha el nem ért név'], answer.outside.map((o) => [lineLink(o.schema), name(o.name)]));
    } else if (answer.agree) {
      html += '<p>Két sor, t1 és t2, pontosan az X halmazon egyezik, és X zárt (amelyik függőség ' +
        'bal oldala X-ben van, annak a jobb oldala is), így a két sor teljesít minden függőséget. ' +
        'Minden séma X-en kívüli nevei az egyik sor megkülönböztetett nevei közé esnek, így a ' +
        'vetületek összekapcsolása tartalmazza a csupa <strong>a</strong> sort, amely egyik sem.</p>' +
        table(['', 'Nevek'], [['X', set(answer.agree)], ['t1 még megkülönböztetett', names(answer.first)],
          ['t2 még megkülönböztetett', names(answer.second)]]);
    } else if (answer.tableau === null) {
      html += '<p>A tabló túl nagy a leíráshoz.</p>';
    } else if (answer.tableau) {
      html += tableau(answer.tableau, allNames(schemas, dependencies));
    }
    return html;
  }

  // Format 2 may write a lost dependency's Z as {of: LINE, adds: [...]}:
  // the Z of the earlier lost dependency on LINE, and those names. Gives
  // every lost dependency its Z as a list again.
  function expandClosures(dependencies) {
    const byLine = new Map();
    for (const dep of dependencies) {
      if (dep.preserved || !dep.closure) continue;
      if (!Array.isArray(dep.closure)) {
        const base = byLine.get(dep.closure.of);
        if (!base) throw new Error(`a(z) ${dep.line}. sor Z-je ismeretlen sorra hivatkozik`);
        dep.closure = dep.closure.adds.length ? [...base, ...dep.closure.adds] : base;
      }
      byLine.set(dep.line, dep.closure);
    }
  }

  // The design account: keys and normal forms of the whole and of each
  // schema, the cover and the decompositions built from it. Every key may be
  // absent (a module that does not write it): its part is left out.
  const FORMS = ['BCNF', '3NF', '2NF', '1NF'];
  const keyList = (keys) => (keys && keys.length ? keys.map(set).join(', ') : '∅');

  function violation(account) {
    const violations = account.violations || {};
    const form = FORMS.find((f) => violations[f]);
    if (!form) return '';
    const v = violations[form];
    let text = `${escape(form)} sérül: ${names(v.left || [])} → ${name(v.right)}`;
    if (v.key) text += `, a(z) ${set(v.key)} kulcs része`;
    if (v.steps && v.steps.length) {
      text += ` (levezetés: ${v.steps.map((s) => `${lineLink(s.dependency)}: + ${names(s.adds || [])}`).join('; ')})`;
    }
    return text;
  }

  function schemaLines(list) {
    return list.map((schema) => `(${(schema.names || []).join(', ')})`);
  }

  function suggestion(title, kind, list, extra) {
    if (!Array.isArray(list)) return '';
    const items = list.map((schema) => `<li>${set(schema.names || [])}</li>`).join('');
    return `<h4>${title}</h4>${extra || ''}<ul class="schemas">${items || '<li>nincs séma</li>'}</ul>` +
      `<button type="button" class="load-design" data-design="${kind}">Betöltés új feladatként</button>`;
  }

  function design(document, schemas) {
    const parts = [];
    const problems = {};
    const universe = document.universe;
    if (universe && universe.keys) {
      parts.push(`<p>Az összes név (${universe.names ? universe.names.length : '?'}) kulcsai: ` +
        `${keyList(universe.keys)}${universe.keys_complete === false ? ' (nem mind)' : ''}; ` +
        `normálforma: <strong>${escape(universe.normal_form || '—')}</strong>.</p>`);
    }
    if (Array.isArray(document.schemas) && document.schemas.length) {
      const rows = document.schemas.map((s) => [lineLink(s.line),
        names(schemas[s.line - 1] || []),
        keyList(s.keys) + (s.keys_complete === false ? ' (nem mind)' : ''),
        `<strong>${escape(s.normal_form || '—')}</strong>`, violation(s)]);
      parts.push(table(['Séma', 'Nevek', 'Kulcsok', 'Normálforma', 'Ami a következő formát sérti'], rows));
    }
    if (Array.isArray(document.cover)) {
      parts.push('<h4>A függőségek minimális fedése</h4>' + (document.cover.length ?
        `<ul class="schemas">${document.cover.map((d) => `<li>${arrow({ left: d.left || [], right: d.right || [] })}</li>`).join('')}</ul>` :
        '<p>Üres.</p>'));
    }
    if (Array.isArray(document.synthesis)) {
      parts.push(suggestion('3NF-szintézis (függőségőrző és veszteségmentes)', 'synthesis', document.synthesis));
      problems.synthesis = schemaLines(document.synthesis);
    }
    if (document.bcnf && Array.isArray(document.bcnf.schemas)) {
      const lost = document.bcnf.lost || [];
      parts.push(suggestion('BCNF-felbontás', 'bcnf', document.bcnf.schemas,
        lost.length ? `<p>Elvesző függőségek: ${lost.map(lineLink).join(', ')}</p>` : ''));
      problems.bcnf = schemaLines(document.bcnf.schemas);
    }
    if (Array.isArray(document.repair)) {
      parts.push(suggestion('A megadott felbontás javítva', 'repair', document.repair));
      problems.repair = schemaLines(document.repair);
    }
    if (!parts.length) return null;
    return { html: `<h3>Tervezés: kulcsok és normálformák</h3>${parts.join('')}`, problems };
  }

  function summary(document) {
    const deps = document.dependencies || [];
    const lostCount = deps.filter((d) => !d.preserved).length;
    return `${deps.length} függőség, ${deps.length - lostCount} megőrzött, ${lostCount} elveszett.`;
  }

  // What the page shows for the module's account of a problem: {status,
  // error} for a failure, or the explanation, the JSON text, a summary and
  // the HTML of the three sections.
  function present(result) {
    if (result.status !== 0) return { status: result.status, error: result.error };
    const shown = { status: 0, explanation: result.explanation, json: result.json };
    try {
      const document = JSON.parse(result.json);
      const schemas = result.schemas ? JSON.parse(result.schemas) : [];
      const dependencies = document.dependencies;
      if (dependencies) expandClosures(dependencies);
      shown.summary = dependencies ? summary(document) : '';
      shown.lost = dependencies ? lost(dependencies, schemas) : '<p>Erről ez a változat még nem ad számot.</p>';
      shown.derivations = dependencies ? derivations(dependencies) : '';
      shown.lossless = lossless(document.lossless, schemas, dependencies || []);
      shown.losslessAnswer = document.lossless ? Boolean(document.lossless.lossless) : null;
      shown.warnings = document.warnings || null;
      const designed = design(document, schemas);
      if (designed) {
        shown.design = designed.html;
        shown.designProblems = designed.problems;
      }
    } catch (error) {
      shown.lost = `<p>A JSON-dokumentum nem olvasható: ${escape(error.message)}</p>`;
      shown.derivations = '';
      shown.lossless = '';
    }
    return shown;
  }

  const api = { present, escape, expandClosures, LIMITS };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.DepkeepRender = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
