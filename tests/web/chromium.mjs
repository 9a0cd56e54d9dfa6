// Headless Chromium from Debian and a static server on 127.0.0.1, for the
// browser tests and benchmarks of the web build.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

// Serves folder on a free port of 127.0.0.1 with Python's static server,
// which writes folder listings as the page expects of a pack in a folder.
export async function Serve(folder) {
  const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"],
                       { stdio: ["ignore", "pipe", "pipe"] });
  const port = await new Promise((resolve, reject) => {
    let seen = "";
    server.stdout.on("data", chunk => {
      seen += chunk;
      const m = /port (\d+)/.exec(seen);
      if (m) resolve(Number(m[1]));
    });
    server.on("exit", code => reject(new Error("the static server ended with " + code)));
  });
  server.stderr.resume();
  return { url: `http://127.0.0.1:${port}/`, close: () => server.kill() };
}

export async function Launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "morvik-chromium-"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--mute-audio"];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page with the query and waits until the program has ended.
export async function RunPage(browser, url, query, timeoutMs = 30000) {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", e => problems.push(e.message));
  await page.goto(url + "?" + query);
  await page.waitForFunction(() => window.morvik && window.morvik.exitStatus !== null,
                             { timeout: timeoutMs });
  const result = await page.evaluate(() => ({
    status: window.morvik.exitStatus,
    error: window.morvik.error,
    dump: document.getElementById("dump").textContent,
    pack: document.getElementById("pack").textContent,
  }));
  return { page, problems, ...result };
}
