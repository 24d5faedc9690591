// SPDX-License-Identifier: MIT
// corvane-web's page: the titles as a table, what the deck will show beside them, and the one
// run of the server with its progress. Plain JavaScript, no build step: every change of the
// table asks the server for a preview of the run on its virtual deck.
"use strict";

const $ = (id) => document.getElementById(id);
const STORE = "corvane-web-table";

const page = {
  id: Math.random().toString(36).slice(2) + Date.now().toString(36),
  disc: { title: "", tracks: [{ track: 1, title: "" }] },
  source: null,     // where in the music folder the titles came from
  settings: {},
  view: null,       // the last preview
  seq: 0,           // the number of the newest preview asked for
  viewSeq: 0,       // the number of the preview shown
  pending: false,
  dirty: false,     // edits that are neither downloaded nor saved
  marked: null,     // the row that shows the character being sent
  run: null,        // the server's run: { plan, progress, end, console, messages }
  server: null,
};

// --- talking to the server -------------------------------------------------------------------

// The token of the address corvane-web showed: taken from the address once (its fragment, which
// the browser never sends), kept for this server's origin, and taken out of the address bar.
const TOKEN_KEY = "corvane-web-token";

function takeToken() {
  const given = new URLSearchParams(location.hash.slice(1)).get("token") ||
    new URLSearchParams(location.search).get("token");
  try {
    if (given) localStorage.setItem(TOKEN_KEY, given);
    if (given) history.replaceState(null, "", location.pathname);
    return given || localStorage.getItem(TOKEN_KEY) || "";
  } catch (e) {
    return given || "";
  }
}

const token = takeToken();

// The address with its token opened over the page: the page starts again with it.
window.addEventListener("hashchange", () => {
  if (new URLSearchParams(location.hash.slice(1)).get("token")) location.reload();
});

async function api(path, options = {}) {
  const response = await fetch(path, {
    method: options.body === undefined ? "GET" : "POST",
    headers: Object.assign({ "X-Corvane-Token": token },
      options.raw ? { "Content-Type": "application/octet-stream" }
                  : { "Content-Type": "application/json" }),
    body: options.raw ? options.body : options.body === undefined ? undefined
                                                                 : JSON.stringify(options.body),
  });
  const type = response.headers.get("Content-Type") || "";
  const data = type.startsWith("application/json") ? await response.json() : await response.text();
  return { status: response.status, ok: response.ok, data };
}

function notice(text, error = false) {
  const box = $("notices");
  box.textContent = text || "";
  box.classList.toggle("error", error);
}

function running() {
  return page.run && page.run.plan && page.run.plan.running;
}

/// Whether the run is this page's own, made from its table, whose rows then show it.
function ownRun() {
  return !!(page.run && page.run.plan && page.run.plan.page === page.id);
}

/// Whether the table is held as it is: while the page's own run sends it.
function locked() {
  return !!running() && ownRun();
}

/// Whether the table is still the one the run was made of.
function sameTable(disc) {
  return JSON.stringify({ t: page.disc.title, r: page.disc.tracks.map((r) => [r.track, r.title]) }) ===
    JSON.stringify({ t: disc.title, r: disc.tracks.map((r) => [r.track, r.title]) });
}

// --- the table -------------------------------------------------------------------------------

// Each page keeps its own table: in the tab's storage, which a reload finds again; a new tab
// starts from the table last kept by any.
function store() {
  const kept = JSON.stringify({ disc: page.disc, source: page.source, dirty: page.dirty });
  try {
    sessionStorage.setItem(STORE, kept);
    localStorage.setItem(STORE, kept);
  } catch (e) { /* a private window keeps nothing */ }
}

function restore() {
  try {
    const kept = JSON.parse(sessionStorage.getItem(STORE) || localStorage.getItem(STORE));
    if (kept && kept.disc && Array.isArray(kept.disc.tracks)) {
      page.disc = kept.disc;
      page.source = kept.source || null;
      page.dirty = !!kept.dirty;
    }
  } catch (e) { /* nothing kept */ }
}

// --- undo and redo ---------------------------------------------------------------------------

// Every change of the table can be undone: a row added, removed or moved, a table opened, and
// the typing in one field until another is chosen, as one step.
const history = { undo: [], redo: [], typing: null };
const MOST_STEPS = 200;

function snapshot() {
  return JSON.stringify({ disc: page.disc, source: page.source });
}

/// Called before the table changes; `field` names the field typed in, whose keys make one step.
function remember(field = null) {
  page.dirty = true;
  if (field !== null && history.typing === field) return;
  history.typing = field;
  history.undo.push(snapshot());
  if (history.undo.length > MOST_STEPS) history.undo.shift();
  history.redo = [];
  drawHistory();
}

function applySnapshot(text) {
  const kept = JSON.parse(text);
  page.disc = kept.disc;
  page.source = kept.source;
  page.dirty = true;
  history.typing = null;
  $("save-server").hidden = !page.source;
  changed(true);
  drawHistory();
}

function undo() {
  if (!history.undo.length || locked()) return;
  history.redo.push(snapshot());
  applySnapshot(history.undo.pop());
}

function redo() {
  if (!history.redo.length || locked()) return;
  history.undo.push(snapshot());
  applySnapshot(history.redo.pop());
}

function drawHistory() {
  $("undo").disabled = !history.undo.length || locked();
  $("redo").disabled = !history.redo.length || locked();
}

function tableEmpty() {
  return !page.disc.title.trim() && page.disc.tracks.every((row) => !row.title.trim());
}

/// Whether the table may be replaced: at once when it holds no edits that are not saved, else
/// when the user says so (Undo brings it back all the same).
async function mayReplace(what) {
  if (!page.dirty || tableEmpty()) return true;
  return confirmed(`The table holds edits that are neither downloaded nor saved. Replace it ` +
    `with ${what}? (Undo brings it back.)`, "Replace the table");
}

function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props);
  for (const child of children) node.append(child);
  return node;
}

function rowButton(label, title, action) {
  const button = el("button", { type: "button", textContent: label, title, ariaLabel: title });
  button.addEventListener("click", action);
  return button;
}

/// The table's rows drawn anew: after an import, a row added, removed or moved, a run.
function drawTable() {
  const body = $("rows");
  body.replaceChildren();
  const fixed = locked();
  const disc = el("tr", { className: "disc" });
  disc.dataset.row = "-1";
  disc.append(el("td", { className: "num", textContent: "MD" }),
    el("td", { className: "title" }, titleInput(-1, page.disc.title, fixed)),
    el("td", { className: "deck" }), el("td", { className: "cells" }), el("td"));
  body.append(disc);
  page.disc.tracks.forEach((row, i) => {
    const tr = el("tr");
    tr.dataset.row = String(i);
    const number = el("input", { value: String(row.track), inputMode: "numeric", readOnly: fixed,
      ariaLabel: "track number" });
    number.dataset.row = String(i);
    number.dataset.col = "num";
    number.addEventListener("focus", () => { history.typing = null; });
    number.addEventListener("input", () => {
      const n = parseInt(number.value, 10);
      if (n >= 1 && n <= 255) {
        remember("num" + i);
        page.disc.tracks[i].track = n;
        changed();
      }
    });
    number.addEventListener("keydown", keys);
    const actions = el("td", { className: "row-actions" });
    if (!fixed) {
      actions.append(rowButton("↑", "Move the row up", () => moveRow(i, -1)),
        rowButton("↓", "Move the row down", () => moveRow(i, 1)),
        rowButton("+", "Add a track below", () => addRow(i + 1)),
        rowButton("✕", "Remove the row (Undo brings it back)", () => removeRow(i)));
    }
    tr.append(el("td", { className: "num" }, number),
      el("td", { className: "title" }, titleInput(i, row.title, fixed)),
      el("td", { className: "deck" }), el("td", { className: "cells" }), actions);
    body.append(tr);
  });
  $("add-row").disabled = fixed;
  drawView();
}

function titleInput(i, value, fixed) {
  const input = el("input", { value, readOnly: fixed, ariaLabel: i < 0 ? "disc title" : "title" });
  input.dataset.row = String(i);
  input.dataset.col = "title";
  input.addEventListener("focus", () => { history.typing = null; });
  input.addEventListener("input", () => {
    remember("title" + i);
    if (i < 0) page.disc.title = input.value;
    else page.disc.tracks[i].title = input.value;
    changed();
  });
  input.addEventListener("keydown", keys);
  return input;
}

function focusCell(row, col) {
  const input = document.querySelector(`input[data-row="${row}"][data-col="${col}"]`) ||
                document.querySelector(`input[data-row="${row}"][data-col="title"]`);
  if (input) {
    input.focus();
    input.select();
  }
}

/// Enter goes to the next row (a new one after the last), the arrows between rows, Alt with an
/// arrow moves the row, Ctrl+Delete removes it.
function keys(event) {
  if (locked()) return;
  const row = parseInt(event.target.dataset.row, 10);
  const col = event.target.dataset.col;
  const last = page.disc.tracks.length - 1;
  if (event.key === "Enter") {
    event.preventDefault();
    if (row === last) addRow(last + 1);
    else focusCell(row + 1, col);
  } else if ((event.key === "ArrowDown" || event.key === "ArrowUp") && event.altKey) {
    event.preventDefault();
    if (row >= 0) moveRow(row, event.key === "ArrowDown" ? 1 : -1);
  } else if (event.key === "ArrowDown" && row < last) {
    event.preventDefault();
    focusCell(row + 1, col);
  } else if (event.key === "ArrowUp" && row > -1) {
    event.preventDefault();
    focusCell(row - 1, col);
  } else if (event.key === "Delete" && event.ctrlKey && row >= 0) {
    event.preventDefault();
    removeRow(row);
    focusCell(Math.min(row, page.disc.tracks.length - 1), col);
  }
}

function nextTrack(at) {
  const before = page.disc.tracks[at - 1];
  return Math.min(255, before ? before.track + 1 : 1);
}

function addRow(at) {
  remember();
  page.disc.tracks.splice(at, 0, { track: nextTrack(at), title: "" });
  changed(true);
  focusCell(at, "title");
}

function removeRow(i) {
  remember();
  page.disc.tracks.splice(i, 1);
  changed(true);
}

/// A row moved keeps its title and takes the track number of the place it moves to, so the
/// numbers stay in order.
function moveRow(i, by) {
  const j = i + by;
  const tracks = page.disc.tracks;
  if (j < 0 || j >= tracks.length) return;
  remember();
  const numbers = [tracks[i].track, tracks[j].track];
  [tracks[i], tracks[j]] = [tracks[j], tracks[i]];
  tracks[i].track = numbers[0];
  tracks[j].track = numbers[1];
  changed(true);
  focusCell(j, "title");
}

function changed(structure = false) {
  store();
  if (structure) drawTable();
  // A run's buttons belong to the table it was made of.
  if (page.run && page.run.end) drawEnd();
  askPreview();
}

// --- the deck beside the table ---------------------------------------------------------------

const diffCache = new Map();

/// Which characters of `deck` reach the deck other than `title` has them: those outside the
/// longest sequence the two share.
function changedChars(title, deck) {
  const key = title + "\u0000" + deck;
  if (diffCache.has(key)) return diffCache.get(key);
  const a = Array.from(title);
  const b = Array.from(deck);
  const n = a.length, m = b.length;
  const lcs = new Uint16Array((n + 1) * (m + 1));
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      lcs[i * (m + 1) + j] = a[i] === b[j] ? lcs[(i + 1) * (m + 1) + j + 1] + 1
        : Math.max(lcs[(i + 1) * (m + 1) + j], lcs[i * (m + 1) + j + 1]);
    }
  }
  const marks = new Array(m).fill(true);
  for (let i = 0, j = 0; i < n && j < m;) {
    if (a[i] === b[j]) { marks[j] = false; i++; j++; }
    else if (lcs[(i + 1) * (m + 1) + j] >= lcs[i * (m + 1) + j + 1]) i++;
    else j++;
  }
  const result = b.map((ch, j) => ({ ch, changed: marks[j] }));
  if (diffCache.size > 2000) diffCache.clear();
  diffCache.set(key, result);
  return result;
}

function deckText(cell, title, view) {
  cell.replaceChildren();
  if (!view || view.deck === null || view.deck === undefined) {
    cell.append(el("span", { className: "none",
      textContent: view && view.typed !== null && view.typed !== undefined ? "(no title stored)" : "—" }));
    return;
  }
  for (const { ch, changed } of changedChars(title, view.deck)) {
    cell.append(changed ? el("span", { className: "changed", textContent: ch }) : ch);
  }
}

/// The character being sent, in what is typed: the ones before it sent, it marked.
function sendingText(cell, typed, index) {
  cell.replaceChildren();
  Array.from(typed).forEach((ch, i) => {
    const cls = index === null ? "" : i < index ? "sent" : i === index ? "sending" : "";
    cell.append(cls ? el("span", { className: cls, textContent: ch }) : ch);
  });
}

function drawRowView(tr, title, view) {
  const cells = tr.querySelectorAll("td");
  deckText(cells[2], title, view);
  cells[3].textContent = view && view.cells ? String(view.cells) : "";
  const titleCell = cells[1];
  titleCell.querySelector("ul")?.remove();
  if (view && view.warnings.length) {
    titleCell.append(el("ul", { className: "warnings" },
      ...view.warnings.map((w) => el("li", { textContent: w }))));
  }
}

function drawView() {
  const view = page.view;
  const rows = $("rows").children;
  if (view && rows.length === page.disc.tracks.length + 1) {
    drawRowView(rows[0], page.disc.title, view.disc);
    page.disc.tracks.forEach((row, i) => drawRowView(rows[i + 1], row.title, view.tracks[i]));
  }
  drawMeter(view);
  $("time").textContent = !view ? "" : view.error ? view.error
    : view.sends ? `Sending takes ${view.time} in ${view.presses} key presses.`
      : "Nothing to send.";
  $("general-warnings").replaceChildren(
    ...(view ? view.general : []).map((w) => el("li", { textContent: w })));
  $("send").disabled = !view || !view.sends || !!running() || tableEmpty();
  $("send").title = tableEmpty() ? "The table holds no title yet" : "";
  drawProgress();
}

/// The meter of the disc's title memory: the characters of the deck's profile where it keeps a
/// number of them for a disc, else the disc's title cells.
function drawMeter(view) {
  const meter = $("meter");
  const byDeck = view && view.memory_of > 0;
  meter.max = byDeck ? view.memory_of : 255;
  meter.low = Math.round(meter.max * 0.78);
  meter.high = Math.round(meter.max * 0.94);
  meter.value = !view ? 0 : Math.min(byDeck ? view.memory : view.cells, meter.max);
  $("meter-label").textContent = byDeck ? "Title memory" : "Title cells";
  $("cells").textContent = !view ? ""
    : byDeck ? `${view.memory} of ${view.memory_of} characters`
      : `${view.cells} of ${view.cells_of}`;
}

function warningCount(view) {
  if (!view) return 0;
  return view.general.length + view.disc.warnings.length +
    view.tracks.reduce((sum, row) => sum + row.warnings.length, 0);
}

/// The quick view of the deck, which comes at once: what each row will show and the cells, until
/// the whole preview comes.
function drawQuick(quick) {
  const rows = $("rows").children;
  if (rows.length !== page.disc.tracks.length + 1) return;
  const row = (tr, title, view) => {
    const cells = tr.querySelectorAll("td");
    deckText(cells[2], title, view);
    cells[3].textContent = view.cells ? String(view.cells) : "";
  };
  row(rows[0], page.disc.title, quick.disc);
  page.disc.tracks.forEach((track, i) => row(rows[i + 1], track.title, quick.tracks[i]));
  drawMeter(quick);
  drawProgress();
  page.shownAt ??= performance.now();  // for bench/web_page_load.py
}

/// Asks for the quick view and the whole preview of the table as it is now; an answer to an
/// older question is dropped here, as the server drops the older questions themselves.
async function askPreview() {
  const seq = ++page.seq;
  const body = { page: page.id, seq, disc: JSON.parse(JSON.stringify(page.disc)),
    settings: page.settings };
  api("api/quick", { body }).then((quick) => {
    if (quick.ok && seq === page.seq && page.viewSeq < seq) drawQuick(quick.data);
  }).catch(() => {});
  try {
    const answer = await api("api/preview", { body });
    if (seq !== page.seq || answer.data.stale) return;
    markSetting(answer.ok ? null : answer.data.setting);
    if (!answer.ok) {
      notice(answer.data.error, true);
      return;
    }
    page.view = answer.data;
    page.viewSeq = seq;
    drawView();
    page.shownAt ??= performance.now();
    page.readyAt ??= performance.now();
  } catch (e) {
    if (seq === page.seq) notice("The server does not answer.", true);
  }
}

// --- settings --------------------------------------------------------------------------------

/// One setting as the server describes it: a label with its choices or a box to type into.
function settingInput(field, value) {
  const input = field.input === "choice"
    ? el("select", {}, ...field.choices.map((c) => el("option", { value: c.value,
      textContent: c.words })))
    : el("input", field.input === "number" ? { inputMode: "numeric", size: 6 } : { size: 20 });
  input.id = "s-" + field.key;
  input.value = value;
  input.addEventListener("change", settingsChanged);
  return el("label", {}, field.label + " ", input);
}

/// The settings panel from the server's fields, in their order; fields of one group in a box.
function drawSettings(fields, values, file) {
  const parts = [];
  let box = null;
  for (const field of fields) {
    page.settings[field.key] = values[field.key];
    const label = settingInput(field, values[field.key]);
    if (!field.group) {
      box = null;
      parts.push(label);
      continue;
    }
    if (!box || box.dataset.group !== field.group) {
      box = el("fieldset", {}, el("legend", { textContent: field.group }));
      box.dataset.group = field.group;
      parts.push(box);
    }
    box.append(label);
  }
  $("setting-fields").replaceChildren(...parts);
  $("settings-path").textContent = (file.exists ? "Read from " : "None yet; saved to ") + file.path;
}

/// Marks the settings field the server named at fault, and only it.
function markSetting(key) {
  document.querySelectorAll("#setting-fields .invalid").forEach((field) => {
    field.classList.remove("invalid");
    field.removeAttribute("aria-invalid");
  });
  const field = key && $("s-" + key);
  if (field) {
    field.classList.add("invalid");
    field.setAttribute("aria-invalid", "true");
  }
}

function settingsChanged(event) {
  const key = event.target.id.slice(2);
  page.settings[key] = event.target.value;
  askPreview();
}

async function saveSettings() {
  const answer = await api("api/settings", { body: { settings: page.settings } });
  markSetting(answer.ok ? null : answer.data.setting);
  notice(answer.ok ? `Settings saved to ${answer.data.path}.` : answer.data.error, !answer.ok);
}

// --- titles in and out -----------------------------------------------------------------------

function useImported(data, source = null) {
  remember();
  page.dirty = false;
  page.disc = data.disc;
  if (!page.disc.tracks.length) page.disc.tracks.push({ track: 1, title: "" });
  page.source = source;
  $("save-server").hidden = !source;
  $("save-server").title = source ? `Saves it as ${data.save_as} in the music folder` : "";
  page.saveAs = data.save_as || null;
  notice(data.notices.join("\n"));
  changed(true);
}

function importQuery() {
  return `format=${encodeURIComponent($("format").value)}&fit=${$("fit").checked ? 1 : 0}`;
}

async function importFile(file) {
  if (locked() || !await mayReplace(file.name)) return;
  const bytes = await file.arrayBuffer();
  const answer = await api(`api/import?name=${encodeURIComponent(file.name)}&${importQuery()}`,
    { raw: true, body: bytes });
  if (answer.ok) useImported(answer.data);
  else notice(answer.data.error || `The server refused the file (${answer.status}).`, true);
}

async function importText(text) {
  if (locked() || !await mayReplace("the pasted titles")) return;
  const answer = await api("api/import?name=pasted.txt", { raw: true, body: text });
  if (answer.ok) useImported(answer.data);
  else notice(answer.data.error, true);
}

async function download() {
  const answer = await api("api/titles-file", { body: { disc: page.disc } });
  if (!answer.ok) return notice(answer.data.error, true);
  const link = el("a", {
    href: URL.createObjectURL(new Blob([answer.data], { type: "text/plain" })),
    download: page.saveAs ? page.saveAs.split("/").pop() : "titles.txt",
  });
  document.body.append(link);
  link.click();
  link.remove();
  page.dirty = false;
  store();
}

async function saveOnServer(overwrite = false) {
  const answer = await api("api/save-titles",
    { body: { disc: page.disc, source: page.source, overwrite } });
  if (answer.status === 409 && answer.data.exists) {
    if (await confirmed(`Replace ${answer.data.path} in the music folder?`, "Replace")) {
      await saveOnServer(true);
    }
    return;
  }
  if (answer.ok) page.dirty = false;
  store();
  notice(answer.ok ? `Saved as ${answer.data.path} in the music folder.` : answer.data.error,
    !answer.ok);
}

let musicPath = "";

async function openMusic(path) {
  const answer = await api(`api/music?path=${encodeURIComponent(path)}`);
  if (!answer.ok) return notice(answer.data.error, true);
  musicPath = answer.data.path;
  $("music-path").textContent = (page.server.music.shown || "") + (musicPath ? "/" + musicPath : "");
  const list = $("music-list");
  list.replaceChildren();
  if (answer.data.parent !== null) {
    list.append(el("li", {}, rowButton("↑ up", "the folder above", () => openMusic(answer.data.parent))));
  }
  for (const entry of answer.data.entries) {
    const path = (musicPath ? musicPath + "/" : "") + entry.name;
    const item = el("li", {}, el("span", { textContent: (entry.folder ? "📁 " : "") + entry.name }));
    if (entry.folder) item.append(rowButton("Open", "", () => openMusic(path)));
    item.append(rowButton("Import", "", () => importMusic(path)));
    list.append(item);
  }
  if (!$("music-dialog").open) $("music-dialog").showModal();
}

async function importMusic(path) {
  $("music-dialog").close();
  if (locked() || !await mayReplace(path || "the music folder's titles")) return;
  const answer = await api("api/import-music",
    { body: { path, format: $("format").value, fit: $("fit").checked } });
  if (answer.ok) useImported(answer.data, answer.data.source);
  else notice(answer.data.error, true);
}

function confirmed(text, ok = "OK") {
  const dialog = $("confirm-dialog");
  $("confirm-text").textContent = text;
  $("confirm-ok").textContent = ok;
  dialog.returnValue = "";
  dialog.showModal();
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue === "ok"), { once: true });
  });
}

// --- the run ---------------------------------------------------------------------------------

async function send(tracks = null, disc = page.disc) {
  const body = { disc, settings: page.settings, page: page.id };
  if (tracks) body.tracks = tracks;
  const answer = await api("api/send", { body });
  if (!answer.ok) notice(answer.data.error, true);
  else notice("");
}

async function sendAll() {
  const warnings = warningCount(page.view);
  if (warnings && !await confirmed(`The preview warns ${warnings === 1 ? "once" : warnings +
      " times"}: see the table. Send anyway?`, "Send anyway")) return;
  send();
}

function titlesNamed(tracks) {
  return tracks.map((t) => (t === 0 ? "the disc title" : "track " + t)).join(", ");
}

/// The tracks of `tracks` whose titles the deck may already hold some of: those that may be
/// wrong, and the one whose name entry the run left open.
function touched(tracks) {
  const end = page.run.end;
  const p = page.run.progress;
  const open = p && p.title === end.sent && p.character !== null && p.character !== undefined
    ? end.planned[end.sent] : null;
  return tracks.filter((t) => t === open || end.to_check.some((c) => c.track === t));
}

async function sendAgain(tracks, what) {
  const clear = touched(tracks);
  const text = clear.length
    ? `A deck opens its name entry on the title a track already has, and what is ` +
      `typed is added to it. Clear ${titlesNamed(clear)} on the deck first, then send ${what}.`
    : `Send ${what}: ${titlesNamed(tracks)}?`;
  if (await confirmed(text, clear.length ? "They are cleared: send" : "Send")) {
    send(tracks.join(","), page.run.plan.disc);
  }
}

async function stop() {
  await api("api/stop", { body: {} });
}

let countdown = null;

function minutes(seconds) {
  const s = Math.max(0, Math.ceil(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

/// The row of track `track` in the table (0 the disc title's), or null.
function rowOfTrack(track) {
  const index = track === 0 ? 0 : page.disc.tracks.findIndex((r) => r.track === track) + 1;
  return track === 0 || index > 0 ? $("rows").children[index] : null;
}

/// Puts back what the deck shows in the row that was being sent, once the run has gone on.
function unmark() {
  const marked = page.marked;
  page.marked = null;
  if (!marked) return;
  marked.tr.classList.remove("current");
  const index = Array.prototype.indexOf.call($("rows").children, marked.tr);
  if (index < 0) return;
  const view = page.view && (index === 0 ? page.view.disc : page.view.tracks[index - 1]);
  const title = index === 0 ? page.disc.title : (page.disc.tracks[index - 1] || {}).title;
  if (view && title !== undefined) deckText(marked.tr.querySelectorAll("td")[2], title, view);
}

function drawProgress() {
  const run = page.run;
  const on = running();
  $("progress").hidden = !on;
  $("header-progress").hidden = !on;
  $("stop").hidden = !on;
  $("send").hidden = on;
  // Nothing replaces the table while a run is on.
  for (const id of ["music-open", "paste-open"]) $(id).disabled = locked();
  $("file").disabled = locked();
  $("file-open").classList.toggle("disabled", locked());
  drawHistory();
  if (!on || !run.progress || run.progress.title < 0) {
    unmark();
    if (on) $("progress-text").textContent = "Getting ready…";
    if (on) $("header-progress-text").textContent = "Getting ready…";
    return;
  }
  const p = run.progress;
  const title = run.plan.titles[p.title];
  const left = Math.max(0, p.left - (performance.now() - p.at) / 1000);
  const where = p.track === 0 ? "the disc title" : "track " + p.track;
  const time = run.plan.simulate && run.plan.speed === 0 ? "" : `${minutes(left)} left`;
  $("progress-text").textContent = `Title ${p.title + 1} of ${p.titles} · ${where} · ` + time +
    (ownRun() ? "" : ` · sent by another page: “${title ? title.text : ""}”`);
  $("header-progress-text").textContent = `${p.title + 1}/${p.titles} · ${time}`;
  $("progress-bar").value = p.titles ? p.done / p.titles : 0;
  $("header-progress-bar").value = $("progress-bar").value;
  const tr = ownRun() ? rowOfTrack(p.track) : null;
  if (page.marked && page.marked.tr !== tr) unmark();
  if (tr && title) {
    const moved = !page.marked;
    page.marked = { tr };
    tr.classList.add("current");
    sendingText(tr.querySelectorAll("td")[2], title.text, p.character);
    if (moved) tr.scrollIntoView({ block: "center", behavior: "smooth" });
  }
}

function drawEnd() {
  const end = page.run && page.run.end;
  $("end").hidden = !end;
  if (!end) return;
  $("end-title").textContent = end.how === "done" ? "Sent" : end.how === "stopped" ? "Stopped"
    : "The run ended";
  // The report's lines as the page says them: without the program's name before each.
  $("end-report").textContent = end.report.map((l) => l.replace(/^corvane: /, "")).join("\n");
  $("eject-note").hidden = !end.sent;
  $("check-box").hidden = !end.to_check.length;
  $("check-list").replaceChildren(...end.to_check.map((t) =>
    el("li", { textContent: `${t.track === 0 ? "the disc title" : "track " + t.track}: ${t.text}` })));
  const rest = end.rest.filter((t) => !end.to_check.some((c) => c.track === t));
  // Sending again belongs to the table the run was made of, and to no other.
  const same = ownRun() && sameTable(page.run.plan.disc);
  $("send-rest").hidden = !same || end.how === "done" || !end.rest.length || !rest.length;
  $("send-again").hidden = !same;
  const deck = end.deck;
  $("deck-box").hidden = !deck;
  if (deck) {
    const lines = [];
    if (deck.disc !== null) lines.push(` MD) ${deck.disc}`);
    for (const [track, text] of Object.entries(deck.tracks)) {
      lines.push(`${String(track).padStart(3)}) ${text}`);
    }
    $("deck-list").replaceChildren(...lines.map((l) => el("li", { textContent: l })));
  }
}

function onRun(plan) {
  const first = !page.run || page.run.plan.run !== plan.run;
  page.run = { plan, progress: null, end: null, console: "", messages: [] };
  if (first) {
    $("console").textContent = "";
    $("messages").replaceChildren();
  }
  // Every page follows the run, and keeps its own table: only the page that sent it shows the
  // run in its rows.
  page.marked = null;
  drawTable();
  drawEnd();
  drawProgress();
}

// A page that cannot follow the run (too many pages follow it, or the stream broke) asks where it
// stands every two seconds instead, and says so: it can still stop it.
let polling = null;

function applyRunState(run) {
  if (!run || !run.plan) return;
  if (!page.run || page.run.plan.run !== run.plan.run ||
      page.run.plan.running !== run.plan.running) onRun(run.plan);
  page.run.progress = run.progress && Object.assign(run.progress, { at: performance.now() });
  $("console").textContent = run.console || "";
  if (run.end && !page.run.end) {
    page.run.end = run.end;
    page.run.plan.running = false;
    drawTable();
    drawEnd();
    askPreview();
  }
  drawProgress();
}

function pollRun() {
  if (polling) return;
  notice("This page cannot follow the run as it goes (other pages hold the server's streams): " +
    "it looks every two seconds, and Stop still stops it.", true);
  polling = setInterval(async () => {
    const state = await api("api/state");
    if (state.ok) applyRunState(state.data.run);
  }, 2000);
}

function follow() {
  const events = new EventSource("api/events?token=" + encodeURIComponent(token));
  events.addEventListener("open", () => {
    if (polling) clearInterval(polling);
    if (polling) notice("");
    polling = null;
  });
  events.addEventListener("run", (e) => onRun(JSON.parse(e.data)));
  events.addEventListener("progress", (e) => {
    if (!page.run) return;
    page.run.progress = Object.assign(JSON.parse(e.data), { at: performance.now() });
    drawProgress();
  });
  events.addEventListener("console", (e) => {
    $("console").textContent += JSON.parse(e.data).text;
  });
  events.addEventListener("message", (e) => {
    $("messages").append(el("li", { textContent: JSON.parse(e.data).text.replace(/^corvane: /, "") }));
  });
  events.addEventListener("end", (e) => {
    if (!page.run) return;
    page.run.end = JSON.parse(e.data);
    page.run.plan.running = false;
    drawTable();
    drawEnd();
    askPreview();
  });
  events.addEventListener("error", () => {
    if (events.readyState !== EventSource.CLOSED) return;
    pollRun();
    setTimeout(follow, 10000);
  });
}

// --- start -----------------------------------------------------------------------------------

async function start() {
  restore();
  // The table and what the deck will show of it first, with the settings in force (the server
  // takes its own when the page sends none); the rest of the page as the state comes.
  drawTable();
  askPreview();
  const state = await api("api/state");
  if (state.status === 403 && state.data.error && state.data.error.includes("token")) {
    return notice("Open the whole address corvane-web printed when it started, the part " +
      "after #token= included: this page has no key to the server.", true);
  }
  if (!state.ok) return notice(state.data.error || "The server refused the page.", true);
  page.server = state.data;
  $("mode").textContent = state.data.simulate
    ? `virtual deck${state.data.speed === 1 ? "" : state.data.speed === 0 ? ", fastest"
      : ", ×" + state.data.speed}` : "";
  $("music-open").hidden = !state.data.music.exists;
  $("save-server").hidden = !page.source;
  // What the server reads, as it says.
  $("file").accept = state.data.upload.accept;
  $("file-open").title = `${state.data.upload.kinds}; or drop one on the page`;
  drawSettings(state.data.setting_fields, state.data.settings, state.data.settings_file);
  follow();
  setInterval(() => { if (running()) drawProgress(); }, 500);

  $("save-settings").addEventListener("click", saveSettings);
  $("file").addEventListener("change", (e) => {
    if (e.target.files[0]) importFile(e.target.files[0]);
    e.target.value = "";
  });
  $("music-open").addEventListener("click", () => openMusic(""));
  $("music-import-here").addEventListener("click", () => importMusic(musicPath));
  $("paste-open").addEventListener("click", () => {
    $("paste-text").value = "";
    $("paste-dialog").showModal();
  });
  $("paste-dialog").addEventListener("close", () => {
    if ($("paste-dialog").returnValue === "ok") importText($("paste-text").value);
  });
  $("download").addEventListener("click", download);
  $("save-server").addEventListener("click", () => saveOnServer());
  $("add-row").addEventListener("click", () => addRow(page.disc.tracks.length));
  $("send").addEventListener("click", sendAll);
  $("stop").addEventListener("click", stop);
  $("send-again").addEventListener("click", () =>
    sendAgain(page.run.end.to_check.map((t) => t.track), "them again"));
  $("send-rest").addEventListener("click", () => sendAgain(page.run.end.rest, "the rest"));
  $("undo").addEventListener("click", undo);
  $("redo").addEventListener("click", redo);
  document.addEventListener("keydown", (e) => {
    // Esc that closes a dialog closes the dialog, and nothing more.
    if (document.querySelector("dialog[open]")) return;
    if (e.key === "Escape" && running()) stop();
    const key = e.key.toLowerCase();
    if ((e.ctrlKey || e.metaKey) && !e.altKey && (key === "z" || key === "y")) {
      e.preventDefault();
      if (key === "y" || e.shiftKey) redo();
      else undo();
    }
  });
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    if (e.dataTransfer.files[0] && !locked()) importFile(e.dataTransfer.files[0]);
  });
}

start();
