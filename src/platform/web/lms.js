// The learning platform above the page: a SCORM 1.2 run-time's API object, looked for as
// the run-time asks (window.API in this window's parents, then in its opener's). Found, it
// is started at once, names the student, and gets each exercise, the summary and the end;
// every call's error code is asked, and a value the platform refuses is said on the
// console while the run goes on. Without one, Module.lms.present is false and nothing here
// does anything.
Module.lms = (function () {
  function apiAbove(win) {
    for (let tries = 0; win && tries <= 7; ++tries) {
      try {
        if (win.API) return win.API;
      } catch (e) {
        return null;  // a window of another site: not to be looked into
      }
      if (!win.parent || win.parent === win) return null;
      win = win.parent;
    }
    return null;
  }
  let api = apiAbove(window);
  try {
    if (!api && window.opener) api = apiAbove(window.opener);
  } catch (e) {}
  const lms = { present: false, studentName: "", studentId: "" };
  if (!api || typeof api.LMSInitialize !== "function") return lms;

  // One call of the API; its error code decides whether it worked.
  function call(name, ...args) {
    let value = "";
    let code = "0";
    try {
      value = api[name](...args);
      code = String(api.LMSGetLastError());
    } catch (e) {
      console.warn("SCORM " + name + "(" + args.join(", ") + "): " + e);
      return null;
    }
    if (code !== "0") {
      let why = "";
      try {
        why = api.LMSGetErrorString(code);
      } catch (e) {}
      console.warn("SCORM " + name + "(" + args.join(", ") + ") refused: " + code + " " + why);
      return null;
    }
    return value;
  }
  const get = element => call("LMSGetValue", element);
  const set = (element, value) => call("LMSSetValue", element, String(value));
  const commit = () => call("LMSCommit", "");

  const started = call("LMSInitialize", "");
  if (started === null || String(started) === "false") return lms;
  const startMs = Date.now();
  lms.present = true;
  lms.studentName = get("cmi.core.student_name") || "";
  lms.studentId = get("cmi.core.student_id") || "";
  const mastery = parseFloat(get("cmi.student_data.mastery_score"));
  let interaction = parseInt(get("cmi.interactions._count"), 10) || 0;
  let summarized = false, finished = false;

  const two = n => String(n).padStart(2, "0");
  // CMITimespan: HHHH:MM:SS.SS
  function timespan(ms) {
    const cs = Math.max(0, Math.round(ms / 10));
    const s = Math.floor(cs / 100);
    return String(Math.floor(s / 3600)).padStart(4, "0") + ":" + two(Math.floor(s / 60) % 60) + ":" +
           two(s % 60) + "." + two(cs % 100);
  }
  function clockTime(date) {
    return two(date.getHours()) + ":" + two(date.getMinutes()) + ":" + two(date.getSeconds());
  }

  lms.exercise = (id, result, ms, response) => {
    const n = "cmi.interactions." + interaction++ + ".";
    set(n + "id", id);
    set(n + "time", clockTime(new Date()));
    set(n + "type", "performance");
    set(n + "result", result);
    set(n + "latency", timespan(ms));
    set(n + "student_response", response);
    commit();
  };
  lms.run = (score, complete, journal) => {
    summarized = true;
    // Nothing judged (only demonstrations watched) is no score; without a mastery score
    // there is nothing to pass or fail: the lesson is just done.
    if (score >= 0) {
      set("cmi.core.score.raw", score);
      set("cmi.core.score.min", 0);
      set("cmi.core.score.max", 100);
    }
    set("cmi.core.lesson_status", !complete ? "incomplete"
                                  : score < 0 || isNaN(mastery) ? "completed" : score >= mastery ? "passed" : "failed");
    set("cmi.suspend_data", journal);
    commit();
  };
  // The program has ended or the page goes: a run that did not reach its summary is
  // incomplete.
  lms.finish = () => {
    if (finished) return;
    finished = true;
    if (!summarized) set("cmi.core.lesson_status", "incomplete");
    set("cmi.core.session_time", timespan(Date.now() - startMs));
    commit();
    call("LMSFinish", "");
  };
  window.addEventListener("pagehide", lms.finish);
  window.addEventListener("beforeunload", lms.finish);
  return lms;
})();
