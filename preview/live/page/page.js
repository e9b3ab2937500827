// SPDX-License-Identifier: MIT
// The live page: shows the session the program streams and sends what the user does as
// scenario events through the program's HTTP interface.
"use strict";

// What the program says of the module and the session in every state: the monitors (gauge and
// engine), the face's size, the channels and the names of the sound bridge's variables, the
// Rankine scale's offset, the longest scenario.
let setup = null;

// The simulator values each engine monitor reads.
const engineControls = [
  { token: "egt_rankine", label: "EGT", unit: "°R", min: 460, max: 2300, step: 1, fahrenheit: true },
  { token: "cht", label: "CHT", unit: "°F", min: 0, max: 600, step: 1 },
  { token: "manifold_pressure", label: "Manifold pressure", unit: "lb/ft²", min: 0, max: 6000, step: 10 },
];

let state = null;        // the last frame the program sent
let firstMessage = true; // its sound calls are history, not to be played
const $ = (selector) => document.querySelector(selector);

// A refusal or failure in red; `done` in the accent colour, for what worked but shows nowhere
// else; `unreachable` in red too, until the program answers again.
function showMessage(text, kind = "error") {
  const message = $("#message");
  message.textContent = text;
  message.dataset.kind = kind;
  message.classList.toggle("done", kind === "done");
}

// Resolves with the answer, or rejects after saying why: the program's refusal, or that it
// did not answer at all, in which case nothing was sent.
async function request(method, path, body) {
  // Every POST says its body is JSON, also the ones without.
  const options = { method, headers: method === "POST" ? { "Content-Type": "application/json" } : {} };
  if (body !== undefined) options.body = JSON.stringify(body);
  let response;
  try {
    response = await fetch(path, options);
  } catch (error) {
    showMessage("kestrawing-live does not answer: nothing was sent. Is it running?", "unreachable");
    throw error;
  }
  const answer = await response.json().catch(() => ({}));
  if (!response.ok) {
    showMessage(answer.error || `${method} ${path}: ${response.status}`);
    throw new Error(answer.error);
  }
  showMessage("");
  return answer;
}

const sendEvents = (events) => request("POST", "/api/events", events);
const quietly = (promise) => promise.catch(() => {});

// A checkbox's change that did not reach the program is undone, so that the box shows the
// session, not the click.
function sendChange(box, events) {
  quietly(sendEvents(events).catch((error) => { box.checked = !box.checked; throw error; }));
}

// A control being dragged, or the pointer moving over a face, sends its newest value once the
// previous one was taken.
function latestOnly(send) {
  let busy = false, waiting = null;
  return async function push(value) {
    if (busy) { waiting = value; return; }
    busy = true;
    try { await send(value); } finally { busy = false; }
    if (waiting !== null) { const next = waiting; waiting = null; push(next); }
  };
}

// ---- simulator values ----

// The monitors, their controls and the inspector's gauges, once the first state says which.
function buildMonitors() {
  const template = $("#monitor-template");
  for (const { gauge, engine } of setup.monitors) {
    const monitor = template.content.firstElementChild.cloneNode(true);
    monitor.querySelector(".gauge-name").textContent = gauge;
    monitor.querySelector("small").textContent = `engine ${engine}`;
    monitor.querySelector(".face").dataset.gauge = gauge;
    const canvas = monitor.querySelector("canvas");
    canvas.setAttribute("aria-label", `${gauge} face`);
    canvas.width = setup.face.width;
    canvas.height = setup.face.height;
    monitor.querySelector("fieldset").dataset.engine = engine;
    monitor.querySelector("legend").textContent = `Engine ${engine}`;
    template.before(monitor);
    $("#inspect-gauge").add(new Option(gauge));
  }
  buildEngineControls();
  document.querySelectorAll(".face").forEach(setUpFace);
}

function buildEngineControls() {
  for (const fieldset of document.querySelectorAll("fieldset.engine")) {
    const engine = fieldset.dataset.engine;
    for (const control of engineControls) {
      const token = `${control.token}.${engine}`;
      const row = document.createElement("label");
      row.className = "value-row";
      row.innerHTML = `<span class="name">${control.label}</span>
        <input type="range" min="${control.min}" max="${control.max}" step="${control.step}" value="${control.min}"
               data-token="${token}" aria-label="${control.label} engine ${engine}">
        <output class="value" data-value-of="${token}"></output>
        <span class="unit">${control.unit}</span>` +
        (control.fahrenheit ? `<output class="fahrenheit" data-fahrenheit-of="${token}"></output>` : "");
      fieldset.appendChild(row);
      const slider = row.querySelector("input");
      const send = latestOnly((value) => quietly(sendEvents([{ set: token, value }])));
      slider.addEventListener("input", () => {
        showValue(token, Number(slider.value));
        send(Number(slider.value));
      });
    }
  }
  for (const box of document.querySelectorAll(".switches input[data-token]")) {
    box.addEventListener("change", () => sendChange(box, [{ set: box.dataset.token, value: box.checked ? 1 : 0 }]));
  }
}

function showValue(token, value) {
  const output = document.querySelector(`[data-value-of="${token}"]`);
  if (output) output.textContent = Number(value).toFixed(0);
  const fahrenheit = document.querySelector(`[data-fahrenheit-of="${token}"]`);
  if (fahrenheit) fahrenheit.textContent = `${(value - setup.rankine_offset).toFixed(0)} °F`;
}

function showTokens(tokens) {
  for (const [token, value] of Object.entries(tokens)) {
    const slider = document.querySelector(`input[type=range][data-token="${token}"]`);
    if (slider && document.activeElement !== slider) slider.value = value;
    if (slider) showValue(token, document.activeElement === slider ? Number(slider.value) : value);
    const box = document.querySelector(`input[type=checkbox][data-token="${token}"]`);
    if (box) box.checked = value === 1;
  }
}

// ---- faces ----

function facePoint(face, event) {
  const image = face.querySelector("canvas");
  const bounds = image.getBoundingClientRect();
  const clamp = (v, size) => Math.min(size - 1, Math.max(0, Math.floor(v)));
  const { width, height } = setup.face;
  return {
    x: clamp((event.clientX - bounds.left) * width / bounds.width, width),
    y: clamp((event.clientY - bounds.top) * height / bounds.height, height),
  };
}

// The page draws the faces itself with the bench's own composition, built as WebAssembly: it
// takes the module's bitmaps once per connection and each face's elements as the state gives
// them, and returns the face's pixels.
let composition = null;   // the module's exports, once loaded
let bitmapsTaken = null;  // the connection whose bitmaps it holds
// The composition's element record: 32-bit fields in this order.
const elementFields = ["kind", "shown", "transparent", "self_lit", "bitmap", "x", "y", "offset_x", "offset_y",
  "box_width", "box_height", "text_colour", "background_colour", "text_start", "text_length"];
const elementKinds = { moving_image: 1, string: 2 };  // every other kind draws as an image

async function loadComposition() {
  const { instance } = await WebAssembly.instantiateStreaming(fetch("/face_composition.wasm"));
  if (instance.exports.element_field_count() !== elementFields.length) {
    throw new Error("face_composition.wasm takes another element record than this page writes");
  }
  composition = instance.exports;
}

// The module's bitmaps (the program may have been restarted with others).
async function takeBitmaps(forConnection) {
  const response = await fetch("/api/bitmaps");
  if (!response.ok) throw new Error(`/api/bitmaps: ${response.status}`);
  const table = new Uint8Array(await response.arrayBuffer());
  if (forConnection !== connection) return;  // a newer connection takes its own
  const at = composition.bitmap_table(table.length);
  if (!at) throw new Error(`the module's bitmaps (${table.length} bytes) do not fit the face composition`);
  new Uint8Array(composition.memory.buffer, at, table.length).set(table);
  if (composition.take_bitmaps(table.length) < 0) throw new Error("/api/bitmaps: not a whole bitmap table");
  bitmapsTaken = forConnection;
}

// Draws a gauge's elements onto its canvas; false when the composition could not.
function drawFace(gauge, elements, night) {
  const memory = composition.memory.buffer;
  if (elements.length > composition.most_elements()) return false;
  const fields = new Int32Array(memory, composition.element_fields(), elements.length * elementFields.length);
  const texts = new Uint8Array(memory, composition.text_buffer(), composition.text_capacity());
  const encoder = new TextEncoder();
  let textAt = 0;
  elements.forEach((element, i) => {
    const flags = element.flag_names;
    // The program's texts are the module's bytes, sent as UTF-8.
    const text = encoder.encodeInto(element.text ?? "", texts.subarray(textAt));
    const record = {
      kind: elementKinds[element.kind] ?? 0,
      shown: flags.includes("hidden") ? 0 : 1,
      transparent: flags.includes("transparent") ? 1 : 0,
      self_lit: flags.includes("bright") ? 1 : 0,
      bitmap: element.bitmap === null ? -1 : parseInt(element.bitmap, 16),
      x: element.position[0], y: element.position[1],
      offset_x: element.offset?.[0] ?? 0, offset_y: element.offset?.[1] ?? 0,
      box_width: element.kind === "string" ? element.box[2] : 0,
      box_height: element.kind === "string" ? element.box[3] : 0,
      text_colour: parseInt(element.text_colour ?? "0", 16),
      background_colour: parseInt(element.background_colour ?? "0", 16),
      text_start: textAt, text_length: text.written,
    };
    textAt += text.written;
    elementFields.forEach((name, field) => { fields[i * elementFields.length + field] = record[name]; });
  });
  const pixels = composition.compose_face(elements.length, night ? 1 : 0, setup.face.width, setup.face.height);
  if (!pixels) return false;
  const width = composition.composed_width(), height = composition.composed_height();
  const canvas = document.querySelector(`.face[data-gauge="${gauge}"] canvas`);
  if (canvas.width !== width || canvas.height !== height) Object.assign(canvas, { width, height });
  const face = new ImageData(new Uint8ClampedArray(composition.memory.buffer, pixels, width * height * 4), width, height);
  canvas.getContext("2d").putImageData(face, 0, 0);
  return true;
}

// Per gauge the version drawn. Versions count from the program's start, so after a reconnect
// (perhaps to a restarted program) nothing drawn counts.
let facesShown = {};
let connection = 0;

function showFaces() {
  if (!state || !composition || bitmapsTaken !== connection) return;
  for (const [gauge, version] of Object.entries(state.faces)) {
    const elements = gaugeState(gauge)?.elements;
    if (!elements || facesShown[gauge] === version) continue;
    if (drawFace(gauge, elements, state.night)) {
      facesShown[gauge] = version;
    } else {
      showMessage(`${gauge}: the page's face composition could not draw this face.`);
    }
  }
}

function startFaces(forConnection) {
  const loading = composition ? Promise.resolve() : loadComposition();
  loading.then(() => takeBitmaps(forConnection)).then(() => {
    if (forConnection === connection) showFaces();
  }).catch((error) => showMessage(`The faces cannot be drawn: ${error.message}`));
}

function elementAt(gauge, point) {
  const elements = gaugeState(gauge)?.elements || [];
  // The topmost element that draws something where the point is, not merely one whose box
  // holds it (a mark's window covers its whole column); the background, drawn first, elsewhere.
  for (let i = elements.length - 1; i > 0; i--) {
    const [x, y, w, h] = elements[i].drawn;
    if (point.x >= x && point.x < x + w && point.y >= y && point.y < y + h) return elements[i];
  }
  return elements[0];
}

function setUpFace(face) {
  const gauge = face.dataset.gauge;
  const tooltip = face.querySelector(".tooltip");
  const image = face.querySelector("canvas");
  face.addEventListener("click", (event) => {
    const point = facePoint(face, event);
    if ($("#pick").checked) {
      $("#inspect-gauge").value = gauge;
      fillElementList();
      const element = elementAt(gauge, point);
      if (element) $("#inspect-element").value = element.number;
      showInspector();
      return;
    }
    quietly(sendEvents([{ click: { gauge, x: point.x, y: point.y } }]));
  });
  let last = "";
  const hover = latestOnly(async (point) => {
    try {
      const answer = await fetch(`/api/hover?gauge=${gauge}&x=${point.x}&y=${point.y}`).then((r) => r.json());
      face.classList.toggle("hand", answer.hand === true);
      tooltip.hidden = !answer.tooltip;
      tooltip.textContent = answer.tooltip || "";
      tooltip.style.left = `${point.x * image.clientWidth / setup.face.width + 14}px`;
      tooltip.style.top = `${point.y * image.clientHeight / setup.face.height + 14}px`;
    } catch (error) {
      tooltip.hidden = true;
    }
  });
  face.addEventListener("mousemove", (event) => {
    const point = facePoint(face, event);
    const key = `${point.x},${point.y}`;
    if (key !== last) { last = key; hover(point); }
  });
  face.addEventListener("mouseleave", () => { tooltip.hidden = true; last = ""; });
}

// ---- inspector ----

const gaugeState = (name) => state?.gauges.find((gauge) => gauge.name === name);

function fillElementList() {
  const list = $("#inspect-element");
  const elements = gaugeState($("#inspect-gauge").value)?.elements || [];
  if (list.options.length === elements.length + 1 && list.dataset.gauge === $("#inspect-gauge").value) return;
  const keep = list.value;
  list.dataset.gauge = $("#inspect-gauge").value;
  // Nothing is outlined until an element is chosen.
  list.replaceChildren(new Option("choose an element", ""), ...elements.map((element) => {
    const where = element.bitmap ? ` ${element.bitmap}` : "";
    return new Option(`${element.number} ${element.kind}${where} at ${element.position.join(",")}`, element.number);
  }));
  if (keep && [...list.options].some((option) => option.value === keep)) list.value = keep;
}

function showInspector() {
  fillElementList();
  const gauge = $("#inspect-gauge").value;
  const element = gaugeState(gauge)?.elements.find((e) => String(e.number) === $("#inspect-element").value);
  for (const outline of document.querySelectorAll(".outline")) outline.hidden = true;
  if (!element) { $("#record").textContent = ""; return; }
  const [x, y, w, h] = element.box;
  const lines = [
    `${gauge}, element ${element.number} of ${gaugeState(gauge).elements.length}`,
    `kind      ${element.kind}`,
    `bitmap    ${element.bitmap ?? "none"}`,
    `position  ${element.position.join(", ")}`,
    `box       ${x}, ${y}, ${w} × ${h}`,
    `drawn     ${element.drawn[2] ? `${element.drawn[0]}, ${element.drawn[1]}, ${element.drawn[2]} × ${element.drawn[3]}` : "nothing"}`,
    `flags     ${element.flags}  ${element.flag_names.join(" ") || "(none)"}`,
  ];
  if ("x" in element) lines.push(`x, y      ${element.x}, ${element.y}`);
  if ("text" in element) lines.push(`text      "${element.text}"`);
  $("#record").textContent = lines.join("\n");
  const face = document.querySelector(`.face[data-gauge="${gauge}"]`);
  const outline = face.querySelector(".outline");
  const scale = face.querySelector("canvas").clientWidth / setup.face.width;
  Object.assign(outline.style, {
    left: `${x * scale}px`, top: `${y * scale}px`, width: `${w * scale}px`, height: `${h * scale}px`,
  });
  outline.hidden = false;
}

// ---- sound console ----

// Looped sounds by alias, to be stopped by it; sounds played once by the call's index, until
// they end. A stop-all ends both.
const sounds = { served: false, byLibrary: false, playing: {} };

// The channels the module has; none until the first state.
const channelCount = () => setup?.channels ?? 0;

// The sound bridge's variables by the names the program gives them, which also name the state's
// fields for the channels and the stop-all.
const channelName = (n) => `${setup.sound_variables.channel_prefix}${n}`;
const channelValues = () => state[setup.sound_variables.channel_prefix];

function nameSoundVariables() {
  const names = setup.sound_variables;
  for (const element of document.querySelectorAll("[data-sound-variable]")) {
    element.textContent = names[element.dataset.soundVariable];
  }
  $("#panel-window").title =
    `The simulator's panel window; the sound bridge publishes whether it shows as ${names.panel_view_active}`;
  $("#watch-name").placeholder = `named variable, e.g. ${names.panel_view_active}`;
}

// The channel field's number, or null after saying what it expects.
function chosenChannel() {
  const text = $("#channel").value.trim();
  const channel = Number(text);
  if (!state) {
    showMessage("Channel: the session has not answered yet; nothing was sent.");
    return null;
  }
  if (/^[0-9]+$/.test(text) && channel >= 1 && channel <= channelCount()) return channel;
  showMessage(`Channel: expected a whole number from 1 to ${channelCount()}, got "${text}"; nothing was sent.`);
  $("#channel").focus();
  return null;
}

// A cell for each channel, made when a state first says how many there are.
function makeChannelCells(count) {
  const grid = $("#channels");
  grid.replaceChildren();
  for (let n = 1; n <= count; n++) {
    const cell = document.createElement("button");
    cell.type = "button";
    cell.className = "channel";
    cell.dataset.channel = n;
    cell.title = `${channelName(n)}: pick this channel`;
    cell.innerHTML = `<span class="number">${n}</span><span class="value">–</span>`;
    cell.addEventListener("click", () => { $("#channel").value = n; showMessage(""); });
    grid.appendChild(cell);
  }
  $("#channel").max = String(count);
}

function buildChannels() {
  const write = (value) => {
    const channel = chosenChannel();
    if (channel !== null) quietly(sendEvents([{ write: channelName(channel), value }]));
  };
  const writeAny = () => {
    const text = $("#any-value").value.trim();
    if (text === "" || !Number.isFinite(Number(text))) {
      showMessage(`Value: expected a number, got "${text}"; nothing was sent.`);
      return;
    }
    write(Number(text));
  };
  for (const button of document.querySelectorAll("button.command")) {
    button.addEventListener("click", () => write(Number(button.dataset.value)));
  }
  $("#write-any").addEventListener("click", writeAny);
  // Enter in the channel field checks it and picks its cell; in the value field it writes.
  onEnter($("#channel"), () => {
    const channel = chosenChannel();
    if (channel === null) return;
    showMessage(`Channel ${channel} picked: ${channelName(channel)} = ${shownNumber(channelValues()[channel - 1])}`, "done");
  });
  onEnter($("#any-value"), writeAny);
  $("#stop-all").addEventListener("click", () => {
    if (!setup) showMessage("Stop all: the session has not answered yet; nothing was sent.");
    else quietly(sendEvents([{ write: setup.sound_variables.stop_all, value: 1 }]));
  });
}

const shownNumber = (value) => (value === null ? "–" : String(value));

function showChannels(values, stopAll) {
  const cells = $("#channels").children;
  if (cells.length !== values.length) makeChannelCells(values.length);
  values.forEach((value, i) => {
    const text = shownNumber(value);
    const cell = cells[i].lastChild;
    if (cell.textContent !== text) { cell.textContent = text; cells[i].title = `${channelName(i + 1)} = ${text}: pick this channel`; }
    cells[i].classList.toggle("set", value !== null && value !== 0);
  });
  $("#stop-value").textContent = shownNumber(stopAll);
}

// The file the program serves for a wave path, by its name: sound\Kestra\SND5.wav is SND5.wav.
const waveFile = (path) => path.split("\\").pop();

function play(call) {
  if (sounds.byLibrary) return checkServed(call);
  if (!sounds.served) return;
  const stop = (key) => { sounds.playing[key]?.pause(); delete sounds.playing[key]; };
  if (call.call === "GaugePlaySound") {
    // A looped sound goes by its alias, which a stop names; one played once has the empty alias.
    const key = call.loop === 1 ? call.alias : `once ${call.index}`;
    stop(key);
    const file = waveFile(call.path);
    const audio = new Audio(`/sounds/${encodeURIComponent(file)}`);
    audio.loop = call.loop === 1;
    if (call.loop !== 1) audio.addEventListener("ended", () => delete sounds.playing[key]);
    audio.play().catch(async (error) => {
      if (error.name === "NotAllowedError") {
        showMessage("The browser let no sound play yet: click the page once.");
        return;
      }
      const found = await fetch(audio.src).then((response) => response.ok, () => false);
      showMessage(found ? `${file}: the browser cannot play this file; a wave file (RIFF WAVE, PCM) plays.`
                        : `${file} is missing from the sound folder (--sounds): add it to hear ${call.path}.`);
    });
    sounds.playing[key] = audio;
  } else if (call.call === "GaugeStopSound") {
    stop(call.alias);
  } else if (call.call === "TerminateSounds") {
    Object.keys(sounds.playing).forEach(stop);
  }
}

// Where GaugeSound.dll itself plays the sounds (the Windows program), the page only says which
// file of the sound folder is missing.
function checkServed(call) {
  if (!sounds.served || call.call !== "GaugePlaySound") return;
  const file = waveFile(call.path);
  fetch(`/sounds/${encodeURIComponent(file)}`, { method: "HEAD" }).then((response) => {
    if (!response.ok) showMessage(`${file} is missing from the sound folder (--sounds): add it to hear ${call.path}.`);
  }, () => {});
}

// A path that may wrap after each backslash, and nowhere else.
function pathCell(cell, path) {
  path.split("\\").forEach((part, i) => {
    if (i > 0) cell.append("\\", document.createElement("wbr"));
    cell.append(part);
  });
}

function logCalls(calls) {
  const body = $("#log tbody");
  for (const call of calls) {
    const row = body.insertRow();
    row.dataset.index = call.index;
    for (const text of [call.time.toFixed(3), call.call]) row.insertCell().textContent = text;
    pathCell(row.insertCell(), call.path ?? "");
    for (const text of [call.alias ?? "", call.loop ?? ""]) row.insertCell().textContent = text;
    if (!firstMessage) play(call);
  }
  while (body.rows.length > 500) body.deleteRow(0);
  if (calls.length) body.parentElement.parentElement.scrollTop = body.parentElement.scrollHeight;
}

// ---- the stream ----

function show(next) {
  state = next;
  if (!setup) {
    setup = state.setup;
    buildMonitors();
    nameSoundVariables();
  }
  const hours = setup.longest_scenario / 3600;
  $("#status").textContent = `frame ${state.frame} · ${state.time.toFixed(2)} s` +
    (state.paused ? " · paused" : ` · ${state.speed}×`) +
    (state.time > setup.longest_scenario
      ? ` · past ${hours} h: a saved scenario keeps the first ${hours} h, and no more events are taken` : "");
  $("#pause").textContent = state.paused ? "Run" : "Pause";
  if (document.activeElement !== $("#speed")) $("#speed").value = String(state.speed);
  $("#panel-visible").checked = state.panel_visible;
  $("#panel-view-active").textContent = shownNumber(state.variables[setup.sound_variables.panel_view_active] ?? null);
  showWatched();
  $("#night").checked = state.night;
  document.body.classList.toggle("night", state.night);
  showTokens(state.tokens);
  showFaces();
  showChannels(channelValues(), state[setup.sound_variables.stop_all]);
  if (firstMessage) {
    // Fixed while the program runs; a reconnect may be to one started otherwise.
    sounds.served = state.sounds_served;
    sounds.byLibrary = state.sounds_played_by_library;
    $("#audio-note").textContent = state.sounds_played_by_library
      ? (state.sounds_served ? "GaugeSound.dll plays the sounds from the sound folder (--sounds), as the log shows them."
                             : "GaugeSound.dll plays the sounds from sound\\Kestra beside the program, as the log shows them.")
      : state.sounds_served
      ? "Sounds play in this page as the library is asked to play them."
      : "No sound folder given (--sounds DIR): the log alone shows the calls.";
  }
  logCalls(state.sound_calls);
  showInspector();
  firstMessage = false;
}

function connect() {
  const stream = new EventSource("/api/stream");
  stream.onmessage = (message) => show(JSON.parse(message.data));
  stream.onerror = () => {
    $("#status").textContent = "disconnected: is kestrawing-live running?";
  };
  stream.onopen = () => {
    firstMessage = true;
    facesShown = {};
    connection++;
    startFaces(connection);
    $("#log tbody").replaceChildren();
    if ($("#message").dataset.kind === "unreachable") showMessage("");
    // The stream came by the cookie the first answer set: the token need not stay in the
    // address bar and the history.
    const address = new URL(location.href);
    if (address.searchParams.has("token")) {
      address.searchParams.delete("token");
      history.replaceState(null, "", address.pathname + address.search + address.hash);
    }
  };
}

// ---- watched variables ----

const watchList = [];

function variableValue(name) {
  const { channel_prefix: prefix, stop_all: stopAll } = setup.sound_variables;
  const number = name.startsWith(prefix) ? name.slice(prefix.length) : "";
  if (/^[1-9][0-9]*$/.test(number) && Number(number) <= channelCount()) return channelValues()[Number(number) - 1];
  if (name === stopAll) return state[stopAll];
  return state.variables[name] ?? null;
}

function showWatched() {
  const rows = $("#watched").children;
  watchList.forEach((name, i) => {
    const value = variableValue(name);
    const text = value === null ? "not registered" : String(value);
    const cell = rows[i].querySelector(".value");
    if (cell.textContent !== text) cell.textContent = text;
  });
}

function watch() {
  const name = $("#watch-name").value.trim();
  if (!/^[A-Za-z_][A-Za-z0-9_:.]*$/.test(name)) {
    const example = setup ? `, as ${channelName(5)} or ${setup.sound_variables.panel_view_active}` : "";
    showMessage(`Watch: expected a named variable's name${example}, got "${name}".`);
    return;
  }
  $("#watch-name").value = "";
  showMessage("");
  if (watchList.includes(name)) return;
  watchList.push(name);
  const row = document.createElement("li");
  row.innerHTML = `<span class="name"></span> <span class="value"></span> <button type="button">×</button>`;
  row.querySelector(".name").textContent = name;
  row.querySelector("button").title = `Stop watching ${name}`;
  row.querySelector("button").addEventListener("click", () => {
    watchList.splice(watchList.indexOf(name), 1);
    row.remove();
  });
  $("#watched").appendChild(row);
  if (state) showWatched();
}

// The session as the program has it, with this page's watched names added, under the name the
// program gave it.
async function saveScenario() {
  const scenario = await request("GET", "/api/scenario");
  const names = [...new Set([...(scenario.watch || []), ...watchList])];
  if (names.length) scenario.watch = names;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([JSON.stringify(scenario, null, 2) + "\n"], { type: "application/json" }));
  link.download = `${scenario.name}.json`;
  link.click();
  URL.revokeObjectURL(link.href);
  showMessage(`Saved as ${link.download}: kestrawing-bench ${link.download} replays it.`, "done");
}

function onEnter(field, action) {
  field.addEventListener("keydown", (event) => {
    if (event.key === "Enter") { event.preventDefault(); action(); }
  });
}

function setUpHeader() {
  $("#pause").addEventListener("click", () => quietly(request("POST", "/api/control", { paused: !state?.paused })));
  $("#next-frame").addEventListener("click", () => quietly(request("POST", "/api/step", {})));
  $("#speed").addEventListener("change", () =>
    quietly(request("POST", "/api/control", { speed: Number($("#speed").value) })));
  $("#panel-visible").addEventListener("change", () =>
    sendChange($("#panel-visible"), [{ panel_visible: $("#panel-visible").checked }]));
  $("#night").addEventListener("change", () => sendChange($("#night"), [{ night: $("#night").checked }]));
  const capture = () => {
    const name = $("#capture-name").value.trim() || `capture_${state?.frame ?? 0}`;
    quietly(sendEvents([{ capture: name }]).then((answer) => {
      $("#capture-name").value = "";
      showMessage(`Capture "${name}" marked at frame ${answer.frame}: a saved session draws both faces there.`, "done");
    }));
  };
  $("#capture").addEventListener("click", capture);
  onEnter($("#capture-name"), capture);
  $("#save").addEventListener("click", () => quietly(saveScenario()));
  $("#watch").addEventListener("click", watch);
  onEnter($("#watch-name"), watch);
  // Sections scrolled to stop below the sticky header, however many lines it wraps to.
  new ResizeObserver(() => document.documentElement.style.setProperty(
    "--header-height", `${document.querySelector("header").offsetHeight}px`)).observe(document.querySelector("header"));
  $("#inspect-gauge").addEventListener("change", showInspector);
  $("#inspect-element").addEventListener("change", showInspector);
}

buildChannels();
setUpHeader();
connect();
