// The web build in headless Chromium, checked against the native headless
// programs: the same key script gives the same JSON dump, the canvas shows
// the same pixels as --screenshot, and packs reach the page from the built-in
// sample, a ZIP or a folder on the site, and files dropped on the page.
//
// MORVIK_WEB is the web build's folder (build/web), MORVIK_NATIVE the native
// build (build/default).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Launch, RunPage, Serve } from "./chromium.mjs";

const Root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const WebBuild = path.resolve(process.env.MORVIK_WEB || path.join(Root, "build/web"));
const Native = path.resolve(process.env.MORVIK_NATIVE || path.join(Root, "build/default"));
const Art = path.join(Root, "art");
const SmallPack = ["NEON.ANS", "ODE.ANS", "DUSK.ANS"];

const work = fs.mkdtempSync(path.join(os.tmpdir(), "morvik-web-"));
const site = path.join(work, "site");
let server, chromium;

// A pack as a native run sees it: the files in art/ below a fresh C:\.
function NativePack(name, files) {
  const folder = path.join(work, name, "art");
  fs.mkdirSync(folder, { recursive: true });
  for (const f of files) fs.copyFileSync(path.join(Art, f), path.join(folder, f));
  return folder;
}

// The native headless program's dump (and screenshot) for a key script, run
// from the pack's folder as `cd art && viewer` is.
function RunNative(program, keys, folder = Art, screenshot = null) {
  const dump = path.join(work, `native-${Math.random().toString(36).slice(2)}.json`);
  const args = ["--display=headless", `--keys=${keys}`, `--dump=${dump}`];
  if (screenshot) args.push(`--screenshot=${screenshot}`);
  // Settings of the run's own, empty: none kept by earlier runs.
  const env = { ...process.env, XDG_CONFIG_HOME: fs.mkdtempSync(path.join(work, "config-")) };
  const run = spawnSync(path.join(Native, program, program), args, { cwd: folder, env });
  assert.ok(fs.existsSync(dump), `${program} wrote no dump: ${run.stderr}`);
  return { status: run.status, dump: fs.readFileSync(dump, "utf8") };
}

function Query(program, keys, extra = "") {
  return `program=${program}&display=headless&keys=${encodeURIComponent(keys)}&dump=1${extra}`;
}

// Differences between the canvas and a PNG of the site, as a count of pixels.
async function CanvasAgainstPng(page, png) {
  return page.evaluate(async src => {
    const image = new Image();
    image.src = src;
    await image.decode();
    const canvas = document.getElementById("screen");
    if (image.width !== canvas.width || image.height !== canvas.height)
      return `canvas ${canvas.width}x${canvas.height}, picture ${image.width}x${image.height}`;
    const copy = new OffscreenCanvas(image.width, image.height).getContext("2d");
    copy.drawImage(image, 0, 0);
    const want = copy.getImageData(0, 0, image.width, image.height).data;
    const have = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) differing++;
    return differing;
  }, png);
}

before(async () => {
  fs.cpSync(WebBuild, site, { recursive: true });
  const packs = path.join(site, "packs");
  fs.mkdirSync(path.join(packs, "folder"), { recursive: true });
  for (const f of SmallPack) fs.copyFileSync(path.join(Art, f), path.join(packs, "folder", f));
  // A ZIP whose files sit in one folder, deflated, as packs are usually made.
  const zip = spawnSync("python3", ["-c", `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for f in sys.argv[3:]:
        z.write(sys.argv[2] + "/" + f, "SMALL/" + f)
`, path.join(packs, "small.zip"), Art, ...SmallPack]);
  assert.equal(zip.status, 0, String(zip.stderr));
  fs.mkdirSync(path.join(site, "reference"));
  server = await Serve(site);
  chromium = await Launch();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

describe("the same dump as the native program", () => {
  const cases = [
    { name: "the viewer's menu", program: "viewer", keys: "+500" },
    { name: "a piece shown at modem speed", program: "viewer", keys: "Down Down Enter +4000" },
    { name: "a piece to its end and back to the menu", program: "viewer", keys: "F3 Enter Space Esc +200" },
    { name: "the help screen in 50 lines", program: "viewer", keys: "F2 F1 +300" },
    { name: "the intro's star field", program: "intro", keys: "+3900" },
    { name: "the intro to its end", program: "intro", keys: "+3990 Space +4000" },
  ];
  for (const c of cases)
    test(c.name, async () => {
      const native = RunNative(c.program, c.keys);
      const web = await RunPage(chromium.browser, server.url, Query(c.program, c.keys));
      await web.page.close();
      assert.deepEqual(web.problems, []);
      assert.equal(web.status, native.status);
      assert.equal(web.dump, native.dump);
      if (c.program === "intro" && c.keys === "+3900") assert.match(web.dump, /"mode":19,.*"framebuffer"/);
    });
});

describe("the canvas shows the native screenshot's pixels", () => {
  const cases = [
    { name: "menu", program: "viewer", keys: "+500" },
    { name: "piece", program: "viewer", keys: "Down Down Enter +4000" },
    { name: "fifty", program: "viewer", keys: "F2 +300" },
    { name: "stars", program: "intro", keys: "+3900" },
  ];
  for (const c of cases)
    test(c.name, async () => {
      RunNative(c.program, c.keys, Art, path.join(site, "reference", c.name + ".png"));
      const web = await RunPage(chromium.browser, server.url, Query(c.program, c.keys));
      assert.equal(await CanvasAgainstPng(web.page, `reference/${c.name}.png`), 0);
      await web.page.close();
    });
});

// Pixels that differ between two PNGs of the site, or what differs in their sizes.
async function PngAgainstPng(page, a, b) {
  return page.evaluate(async (a, b) => {
    const pixels = async src => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const copy = new OffscreenCanvas(image.width, image.height).getContext("2d");
      copy.drawImage(image, 0, 0);
      return { width: image.width, height: image.height,
               data: copy.getImageData(0, 0, image.width, image.height).data };
    };
    const [want, have] = [await pixels(a), await pixels(b)];
    if (want.width !== have.width || want.height !== have.height)
      return `${a} ${want.width}x${want.height}, ${b} ${have.width}x${have.height}`;
    let differing = 0;
    for (let i = 0; i < want.data.length; i += 4)
      if (want.data[i] !== have.data[i] || want.data[i + 1] !== have.data[i + 1] ||
          want.data[i + 2] !== have.data[i + 2]) differing++;
    return differing;
  }, a, b);
}

describe("screenshots are downloads with the native screenshot's pixels", () => {
  const downloads = path.join(site, "downloads");
  before(async () => {
    fs.mkdirSync(downloads);
    const session = await chromium.browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  });
  const cases = [
    { name: "--screenshot at the end of the run", program: "viewer", keys: "F2 +300",
      extra: "&screenshot=end.png", file: "end.png" },
    { name: "shot: in the key script", program: "intro", keys: "+3900 shot:stars.png +100",
      extra: "", file: "stars.png" },
  ];
  for (const c of cases)
    test(c.name, async () => {
      const reference = `reference/download-${c.file}`;
      const native = path.join(site, reference);
      if (c.extra) RunNative(c.program, c.keys, Art, native);
      else RunNative(c.program, c.keys.replace(`shot:${c.file}`, `shot:${native}`));
      const web = await RunPage(chromium.browser, server.url, Query(c.program, c.keys, c.extra));
      const saved = path.join(downloads, c.file);
      for (let waited = 0; !fs.existsSync(saved) && waited < 5000; waited += 50)
        await new Promise(resolve => setTimeout(resolve, 50));
      assert.ok(fs.existsSync(saved), `no download of ${c.file}`);
      assert.equal(await PngAgainstPng(web.page, reference, `downloads/${c.file}`), 0);
      await web.page.close();
    });
});

describe("packs", () => {
  const keys = "Down Enter +3000";
  test("a ZIP on the site is C:\\ART", async () => {
    const native = RunNative("viewer", keys, NativePack("zip", SmallPack));
    const web = await RunPage(chromium.browser, server.url, Query("viewer", keys, "&pack=packs/small.zip"));
    await web.page.close();
    assert.equal(web.pack, "small");
    assert.equal(web.dump, native.dump);
  });

  test("a folder on the site, through its listing", async () => {
    const native = RunNative("viewer", keys, NativePack("folder", SmallPack));
    const web = await RunPage(chromium.browser, server.url, Query("viewer", keys, "&pack=packs/folder/"));
    await web.page.close();
    assert.equal(web.pack, "folder");
    assert.equal(web.dump, native.dump);
  });

  const drops = [
    { name: "files dropped on the page replace the pack", files: ["packs/folder/ODE.ANS", "packs/folder/DUSK.ANS"],
      pack: "Dropped files", art: ["ODE.ANS", "DUSK.ANS"] },
    { name: "a ZIP dropped on the page replaces the pack", files: ["packs/small.zip"], pack: "small", art: SmallPack },
  ];
  for (const d of drops)
    test(d.name, async () => {
      const native = RunNative("viewer", keys, NativePack("dropped-" + d.pack, d.art));
      const web = await RunPage(chromium.browser, server.url, Query("viewer", keys));
      await web.page.evaluate(async names => {
        const files = new DataTransfer();
        for (const name of names) {
          const bytes = await (await fetch(name)).arrayBuffer();
          files.items.add(new File([bytes], name.slice(name.lastIndexOf("/") + 1)));
        }
        window.dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
      }, d.files);
      await web.page.waitForFunction(pack => document.getElementById("pack").textContent === pack &&
                                             window.morvik.exitStatus !== null, {}, d.pack);
      const dump = await web.page.evaluate(() => document.getElementById("dump").textContent);
      await web.page.close();
      assert.equal(dump, native.dump);
    });

  test("a damaged ZIP is a message on the page", async () => {
    fs.writeFileSync(path.join(site, "packs", "damaged.zip"),
                     fs.readFileSync(path.join(site, "packs", "small.zip")).subarray(0, 300));
    const page = await chromium.browser.newPage();
    await page.goto(server.url + "?pack=packs/damaged.zip");
    await page.waitForFunction(() => window.morvik.error !== "");
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    await page.close();
    assert.match(status, /ZIP|archive/);
  });

  test("a pack on another site is refused", async () => {
    const page = await chromium.browser.newPage();
    await page.goto(server.url + "?pack=" + encodeURIComponent("http://127.0.0.2:9/art.zip"));
    await page.waitForFunction(() => window.morvik.error !== "");
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    await page.close();
    assert.equal(status, "cannot open http://127.0.0.2:9/art.zip: packs are read from this site only");
  });
});

// ZIPs made to hurt the page: each fails with one message on the page that
// names the pack, or runs; never an error the page does not catch.
describe("hostile ZIPs", () => {
  const packs = path.join(site, "packs");
  const MakeZip = (name, script) => {
    const made = spawnSync("python3", ["-c", "import sys, zipfile\n" + script, path.join(packs, name), Art]);
    assert.equal(made.status, 0, String(made.stderr));
  };

  // The page's status line and the errors and warnings of its console.
  async function Open(pack) {
    const page = await chromium.browser.newPage();
    const problems = [], warnings = [];
    page.on("pageerror", e => problems.push(e.message));
    page.on("console", m => { if (m.type() === "warn" || m.type() === "warning") warnings.push(m.text()); });
    await page.goto(server.url + "?program=viewer&display=headless&keys=%2B300&pack=packs/" + pack);
    await page.waitForFunction(() => window.morvik.error !== "" || window.morvik.exitStatus !== null);
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    const ran = await page.evaluate(() => window.morvik.exitStatus);
    await page.close();
    return { status, ran, problems, warnings };
  }

  test("an entry that inflates past its declared size is stopped there", async () => {
    // 48 MB of zeros in 50 KB, its directory and local header saying 100 bytes.
    MakeZip("bomb.zip", `
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("BOMB.ANS", bytes(48 << 20))
b = bytearray(open(sys.argv[1], "rb").read())
b[22:26] = (100).to_bytes(4, "little")
c = b.rfind(b"PK\x01\x02")
b[c + 24:c + 28] = (100).to_bytes(4, "little")
open(sys.argv[1], "wb").write(b)
`);
    const r = await Open("bomb.zip");
    assert.deepEqual(r.problems, []);
    assert.equal(r.status, "cannot open packs/bomb.zip: BOMB.ANS inflates to more than the 100 bytes " +
                           "the archive declares");
  });

  test("a file beside a folder of its name: the folder's entries are left out with a note", async () => {
    MakeZip("clash.zip", `
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("A", "a file")
    z.writestr("A/B.ANS", "under the file")
    z.write(sys.argv[2] + "/NEON.ANS", "NEON.ANS")
    z.writestr("NEON.ANS", "a second NEON.ANS")
`);
    const r = await Open("clash.zip");
    assert.deepEqual(r.problems, []);
    assert.equal(r.ran, 3);
    assert.deepEqual(r.warnings.filter(w => w.startsWith("clash: ")), ["clash: A/B.ANS: left out: a file of that name is in its place",
                                  "clash: NEON.ANS: left out: an entry of that name comes before it"]);
  });

  test("bit-flipped ZIPs fail with one message naming the pack, or run", async () => {
    const small = fs.readFileSync(path.join(packs, "small.zip"));
    const directory = small.lastIndexOf(Buffer.from("PK\x01\x02"));
    const places = [8, 14, 18, 26, 34, 60, 400, 2000, directory + 10, directory + 20, directory + 28,
                    directory + 42, small.length - 12, small.length - 6];
    for (const [i, at] of places.entries()) {
      const flipped = Buffer.from(small);
      flipped[at] ^= 0x5a;
      fs.writeFileSync(path.join(packs, `flip${i}.zip`), flipped);
      const r = await Open(`flip${i}.zip`);
      assert.deepEqual(r.problems, [], `byte ${at}`);
      if (r.ran === null) {
        assert.match(r.status, new RegExp(`^cannot open packs/flip${i}\\.zip: `), `byte ${at}`);
        assert.doesNotMatch(r.status, /Failed to fetch|undefined/, `byte ${at}`);
      }
    }
  });
});

describe("the gallery", () => {
  test("a piece's link on a gallery page plays it in the page as the native viewer shows it", async () => {
    const collection = path.join(work, "collection");
    fs.mkdirSync(path.join(collection, "SMALL"), { recursive: true });
    for (const f of SmallPack) fs.copyFileSync(path.join(Art, f), path.join(collection, "SMALL", f));
    const out = path.join(site, "gallery");
    const made = spawnSync(path.join(Native, "viewer", "viewer"), [`--gallery=${out}`, collection]);
    assert.equal(made.status, 0, String(made.stderr));
    const [pack] = fs.readdirSync(path.join(out, "packs"));
    const listing = await chromium.browser.newPage();
    await listing.goto(server.url + `gallery/packs/${pack}/index.html`);
    const links = await listing.evaluate(() => [...document.querySelectorAll("a.play")].map(a => a.href));
    await listing.close();
    assert.equal(links.length, SmallPack.length);
    const play = new URL(links.find(l => l.endsWith("piece=ODE.ANS")));

    const keys = "+4000";
    const dump = path.join(work, "gallery-native.json");
    spawnSync(path.join(Native, "viewer", "viewer"),
              ["--display=headless", `--keys=${keys}`, `--dump=${dump}`, "ODE.ANS"],
              { cwd: NativePack("gallery", SmallPack) });
    const web = await RunPage(chromium.browser, play.origin + play.pathname,
                              play.search.slice(1) + "&" + Query("viewer", keys));
    await web.page.close();
    assert.deepEqual(web.problems, []);
    assert.equal(web.dump, fs.readFileSync(dump, "utf8"));
  });
});

describe("the page as a person uses it", () => {
  test("keys typed on the page reach the program through the PC's key table", async () => {
    const native = RunNative("viewer", "Down Down Enter Space Esc F2 Esc");
    const page = await chromium.browser.newPage();
    await page.goto(server.url + "?program=viewer&clock=virtual&dump=1");
    await page.waitForFunction(() => window.morvik.frames.length > 0);
    for (const key of ["ArrowDown", "ArrowDown", "Enter", " ", "Escape", "F2", "Escape"]) {
      await page.keyboard.press(key);
      await new Promise(resolve => setTimeout(resolve, 150));
    }
    await page.waitForFunction(() => window.morvik.exitStatus !== null);
    const dump = JSON.parse(await page.evaluate(() => document.getElementById("dump").textContent));
    await page.close();
    const want = JSON.parse(native.dump);
    assert.deepEqual(dump.text, want.text);
    assert.deepEqual(dump.cells, want.cells);
  });

  test("the speaker plays through the page's audio once a key was pressed", async () => {
    fs.mkdirSync(path.join(site, "packs", "tune"), { recursive: true });
    fs.copyFileSync(path.join(Art, "ODE.ANS"), path.join(site, "packs", "tune", "ODE.ANS"));
    const page = await chromium.browser.newPage();
    await page.goto(server.url + "?program=viewer&pack=packs/tune/");
    await page.waitForFunction(() => window.morvik.frames.length > 0);
    assert.equal(await page.evaluate(() => window.morvik.soundSeconds), 0);
    await page.keyboard.press("F3");  // as fast as it goes, to the tune
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.morvik.soundPeak > 0.1 && window.morvik.soundSeconds > 1,
                               { timeout: 20000 });
    await page.close();
  });

  test("a bad option is the program's message on the page", async () => {
    const web = await RunPage(chromium.browser, server.url, "program=viewer&adapter=hercules");
    await web.page.close();
    assert.equal(web.status, 2);
    assert.match(web.error, /bad value 'hercules' for --adapter/);
  });

  test("once loaded, the page works without its site", async () => {
    const own = await Serve(site);
    const page = await chromium.browser.newPage();
    await page.goto(own.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    own.close();
    await new Promise(resolve => setTimeout(resolve, 200));
    await page.goto(own.url + "?" + Query("intro", "+3900"));
    await page.waitForFunction(() => window.morvik.exitStatus !== null);
    const dump = await page.evaluate(() => document.getElementById("dump").textContent);
    await page.close();
    assert.equal(dump, RunNative("intro", "+3900").dump);
  });

  test("the page loads nothing from another site", async () => {
    const page = await chromium.browser.newPage();
    const elsewhere = [];
    page.on("request", r => { if (!r.url().startsWith(server.url)) elsewhere.push(r.url()); });
    await page.goto(server.url + "?program=intro&keys=%2B1000%20Esc&clock=virtual");
    await page.waitForFunction(() => window.morvik.exitStatus !== null);
    await page.close();
    assert.deepEqual(elsewhere, []);
  });
});

describe("links in a piece", () => {
  // A piece made for a terminal with an https link over columns 0-9 of row
  // 0, a javascript: one over columns 24-33 (never a link) and a mailto: one
  // over columns 70-77 of row 4; each link's cells have a background of
  // their own to tell when the piece is shown.
  const Https = "https://example.org/a?b=1&c=$(id)'", Mail = "mailto:someone@example.org";
  const Piece = (first, second) =>
    `\x1b[0;1;37;44m\x1b]8;;${first}\x1b\\LINK HERE!\x1b]8;;\x1b\\\x1b[0;36m  plain text  ` +
    "\x1b[0;1;33;45m\x1b]8;;javascript:alert(1)\x1b\\EVIL LINK!\x1b]8;;\x1b\\\x1b[0m\r\n" +
    "\r\n\r\n\x1b[0;32mThe line below is linked at its right end.\r\n" +
    `\x1b[70C\x1b[0;1;37;41m\x1b]8;;${second}\x1b\\MAIL ME!\x1b]8;;\x1b\\\x1b[0m\r\nend\r\n`;

  // The page with the piece shown (the links' backgrounds on the canvas),
  // and a click on a cell at its place in the canvas's box on the page.
  async function ShowPiece(name, bytes, viewport, rows, options = "") {
    const folder = path.join(site, "packs", name);
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, "LINK.ANS"), bytes, "latin1");
    const page = await chromium.browser.newPage();
    await page.setViewport(viewport);
    await page.goto(server.url + `?program=viewer&clock=virtual&pack=packs/${name}/&piece=LINK.ANS${options}`);
    await page.waitForFunction(rows => {
      const c = document.getElementById("screen");
      // The bottom right dot of a cell, which no letter of the piece covers.
      const at = (column, row) => c.getContext("2d").getImageData(
        (column + 1) * c.width / 80 - 1, (row + 1) * c.height / rows - 1, 1, 1).data;
      const [blue, red] = [at(0, 0), at(70, 4)];
      return blue[2] > 150 && blue[0] < 50 && red[0] > 150 && red[2] < 50;
    }, {}, rows);
    // The middle of a cell (0-based column and row) on the page.
    const at = async (column, row) => {
      const box = await page.evaluate(() => {
        const r = document.getElementById("screen").getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
      return [box.left + (column + 0.5) * box.width / 80, box.top + (row + 0.5) * box.height / rows];
    };
    const click = async (column, row, modifier) => {
      if (modifier) await page.keyboard.down(modifier);
      await page.mouse.click(...await at(column, row));
      if (modifier) await page.keyboard.up(modifier);
    };
    // The pointer moved onto a cell: the canvas's pointer and title there.
    const point = async (column, row) => {
      await page.mouse.move(...await at(column, row));
      return page.evaluate(() => {
        const c = document.getElementById("screen");
        return [getComputedStyle(c).cursor, c.title];
      });
    };
    return { page, click, point };
  }

  const layouts = [
    { name: "a canvas twice the picture's size", viewport: { width: 1600, height: 1300 }, rows: 25 },
    { name: "a canvas smaller than the picture, 50 rows", viewport: { width: 520, height: 800 },
      rows: 50, options: "&lines=50" },
    { name: "8-dot letters on a screen of 2 pixels a point",
      viewport: { width: 1000, height: 800, deviceScaleFactor: 2 }, rows: 25, options: "&adapter=ega" },
  ];
  for (const layout of layouts)
    test(`Ctrl or Cmd and a click open a linked cell's URI and nothing else does: ${layout.name}`, async () => {
      const { page, click, point } = await ShowPiece("links", Piece(Https, Mail), layout.viewport,
                                                     layout.rows, layout.options);
      // Over a link the pointer is a hand and the title its URI; elsewhere as before.
      assert.deepEqual(await point(9, 0), ["pointer", Https]);
      assert.deepEqual(await point(10, 0), ["auto", ""]);
      assert.deepEqual(await point(77, 4), ["pointer", Mail]);
      assert.deepEqual(await point(28, 0), ["auto", ""]);
      await page.evaluate(() => {
        window.opened = [];
        window.open = (...args) => { window.opened.push(args); return null; };
      });
      await click(9, 0, null);        // the link without a modifier
      await click(10, 0, "Control");  // beside it
      await click(28, 0, "Control");  // the javascript: text
      await click(69, 4, "Control");  // beside the mail link, left
      await click(78, 4, "Meta");     // and right
      await click(70, 3, "Control");  // above it
      await click(70, 5, "Meta");     // below it
      await click(70, 4, "Control");  // the mail link's first cell
      await click(0, 0, "Meta");      // the first link's first cell
      await click(9, 0, "Shift");     // not a modifier that opens
      const opened = await page.evaluate(() => window.opened);
      const problems = await page.evaluate(() => window.morvik.error);
      await page.close();
      assert.equal(problems, "");
      assert.deepEqual(opened, [[Mail, "_blank", "noopener"], [Https, "_blank", "noopener"]]);
    });

  test("the link opens in a tab of its own that cannot reach the page", async () => {
    fs.writeFileSync(path.join(site, "opened.html"), "<!doctype html><title>opened</title>");
    const uri = server.url + "opened.html?from=link";
    const { page, click } = await ShowPiece("link-tab", Piece(uri, Mail), { width: 1000, height: 800 }, 25);
    const tab = chromium.browser.waitForTarget(t => t.url() === uri, { timeout: 10000 });
    await click(3, 0, "Control");
    const opened = await (await tab).page();
    await opened.waitForFunction(() => document.readyState === "complete");
    assert.equal(await opened.evaluate(() => window.opener), null);
    await opened.close();
    await page.close();
  });
});

describe("on a phone", () => {
  const Phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

  async function OpenOnPhone(query, viewport = Phone) {
    const page = await chromium.browser.newPage();
    await page.setViewport(viewport);
    await page.goto(server.url + "?" + query);
    await page.waitForFunction(() => window.morvik.frames.length > 0);
    return page;
  }

  test("the page fits the screen held upright and across, the picture centred", async () => {
    for (const viewport of [Phone, { ...Phone, width: Phone.height, height: Phone.width }]) {
      const page = await OpenOnPhone("program=viewer", viewport);
      const fit = await page.evaluate(() => {
        const box = e => e.getBoundingClientRect();
        const canvas = box(document.getElementById("screen"));
        const inside = r => r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
        return {
          canvas: inside(canvas),
          keys: [...document.querySelectorAll("#pad button, #open")].every(b => inside(box(b))),
          scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
          view: [innerWidth, innerHeight],
          sides: [canvas.left, innerWidth - canvas.right],
          shape: canvas.width / canvas.height,
        };
      });
      await page.close();
      const name = `${viewport.width}x${viewport.height}`;
      assert.ok(fit.canvas, `${name}: the picture is cut off`);
      assert.ok(fit.keys, `${name}: a key is off the screen`);
      assert.deepEqual(fit.scroll, fit.view, `${name}: the page scrolls`);
      assert.ok(Math.abs(fit.shape - 4 / 3) < 0.01, `${name}: the picture is not 4:3`);
      if (viewport.width < viewport.height) assert.ok(Math.abs(fit.sides[0] - fit.sides[1]) <= 1, name);
    }
  });

  test("the on-screen keys are named as --keys names them", async () => {
    const page = await OpenOnPhone("program=viewer");
    const names = await page.$$eval("#pad button", buttons => buttons.map(b => b.getAttribute("aria-label")));
    await page.close();
    const wanted = ["F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "PgUp", "Up", "PgDn",
                    "Left", "Enter", "Right", "Home", "Down", "End", "Esc", "Space", "Backspace", "/"];
    assert.deepEqual(names, wanted);
  });

  test("a tapped key moves the selection as the key does", async () => {
    RunNative("viewer", "Down Down +300", Art, path.join(site, "reference", "tapped.png"));
    const page = await OpenOnPhone("program=viewer&clock=virtual");
    for (const name of ["Down", "Down"]) {
      await page.tap(`#pad button[aria-label="${name}"]`);
      await new Promise(resolve => setTimeout(resolve, 150));
    }
    await new Promise(resolve => setTimeout(resolve, 300));
    assert.equal(await CanvasAgainstPng(page, "reference/tapped.png"), 0);
    await page.close();
  });

  test("the picker opens a ZIP as the pack, and says so of a file that is not art", async () => {
    const keys = "Down Enter +3000";
    const native = RunNative("viewer", keys, NativePack("picked", SmallPack));
    const page = await OpenOnPhone(Query("viewer", keys));
    await page.waitForFunction(() => window.morvik.exitStatus !== null);
    const pick = async file => {
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.tap("#open")]);
      await chooser.accept([file]);
    };
    const notArt = path.join(work, "holiday.jpg");
    fs.writeFileSync(notArt, "\xff\xd8\xff\xe0 not art");
    await pick(notArt);
    await page.waitForFunction(() => /holiday\.jpg is not art/.test(document.getElementById("status").textContent));
    assert.equal(await page.evaluate(() => document.getElementById("pack").textContent), "Morvik art pack");
    await pick(path.join(site, "packs", "small.zip"));
    await page.waitForFunction(() => document.getElementById("pack").textContent === "small" &&
                                     window.morvik.exitStatus !== null);
    const dump = await page.evaluate(() => document.getElementById("dump").textContent);
    await page.close();
    assert.equal(dump, native.dump);
  });

  test("the page can be installed: a manifest with its icons", async () => {
    const page = await OpenOnPhone("program=viewer");
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of m.icons) {
        const image = new Image();
        image.src = new URL(icon.src, link.href).href;
        await image.decode();
        icons.push({ sizes: icon.sizes, drawn: `${image.width}x${image.height}` });
      }
      return { name: m.name, display: m.display, start: m.start_url, icons };
    });
    await page.close();
    assert.equal(manifest.name, "Morvik art pack");
    assert.equal(manifest.start, "./");
    assert.ok(manifest.icons.length > 0);
    for (const icon of manifest.icons) assert.equal(icon.drawn, icon.sizes);
    assert.ok(manifest.icons.some(icon => icon.sizes === "512x512"));
  });
});
