// The web build's figures in headless Chromium: what one program costs to
// transfer, how long the page takes to its first menu frame, and how evenly
// the intro's frames come at 70 Hz. Figures, not tests: CI never runs this.
//
//   make web && (cd tests/web && npm ci) && node bench/web_bench.mjs [build/web]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { Launch, Serve } from "../tests/web/chromium.mjs";

const Root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const Site = path.resolve(process.argv[2] || path.join(Root, "build/web"));
const Loads = 15;
const PacingSeconds = 10;

function Gzipped(file) {
  return zlib.gzipSync(fs.readFileSync(path.join(Site, file)), { level: 9 }).length;
}

function Kb(bytes) {
  return (bytes / 1024).toFixed(1) + " KB";
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

console.log("Transfer size (gzip -9)");
for (const program of ["viewer", "intro"]) {
  const wasm = Gzipped(program + ".wasm"), js = Gzipped(program + ".js");
  console.log(`  ${program}: ${Kb(wasm + js)} (wasm ${Kb(wasm)}, js ${Kb(js)})`);
}
const page = ["index.html", "page.js", "page.css", "offline.js"].reduce((sum, f) => sum + Gzipped(f), 0);
console.log(`  the page itself: ${Kb(page)}`);

const server = await Serve(Site);
const chromium = await Launch();
try {
  // From navigation to the first frame the viewer shows: the first load
  // with an empty cache, then loads from the browser's cache, once through
  // the page's offline store (its service worker) and once past it.
  for (const bypass of [false, true]) {
    const times = [];
    for (let i = 0; i < Loads; i++) {
      const tab = await chromium.browser.newPage();
      await tab.setBypassServiceWorker(bypass);
      await tab.goto(server.url + "?program=viewer&sound=off");
      await tab.waitForFunction(() => window.morvik.frames.length > 0);
      times.push(await tab.evaluate(() => window.morvik.frames[0]));
      // Long enough for the offline store to be set up on the first load.
      await new Promise(resolve => setTimeout(resolve, i === 0 ? 3000 : 100));
      await tab.close();
    }
    const warm = times.slice(1);
    console.log(`Page load to the first menu frame${bypass ? ", past the offline store" : ""}`);
    if (!bypass) console.log(`  first load: ${times[0].toFixed(1)} ms`);
    console.log(`  cached: median ${Median(warm).toFixed(1)} ms, worst ${Math.max(...warm).toFixed(1)} ms ` +
                `(${warm.length} loads)`);
  }

  // The intro's frames over PacingSeconds once its picture has started.
  const tab = await chromium.browser.newPage();
  await tab.goto(server.url + "?program=intro&sound=off");
  await tab.waitForFunction(() => window.morvik.frames.length > 0);
  await new Promise(resolve => setTimeout(resolve, 1000 * (PacingSeconds + 2)));
  const frames = await tab.evaluate(() => window.morvik.frames);
  await tab.close();
  const from = frames[0] + 1000;
  const inside = frames.filter(t => t >= from && t < from + PacingSeconds * 1000);
  const rate = (inside.length - 1) / ((inside[inside.length - 1] - inside[0]) / 1000);
  const gaps = inside.slice(1).map((t, i) => t - inside[i]);
  const sorted = [...gaps].sort((a, b) => a - b);
  console.log(`Intro frame pacing over ${PacingSeconds} s`);
  console.log(`  ${inside.length} frames, ${rate.toFixed(3)} Hz (${((rate / 70 - 1) * 100).toFixed(3)} % from 70 Hz); ` +
              `gaps median ${Median(gaps).toFixed(2)} ms, 1st-99th percentile ` +
              `${sorted[Math.floor(gaps.length * 0.01)].toFixed(2)}-${sorted[Math.floor(gaps.length * 0.99)].toFixed(2)} ms, ` +
              `worst ${sorted[sorted.length - 1].toFixed(2)} ms`);
} finally {
  await chromium.close();
  server.close();
}
