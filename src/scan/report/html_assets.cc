/*
 * Holds the page's style and script as two raw string literals. They rely on names made elsewhere:
 * the class names of the cards and status badges, the ids of the table, filters and pager, and the
 * layout of the JSON records. The script draws table rows with the same badge classes the cards
 * use, and the style colours both. Following a row's link makes a card the page's target, which
 * the style alone then shows. A name changed on one side must change on the other, since nothing
 * checks them at build time.
 */
#include "scan/report/html_assets.h"

namespace tova::scan {

// The hidden rule needs its !important: the filters and the pager are set to display:flex by id,
// which would otherwise override the hidden attribute and show them before the script is ready.
// The dark scheme redefines only some variables, so the status colours stay those of the light
// one. Each status has a background rule for badges and a fill rule for chart bars. The nth-child
// rules for messages, repairs and weighed align numbers by column position, so moving a column in
// those tables means changing them here. The literal starts with a line break, which is part of
// the value.
const std::string_view kPageStyle = R"css(
:root{color-scheme:light dark;--fg:#1b1f24;--muted:#59626d;--bg:#fff;--soft:#f2f4f7;--line:#d5dae0;
--accent:#2160a8;--ok:#2e7d32;--warn:#b25e00;--bad:#c0392b;--grey:#6b7280;--odd:#7a3e9d;
--ins:#d5f3da;--ins-fg:#0c4a1a;--lost:#fcdcdc;--lost-fg:#861313;--mark:#ffe48a}
@media (prefers-color-scheme:dark){:root{--fg:#e4e7ea;--muted:#9ba4ae;--bg:#14171b;--soft:#1d2126;
--line:#363c44;--accent:#6ea8ec;--ins:#17391f;--ins-fg:#b7efc3;--lost:#4a1c1c;--lost-fg:#ffc4c4;--mark:#6b5a12}}
*{box-sizing:border-box}
[hidden]{display:none!important}
body{margin:0;font:14px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;color:var(--fg);
background:var(--bg)}
main{max-width:1240px;margin:0 auto;padding:12px 24px 48px}
h1{font-size:22px;margin:10px 0 2px}
h2{font-size:18px;margin:28px 0 8px;padding-bottom:4px;border-bottom:1px solid var(--line)}
h3{font-size:15px;margin:18px 0 6px}
h4{font-size:14px;margin:14px 0 4px}
h5{font-size:13px;margin:0 0 4px;color:var(--muted)}
a{color:var(--accent)}
code{font:12.5px/1.4 ui-monospace,"DejaVu Sans Mono",Menlo,monospace;overflow-wrap:anywhere}
.lead{color:var(--muted);margin:0 0 8px}
dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:3px 16px;margin:8px 0}
dl.facts dt{color:var(--muted)}
dl.facts dd{margin:0;overflow-wrap:anywhere}
dl.facts ul{margin:0;padding-left:18px}
.charts{display:grid;grid-template-columns:repeat(auto-fill,minmax(560px,1fr));gap:4px 28px}
figure.chart{margin:0}
figure.chart svg{max-width:100%;height:auto}
figcaption{font-weight:600;margin:10px 0 2px}
svg text{font:12px system-ui,-apple-system,"DejaVu Sans",sans-serif;fill:var(--fg)}
svg .label{text-anchor:end}
svg .figure{fill:var(--muted)}
svg .bar{fill:var(--accent)}
svg .bytes{fill:var(--muted);opacity:.55}
.st{display:inline-block;padding:0 7px;border-radius:9px;font-size:12px;line-height:18px;color:#fff;
background:var(--grey);white-space:nowrap}
.k-well-formed{background:var(--ok)}svg .k-well-formed{fill:var(--ok)}
.k-damaged{background:var(--warn)}svg .k-damaged{fill:var(--warn)}
.k-not-well-formed{background:var(--bad)}svg .k-not-well-formed{fill:var(--bad)}
.k-not-wp5{background:var(--grey)}svg .k-not-wp5{fill:var(--grey)}
.k-unreadable{background:var(--odd)}svg .k-unreadable{fill:var(--odd)}
table{border-collapse:collapse;width:100%}
th,td{text-align:left;padding:3px 8px;border-bottom:1px solid var(--line);vertical-align:top}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
caption{text-align:left;font-weight:600;padding:10px 0 4px}
#table td:first-child{overflow-wrap:anywhere}
#table thead th{position:sticky;top:0;background:var(--soft);z-index:1}
th button{font:inherit;font-weight:600;color:inherit;background:none;border:0;padding:0;cursor:pointer}
th[aria-sort=ascending] button::after{content:" \25B2"}
th[aria-sort=descending] button::after{content:" \25BC"}
#filters{display:flex;flex-wrap:wrap;gap:8px 14px;align-items:flex-end;margin:8px 0;padding:8px 10px;
background:var(--soft);border:1px solid var(--line);border-radius:6px}
#filters label{display:flex;flex-direction:column;font-size:12px;color:var(--muted)}
select,input,button{font:inherit;color:inherit;background:var(--bg);border:1px solid var(--line);border-radius:4px;
padding:2px 6px}
select{max-width:240px}
#pager{display:flex;gap:10px;align-items:center;margin:8px 0}
#shown{margin:6px 0}
.tree ul{list-style:none;margin:0;padding-left:18px}
.tree>ul{padding-left:0}
.tree summary{cursor:pointer}
.count{color:var(--muted)}
.dups li{overflow-wrap:anywhere}
.card{display:none;margin:18px 0;padding:2px 18px 14px;border:1px solid var(--line);border-radius:8px}
.card:target{display:block;box-shadow:0 2px 14px rgba(0,0,0,.18)}
.card h3 code{font-size:14px}
.card table{width:auto;min-width:50%;margin:4px 0}
.messages td:first-child,.repairs td:nth-child(-n+2),.repairs td:nth-child(n+4),.weighed td:nth-child(2),
.weighed td:nth-child(4){text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
.sides{display:grid;grid-template-columns:1fr 1fr;gap:18px}
.sides>div{padding:8px 10px;background:var(--soft);border-radius:6px}
.sides p{margin:0;white-space:pre-wrap;overflow-wrap:anywhere}
ins{background:var(--ins);color:var(--ins-fg);text-decoration:none}
del.gone{color:var(--muted);text-decoration:line-through}
del.lost{background:var(--lost);color:var(--lost-fg);text-decoration:line-through}
mark{background:var(--mark);color:inherit}
.legend{font-size:13px}
)css";

// Events change state and call render, which filters the cached order, clamps the page and redraws
// the rows. A filter of -1 is off. Null sizes and words sort as -1, below 0. With folder depths 0,
// 1, 2, 1, subtree(1) returns 3, so folders 1 and 2 match. With 101 files and 50 rows a page there
// are 3 pages, the last showing one file; an empty list still has one page. Folder links set state
// themselves because assigning select.value fires no change event. Resetting clears the filters
// but keeps the sorting. The controls are unhidden only at the end, once their handlers are
// attached.
const std::string_view kPageScript = R"js(
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('tova-data').textContent);
  var files = data.files;
  // The columns of a file in data.files.
  var ANCHOR = 0, NAME = 1, STATUS = 2, FORMAT = 3, DAMAGE = 4, ACTION = 5, SIZE = 6, WORDS = 7, REPAIRS = 8,
      SHA = 9, FOLDER = 10;
  var SORT_NAMES = ['name', 'status', 'format', 'damage', 'what was done', 'size', 'words', 'repairs'];
  var state = {status: -1, format: -1, damage: -1, action: -1, folder: -1, text: '', column: 0, up: true, page: 0};
  var searchText = new Array(files.length);
  for (var i = 0; i < files.length; i++) searchText[i] = (files[i][NAME] + ' ' + files[i][SHA]).toLowerCase();
  var orders = {};
  var body = document.getElementById('rows');
  var shown = document.getElementById('shown');
  var pager = document.getElementById('pager');
  var form = document.getElementById('filters');

  function escape(text) {
    return text.replace(/[&<>"']/g, function (c) {
      return {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c];
    });
  }
  function grouped(n) { return n === null ? '' : String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }
  function damageText(f) {
    return f[DAMAGE].map(function (d) { return data.damage[d]; }).join(', ');
  }
  // The same row the page was made with.
  function row(f) {
    var status = data.status[f[STATUS]];
    return '<tr><td><a href="#' + f[ANCHOR] + '">' + escape(f[NAME]) + '</a></td><td><span class="st k-' + status +
        '">' + escape(status) + '</span></td><td>' + escape(data.format[f[FORMAT]]) + '</td><td>' +
        escape(damageText(f)) + '</td><td>' + escape(data.action[f[ACTION]]) + '</td><td class="n">' +
        grouped(f[SIZE]) + '</td><td class="n">' + grouped(f[WORDS]) + '</td><td class="n">' +
        grouped(f[REPAIRS]) + '</td></tr>';
  }
  function key(f, column) {
    switch (column) {
      case 1: return f[STATUS];
      case 2: return f[FORMAT];
      case 3: return f[DAMAGE][0];
      case 4: return f[ACTION];
      case 5: return f[SIZE] === null ? -1 : f[SIZE];
      case 6: return f[WORDS] === null ? -1 : f[WORDS];
      case 7: return f[REPAIRS];
    }
    return 0;
  }
  // The files in the order of a column, made once a column and way; the
  // records come in name order, which breaks every tie.
  function order(column, up) {
    var name = column + (up ? '+' : '-');
    if (orders[name]) return orders[name];
    var o = new Array(files.length);
    for (var i = 0; i < files.length; i++) o[i] = i;
    if (column === 0) {
      if (!up) o.reverse();
    } else {
      var keys = files.map(function (f) { return key(f, column); });
      var sign = up ? 1 : -1;
      o.sort(function (a, b) { return (keys[a] - keys[b]) * sign || a - b; });
    }
    orders[name] = o;
    return o;
  }
  // The folders in the list from folder to the end of its subtree (the
  // list is in pre-order): [folder, end).
  function subtree(folder) {
    var end = folder + 1, depth = data.folders[folder][1];
    while (end < data.folders.length && data.folders[end][1] > depth) end++;
    return end;
  }
  function chosen() {
    var o = order(state.column, state.up), out = [];
    var folderEnd = state.folder >= 0 ? subtree(state.folder) : 0;
    var text = state.text.toLowerCase();
    for (var k = 0; k < o.length; k++) {
      var i = o[k], f = files[i];
      if (state.status >= 0 && f[STATUS] !== state.status) continue;
      if (state.format >= 0 && f[FORMAT] !== state.format) continue;
      if (state.action >= 0 && f[ACTION] !== state.action) continue;
      if (state.damage >= 0 && f[DAMAGE].indexOf(state.damage) < 0) continue;
      if (state.folder >= 0 && (f[FOLDER] < state.folder || f[FOLDER] >= folderEnd)) continue;
      if (text && searchText[i].indexOf(text) < 0) continue;
      out.push(i);
    }
    return out;
  }
  function render() {
    var list = chosen(), pages = Math.max(1, Math.ceil(list.length / data.rows));
    state.page = Math.min(state.page, pages - 1);
    var first = state.page * data.rows, last = Math.min(list.length, first + data.rows), html = '';
    for (var k = first; k < last; k++) html += row(files[list[k]]);
    body.innerHTML = html;
    var text = list.length ? 'Files ' + grouped(first + 1) + '\u2013' + grouped(last) + ' of ' + grouped(list.length)
                           : 'No file';
    if (list.length !== files.length) text += ' chosen (of ' + grouped(files.length) + ')';
    shown.textContent = text + ', by ' + SORT_NAMES[state.column] + (state.up ? '' : ', the other way') + '.';
    document.getElementById('page').textContent = 'page ' + (state.page + 1) + ' of ' + pages;
    document.getElementById('previous').disabled = state.page === 0;
    document.getElementById('next').disabled = state.page >= pages - 1;
    var heads = document.querySelectorAll('#table thead th');
    for (var h = 0; h < heads.length; h++) {
      if (h === state.column) heads[h].setAttribute('aria-sort', state.up ? 'ascending' : 'descending');
      else heads[h].removeAttribute('aria-sort');
    }
  }

  var heads = document.querySelectorAll('#table thead th');
  Array.prototype.forEach.call(heads, function (th, column) {
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = th.textContent;
    button.title = 'Sort by ' + SORT_NAMES[column];
    th.textContent = '';
    th.appendChild(button);
    button.addEventListener('click', function () {
      state.up = state.column === column ? !state.up : true;
      state.column = column;
      state.page = 0;
      render();
    });
  });
  ['status', 'format', 'damage', 'action', 'folder'].forEach(function (name) {
    var select = document.getElementById('filter-' + name);
    select.addEventListener('change', function () {
      state[name] = Number(select.value);
      state.page = 0;
      render();
    });
  });
  var search = document.getElementById('filter-text');
  search.addEventListener('input', function () {
    state.text = search.value;
    state.page = 0;
    render();
  });
  form.addEventListener('submit', function (e) { e.preventDefault(); });
  form.addEventListener('reset', function () {
    setTimeout(function () {
      state.status = state.format = state.damage = state.action = state.folder = -1;
      state.text = '';
      state.page = 0;
      render();
    }, 0);
  });
  document.getElementById('previous').addEventListener('click', function () { state.page--; render(); });
  document.getElementById('next').addEventListener('click', function () { state.page++; render(); });
  Array.prototype.forEach.call(document.querySelectorAll('a[data-folder]'), function (a) {
    a.addEventListener('click', function () {
      var select = document.getElementById('filter-folder');
      select.value = a.getAttribute('data-folder');
      state.folder = Number(select.value);
      state.page = 0;
      render();
    });
  });
  form.hidden = false;
  pager.hidden = false;
  render();
})();
)js";

}  // namespace tova::scan
