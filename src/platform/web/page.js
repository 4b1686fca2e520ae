// The page around the program: query parameters for the switches and settings, the page's
// events for the program's polls, the speaker, P:\SAVE kept in the browser's storage, the
// journal there offered as a download.
(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById("screen-canvas");
  const area = document.getElementById("screen");
  const status = document.getElementById("status");
  const failure = document.getElementById("failure");
  const printed = document.getElementById("output");
  Module.canvas = canvas;
  Module.thisProgram = "/prog/oporplan";  // P: is the program's own directory
  const args = (query.get("args") || "").split(/\s+/).filter(Boolean);
  // ?var=17 is the switch /VAR=17, one word whatever it holds: the program reads it as it
  // reads the command line, and a bad value gets the program's own message.
  if (query.has("var")) args.push("/VAR=" + query.get("var"));
  // ?task=URL: a problem file of the page's own site, run as /TASK=FILE runs one.
  const taskPath = "/prog/TASK/" + taskName(query.get("task"));
  if (query.has("task")) args.push("/TASK=" + taskPath);
  Module.arguments = args;
  Module.pageEvents = [];
  Module.wakeProgram = null;

  // The teacher's settings as page parameters: each is its key of OPORPLAN.INI, written
  // into the file beside the program, so the program reads and checks it as the teacher's
  // own (a bad value is named by the program, and its default stands).
  const teacherKeys = { methods: "Methods", optimize: "Optimize", explain: "Explain", askname: "AskName",
                        demo: "Demo", lang: "Language" };
  // The file's name in the messages: the last part of the address when it is a plain name.
  function taskName(address) {
    const name = (address || "").split(/[?#]/)[0].split("/").pop();
    return /^[A-Za-z0-9_-]{1,8}(\.[A-Za-z0-9_-]{1,3})?$/.test(name) ? name : "task.txt";
  }
  const settings = { clock: "OPORPLAN_CLOCK", mouse: "OPORPLAN_MOUSE", heap_kb: "OPORPLAN_HEAP_KB",
                     xms_kb: "OPORPLAN_XMS_KB", login: "OPORPLAN_LOGIN" };
  // The pictures and the output go back only to the page's own site: a link cannot send
  // them elsewhere.
  let shotsUrl = query.get("shots");
  if (shotsUrl && new URL(shotsUrl, location.href).origin !== location.origin) shotsUrl = null;
  const output = [], errors = [], standardOutput = [];
  const plain = text => text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, "");
  Module.print = text => {
    output.push(plain(text));
    standardOutput.push(plain(text));
    console.log(plain(text));
  };
  Module.printErr = text => {
    output.push(plain(text));
    errors.push(plain(text));
    console.warn(plain(text));
    // What the program says of the page's settings is shown while it runs.
    if (plain(text).includes("/prog/OPORPLAN.INI"))
      failure.textContent += (failure.textContent ? "\n" : "") + plain(text);
  };
  const say = text => { status.textContent = text; };
  // The run time hands the environment to the program byte by byte: UTF-8 goes as its bytes.
  const bytes = text => String.fromCharCode(...new TextEncoder().encode(text));
  // The page's keys are the program's while it runs; once it has ended they are the
  // browser's again (F5, Ctrl+R...).
  let running = true;

  function queue(kind, v, text) {
    Module.pageEvents.push({ kind: kind, v: v, text: text });
    if (Module.wakeProgram) Module.wakeProgram();
  }

  // KeyboardEvent.code -> USB HID usage code.
  const hid = {
    Enter: 0x28, Escape: 0x29, Backspace: 0x2a, Tab: 0x2b, Space: 0x2c, Minus: 0x2d, Equal: 0x2e,
    BracketLeft: 0x2f, BracketRight: 0x30, Backslash: 0x31, Semicolon: 0x33, Quote: 0x34,
    Backquote: 0x35, Comma: 0x36, Period: 0x37, Slash: 0x38, CapsLock: 0x39, PrintScreen: 0x46,
    ScrollLock: 0x47, Pause: 0x48, Insert: 0x49, Home: 0x4a, PageUp: 0x4b, Delete: 0x4c, End: 0x4d,
    PageDown: 0x4e, ArrowRight: 0x4f, ArrowLeft: 0x50, ArrowDown: 0x51, ArrowUp: 0x52,
    NumLock: 0x53, NumpadDivide: 0x54, NumpadMultiply: 0x55, NumpadSubtract: 0x56,
    NumpadAdd: 0x57, NumpadEnter: 0x58, Numpad0: 0x62, NumpadDecimal: 0x63, IntlBackslash: 0x64,
    ControlLeft: 0xe0, ShiftLeft: 0xe1, AltLeft: 0xe2, ControlRight: 0xe4, ShiftRight: 0xe5,
    AltRight: 0xe6,
  };
  for (let i = 0; i < 26; ++i) hid["Key" + String.fromCharCode(65 + i)] = 0x04 + i;
  for (let i = 1; i <= 9; ++i) {
    hid["Digit" + i] = 0x1d + i;
    hid["Numpad" + i] = 0x58 + i;
  }
  hid.Digit0 = 0x27;
  for (let i = 1; i <= 12; ++i) hid["F" + i] = 0x39 + i;
  // The modifier bits of the keymap: left/right Shift, Ctrl, Alt.
  const modBit = { ShiftLeft: 1, ShiftRight: 2, ControlLeft: 4, ControlRight: 8, AltLeft: 16, AltRight: 32 };
  let mods = 0;

  function onKey(e, down) {
    const code = hid[e.code];
    if (code === undefined || !running) return;
    e.preventDefault();
    startAudio();
    if (modBit[e.code]) mods = down ? mods | modBit[e.code] : mods & ~modBit[e.code];
    if (!e.shiftKey) mods &= ~3;
    if (!e.ctrlKey) mods &= ~12;
    if (!e.altKey) mods &= ~48;
    if (!down) {
      queue(2, [code, mods, 0, 0], "");
      return;
    }
    if (code === 0x28 && (mods & 48) && !e.repeat) toggleFullScreen();
    // The key's character (Russian letters of the page's layout too) as its text.
    const text = [...e.key].length === 1 && !e.ctrlKey && !e.altKey ? e.key : "";
    queue(1, [code, mods, e.repeat ? 1 : 0, 0], text);
  }
  // The key pad of a touch screen: shown where the main pointer is a finger (?pad=yes or
  // ?pad=no decides instead), hidden for good once a key of a real keyboard is pressed.
  // A key goes down when the finger touches it and up when it leaves.
  const pad = document.getElementById("pad");
  const padWanted = query.get("pad");
  const coarse = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
  let keyboardSeen = false;
  function showPad() {
    const shown = padWanted === "yes" || (padWanted !== "no" && !keyboardSeen && !!coarse && coarse.matches);
    pad.hidden = !shown;
    document.body.classList.toggle("pad", shown);
  }
  showPad();
  if (coarse && coarse.addEventListener) coarse.addEventListener("change", showPad);
  for (const button of pad.querySelectorAll("button")) {
    const code = hid[button.dataset.code];
    let down = false;
    const release = () => {
      if (!down) return;
      down = false;
      button.classList.remove("down");
      if (running) queue(2, [code, 0, 0, 0], "");
    };
    button.addEventListener("pointerdown", e => {
      e.preventDefault();
      if (!running || down) return;
      down = true;
      button.classList.add("down");
      startAudio();
      queue(1, [code, 0, 0, 0], button.dataset.key || "");
    });
    for (const type of ["pointerup", "pointercancel", "pointerleave"]) button.addEventListener(type, release);
    button.addEventListener("contextmenu", e => e.preventDefault());
  }
  window.addEventListener("keydown", e => {
    if (padWanted !== "yes" && !keyboardSeen && e.isTrusted) {
      keyboardSeen = true;
      showPad();
    }
  });

  window.addEventListener("keydown", e => onKey(e, true));
  window.addEventListener("keyup", e => onKey(e, false));
  window.addEventListener("blur", () => { mods = 0; queue(7, [0, 0, 0, 0], ""); });

  canvas.addEventListener("mousemove", e => queue(3, [e.offsetX, e.offsetY, 0, 0], ""));
  // A button is held at least a few of the program's polls: a tap's click comes with its
  // release at once, and the program sees a button only by looking at it.
  const heldMs = 120;
  const pressedAt = {};
  canvas.addEventListener("mousedown", e => {
    startAudio();
    pressedAt[e.button] = performance.now();
    queue(4, [e.button, 0, 0, 0], "");
    e.preventDefault();
  });
  window.addEventListener("mouseup", e => {
    const left = (pressedAt[e.button] || 0) + heldMs - performance.now();
    if (left > 0) setTimeout(() => queue(5, [e.button, 0, 0, 0], ""), left);
    else queue(5, [e.button, 0, 0, 0], "");
  });
  canvas.addEventListener("contextmenu", e => e.preventDefault());
  new ResizeObserver(() => queue(6, [area.clientWidth, area.clientHeight, 0, 0], "")).observe(area);

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else area.requestFullscreen().catch(() => {});
  }
  document.getElementById("full-screen").addEventListener("click", e => {
    toggleFullScreen();
    e.currentTarget.blur();
  });

  // The speaker: a square wave, silent until the page may play sound (after a key or click).
  let audio = null, osc = null, tone = 0;
  function startAudio() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === "suspended") audio.resume().then(() => Module.setTone(tone));
  }
  Module.setTone = hz => {
    tone = hz;
    if (!audio || audio.state !== "running") return;
    if (hz <= 0) {
      if (osc) osc.stop();
      osc = null;
      return;
    }
    if (!osc) {
      const gain = audio.createGain();
      gain.gain.value = 0.05;
      gain.connect(audio.destination);
      osc = audio.createOscillator();
      osc.type = "square";
      osc.connect(gain);
      osc.start();
    }
    osc.frequency.value = hz;
  };

  // One program per site at a time: P:\SAVE is the site's, and two programs would each write
  // their own copy back over the other's. A second tab says so and starts once the first
  // has ended (and saved).
  let releaseLock = () => {};
  function takeLock(then) {
    if (!navigator.locks) {
      then();
      return;
    }
    const held = new Promise(resolve => { releaseLock = resolve; });
    navigator.locks.request("oporplan", { ifAvailable: true }, lock => {
      if (lock) {
        then();
        return held;
      }
      say("Программа уже открыта в другой вкладке этого сайта: она начнётся здесь, когда там закончится.");
      return navigator.locks.request("oporplan", () => {
        say("");
        then();
        return held;
      });
    });
  }

  // P:\SAVE lives in IndexedDB; it is written back now and then and at the end.
  let syncing = false, savedAtStart = [];
  function save() {
    if (syncing) return;
    syncing = true;
    FS.syncfs(false, () => { syncing = false; });
  }

  // The journal (SAVE\journal.csv, the program's own CSV) is offered as it is, once it
  // exists; the link follows the file, and a new record is saved at once.
  const journalPath = "/prog/SAVE/journal.csv";
  const journalLink = document.getElementById("journal");
  let journalUrl = null, journalStamp;  // undefined until the first look
  function offerJournal() {
    let stat = null;
    try {
      stat = FS.stat(journalPath);
    } catch (e) {}
    const stamp = stat && FS.isFile(stat.mode) ? stat.size + "@" + stat.mtime.getTime() : null;
    if (stamp === journalStamp) return;
    const known = journalStamp !== undefined;
    journalStamp = stamp;
    if (journalUrl) URL.revokeObjectURL(journalUrl);
    journalUrl = null;
    journalLink.removeAttribute("href");
    // In a learning platform the journal goes to the platform.
    journalLink.hidden = !stamp || Module.lms.present;
    if (!stamp) return;
    journalUrl = URL.createObjectURL(new Blob([FS.readFile(journalPath)], { type: "text/csv;charset=utf-8" }));
    journalLink.href = journalUrl;
    if (known) save();
  }
  journalLink.addEventListener("click", () => {
    offerJournal();
    journalLink.blur();
  });

  // The packed files' loader has its own step here already.
  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdirTree("/prog/SAVE");
    FS.mount(IDBFS, {}, "/prog/SAVE");
    addRunDependency("save");
    takeLock(() => FS.syncfs(true, () => {
      savedAtStart = FS.readdir("/prog/SAVE").filter(n => n !== "." && n !== "..");
      offerJournal();
      setInterval(offerJournal, 1000);
      setInterval(save, 3000);
      removeRunDependency("save");
    }));
    ENV.TEMP = ENV.TMP = "/tmp";
    for (const name in settings)
      if (query.has(name)) ENV[settings[name]] = bytes(query.get(name));
    if (shotsUrl) {
      FS.mkdirTree("/shots");
      ENV.OPORPLAN_SHOTS = "/shots";
    }
    // A control character would start another line of the file: it stays in the value as
    // a "?", which the program then refuses.
    const teacherLines = Object.keys(teacherKeys).filter(name => query.has(name))
      .map(name => teacherKeys[name] + "=" + query.get(name).replace(/[\x00-\x1f\x7f]/g, "?"));
    if (teacherLines.length)
      FS.writeFile("/prog/OPORPLAN.INI", ["[Trainer]"].concat(teacherLines, [""]).join("\r\n"));
    if (Module.lms.present) ENV.OPORPLAN_LOGIN = bytes(Module.lms.studentId);
    if (query.has("task")) fetchTask(query.get("task"));
    if (query.has("input")) {
      addRunDependency("input");
      // As the pictures go only to the page's own site, the keys come only from there.
      const inputUrl = new URL(query.get("input"), location.href);
      if (inputUrl.origin !== location.origin) {
        failure.textContent = "Входной сценарий с другого сайта (" + inputUrl.origin + ") не загружается.";
        say("Программа не запущена.");
        running = false;
        return;
      }
      fetch(inputUrl)
        .then(r => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status + " " + r.statusText))))
        .then(data => {
          FS.writeFile("/input.script", new Uint8Array(data));
          ENV.OPORPLAN_INPUT = "/input.script";
          removeRunDependency("input");
        }, e => say("Нет входного сценария: " + e.message));
    }
  }]);

  // The problem file of ?task=, read to one byte past the longest the program takes, so
  // that the program names a longer one as such. Only the page's own site is asked.
  const taskMaxBytes = 65536 + 1;
  function fetchTask(address) {
    const notRun = text => {
      failure.textContent = text;
      say("Программа не запущена.");
      running = false;
      releaseLock();
    };
    // Without the file nothing starts: the dependency stays.
    addRunDependency("task");
    let url = null;
    try {
      url = new URL(address, location.href);
    } catch (e) {}
    if (!url || url.origin !== location.origin) {
      notRun("Задача с другого сайта (" + (url ? url.origin : address) + ") не загружается.");
      return;
    }
    fetch(url)
      .then(async r => {
        if (!r.ok) throw new Error(r.status + " " + r.statusText);
        // A redirection does not take it to another site either.
        if (new URL(r.url).origin !== location.origin) throw new Error("перенаправление на " + new URL(r.url).origin);
        const reader = r.body.getReader();
        const parts = [];
        let size = 0;
        while (size < taskMaxBytes) {
          const { done, value } = await reader.read();
          if (done) break;
          parts.push(value);
          size += value.length;
        }
        reader.cancel().catch(() => {});
        const data = new Uint8Array(Math.min(size, taskMaxBytes));
        let at = 0;
        for (const p of parts) {
          data.set(p.subarray(0, data.length - at), at);
          at += Math.min(p.length, data.length - at);
        }
        FS.mkdirTree("/prog/TASK");
        FS.writeFile(taskPath, data);
        removeRunDependency("task");
      })
      .catch(e => notRun("Нет файла задачи " + url.pathname + ": " + e.message));
  }

  // The program has ended: its pictures and output go to whoever asked for them.
  async function ended(code) {
    running = false;
    if (Module.lms.present) Module.lms.finish();
    offerJournal();
    while (syncing) await new Promise(resolve => setTimeout(resolve, 50));
    await new Promise(resolve => FS.syncfs(false, resolve));
    releaseLock();
    // A program that fails says why on its standard error: the page shows it.
    if (code !== 0) failure.textContent = errors.slice(-10).join("\n");
    // One that ended before its screen came up (--help, --version) printed its answer.
    if (!canvas.style.width) printed.textContent = standardOutput.join("\n");
    say("Программа завершена (код " + code + "). Чтобы начать снова, обновите страницу.");
    if (!shotsUrl) return;
    for (const name of FS.readdir("/shots")) {
      if (name === "." || name === "..") continue;
      await fetch(shotsUrl + encodeURIComponent(name), { method: "POST", body: FS.readFile("/shots/" + name) });
    }
    await fetch(shotsUrl + "saved-at-start", { method: "POST", body: savedAtStart.join("\n") });
    await fetch(shotsUrl + "exit?code=" + code, { method: "POST", body: output.join("\n") + "\n" });
  }
  Module.quit = (code, toThrow) => {
    // main returning while it sleeps in a wait is not the end of the program.
    if (!Asyncify.currData) ended(code);
    throw toThrow;
  };
  // The end of the program leaves the page's event handler through the browser.
  const quietEnd = e => { if ((e.error || e.reason) instanceof ExitStatus) e.preventDefault(); };
  window.addEventListener("error", quietEnd);
  window.addEventListener("unhandledrejection", quietEnd);
  Module.onAbort = what => {
    running = false;
    releaseLock();
    say("Сбой программы: " + what);
  };
})();
