// Shared by the pages: the options and the token from the page's own address, and a
// stream from the program that comes back by itself when the program does.
const dor4 = (() => {
  const params = new URLSearchParams(location.search);
  const bg = ['transparent', 'black'].includes(params.get('bg')) ? params.get('bg') : 'panel';
  document.documentElement.classList.add('bg-' + bg);
  const token = params.get('token');
  const me = {
    bg,
    updates: 0,        // messages drawn, for tests and curious people
    lastUpdate: 0,     // performance.now() of the last one
    data: null,        // the last message
    waiting: [],
    // Resolves once a message for which pred(data) holds has been drawn.
    whenDrawn(pred) {
      if (me.data && pred(me.data)) return Promise.resolve();
      return new Promise((resolve) => me.waiting.push((d) => pred(d) && (resolve(), true)));
    },
    // Calls onData with every message of the stream at path; opens it again after a loss.
    stream(path, onData) {
      const url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + path +
        (token ? '?token=' + encodeURIComponent(token) : '');
      let wait = 200;
      const open = () => {
        const ws = new WebSocket(url);
        ws.onopen = () => { wait = 200; document.documentElement.dataset.connected = 'yes'; };
        ws.onmessage = (m) => {
          let data;
          try { data = JSON.parse(m.data); } catch (e) { return; }
          me.data = data;
          onData(data);
          me.updates++;
          me.lastUpdate = performance.now();
          me.waiting = me.waiting.filter((w) => !w(data));
        };
        ws.onclose = () => {
          document.documentElement.dataset.connected = 'no';
          setTimeout(open, wait);
          wait = Math.min(wait * 2, 2000);
        };
      };
      open();
    },
    // 0x00BBGGRR, as the program keeps colours, to a CSS colour.
    colour(bgr, fallback) {
      if (typeof bgr !== 'number') return fallback;
      const hex = (v) => (v & 255).toString(16).padStart(2, '0');
      return '#' + hex(bgr) + hex(bgr >> 8) + hex(bgr >> 16);
    },
  };
  return me;
})();
