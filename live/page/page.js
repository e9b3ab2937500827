// SPDX-License-Identifier: MIT
// The live page: shows the session the program streams and sends what the user does as
// scenario events through the program's HTTP interface.
"use strict";

const faceSize = { width: 400, height: 397 };
const rankineOffset = 459.67;

const monitors = [
  { gauge: "EDM700_L", engine: 1 },
  { gauge: "EDM700_R", engine: 2 },
];

// The simulator values each engine monitor reads.
const engineControls = [
  { token: "egt_rankine", label: "EGT", unit: "°R", min: 460, max: 2300, step: 1, fahrenheit: true },
  { token: "cht", label: "CHT", unit: "°F", min: 0, max: 600, step: 1 },
  { token: "manifold_pressure", label: "Manifold pressure", unit: "lb/ft²", min: 0, max: 6000, step: 10 },
];

let state = null;        // the last frame the program sent
let firstMessage = true; // its sound calls are history, not to be played
const $ = (selector) => document.querySelector(selector);

function showMessage(text) {
  $("#message").textContent = text;
}

async function request(method, path, body) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.body = JSON.stringify(body);
    options.headers["Content-Type"] = "application/json";
  }
  const response = await fetch(path, options);
  const answer = await response.json().catch(() => ({}));
  if (!response.ok) {
    showMessage(answer.error || `${method} ${path}: ${response.status}`);
    throw new Error(answer.error);
  }
  showMessage("");
  return answer;
}

const sendEvents = (events) => request("POST", "/api/events", events).catch(() => {});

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

function buildMonitors() {
  const template = $("#monitor-template");
  for (const { gauge, engine } of monitors) {
    const monitor = template.content.firstElementChild.cloneNode(true);
    monitor.querySelector(".gauge-name").textContent = gauge;
    monitor.querySelector("small").textContent = `engine ${engine}`;
    monitor.querySelector(".face").dataset.gauge = gauge;
    monitor.querySelector("img").alt = `${gauge} face`;
    monitor.querySelector("fieldset").dataset.engine = engine;
    monitor.querySelector("legend").textContent = `Engine ${engine}`;
    template.before(monitor);
  }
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
      const send = latestOnly((value) => sendEvents([{ set: token, value }]));
      slider.addEventListener("input", () => {
        showValue(token, Number(slider.value));
        send(Number(slider.value));
      });
    }
  }
  for (const box of document.querySelectorAll(".switches input")) {
    box.addEventListener("change", () => sendEvents([{ set: box.dataset.token, value: box.checked ? 1 : 0 }]));
  }
}

function showValue(token, value) {
  const output = document.querySelector(`[data-value-of="${token}"]`);
  if (output) output.textContent = Number(value).toFixed(0);
  const fahrenheit = document.querySelector(`[data-fahrenheit-of="${token}"]`);
  if (fahrenheit) fahrenheit.textContent = `${(value - rankineOffset).toFixed(0)} °F`;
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
  const image = face.querySelector("img");
  const bounds = image.getBoundingClientRect();
  const clamp = (v, size) => Math.min(size - 1, Math.max(0, Math.floor(v)));
  return {
    x: clamp((event.clientX - bounds.left) * faceSize.width / bounds.width, faceSize.width),
    y: clamp((event.clientY - bounds.top) * faceSize.height / bounds.height, faceSize.height),
  };
}

const faceLoads = {};  // per gauge: the version shown, the one loading, the newest wanted

function showFace(gauge, version) {
  const load = faceLoads[gauge] || (faceLoads[gauge] = { shown: 0, loading: 0, wanted: 0 });
  load.wanted = version;
  if (load.loading || load.shown === version) return;
  const image = document.querySelector(`.face[data-gauge="${gauge}"] img`);
  load.loading = version;
  image.onload = image.onerror = () => {
    load.shown = load.loading;
    load.loading = 0;
    if (load.wanted !== load.shown) showFace(gauge, load.wanted);
  };
  image.src = `/api/face/${gauge}.png?v=${version}`;
}

function elementAt(gauge, point) {
  const elements = gaugeState(gauge)?.elements || [];
  // The topmost shown element; the background, drawn first, where there is none.
  for (let i = elements.length - 1; i > 0; i--) {
    const [x, y, w, h] = elements[i].box;
    if (point.x >= x && point.x < x + w && point.y >= y && point.y < y + h &&
        !elements[i].flag_names.includes("hidden")) return elements[i];
  }
  return elements[0];
}

function setUpFace(face) {
  const gauge = face.dataset.gauge;
  const tooltip = face.querySelector(".tooltip");
  const image = face.querySelector("img");
  image.draggable = false;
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
    sendEvents([{ click: { gauge, x: point.x, y: point.y } }]);
  });
  let last = "";
  const hover = latestOnly(async (point) => {
    try {
      const answer = await fetch(`/api/hover?gauge=${gauge}&x=${point.x}&y=${point.y}`).then((r) => r.json());
      face.classList.toggle("hand", answer.hand === true);
      tooltip.hidden = !answer.tooltip;
      tooltip.textContent = answer.tooltip || "";
      tooltip.style.left = `${point.x * image.clientWidth / faceSize.width + 14}px`;
      tooltip.style.top = `${point.y * image.clientHeight / faceSize.height + 14}px`;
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
  if (list.options.length === elements.length && list.dataset.gauge === $("#inspect-gauge").value) return;
  const keep = list.value;
  list.dataset.gauge = $("#inspect-gauge").value;
  list.replaceChildren(...elements.map((element) => {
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
    `flags     ${element.flags}  ${element.flag_names.join(" ") || "(none)"}`,
  ];
  if ("x" in element) lines.push(`x, y      ${element.x}, ${element.y}`);
  if ("text" in element) lines.push(`text      "${element.text}"`);
  $("#record").textContent = lines.join("\n");
  const face = document.querySelector(`.face[data-gauge="${gauge}"]`);
  const outline = face.querySelector(".outline");
  const scale = face.querySelector("img").clientWidth / faceSize.width;
  Object.assign(outline.style, {
    left: `${x * scale}px`, top: `${y * scale}px`, width: `${w * scale}px`, height: `${h * scale}px`,
  });
  outline.hidden = false;
}

// ---- sound console ----

const sounds = { served: false, playing: {} };

function buildChannels() {
  const grid = $("#channels");
  for (let n = 1; n <= 200; n++) {
    const cell = document.createElement("button");
    cell.type = "button";
    cell.className = "channel";
    cell.dataset.channel = n;
    cell.title = `XMLSND${n}: pick this channel`;
    cell.innerHTML = `<span class="number">${n}</span><span class="value">–</span>`;
    cell.addEventListener("click", () => { $("#channel").value = n; });
    grid.appendChild(cell);
  }
  const write = (value) => sendEvents([{ write: `XMLSND${Number($("#channel").value)}`, value }]);
  for (const button of document.querySelectorAll("button.command")) {
    button.addEventListener("click", () => write(Number(button.dataset.value)));
  }
  $("#write-any").addEventListener("click", () => write(Number($("#any-value").value)));
  $("#stop-all").addEventListener("click", () => sendEvents([{ write: "XMLStopSND", value: 1 }]));
}

const shownNumber = (value) => (value === null ? "–" : String(value));

function showChannels(values, stopAll) {
  const cells = $("#channels").children;
  values.forEach((value, i) => {
    const text = shownNumber(value);
    const cell = cells[i].lastChild;
    if (cell.textContent !== text) cell.textContent = text;
    cells[i].classList.toggle("set", value !== null && value !== 0);
  });
  $("#stop-value").textContent = shownNumber(stopAll);
}

function play(call) {
  if (!sounds.served) return;
  const stop = (alias) => { sounds.playing[alias]?.pause(); delete sounds.playing[alias]; };
  if (call.call === "GaugePlaySound") {
    stop(call.alias);
    const audio = new Audio(`/sounds/${encodeURIComponent(call.alias)}.wav`);
    audio.loop = call.loop === 1;
    audio.play().catch(() => showMessage("The browser let no sound play yet: click the page once."));
    sounds.playing[call.alias] = audio;
  } else if (call.call === "GaugeStopSound") {
    stop(call.alias);
  } else if (call.call === "TerminateSounds") {
    Object.keys(sounds.playing).forEach(stop);
  }
}

function logCalls(calls) {
  const body = $("#log tbody");
  for (const call of calls) {
    const row = body.insertRow();
    row.dataset.index = call.index;
    for (const text of [call.time.toFixed(3), call.call, call.path ?? "", call.alias ?? "", call.loop ?? ""]) {
      row.insertCell().textContent = text;
    }
    if (!firstMessage) play(call);
  }
  while (body.rows.length > 500) body.deleteRow(0);
  if (calls.length) body.parentElement.parentElement.scrollTop = body.parentElement.scrollHeight;
}

// ---- the stream ----

// Scenario time a saved session can replay (24 hours).
const longestScenario = 86400;

function show(next) {
  state = next;
  $("#status").textContent = `frame ${state.frame} · ${state.time.toFixed(2)} s` +
    (state.paused ? " · paused" : ` · ${state.speed}×`) +
    (state.time > longestScenario ? " · past 24 h: a saved scenario keeps the first 24 h, and no more events are taken" : "");
  $("#pause").textContent = state.paused ? "Run" : "Pause";
  if (document.activeElement !== $("#speed")) $("#speed").value = String(state.speed);
  $("#panel-visible").checked = state.panel_visible;
  $("#night").checked = state.night;
  document.body.classList.toggle("night", state.night);
  showTokens(state.tokens);
  for (const [gauge, version] of Object.entries(state.faces)) showFace(gauge, version);
  showChannels(state.XMLSND, state.XMLStopSND);
  if (firstMessage) {
    // Fixed while the program runs; a reconnect may be to one started otherwise.
    sounds.served = state.sounds_served;
    $("#audio-note").textContent = state.sounds_served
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
  stream.onopen = () => { firstMessage = true; $("#log tbody").replaceChildren(); };
}

function setUpHeader() {
  $("#pause").addEventListener("click", () => request("POST", "/api/control", { paused: !state?.paused }).catch(() => {}));
  $("#step").addEventListener("click", () => request("POST", "/api/step", {}).catch(() => {}));
  $("#speed").addEventListener("change", () =>
    request("POST", "/api/control", { speed: Number($("#speed").value) }).catch(() => {}));
  $("#panel-visible").addEventListener("change", () => sendEvents([{ panel_visible: $("#panel-visible").checked }]));
  $("#night").addEventListener("change", () => sendEvents([{ night: $("#night").checked }]));
  $("#capture").addEventListener("click", () => {
    const name = $("#capture-name").value.trim() || `capture_${state?.frame ?? 0}`;
    request("POST", "/api/events", [{ capture: name }]).then(() => { $("#capture-name").value = ""; }, () => {});
  });
  $("#inspect-gauge").addEventListener("change", showInspector);
  $("#inspect-element").addEventListener("change", showInspector);
}

buildMonitors();
buildEngineControls();
buildChannels();
document.querySelectorAll(".face").forEach(setUpFace);
setUpHeader();
connect();
