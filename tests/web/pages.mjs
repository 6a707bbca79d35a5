// The board's pages in chromium against a running dor4: the digits a screenshot shows,
// the transparent page, how soon a step reaches a page, a reconnect after a restart, the
// stop-name scroll's frame rate, and the program's speed with 32 pages open.
import { spawn, execFile } from 'node:child_process';
import { connect } from 'node:net';
import { networkInterfaces } from 'node:os';
import { createRequire } from 'node:module';
import { writeFileSync, mkdtempSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { decodePng } from './png.mjs';

const require = createRequire(join(process.env.NODE_PATH, 'x.js'));
const puppeteer = require('puppeteer-core');
const { DOR4, DOR4_SAMPLE, WORK, CHROMIUM } = process.env;
const TOKEN = 'page-test-token-0123456789abcdef';
const INI = join(WORK, 'dor4.in4');
writeFileSync(join(WORK, 'token'), TOKEN + '\n', { mode: 0o600 });
mkdirSync(join(WORK, 'other'));

let failures = 0;
function check(ok, name, why = '') {
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${ok || !why ? '' : ': ' + why}`);
  if (!ok) failures++;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// ---- the program --------------------------------------------------------------------
let dor4 = null, port = 0, log = '';
// With a port, on the command line; without one, as the side file says.
function start(wantPort) {
  const serve = wantPort === undefined ? [] : ['--serve', String(wantPort)];
  return new Promise((resolve, reject) => {
    const p = spawn(DOR4, ['--settings', INI, ...serve, '--serve-token-file', join(WORK, 'token')], {
      cwd: DOR4_SAMPLE,
      env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', SDL_AUDIODRIVER: 'dummy', QT_LOGGING_RULES: 'qt.qpa.*=false' },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    const timer = setTimeout(() => reject(new Error('dor4 did not say where its pages are:\n' + log)), 30000);
    p.stderr.on('data', (d) => {
      log += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\/board/.exec(log);
      if (m && !port) { port = Number(m[1]); clearTimeout(timer); resolve(p); }
    });
    p.on('exit', () => { if (!port) reject(new Error('dor4 ended:\n' + log)); });
    dor4 = p;
  });
}
async function stop() {
  const p = dor4;
  const ended = new Promise((r) => p.on('exit', r));
  p.kill('SIGTERM');
  await Promise.race([ended, sleep(10000)]);
  if (p.exitCode === null && p.signalCode === null) p.kill('SIGKILL');
}

const base = () => `http://127.0.0.1:${port}`;
async function command(line) {
  const r = await fetch(base() + '/command', { method: 'POST', headers: { Authorization: 'Bearer ' + TOKEN }, body: line });
  return r.json();
}
async function state() { return (await fetch(base() + '/state')).json(); }
const hasSend = await new Promise((r) => execFile(DOR4, ['--help'], (e, out) => r(/--send/.test(out || ''))));
// A command as a script sends it: dor4 --send where it exists, else the web's /command.
function send(line) {
  if (!hasSend) return command(line);
  return new Promise((r) => execFile(DOR4, ['--settings', INI, '--send', line], (e, out) => r({ ok: !e, reply: out })));
}

// ---- the board's layout, as the program lays it out (twips, 15 a pixel) --------------
const px = (tw) => Math.round(tw / 15);
const DEGIT_LEFT = [390, 1260, 2115, 2985, 3855, 4710, 5580, 6450, 7305, 8160, 9030, 9900];
const LABEL_LEFT = [390, 1260, 2115, 2985, 3840, 4710, 5565, 6435, 7290, 8160, 9030, 9915];
const DEGIT_TOP = [600, 1170, 1725, 2265, 2835, 3375, 3945];
const LABEL_TOP = [375, 945, 1500, 2040, 2610, 3165, 3720];
const degitRect = (i) => ({ x: px(DEGIT_LEFT[(i - 1) % 12]), y: px(DEGIT_TOP[Math.floor((i - 1) / 12)]), w: 52, h: 20 });
const labelRect = (i) => ({ x: px(LABEL_LEFT[(i - 1) % 12]), y: px(LABEL_TOP[Math.floor((i - 1) / 12)]), w: 52, h: 16 });
// Where each segment of a 13 x 20 place is lit, and what the lit segments spell.
const SEG_AT = { a: [6.5, 2], b: [11, 6], c: [11, 14], d: [6.5, 18], e: [2, 14], f: [2, 6], g: [6.5, 10] };
const SPELL = { '': ' ', abcdef: '0', bc: '1', abdeg: '2', abcdg: '3', bcfg: '4', acdfg: '5', acdefg: '6', abc: '7',
  abcdefg: '8', abcdfg: '9', g: '-' };
const rgb = (bgr) => [bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255];
const dist = (p, c) => (p[0] - c[0]) ** 2 + (p[1] - c[1]) ** 2 + (p[2] - c[2]) ** 2;

// The texts the 80 elements show in a screenshot of /board at width x height.
function readDigits(img, look) {
  const s = Math.min(img.width / 737, img.height / 307);
  const ox = (img.width - 737 * s) / 2, oy = (img.height - 307 * s) / 2;
  const lit = rgb(look.lit), unlit = rgb(look.unlit);
  const texts = [];
  for (let i = 1; i <= 80; i++) {
    const d = degitRect(i);
    let text = '';
    for (let k = 0; k < 4; k++) {
      let on = '';
      for (const [name, [sx, sy]] of Object.entries(SEG_AT)) {
        const p = img.at(Math.floor(ox + (d.x + 13 * k + sx) * s), Math.floor(oy + (d.y + sy) * s));
        if (dist(p, lit) < dist(p, unlit)) on += name;
      }
      text += SPELL[on] ?? '?';
    }
    texts.push(text);
  }
  return texts;
}
const shown = (price) => String(price).slice(-4).padStart(4, ' ');

// ---- the security rows, over raw connections ---------------------------------------
// One request as bytes: the status the server answers with (0 when it closes without one).
function raw(bytes, host = '127.0.0.1', p = port) {
  return new Promise((resolve) => {
    const sock = connect(p, host);
    let got = '';
    sock.on('data', (d) => { got += d.toString('latin1'); });
    sock.on('close', () => resolve(Number((/^HTTP\/1\.1 (\d{3})/.exec(got) || [0, 0])[1])));
    sock.on('error', () => {});
    sock.write(bytes);
  });
}
const held = [];
function hold(host = '127.0.0.1') {
  return new Promise((resolve) => {
    const sock = connect(port, host, () => { sock.write('GET /st'); resolve(sock); });
    sock.on('error', () => {});
    held.push(sock);
  });
}
async function securityRows() {
  const local = ' HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n';
  const post = (headers, body) =>
    `POST /command HTTP/1.1\r\nHost: 127.0.0.1\r\n${headers}Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  const rows = [
    ['a page from this machine', 'GET /board' + local, 200],
    ['a command without the token', post('', 'step'), 401],
    ['a command with a wrong token', post('Authorization: Bearer ' + 'x'.repeat(TOKEN.length) + '\r\n', 'step'), 401],
    ['climbing out of the set', 'GET /../../etc/passwd' + local, 400],
    ['encoded dots', 'GET /%2e%2e/%2e%2e/etc/passwd' + local, 400],
    ['a path outside the set', 'GET /etc/passwd' + local, 404],
    ['a long path', 'GET /' + 'a'.repeat(300) + local, 414],
    ['a request over 8 KB', 'GET /board HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ' + 'x'.repeat(9000) + '\r\n\r\n', 431],
    ['a command over 8 KB', post('Authorization: Bearer ' + TOKEN + '\r\n', 'step' + ' '.repeat(9000)), 413],
    ['an unknown method', 'BREW /board' + local, 405],
    ['another site\'s page', 'GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://example.invalid\r\n\r\n', 401],
  ];
  const before = JSON.stringify(await state());
  for (const [name, bytes, want] of rows) {
    const got = await raw(bytes);
    check(got === want, `security: ${name} gets ${want}`, `got ${got}`);
  }
  check(JSON.stringify(await state()) === before, 'security: none of those changed the state');

  // 32 connections that say half a request; the 33rd is refused at once, and the stalled
  // ones are dropped by the server while it goes on answering.
  for (let n = 0; n < 32; n++) await hold();
  await sleep(200);
  check((await raw('GET /state' + local)) === 503, 'security: the 33rd client gets 503');
  const t0 = performance.now();
  const closed = await Promise.all(held.map((sk) => new Promise((r) => sk.on('close', () => r(performance.now() - t0)))));
  check(Math.max(...closed) < 6000, `security: stalled clients are dropped (after ${(Math.max(...closed) / 1000).toFixed(1)} s)`);
  const t1 = performance.now();
  check((await raw('GET /state' + local)) === 200 && performance.now() - t1 < 500, 'security: the server answers again at once');
}

// Another dor4 (its own settings file) on an address of this machine that is not loopback:
// every request needs the token there, pages included.
async function otherAddress() {
  const addr = Object.values(networkInterfaces()).flat().find((a) => a && a.family === 'IPv4' && !a.internal);
  if (!addr) { console.log('skip - security: no token from another address (no address but loopback here)'); return; }
  const p = spawn(DOR4, ['--settings', join(WORK, 'other', 'dor4.in4'), '--serve', addr.address + ':0',
    '--serve-token-file', join(WORK, 'token')], { cwd: DOR4_SAMPLE, stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
  let text = '';
  const at = await new Promise((resolve) => {
    const timer = setTimeout(() => resolve(0), 30000);
    p.stderr.on('data', (d) => {
      text += d;
      const m = new RegExp(`http://${addr.address.replace(/\./g, '\\.')}:(\\d+)/board`).exec(text);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
  });
  check(at > 0, 'security: a dor4 serves on ' + addr.address, text);
  if (at) {
    const host = `Host: ${addr.address}:${at}\r\n`;
    for (const path of ['/', '/board', '/stopname', '/state']) {
      check((await raw(`GET ${path} HTTP/1.1\r\n${host}\r\n`, addr.address, at)) === 401,
        `security: ${path} on ${addr.address} without the token gets 401`);
      check((await raw(`GET ${path}?token=${TOKEN} HTTP/1.1\r\n${host}\r\n`, addr.address, at)) === 200,
        `security: ${path} on ${addr.address} with the token gets 200`);
    }
    // A page opened with the token in its address passes it on to its stream.
    const page = await browser.newPage();
    await page.goto(`http://${addr.address}:${at}/board?token=${TOKEN}`, { waitUntil: 'load' });
    await page.waitForFunction(() => dor4.data !== null && 'prices' in dor4.data.state, { timeout: 10000 });
    check(true, `security: /board on ${addr.address} with the token draws the live board`);
    await page.close();
  }
  p.kill('SIGTERM');
  await new Promise((r) => { p.on('exit', r); setTimeout(r, 10000); });
}

// ---- the browser --------------------------------------------------------------------
const browser = await puppeteer.launch({
  executablePath: CHROMIUM,
  headless: true,
  userDataDir: mkdtempSync(join(WORK, 'chromium-')),
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
    ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
async function open(path, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(base() + path, { waitUntil: 'load' });
  await page.waitForFunction(() => dor4.data !== null, { timeout: 10000 });
  return page;
}
// Resolves once the page has drawn data for which pred(data) holds (pred as source text).
const until = (page, pred, timeout = 10000) =>
  page.waitForFunction(`(${pred})(dor4.data)`, { timeout, polling: 'raf' });

try {
  await start(0);
  await securityRows();

  await otherAddress();

  // A late page shows the present at once, and a route set with two steps shows the digits.
  const board = await open('/board', 1474, 614);
  check((await command('route 1 1')).ok, 'route 1 1 is set');
  await command('step');
  await command('step');
  const s = await state();
  await until(board, `(d) => d.state.stop === ${s.stop} && JSON.stringify(d.state.prices) === ${JSON.stringify(JSON.stringify(s.prices))}`);
  const look = await board.evaluate(() => dor4.data.look);
  const digits = readDigits(decodePng(await board.screenshot({ type: 'png' })), look);
  const want = s.prices.map(shown);
  const wrong = digits.map((t, i) => (t === want[i] ? null : `${i + 1}: "${t}" for "${want[i]}"`)).filter(Boolean);
  check(s.stop === 3 && want.slice(0, 3).every((t) => t === ' 170') && want[3] === '    ',
    'the state after route 1 1 and two steps is the third stop, 170 under tickets 1-3', JSON.stringify(s.prices.slice(0, 4)));
  check(wrong.length === 0, 'the screenshot of /board shows the lit digits of the board', wrong.slice(0, 5).join(', '));

  // 表示消去 and the backlight reach the page as a step does: the digits go dark, the labels
  // take the colour of the backlight.
  await command('erase');
  await until(board, '(d) => d.state.erased === true');
  const dark = readDigits(decodePng(await board.screenshot({ type: 'png' })), look);
  check(dark.every((t) => t === '    '), 'after 表示消去 the page shows no lit digit', dark.slice(0, 4).join('|'));
  await command('erase');
  await until(board, `(d) => d.state.erased === false && d.state.prices[0] === ${JSON.stringify(s.prices[0])}`);
  await command('backlight on2');
  await until(board, '(d) => d.state.backlight === "on2"');
  const on2 = await board.evaluate(() => [dor4.data.look.label, getComputedStyle(document.querySelector('text')).fill]);
  const [r, g, b] = rgb(on2[0]);
  check(on2[1] === `rgb(${r}, ${g}, ${b})` && on2[0] !== look.label,
    'after backlight on2 the labels take its colour', JSON.stringify(on2));
  await command('backlight on1');

  // The transparent page: nothing but the elements and labels has any alpha.
  const clear = await open('/board?bg=transparent', 1000, 420);
  await until(clear, `(d) => d.state.stop === ${s.stop}`);
  const img = decodePng(await clear.screenshot({ type: 'png', omitBackground: true }));
  const sc = Math.min(img.width / 737, img.height / 307), ox = (img.width - 737 * sc) / 2, oy = (img.height - 307 * sc) / 2;
  const boxes = [];
  for (let i = 1; i <= 80; i++) for (const r of [degitRect(i), labelRect(i)])
    boxes.push([ox + r.x * sc - 2, oy + r.y * sc - 2, ox + (r.x + r.w) * sc + 2, oy + (r.y + r.h) * sc + 2]);
  let outside = 0, inside = 0;
  for (let y = 0; y < img.height; y++) for (let x = 0; x < img.width; x++) {
    const a = img.data[(y * img.width + x) * 4 + 3];
    if (!a) continue;
    if (boxes.some(([l, t, r, b]) => x >= l && x < r && y >= t && y < b)) inside++; else outside++;
  }
  check(outside === 0 && inside > 1000, 'the transparent page has alpha 0 outside the elements and labels',
    `${outside} pixels outside, ${inside} inside`);
  await clear.close();

  // How soon a step reaches the page: from the command sent to the page having drawn it.
  const times = [];
  for (let n = 0; n < 20; n++) {
    const target = n % 2 ? 3 : 4;
    await board.evaluate((t) => { window.seen = dor4.whenDrawn((d) => d.state.stop === t); }, target);
    const seen = board.evaluate(() => window.seen);
    const t0 = performance.now();
    await send(n % 2 ? 'back' : 'step');
    await seen;
    times.push(performance.now() - t0);
  }
  const mid = median(times);
  check(mid <= 100, `a step reaches the page within 100 ms (median of 20 by ${hasSend ? '--send' : '/command'}: ${mid.toFixed(1)} ms)`,
    times.map((t) => t.toFixed(0)).join(' '));

  // The stop-name page scrolls a long name at 30 frames a second or more.
  const names = await open('/stopname', 300, 800);
  // The とまります lamp: shown where the program has stop requests, lit while one stands.
  const lamp = () => names.evaluate(() => {
    const l = document.getElementById('lamp');
    return { shown: getComputedStyle(l).display !== 'none', on: l.classList.contains('on'), bg: getComputedStyle(l).backgroundColor };
  });
  const off = await lamp();
  check(off.shown && !off.on, 'the stop-name page shows the とまります lamp, dark', JSON.stringify(off));
  const asked = await command('request');
  await until(names, '(d) => d.state.request === true');
  const lit = await lamp();
  check(asked.ok && lit.on && lit.bg !== off.bg, 'a stop request lights the lamp on the page', JSON.stringify([asked, lit]));
  await command('request cancel');
  await until(names, '(d) => d.state.request === false');
  check(!(await lamp()).on, 'a cancelled request puts the lamp out');
  await command('step'); // stop 4
  // Stop 5, 中央病院（正面口）: nine characters. The step's reply comes once the name shows;
  // its click returns only when a later name ends the scroll.
  const scrolling = command('step');
  await until(names, '(d) => d.state.stop === 5 && d.look.stopname.scroll');
  const f0 = await names.evaluate(() => dor4.frames());
  await sleep(1000);
  const fps = (await names.evaluate(() => dor4.frames())) - f0;
  check(fps >= 30, `the stop-name page draws the scroll at 30 frames a second or more (${fps})`);
  const dots = await names.evaluate(() => dor4.data.look.stopname.rows.filter((r) => r !== '0').length);
  check(dots > 50, 'the stop-name page has the dots of the name', `${dots} rows with dots`);
  await names.close();
  // A route set ends the scroll, and the steps below run between two short names.
  const early = await Promise.race([scrolling, sleep(3000).then(() => null)]);
  check(early !== null && early.ok, 'the step onto a scrolling name replies once the name shows', JSON.stringify(early));
  // Commands during the scroll run inside it, as clicks there do.
  const onward = await command('step');
  check(onward.ok && /^stop 6\//.test(onward.reply), 'a step during the scroll is carried out', JSON.stringify(onward));
  const backOnto = await command('back');
  check(backOnto.ok && /^stop 5\//.test(backOnto.reply), 'a step back onto the scrolling name replies', JSON.stringify(backOnto));
  check((await command('route 1 1')).ok, 'a route set during the scroll is carried out');

  // The program keeps its speed with 32 pages open: a step's round trip with and without.
  const stepTimes = async () => {
    const ts = [];
    for (let n = 0; n < 10; n++) {
      const t0 = performance.now();
      await send(n % 2 ? 'back' : 'step');
      ts.push(performance.now() - t0);
    }
    return median(ts);
  };
  await board.close();
  const alone = await stepTimes();
  const many = [];
  for (let n = 0; n < (hasSend ? 32 : 31); n++) many.push(await open('/board', 737, 307));
  const crowded = await stepTimes();
  check(crowded < alone + 50, `a step (dor4 --send's round trip, median of 10) with ${many.length} pages open takes ${crowded.toFixed(1)} ms, alone ${alone.toFixed(1)} ms`);
  // What the open pages cost the program while nothing changes: its processor time.
  const cpu = () => readFileSync(`/proc/${dor4.pid}/stat`, 'utf8').split(') ')[1].split(' ').slice(11, 13).reduce((a, b) => a + Number(b), 0);
  const c0 = cpu();
  await sleep(3000);
  const share = ((cpu() - c0) / 100 / 3) * 100;
  check(share < 10, `with ${many.length} pages open and nothing changing, dor4 uses ${share.toFixed(1)} % of a core`);
  for (const p of many.slice(1)) await p.close();

  // The program ends and comes back on the same port: the page finds it again by itself.
  const survivor = many[0];
  const keptPort = port;
  await stop();
  await survivor.waitForFunction(() => document.documentElement.dataset.connected === 'no', { timeout: 10000 });
  port = 0;
  log = '';
  await start(keptPort);
  await survivor.waitForFunction(() => document.documentElement.dataset.connected === 'yes', { timeout: 15000 });
  await command('route 2 3');
  const again = await state();
  await until(survivor, `(d) => d.state.route === ${JSON.stringify(again.route)} && d.state.stop === ${again.stop}`);
  check(true, 'a page reconnects after the server restarts and shows the new route');

  // Switched on in the side file, the server starts without the option.
  await stop();
  writeFileSync(join(WORK, 'dor4web.ini'), '[web]\non=true\nserve=127.0.0.1:0\n');
  port = 0;
  log = '';
  await start();
  check((await state()).stop_count >= 0, 'the side file starts the server without --serve');
} catch (e) {
  check(false, 'the page tests ran to the end', e.stack || String(e));
} finally {
  await browser.close().catch(() => {});
  if (dor4 && dor4.exitCode === null) await stop();
}
process.exit(failures ? 1 : 0);
