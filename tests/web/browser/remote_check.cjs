'use strict';
// Drives Debian's chromium (headless, through playwright-core) against a
// running program's web remote: watches the lamps change, switches the mode
// to manual and moves threshold 5 to its top, keeps screenshots at a phone's
// and a desktop's width, opens the plain address again on the cookie alone,
// and prints what it saw as one JSON line.
// usage: node remote_check.cjs URL ARTIFACT_DIR NODE_DIR USER_DATA_DIR
const path = require('path');
const [url, artifacts, nodeDir, userDataDir] = process.argv.slice(2);
const { chromium } = require(path.join(nodeDir, 'node_modules', 'playwright-core'));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function lampStates(page) {
  return page.$$eval('.lamp', (lamps) => lamps.map((l) => l.dataset.lit || '-').join(''));
}

async function watch(page, ms) {
  const seen = new Set();
  let changes = 0, last = null;
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const now = await lampStates(page);
    if (last !== null && now !== last) changes++;
    seen.add(now);
    last = now;
    await sleep(40);
  }
  return { changes, seen: [...seen] };
}

(async () => {
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 1,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const result = {};
  try {
    const page = context.pages()[0] || (await context.newPage());
    const outside = [];
    page.on('request', (r) => { if (!r.url().startsWith(new URL(url).origin)) outside.push(r.url()); });
    await page.goto(url);
    await page.waitForFunction(() => document.querySelector('#lamp1').dataset.lit !== undefined, null, { timeout: 15000 });
    result.title = await page.title();
    // The token leaves the address bar once the page has it: replaceState
    // rewrites the history entry the token came in.
    result.addressAfterLoad = page.url();
    result.modeItems = await page.$$eval('#c19 option', (o) => o.map((x) => x.textContent));
    result.before = await watch(page, 2500);

    await page.selectOption('#c19', '1');
    await sleep(800);
    result.modeShown = await page.$eval('#c19', (s) => s.value);

    result.thresholdMax = await page.$eval('#c5', (el) => {
      el.value = el.max;
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
      return Number(el.max);
    });
    await sleep(1500);
    result.thresholdShown = await page.$eval('#c5', (el) => Number(el.value));
    result.after = await watch(page, 2500);
    result.lamp5LitAfter = result.after.seen.some((s) => s[4] === '1');
    result.linkText = await page.$eval('#link', (e) => e.textContent);

    // The strip's address box: one the program cannot use is refused, the
    // reason shown and the box back to the strip in force; a good one is kept.
    const typeAddress = async (text) => {
      await page.fill('#c99', text);
      await page.press('#c99', 'Enter');
      await page.$eval('#c99', (e) => e.blur());
      await sleep(1200);
    };
    await typeAddress('two words');
    result.refusedShown = await page.$eval('#outRefused', (e) => (e.hidden ? '' : e.textContent));
    result.addressAfterRefusal = await page.$eval('#c99', (e) => e.value);
    await typeAddress('127.0.0.1:4999');
    result.addressKept = await page.$eval('#c99', (e) => e.value);
    result.refusedAfterGood = await page.$eval('#outRefused', (e) => e.hidden);

    // A long source or port name (a USB sound card's description) must not
    // widen the page past the phone's screen.
    result.phoneOverflow = await page.evaluate(() => {
      const long = 'Monitor of Built-in Audio Analog Stereo Plus Its Rather Long USB Description';
      for (const id of ['c94', 'c91']) document.getElementById(id).add(new Option(long, 99));
      document.getElementById('sourcePick').hidden = false;
      return document.documentElement.scrollWidth - window.innerWidth;
    });
    await page.screenshot({ path: path.join(artifacts, 'web_remote_phone.png'), fullPage: true });
    await page.setViewportSize({ width: 1280, height: 900 });
    await sleep(300);
    await page.screenshot({ path: path.join(artifacts, 'web_remote_desktop.png'), fullPage: true });
    result.outsideRequests = outside;

    // The page's cookie lets the plain address in again (a bookmark), only
    // this port's remote gets it, and the script cannot read it.
    const origin = new URL(url).origin;
    result.cookies = (await context.cookies(origin)).map((c) => ({ name: c.name, httpOnly: c.httpOnly, sameSite: c.sameSite }));
    result.scriptSeesCookie = await page.evaluate(() => document.cookie !== '');
    await page.goto(origin + '/');
    await page.waitForFunction(() => document.querySelector('#lamp1').dataset.lit !== undefined, null, { timeout: 15000 });
    result.reloadedWithoutToken = true;
  } finally {
    await context.close();
  }
  console.log('RESULT ' + JSON.stringify(result));
})().catch((e) => {
  console.log('ERROR ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
