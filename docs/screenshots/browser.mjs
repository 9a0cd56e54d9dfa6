// Takes browser.png: the page in headless Chromium with the viewer's menu on
// the sample pack. Run after `make web` and `(cd tests/web && npm ci)`:
//   node docs/screenshots/browser.mjs
import path from "node:path";
import { Launch, Serve } from "../../tests/web/chromium.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
const server = await Serve(path.resolve(here, "../../build/web"));
const chromium = await Launch();
try {
  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(server.url + "?program=viewer");
  await page.waitForFunction(() => window.morvik && window.morvik.frames.length > 0);
  // The title screen gives way to the menu.
  await new Promise(resolve => setTimeout(resolve, 4000));
  await page.screenshot({ path: path.join(here, "browser.png") });
} finally {
  await chromium.close();
  server.close();
}
