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
    designItems: 50,    // schemas judged, cover lines, schemas of a design
    designNames: 50,    // names of one schema of a design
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

  // `kind`, when given, classes the table for its own layout on a phone.
  function table(head, rows, caption, kind) {
    const th = head.map((h) => `<th scope="col">${h}</th>`).join('');
    // In a classed table each cell carries its column's title (plain text),
    // shown beside it where a phone draws the rows as blocks.
    const title = (i) => (kind ? ` data-title="${head[i]}"` : '');
    const body = rows.map((row) => `<tr>${row.map((cell, i) => (
      i === 0 ? `<th scope="row">${cell}</th>` : `<td${title(i)}>${cell}</td>`)).join('')}</tr>`).join('');
    return `<div class="table${kind ? ` ${kind}` : ''}"><table>${caption ? `<caption>${caption}</caption>` : ''}` +
      `<thead><tr>${th}</tr></thead><tbody>${body}</tbody></table></div>`;
  }

  function step(s) {
    let source = `függőség, ${lineLink(s.dependency)}`;
    if ('schema' in s) source = `séma, ${lineLink(s.schema)}`;
    if ('derivation' in s) {
      source = `függőség levezetése${s.from ? ` a ${s.from}. lépéstől` : ''}, ${lineLink(s.derivation)}`;
    }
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

  // Formats 2 and later may write a lost dependency's Z as {of: LINE, adds: [...]}:
  // the Z of the earlier lost dependency on LINE, and those names; format 4
  // adds drops: [...], names of that Z that this one lacks. Gives every
  // lost dependency its Z as a list again.
  function expandClosures(dependencies) {
    const byLine = new Map();
    for (const dep of dependencies) {
      if (dep.preserved || !dep.closure) continue;
      if (!Array.isArray(dep.closure)) {
        let base = byLine.get(dep.closure.of);
        if (!base) throw new Error(`a(z) ${dep.line}. sor Z-je ismeretlen sorra hivatkozik`);
        if (dep.closure.drops && dep.closure.drops.length) {
          const dropped = new Set(dep.closure.drops);
          base = base.filter((name) => !dropped.has(name));
        }
        dep.closure = dep.closure.adds.length ? [...base, ...dep.closure.adds] : base;
      }
      byLine.set(dep.line, dep.closure);
    }
  }

  // The design account: keys and normal forms of the whole and of each
  // schema, the cover and the decompositions built from it. Every key may be
  // absent (a module that does not write it): its part is left out. A part
  // that is null was cut short by the account's step budget, and says so.
  const keyList = (keys) => (keys && keys.length ? keys.map(set).join(', ') : '∅');
  const UNFINISHED = 'nem készült el: elfogyott a lépéskorlát';
  // The lowest form failed first: its witness is why the schema stops at
  // the form below it.
  const FAILED_FIRST = ['2NF', '3NF', 'BCNF'];

  function keysOf(account) {
    if (account.keys_complete !== false) return keyList(account.keys);
    return account.keys && account.keys.length ? `${keyList(account.keys)} (nem mind)` :
      'nem készültek el: elfogyott a lépéskorlát';
  }

  const formOf = (account) => (account.normal_form ? `<strong>${escape(account.normal_form)}</strong>` :
    'eldöntetlen');

  function violation(account) {
    const violations = account.violations || {};
    const form = FAILED_FIRST.find((f) => violations[f]);
    if (!form) return '';
    const v = violations[form];
    const left = set(v.left || []);
    let text = `${escape(form)} sérül: ${names(v.left || [])} → ${name(v.right)}; `;
    if (form === '2NF' && v.key) {
      text += `${left} a(z) ${set(v.key)} kulcs valódi része, és ${name(v.right)} nem elsődleges`;
    } else {
      text += `${left} nem szuperkulcs`;
      if (v.outside !== undefined) text += ` (lezártjából hiányzik: ${name(v.outside)})`;
      if (form !== 'BCNF') text += `, és ${name(v.right)} nem elsődleges`;
    }
    if (v.steps && v.steps.length) {
      text += ` (levezetés: ${v.steps.map((s) => `${lineLink(s.dependency)}: + ${names(s.adds || [])}`).join('; ')})`;
    }
    return text;
  }

  // A schema of a design, its names cut at LIMITS.designNames (a ring's
  // BCNF design is one schema of every name).
  function shortSet(list) {
    if (list.length <= LIMITS.designNames) return set(list);
    return `{${list.slice(0, LIMITS.designNames).map(name).join(', ')}, … és még ` +
      `${list.length - LIMITS.designNames} név}`;
  }

  function schemaLines(list) {
    return list.map((schema) => `(${(schema.names || []).join(', ')})`);
  }

  // The first LIMITS.designItems of `items` as a list, and how many more.
  function shortList(items, className) {
    const shown = items.slice(0, LIMITS.designItems).map((item) => `<li>${item}</li>`).join('');
    return `<ul class="${className}">${shown}</ul>` + (items.length > LIMITS.designItems ?
      `<p>… és még ${items.length - LIMITS.designItems}: a JSON-dokumentum mindet tartalmazza.</p>` : '');
  }

  function suggestion(title, kind, list, extra) {
    const heading = `<h4>${title[0].toUpperCase()}${title.slice(1)}</h4>`;
    if (list === null) return `${heading}<p>Ez ${UNFINISHED}.</p>`;
    if (!Array.isArray(list)) return '';
    if (list.length === 0 && kind === 'repair') {
      return `${heading}<p>Nincs mit hozzáadni: a megadott sémák megőrzik a függőségeket, és ` +
        'veszteség nélkül összekapcsolhatók.</p>';
    }
    return `${heading}${extra || ''}` +
      shortList(list.length ? list.map((schema) => shortSet(schema.names || [])) : ['nincs séma'], 'schemas') +
      `<button type="button" class="load-design" data-design="${kind}">A ${title} betöltése új feladatként</button>`;
  }

  function design(document, schemas) {
    const parts = [];
    const problems = {};
    const universe = document.universe;
    if (universe && universe.keys) {
      const witness = violation(universe);
      parts.push(`<p>Az összes név (${universe.names ? universe.names.length : '?'}) egy sémaként: ` +
        `kulcsai ${keysOf(universe)}; normálformája ${formOf(universe)}` +
        `${witness ? `; ${witness}` : ''}.</p>`);
    }
    if (Array.isArray(document.schemas) && document.schemas.length) {
      // A line that repeats an earlier one, {line, as}, has that line's account.
      const byLine = new Map(document.schemas.map((s) => [s.line, s]));
      const accountOf = (s) => (s.as !== undefined && byLine.has(s.as) ? byLine.get(s.as) : s);
      const shown = document.schemas.slice(0, LIMITS.designItems);
      const rows = shown.map((s) => [lineLink(s.line), names(schemas[s.line - 1] || []), keysOf(accountOf(s)),
        formOf(accountOf(s)), violation(accountOf(s)) || '—']);
      parts.push(table(['Séma', 'Nevek', 'Kulcsok', 'Normálforma', 'Ami a következő formát sérti'], rows,
        '', 'design'));
      if (document.schemas.length > shown.length) {
        parts.push(`<p>… és még ${document.schemas.length - shown.length} séma: ` +
          'a JSON-dokumentum mindet tartalmazza.</p>');
      }
    }
    if (document.cover === null) {
      parts.push(`<h4>A függőségek minimális fedése</h4><p>Ez ${UNFINISHED}.</p>`);
    } else if (Array.isArray(document.cover)) {
      parts.push('<h4>A függőségek minimális fedése</h4>' + (document.cover.length ?
        shortList(document.cover.map((d) => arrow({ left: d.left || [], right: d.right || [] })), 'schemas') :
        '<p>Üres.</p>'));
    }
    parts.push(suggestion('3NF-szintézis', 'synthesis', document.synthesis,
      '<p>Függőségőrző és veszteségmentes, minden sémája 3NF.</p>'));
    if (Array.isArray(document.synthesis)) problems.synthesis = schemaLines(document.synthesis);
    const bcnf = document.bcnf;
    parts.push(suggestion('BCNF-felbontás', 'bcnf', bcnf === null ? null : bcnf && bcnf.schemas,
      bcnf && bcnf.lost && bcnf.lost.length ?
        `<p>Veszteségmentes, minden sémája BCNF; elvesző függőségek: ${bcnf.lost.map(lineLink).join(', ')}</p>` :
        '<p>Veszteségmentes és függőségőrző, minden sémája BCNF.</p>'));
    if (bcnf && Array.isArray(bcnf.schemas)) problems.bcnf = schemaLines(bcnf.schemas);
    parts.push(suggestion('javított felbontás', 'repair', document.repair,
      '<p>A megadott sémák mellé ezek kellenek, hogy a függőségek megmaradjanak, és az összekapcsolás ' +
      'veszteségmentes legyen:</p>'));
    if (Array.isArray(document.repair) && document.repair.length) problems.repair = schemaLines(document.repair);
    const drawn = parts.filter((part) => part);
    if (!drawn.length) return null;
    return { html: `<h3>Tervezés: kulcsok és normálformák</h3>${drawn.join('')}`, problems };
  }

  function summary(document) {
    const deps = document.dependencies || [];
    const lostCount = deps.filter((d) => !d.preserved).length;
    return `${deps.length} függőség, ${deps.length - lostCount} megőrzött, ${lostCount} elveszett.`;
  }

  // What the page shows for the module's account of a problem: {status,
  // error} for a failure, or the explanation, the JSON text, a summary and
  // the HTML of the sections. With { design: false } the document's design
  // members are not read (the module had not made them yet).
  function present(result, { design: withDesign = true } = {}) {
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
      const designed = withDesign ? design(document, schemas) : null;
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

  // The design section for the module's design() answer (a JSON object of
  // the document's design members) on a problem whose schemas' names are
  // `schemasJson`: {status, error}, or {status: 0, design, designProblems}
  // (none when the object holds no part the page draws).
  function presentDesign(result, schemasJson) {
    if (result.status !== 0) return { status: result.status, error: result.error, cause: result.cause };
    const designed = design(JSON.parse(result.design), schemasJson ? JSON.parse(schemasJson) : []);
    return designed ? { status: 0, design: designed.html, designProblems: designed.problems } : { status: 0 };
  }

  const api = { present, presentDesign, escape, expandClosures, LIMITS };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.DepkeepRender = api;
})(typeof globalThis !== 'undefined' ? globalThis : this);
