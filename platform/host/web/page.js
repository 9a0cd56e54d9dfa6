// The page around one of the programs: it reads the query string, puts the
// pack's files into the program's file system as C:\ART, starts the program
// and gives it the canvas, the sound and the keys (web.cpp calls the hooks
// showFrame, soundQueued, queueSound and stopWanted). Nothing here contacts
// another site: packs are read from this page's own site or from files
// dropped on it or picked with its button. On a screen without a keyboard the
// page offers the keys the programs need as buttons.
"use strict";

const PackFolder = "/pack/art";  // C:\ is /pack, the program starts in C:\ART
const DumpFile = "/dump.json";
const MaxPackBytes = 64 << 20;
const MaxPackFiles = 4096;
const SampleRate = 44100;

const Keys = {
  viewer: "<b>↑ ↓</b> choose · <b>Enter</b> show (then <b>↑ ↓ PgUp PgDn Home End</b> scroll) · " +
          "<b>F1</b> help · <b>F2</b> lines · <b>F3</b> speed · <b>F5</b> snow · <b>F6</b> mask · " +
          "<b>F8</b> description · <b>F9 F10</b> colours · <b>Esc</b> quit · <b>Alt+Enter</b> full screen",
  intro: "<b>any key</b> once the stars move · <b>Alt+Enter</b> full screen",
};

// What the tests and benchmarks read: when frames were shown, how the run ended.
const Run = { started: 0, frames: [], exitStatus: null, error: "", soundSeconds: 0, soundPeak: 0 };
window.morvik = Run;

const page = {
  query: new URLSearchParams(location.search),
  canvas: null,  // the page's elements, once it has been read
  status: null,
  audio: null,
  soundAt: 0,  // audio-clock time at which the queued sound ends
  instance: null,
  running: false,
  stopWanted: false,
  next: null,  // a pack waiting for the running program to end
};
const program = page.query.get("program") === "intro" ? "intro" : "viewer";

// The on-screen keys: each named as --keys names it (its accessible name),
// shown with its label, and typed as the browser's key of that name.
const PadKeys = {
  viewer: [
    { row: "function", keys: ["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"] },
    { row: "arrows", keys: ["PgUp", "Up", "PgDn", "Left", "Enter", "Right", "Home", "Down", "End"] },
    { row: "others", keys: ["Esc", "Space", "Backspace", "/"] },
  ],
  intro: [{ row: "others", keys: ["Space", "Esc"] }],
};
const PadKeyNames = {
  Up: { key: "ArrowUp", label: "↑" }, Down: { key: "ArrowDown", label: "↓" },
  Left: { key: "ArrowLeft", label: "←" }, Right: { key: "ArrowRight", label: "→" },
  PgUp: { key: "PageUp" }, PgDn: { key: "PageDown" }, Esc: { key: "Escape" },
  Space: { key: " ", code: "Space" }, Backspace: { key: "Backspace", label: "⌫" },
  "/": { key: "/", code: "Slash" }, Enter: { key: "Enter", label: "↵" },
};

// The files the viewer's list shows.
const ArtName = /\.(ans|lit)$/i;

function Say(text) {
  page.status.textContent = text;
  FitCanvas();
}

// ---- The picture ----------------------------------------------------------

// The height an element takes in the page, with its margins.
function Taken(element) {
  if (!element || element.hidden || element.offsetParent === null) return 0;
  const style = getComputedStyle(element);
  return element.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
}

// The card's picture, one dot per canvas pixel, shown 4:3 at the largest
// size that fits the room the rest of the page leaves in the viewport (in
// either orientation), a whole number of times its size where that fits too.
function FitCanvas() {
  const c = page.canvas;
  if (!c) return;
  const full = document.fullscreenElement !== null;
  const viewW = document.documentElement.clientWidth, viewH = document.documentElement.clientHeight;
  let roomW = viewW, roomH = viewH;
  if (!full) {
    const main = document.querySelector("main"), middle = document.getElementById("middle");
    const pad = document.getElementById("pad");
    const mainStyle = getComputedStyle(main), middleGap = parseFloat(getComputedStyle(middle).columnGap) || 0;
    const beside = getComputedStyle(middle).flexDirection === "row";
    const lines = ["pack", "status", "keys", "more"].map(id => document.getElementById(id));
    const shown = lines.filter(e => Taken(e) > 0);
    const gap = parseFloat(mainStyle.rowGap) || 0;
    roomH = viewH - parseFloat(mainStyle.paddingTop) - parseFloat(mainStyle.paddingBottom) -
            shown.reduce((sum, e) => sum + Taken(e) + gap, 0);
    roomW = Math.min(viewW - parseFloat(mainStyle.paddingLeft) - parseFloat(mainStyle.paddingRight), 1440);
    if (Taken(pad) > 0) {
      if (beside) roomW -= pad.offsetWidth + middleGap;
      else roomH -= Taken(pad) + middleGap;
    }
  }
  let w = Math.max(1, Math.min(roomW, roomH * 4 / 3));
  const whole = Math.floor(w / c.width);
  if (!full && whole >= 1 && whole * c.width * 3 / 4 <= roomH) w = whole * c.width;
  c.style.width = Math.floor(w) + "px";
  c.style.height = Math.floor(w * 3 / 4) + "px";
}

// Over a link of the piece the pointer is a hand and the canvas's title
// (its tooltip) the link's URI; uri is empty elsewhere.
function PointAtLink(uri) {
  page.canvas.classList.toggle("link", uri !== "");
  page.canvas.title = uri;
}

function ShowFrame(rgb, width, height) {
  const c = page.canvas;
  if (c.width !== width || c.height !== height) {
    c.width = width;
    c.height = height;
    page.image = null;
    FitCanvas();
  }
  if (!page.image) page.image = page.context.createImageData(width, height);
  const rgba = page.image.data;
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    rgba[j] = rgb[i];
    rgba[j + 1] = rgb[i + 1];
    rgba[j + 2] = rgb[i + 2];
    rgba[j + 3] = 255;
  }
  page.context.putImageData(page.image, 0, 0);
  Run.frames.push(performance.now());
}

// ---- The sound --------------------------------------------------------------

// Browsers start sound only after a key or a click on the page.
function StartSound() {
  if (!page.audio) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      page.audio = new Context({ sampleRate: SampleRate });
    } catch (e) {
      page.audio = new Context();
    }
  }
  if (page.audio.state === "suspended") page.audio.resume();
}

function SoundQueued() {
  const a = page.audio;
  if (!a || a.state !== "running") return -1;
  return Math.max(0, page.soundAt - a.currentTime);
}

function QueueSound(samples) {
  const a = page.audio;
  if (!a || a.state !== "running") return;
  const buffer = a.createBuffer(1, samples.length, SampleRate);
  const out = buffer.getChannelData(0);
  for (let i = 0; i < samples.length; i++) {
    out[i] = samples[i] / 32768;
    Run.soundPeak = Math.max(Run.soundPeak, Math.abs(out[i]));
  }
  Run.soundSeconds += samples.length / SampleRate;
  const source = a.createBufferSource();
  source.buffer = buffer;
  source.connect(a.destination);
  const at = Math.max(page.soundAt, a.currentTime);
  source.start(at);
  page.soundAt = at + samples.length / SampleRate;
}

// A screenshot the program took (screenshot=NAME.png, shot:NAME.png in a key
// script), offered as a download.
function SavePicture(name, rgb, width, height) {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  const image = context.createImageData(width, height);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    image.data[j] = rgb[i];
    image.data[j + 1] = rgb[i + 1];
    image.data[j + 2] = rgb[i + 2];
    image.data[j + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  canvas.toBlob(blob => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, "image/png");
}

// ---- Full screen ------------------------------------------------------------

// ---- The on-screen keys ---------------------------------------------------------

// A key of the pad reaches the program as the same key typed on a keyboard.
function PressKey(name) {
  StartSound();
  const known = PadKeyNames[name] || {};
  const key = known.key || name;
  const code = known.code || key;
  document.dispatchEvent(new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true }));
  document.dispatchEvent(new KeyboardEvent("keyup", { key, code, bubbles: true, cancelable: true }));
}

function BuildPad() {
  const pad = document.getElementById("pad");
  for (const group of PadKeys[program]) {
    const row = document.createElement("div");
    row.className = "row " + group.row;
    for (const name of group.keys) {
      const button = document.createElement("button");
      button.type = "button";
      button.setAttribute("aria-label", name);
      button.textContent = (PadKeyNames[name] && PadKeyNames[name].label) || name;
      // The program keeps the keyboard: a tapped key takes no focus.
      button.addEventListener("pointerdown", e => e.preventDefault());
      button.addEventListener("click", () => PressKey(name));
      row.appendChild(button);
    }
    pad.appendChild(row);
  }
}

// A screen that is touched or too narrow for the keys' line gets the pad.
function ChooseLayout() {
  const touch = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0 ||
                document.documentElement.clientWidth < 760;
  document.documentElement.classList.toggle("touch", touch);
  FitCanvas();
}

function ToggleFullScreen() {
  const stage = document.getElementById("stage");
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen();
}

// ---- Packs --------------------------------------------------------------------

// A file of a pack: its path inside the pack ("NEWS.ANS", "GROUP/LOGO.ANS")
// and its bytes.
function SafePath(path) {
  const parts = path.replace(/\\/g, "/").split("/").filter(p => p !== "" && p !== ".");
  if (parts.length === 0 || parts.some(p => p === "..")) return null;
  return parts.join("/");
}

// Code page 437's upper half: the names of a ZIP without the UTF-8 flag.
const Cp437High = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

function ZipName(raw, utf8) {
  if (utf8) return new TextDecoder("utf-8").decode(raw);
  let name = "";
  for (const b of raw) name += b < 0x80 ? String.fromCharCode(b) : Cp437High[b - 0x80];
  return name;
}

// An entry's data through the browser's own decompressor, counted as it
// inflates: it may not give more than the size the directory declares, so
// that a small archive cannot fill the tab.
async function Inflate(data, size, name) {
  const reader = new Blob([data]).stream().pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  const out = new Uint8Array(size);
  let got = 0;
  for (;;) {
    let part;
    try {
      part = await reader.read();
    } catch (e) {
      throw new Error(name + " is damaged: its data does not inflate");
    }
    if (part.done) break;
    if (got + part.value.length > size) {
      reader.cancel().catch(() => {});
      throw new Error(name + " inflates to more than the " + size + " bytes the archive declares");
    }
    out.set(part.value, got);
    got += part.value.length;
  }
  if (got !== size) throw new Error(name + " is damaged: it inflates to " + got + " of its " + size + " bytes");
  return out;
}

// The entries of a ZIP from its central directory, checked against the
// file before anything is inflated.
function ZipEntries(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); i--)
    if (view.getUint32(i, true) === 0x06054b50) { end = i; break; }
  if (end < 0) throw new Error("not a ZIP archive, or one cut short (its directory's end is missing)");
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  if (count === 0xffff || at === 0xffffffff) throw new Error("a ZIP64 archive, which this page does not read");
  if (count > MaxPackFiles) throw new Error("the archive holds more than " + MaxPackFiles + " files");
  const entries = [];
  let total = 0;
  for (let n = 0; n < count; n++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50)
      throw new Error("the archive's directory is damaged");
    const flags = view.getUint16(at + 8, true);
    const method = view.getUint16(at + 10, true);
    const packed = view.getUint32(at + 20, true);
    const size = view.getUint32(at + 24, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    if (at + 46 + nameLength > bytes.length) throw new Error("the archive's directory is damaged");
    const name = ZipName(bytes.subarray(at + 46, at + 46 + nameLength), flags & 0x800);
    at += 46 + nameLength + extraLength + commentLength;
    const path = SafePath(name);
    if (!path) continue;
    if (name.endsWith("/")) {
      entries.push({ name, path, folder: true });
      continue;
    }
    if (packed === 0xffffffff || size === 0xffffffff || local === 0xffffffff)
      throw new Error("a ZIP64 archive, which this page does not read");
    if (flags & 1) throw new Error(name + " is encrypted");
    if (method !== 0 && method !== 8) throw new Error(name + " is packed with a method this page does not read");
    total += size;
    if (total > MaxPackBytes) throw new Error("the archive unpacks to more than 64 MB");
    if (local + 30 > bytes.length || view.getUint32(local, true) !== 0x04034b50)
      throw new Error("the archive's entry " + name + " is damaged");
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    if (start + packed > bytes.length) throw new Error("the archive is cut short at " + name);
    if (method === 0 && packed !== size) throw new Error("the archive's entry " + name + " is damaged");
    entries.push({ name, path, size, method, data: bytes.subarray(start, start + packed) });
  }
  return entries;
}

// The entries that can stand in one tree, in the archive's order: the first
// of two with one path is kept, and nothing goes below a file. What is left
// out is noted, as the native archive store notes it.
function LeaveOutClashes(entries, notes) {
  const kinds = new Map();  // path -> "file" or "folder"
  return entries.filter(e => {
    const parts = e.path.split("/");
    for (let i = 1; i < parts.length; i++)
      if (kinds.get(parts.slice(0, i).join("/")) === "file") {
        notes.push(e.name + ": left out: a file of that name is in its place");
        return false;
      }
    const kind = kinds.get(e.path);
    if (kind && !(kind === "folder" && e.folder)) {
      notes.push(e.name + ": left out: " + (kind === "file" ? "an entry of that name comes before it"
                                                            : "a file of that name is in its place"));
      return false;
    }
    for (let i = 1; i < parts.length; i++) kinds.set(parts.slice(0, i).join("/"), "folder");
    kinds.set(e.path, e.folder ? "folder" : "file");
    return !e.folder;
  });
}

// The files of a ZIP archive; the browser's own decompressor inflates them,
// all at once (each one's stream costs a few turns of the event loop, which
// then overlap). Notes of entries left out go into `notes`.
async function Unzip(bytes, notes) {
  const entries = LeaveOutClashes(ZipEntries(bytes), notes);
  return Promise.all(entries.map(async e => ({
    path: e.path,
    bytes: e.method === 0 ? e.data.slice() : await Inflate(e.data, e.size, e.name),
  })));
}

function IsZip(bytes) {
  return bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 3 && bytes[3] === 4;
}

// A pack's files as the art folder: the files of a ZIP whose entries all sit
// in one folder come from inside that folder.
function ArtFolderOf(files) {
  const tops = new Set(files.map(f => f.path.includes("/") ? f.path.split("/")[0] : ""));
  if (tops.size === 1 && !tops.has(""))
    return files.map(f => ({ path: f.path.slice(f.path.indexOf("/") + 1), bytes: f.bytes }));
  return files;
}

// Whatever goes wrong with a pack is told in one line that names it.
function PackFailure(name, error) {
  const why = error instanceof TypeError && /fetch/i.test(error.message)
    ? "the site did not send it (" + error.message + ")" : error.message;
  return new Error("cannot open " + name + ": " + why);
}

async function Fetch(url) {
  const response = await fetch(url, { credentials: "same-origin" });
  if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);
  return response;
}

// A pack at a URL of this site: a ZIP, or a folder whose listing links its files.
async function FetchPack(address, notes) {
  const url = new URL(address, location.href);
  if (url.origin !== location.origin) throw new Error("packs are read from this site only");
  const response = await Fetch(url.href);
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (IsZip(bytes)) return ArtFolderOf(await Unzip(bytes, notes));
  const listing = new DOMParser().parseFromString(new TextDecoder().decode(bytes), "text/html");
  const base = response.url.endsWith("/") ? response.url : response.url + "/";
  const wanted = new Map();
  for (const link of listing.querySelectorAll("a[href]")) {
    const target = new URL(link.getAttribute("href"), base);
    const name = decodeURIComponent(target.pathname.slice(new URL(base).pathname.length));
    if (target.origin !== location.origin || !name || name.includes("/") || target.search) continue;
    if (wanted.size === MaxPackFiles) break;
    wanted.set(name, target.href);
  }
  // All at once: the browser keeps a few requests going at a time.
  const files = await Promise.all([...wanted].map(async ([name, href]) =>
    ({ path: name, bytes: new Uint8Array(await (await Fetch(href)).arrayBuffer()) })));
  if (files.length === 0) throw new Error(address + " is neither a ZIP nor a folder of files");
  return files;
}

// Files dropped or picked: ZIPs become their files, and the rest are taken
// as they are; without one art file among them nothing is shown. Notes of
// entries left out go into `notes`.
async function ReadDropped(fileList, notes) {
  const files = [];
  for (const file of fileList) {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (IsZip(bytes)) files.push(...ArtFolderOf(await Unzip(bytes, notes)));
      else files.push({ path: file.name, bytes });
    } catch (error) {
      throw PackFailure(file.name, error);
    }
  }
  if (!files.some(f => ArtName.test(f.path))) {
    const names = [...fileList].map(f => f.name).join(", ");
    throw new Error((files.length === 0 ? names + " holds nothing to show"
                                        : names + (fileList.length > 1 ? " are" : " is") + " not art") +
                    ": the viewer shows .ANS and .LIT files, or a ZIP of them");
  }
  return files;
}

// Files dropped on the page or picked with its button become the pack.
async function OpenFiles(fileList) {
  const chosen = [...fileList];
  if (chosen.length === 0) return;
  try {
    const notes = [];
    const files = await ReadDropped(chosen, notes);
    Replace(files, chosen.length === 1 ? PackName(chosen[0].name) : "Dropped files", notes);
  } catch (error) {
    Say(error.message);
  }
}

function PackName(address) {
  const parts = address.replace(/\/+$/, "").split("/");
  return decodeURIComponent(parts[parts.length - 1]).replace(/\.zip$/i, "");
}

// ---- The program --------------------------------------------------------------

// The query string's options, as the command line takes them: keys=Down
// becomes --keys=Down; piece=NAME is the path argument. dump=1 writes the
// final screen's JSON into <pre id="dump">.
function ProgramArguments() {
  const args = [];
  for (const [name, value] of page.query) {
    if (name === "program" || name === "pack" || name === "piece" ||
        (name === "display" && value === "headless")) continue;
    if (name === "dump") {
      if (value !== "0") args.push("--dump=" + DumpFile);
      continue;
    }
    args.push("--" + name + "=" + value);
  }
  // piece=NAME: the program starts with that file of the pack, as a path
  // given on the command line.
  const piece = page.query.get("piece");
  if (piece && !piece.includes("/")) args.push(piece);
  return args;
}

// display=headless: no one is at the page, and a run ends as a headless run
// does (on the virtual clock, when its key script is used up).
function Unattended() {
  return page.query.get("display") === "headless";
}

function Ended(status) {
  page.running = false;
  Run.exitStatus = status;
  const fs = page.instance && page.instance.FS;
  const pre = document.getElementById("dump");
  if (fs && page.query.has("dump")) {
    try {
      pre.textContent = fs.readFile(DumpFile, { encoding: "utf8" });
      pre.hidden = false;
    } catch (e) {
      pre.textContent = "";
    }
  }
  if (page.next) {
    const next = page.next;
    page.next = null;
    Start(next.files, next.name, next.notes);
    return;
  }
  if (!Run.error) Say(program + " ended" + (status ? " (status " + status + ")" : "") +
                      " · click or press a key to run it again");
  const again = e => {
    removeEventListener("keydown", again, true);
    page.canvas.removeEventListener("click", again);
    if (e.altKey) return;
    e.preventDefault();
    Start(page.last.files, page.last.name, page.last.notes);
  };
  addEventListener("keydown", again, true);
  page.canvas.addEventListener("click", again);
}

// Entries left out of a pack, told on the status line as the program
// starts (and each on the console).
function TellNotes(name, notes) {
  for (const note of notes) console.warn(name + ": " + note);
  if (notes.length > 0)
    Say(name + ": " + notes[0] + (notes.length > 1 ? " (and " + (notes.length - 1) + " more)" : ""));
}

function Start(files, name, notes = []) {
  document.getElementById("pack").textContent = name;
  document.title = name + " · " + program;
  page.stopWanted = false;
  page.running = true;
  Run.error = "";
  Run.exitStatus = null;
  Run.started = performance.now();
  Say("");
  TellNotes(name, notes);
  const module = {
    thisProgram: program,
    arguments: ProgramArguments(),
    instantiateWasm: (imports, ready) => {
      WebAssembly.instantiate(page.code, imports).then(instance => ready(instance));
      return {};
    },
    canvas: page.canvas,
    print: text => console.log(text),
    printErr: text => {
      console.warn(text);
      Run.error = text;
      Say(text);
    },
    showFrame: ShowFrame,
    pointAtLink: PointAtLink,
    soundQueued: SoundQueued,
    queueSound: QueueSound,
    savePicture: SavePicture,
    unattended: Unattended(),
    stopWanted: () => page.stopWanted,
    onExit: Ended,
    onAbort: what => {
      page.running = false;
      Run.error = String(what);
      Say("the program stopped: " + what);
    },
    preRun: [m => {
      const fs = m.FS;
      fs.mkdirTree(PackFolder);
      for (const f of files) {
        const path = PackFolder + "/" + f.path;
        fs.mkdirTree(path.slice(0, path.lastIndexOf("/")));
        fs.writeFile(path, f.bytes);
      }
      fs.chdir(PackFolder);
    }],
  };
  page.instance = module;
  page.last = { files, name, notes };
  createProgram(module);
}

// A new pack replaces the one shown: the running program is asked to end and
// the new one starts when it has.
function Replace(files, name, notes) {
  if (page.running) {
    page.next = { files, name, notes };
    page.stopWanted = true;
  } else {
    Start(files, name, notes);
  }
}

function LoadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error("cannot load " + src));
    document.head.appendChild(script);
  });
}

// ---- Events ---------------------------------------------------------------------

addEventListener("keydown", e => {
  StartSound();
  if (e.altKey && e.key === "Enter") {
    ToggleFullScreen();
    e.preventDefault();
  }
}, true);
addEventListener("mousedown", StartSound, true);
addEventListener("resize", ChooseLayout);
document.addEventListener("fullscreenchange", FitCanvas);

addEventListener("dragover", e => {
  e.preventDefault();
  document.body.classList.add("dropping");
});
addEventListener("dragleave", () => document.body.classList.remove("dropping"));
addEventListener("drop", e => {
  e.preventDefault();
  document.body.classList.remove("dropping");
  OpenFiles(e.dataTransfer.files);
});

// The pack, the loader and the program's code are asked for at once, while
// the rest of the page loads, and the code is compiled while it arrives.
const Address = page.query.get("pack");
const PackNotes = [];
const Arriving = Promise.all([
  FetchPack(Address || "art.zip", PackNotes).catch(e => { throw PackFailure(Address || "art.zip", e); }),
  LoadScript(program + ".js"),
  WebAssembly.compileStreaming(Fetch(program + ".wasm"))]);
Arriving.catch(() => {});

async function Main() {
  page.canvas = document.getElementById("screen");
  page.status = document.getElementById("status");
  page.context = page.canvas.getContext("2d", { alpha: false });
  document.getElementById("fullscreen").addEventListener("click", ToggleFullScreen);
  const picker = document.getElementById("picker");
  document.getElementById("open").addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => {
    OpenFiles(picker.files);
    picker.value = "";
  });
  document.getElementById("keys").innerHTML = Keys[program];
  BuildPad();
  ChooseLayout();
  try {
    const [files, , code] = await Arriving;
    page.code = code;
    Start(files, Address ? PackName(Address) : "Morvik art pack", PackNotes);
  } catch (error) {
    Run.error = error.message;
    Say(error.message);
  }
  // Kept for use without a network once the program runs, so that keeping
  // it takes nothing from the start.
  if ("serviceWorker" in navigator && location.protocol !== "file:")
    setTimeout(() => navigator.serviceWorker.register("offline.js").catch(() => {}), 2000);
}

document.addEventListener("DOMContentLoaded", Main);
