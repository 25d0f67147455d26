'use strict';
// The light show and its controls, fed by the program over one WebSocket.
(function () {
  const $ = (id) => document.getElementById(id);
  const BARS = [[21, 5], [23, 6], [66, 7], [67, 8], [83, 9]];
  const TOGGLES = [[69, 11], [24, 12], [45, 13]];
  const BOXES = [[19, 'modes'], [25, 'effects'], [68, 'presets'], [20, 'languages'], [94, 'sources'], [91, 'ports']];
  // The DMX universe (empty: no DMX) and its first slot; the output delay in ms;
  // the DDP strip's pixels.
  const NUMBERS = [92, 93, 97, 100];
  // The DDP strip's address, the GPIO chip and its lines: texts the program checks.
  const TEXTS = [99, 101, 102];
  // The boxes whose tooltips name them, in the setup's outTips order.
  const OUTPUT_BOXES = [99, 100, 101, 102, 103];
  let setup = null;
  let slot = {};        // control number -> place in a frame's states
  let states = [];
  let opened = false;
  let socket = null;
  const busy = new Set(); // controls the user is moving right now
  const stale = new Set(); // text boxes whose setup text came while busy
  const lastSent = {};

  function hex(c) { return '#' + c.toString(16).padStart(6, '0'); }
  function text(i) { return setup ? setup.tx[i] : ''; }

  function send(number, value) {
    if (socket && socket.readyState === 1) socket.send('set ' + number + ' ' + value);
  }
  function sendThrottled(number, value, last) {
    const now = performance.now();
    if (!last && lastSent[number] && now - lastSent[number] < 60) return;
    lastSent[number] = now;
    send(number, value);
  }

  function bar(parent, number, label) {
    const row = document.createElement('label');
    row.className = 'bar';
    const name = document.createElement('span');
    name.id = 'l' + number;
    name.textContent = label;
    const input = document.createElement('input');
    input.type = 'range';
    input.id = 'c' + number;
    const out = document.createElement('output');
    out.id = 'o' + number;
    input.addEventListener('pointerdown', () => busy.add(number));
    input.addEventListener('focus', () => busy.add(number));
    input.addEventListener('blur', () => busy.delete(number));
    input.addEventListener('input', () => { out.textContent = input.value; sendThrottled(number, input.value, false); });
    input.addEventListener('change', () => { sendThrottled(number, input.value, true); busy.delete(number); });
    row.append(name, input, out);
    parent.append(row);
  }

  function build() {
    const lamps = $('lamps');
    for (let c = 1; c <= 18; c++) {
      const lamp = document.createElement('div');
      lamp.className = 'lamp';
      lamp.id = 'lamp' + c;
      lamp.textContent = c;
      lamps.append(lamp);
    }
    BARS.forEach(([n]) => bar($('bars'), n, ''));
    for (let c = 1; c <= 18; c++) bar($('thresholds'), c, '');
    TOGGLES.forEach(([n]) => {
      const row = document.createElement('label');
      row.className = 'toggle';
      const name = document.createElement('span');
      name.id = 'l' + n;
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.id = 'c' + n;
      box.addEventListener('change', () => send(n, box.checked ? 1 : 0));
      row.append(name, box);
      $('toggles').append(row);
    });
    BOXES.forEach(([n]) => $('c' + n).addEventListener('change', (e) => send(n, e.target.value)));
    NUMBERS.forEach((n) => {
      const input = $('c' + n);
      input.addEventListener('focus', () => busy.add(n));
      input.addEventListener('blur', () => busy.delete(n));
      input.addEventListener('change', () => {
        if (input.value === '' && n === 92) { send(n, -1); return; }
        const v = Math.round(Number(input.value));
        if (input.value !== '' && Number.isFinite(v)) send(n, v);
      });
    });
    TEXTS.forEach((n, i) => {
      const input = $('c' + n);
      input.addEventListener('focus', () => busy.add(n));
      // A setup that came while the user was in the box (the program's answer
      // to the text sent) is shown on leaving it.
      input.addEventListener('blur', () => {
        busy.delete(n);
        if (setup && stale.delete(n)) input.value = setup.lineTexts[i];
      });
      input.addEventListener('change', () => {
        if (socket && socket.readyState === 1) socket.send('text ' + n + ' ' + input.value.trim());
      });
    });
    $('c103').addEventListener('change', (e) => send(103, e.target.checked ? 1 : 0));
    $('c90').addEventListener('click', () => send(90, 1));
    $('c98').addEventListener('click', () => send(98, 1));
  }

  function fill(select, items) {
    const same = select.options.length === items.length &&
      items.every((t, i) => select.options[i].text === t);
    if (same) return;
    select.replaceChildren(...items.map((t, i) => new Option(t, i)));
  }

  function applySetup(m) {
    setup = m;
    slot = {};
    m.n.forEach((n, i) => { slot[n] = i; });
    document.title = m.tx[0];
    $('title').textContent = m.tx[0];
    for (const i of [1, 2, 3, 4, 10, 14, 19, 20, 24, 29]) { const e = $('tx' + i); if (e) e.textContent = m.tx[i]; }
    $('silence').textContent = m.tx[21];
    $('c90').textContent = m.tx[28];
    $('tx4b').textContent = m.tx[4];
    $('langTip').textContent = m.langTip;
    $('sourcePick').hidden = m.sources.length === 0;
    $('source').textContent = m.src;
    BARS.forEach(([n, t]) => { $('l' + n).textContent = m.tx[t]; });
    TOGGLES.forEach(([n, t]) => { $('l' + n).textContent = m.tx[t]; });
    for (let c = 1; c <= 18; c++) $('l' + c).textContent = c + ' · ' + m.bands[c - 1];
    m.n.forEach((n, i) => {
      const input = $('c' + n);
      if (input && (input.type === 'range' || input.type === 'number')) { input.min = m.r[i][0]; input.max = m.r[i][1]; }
    });
    // The serial box's empty entry is "no port".
    BOXES.forEach(([n, key]) => fill($('c' + n), m[key].map((t) => (n === 91 && !t ? m.tx[26] : t))));
    NUMBERS.forEach((n, i) => { $('c' + n).title = i < 2 ? m.dmxTips[i] : m.delayTip[0]; });
    $('delayTip').textContent = m.delayTip[0];
    $('c92').placeholder = m.tx[26];
    // A tooltip's second line is why the last text was refused.
    const refused = [];
    OUTPUT_BOXES.forEach((n, i) => {
      const [own, why] = m.outTips[i].split('\n');
      $('c' + n).title = m.outTips[i];
      const name = $('tip' + n);
      if (name) name.textContent = own;
      if (why) refused.push(why);
    });
    $('outRefused').textContent = refused.join(' · ');
    $('outRefused').hidden = refused.length === 0;
    TEXTS.forEach((n, i) => {
      const input = $('c' + n);
      if (busy.has(n)) stale.add(n);
      else if (input.value !== m.lineTexts[i]) input.value = m.lineTexts[i];
    });
    status();
  }

  function outputsList() {
    const s = (n) => states[slot[n]];
    const rows = [
      [text(18), setup.usb, setup.usbOn],
      [text(19), setup.ports[s(91)] || text(26), !!setup.ports[s(91)]],
      [text(20), s(92) >= 0 ? s(92) + ' · ' + s(93) : text(26), s(92) >= 0],
      [text(13), s(45) ? text(25) : text(26), !!s(45)],
      [text(12), s(24) ? text(25) : text(26), !!s(24)],
    ];
    const list = $('outputs');
    list.replaceChildren(...rows.map(([name, value, on]) => {
      const li = document.createElement('li');
      const b = document.createElement('b');
      b.className = on ? 'on' : 'off';
      b.textContent = value;
      li.append(name, b);
      return li;
    }));
  }

  function drawBands(bands) {
    const canvas = $('bands');
    const g = canvas.getContext('2d');
    const w = canvas.width, h = canvas.height, col = w / 18;
    g.clearRect(0, 0, w, h);
    for (let b = 0; b < 18; b++) {
      const v = Math.min(bands[b], 30) / 30;
      g.fillStyle = hex(setup.c[b + 1]);
      g.fillRect(b * col + 3, h - v * h, col - 6, v * h);
      const i = slot[b + 1], lo = setup.r[i][0], hi = setup.r[i][1];
      const t = hi > lo ? (states[i] - lo) / (hi - lo) : 0;
      g.fillStyle = '#ffffff';
      g.fillRect(b * col + 1, h - t * h - 1, col - 2, 2);
    }
  }

  function applyFrame(m) {
    if (!setup) return;
    states = m.s;
    for (let c = 1; c <= 18; c++) {
      const lamp = $('lamp' + c);
      const lit = m.l[c - 1] === '1';
      lamp.style.background = hex(setup.c[lit ? c : 0]);
      lamp.dataset.lit = lit ? '1' : '0';
    }
    drawBands(m.b);
    $('input').value = m.in;
    $('silence').classList.toggle('on', m.si === 1);
    setup.n.forEach((n, i) => {
      const input = $('c' + n);
      if (!input || busy.has(n)) return;
      if (input.type === 'checkbox') input.checked = !!m.s[i];
      else if (n === 92 && m.s[i] < 0) input.value = '';
      else if (String(input.value) !== String(m.s[i])) input.value = m.s[i];
      const out = $('o' + n);
      if (out) out.textContent = m.s[i];
    });
    outputsList();
  }

  function status() {
    const link = $('link');
    const on = socket && socket.readyState === 1;
    link.className = 'link ' + (on ? 'on' : 'off');
    link.textContent = setup ? text(on ? 16 : 17) : '';
  }

  // The token comes in the address once: the server has put it in a cookie
  // named for its port, and it leaves the address bar and the history here.
  // Kept in memory too, for a browser that refuses cookies.
  const token = new URLSearchParams(location.search).get('token');
  if (token !== null) history.replaceState(null, '', location.pathname);

  function connect() {
    socket = new WebSocket('ws://' + location.host + '/ws' + (token ? '?token=' + encodeURIComponent(token) : ''));
    socket.onopen = () => { opened = true; $('refused').hidden = true; status(); };
    socket.onmessage = (e) => {
      const m = JSON.parse(e.data);
      if (m.t === 's') applySetup(m); else if (m.t === 'f') applyFrame(m);
    };
    socket.onclose = () => {
      status();
      if (!opened && setup) { $('refused').textContent = text(27); $('refused').hidden = false; }
      setTimeout(connect, 1000);
    };
  }

  build();
  connect();
})();
