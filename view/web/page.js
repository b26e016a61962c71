// The page's side of the program (built in before emscripten's runtime): the
// canvas, the one timer, the animation frames, the input handlers and what
// the page says when the program ends or cannot run. Everything the program
// decides is in the WebAssembly module; this only carries events in and
// pixels out.
"use strict";

var Page = {
    canvas: null,
    context: null,
    status: null,
    scale: 1,
    timer: 0,
    frame: 0,
    image: null,
    started: false,  // the module is ready
    stopped: false,
    listeners: [],
    // What the page has done, for the tests and the benchmark to read.
    counts: {frames: 0, puts: 0, timers: 0, inputs: 0},

    // One line instead of the program, and nothing of it runs any more.
    say: function(text) {
        Page.stop();
        if (Page.canvas) Page.canvas.hidden = true;
        if (!Page.status) return;
        Page.status.textContent = text;
        Page.status.hidden = false;
    },

    stop: function() {
        Page.stopped = true;
        if (Page.timer) clearTimeout(Page.timer);
        if (Page.frame) cancelAnimationFrame(Page.frame);
        Page.timer = Page.frame = 0;
        for (var i = 0; i < Page.listeners.length; ++i) {
            var l = Page.listeners[i];
            l[0].removeEventListener(l[1], l[2], l[3]);
        }
        Page.listeners = [];
    },

    listen: function(target, type, handler, options) {
        target.addEventListener(type, handler, options);
        Page.listeners.push([target, type, handler, options]);
    },

    // The device pixel ratio, rounded to a whole number: every pixel of the
    // drawing is then a whole block of the screen's.
    wholeScale: function() {
        return Math.max(1, Math.round(window.devicePixelRatio || 1));
    },

    applyScale: function() {
        var s = Page.wholeScale();
        if (s === Page.scale) return;
        Page.scale = s;
        Page.canvas.width = 153 * s;
        Page.canvas.height = 352 * s;
        Page.image = null;
        Module["_web_set_scale"](s);
    },

    // A zoom or a move to another screen changes the ratio; the query
    // answers once for the ratio it was made for, so it is made anew each time.
    watchScale: function() {
        if (Page.stopped || !window.matchMedia) return;
        var query = window.matchMedia("(resolution: " + window.devicePixelRatio + "dppx)");
        var changed = function() {
            query.removeEventListener("change", changed);
            if (Page.stopped) return;
            Page.applyScale();
            Page.watchScale();
        };
        query.addEventListener("change", changed);
    },

    // How long one refresh of the screen lasts, from a few animation frames
    // at start.
    measureRefresh: function() {
        var times = [];
        var next = function(t) {
            if (Page.stopped) return;
            times.push(t);
            if (times.length < 9) {
                requestAnimationFrame(next);
                return;
            }
            var gaps = [];
            for (var i = 1; i < times.length; ++i) gaps.push(times[i] - times[i - 1]);
            gaps.sort(function(a, b) { return a - b; });
            var period = gaps[gaps.length >> 1];
            if (period > 2 && period < 100) Module["_web_set_refresh"](period);
        };
        requestAnimationFrame(next);
    },

    onTimer: function() {
        Page.timer = 0;
        ++Page.counts.timers;
        Module["_web_timer"]();
    },

    onFrame: function() {
        Page.frame = 0;
        ++Page.counts.frames;
        Module["_web_frame"]();
    },

    keyDown: function(e) {
        if (e.isComposing) return;
        var key = e.key || "";
        if (key.length > 16) return;
        stringToUTF8(key, Module["_web_key_name"](), 32);
        ++Page.counts.inputs;
        if (Module["_web_key_down"]()) e.preventDefault();
    },

    keyPress: function(e) {
        if (e.isComposing) return;
        ++Page.counts.inputs;
        if (Module["_web_key_press"](e.charCode >>> 0)) e.preventDefault();
    },

    pointerTypes: {mouse: 0, pen: 1, touch: 2},

    // Pointer Event `e` as `what` (0 over, 1 move, 2 down, 3 up, 4 cancel),
    // in CSS pixels from the canvas's top-left corner. Returns whether the
    // pointer is to be captured.
    pointer: function(what, e) {
        var type = Page.pointerTypes[e.pointerType];
        if (type === undefined) type = 0;
        var r = Page.canvas.getBoundingClientRect();
        ++Page.counts.inputs;
        return Module["_web_pointer"](what, type, e.isPrimary ? 1 : 0, e.button, e.buttons, e.clientX - r.left,
                                      e.clientY - r.top, e.timeStamp);
    },

    start: function() {
        var canvas = Page.canvas;
        Page.started = true;
        Page.listen(window, "keydown", Page.keyDown);
        Page.listen(window, "keypress", Page.keyPress);
        Page.listen(canvas, "pointerover", function(e) { Page.pointer(0, e); });
        Page.listen(canvas, "pointermove", function(e) { Page.pointer(1, e); });
        Page.listen(canvas, "pointerdown", function(e) {
            canvas.focus({preventScroll: true});
            if (Page.pointer(2, e) && canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
        });
        Page.listen(canvas, "pointerup", function(e) { Page.pointer(3, e); });
        Page.listen(canvas, "pointercancel", function(e) { Page.pointer(4, e); });
        Page.listen(canvas, "lostpointercapture", function(e) { Page.pointer(4, e); });
        Page.listen(canvas, "contextmenu", function(e) { e.preventDefault(); });
        // The canvas keeps the keyboard: a press elsewhere on the page does
        // not take it, and it comes back when the page gets it back.
        Page.listen(document, "pointerdown", function(e) { if (e.target !== canvas) e.preventDefault(); });
        Page.listen(canvas, "blur", function() {
            setTimeout(function() { if (!Page.stopped && document.hasFocus()) canvas.focus({preventScroll: true}); });
        });
        Page.listen(document, "visibilitychange", function() { Module["_web_visibility"](document.hidden ? 1 : 0); });
        // A zoom resizes the page too, also where the ratio's query is not known.
        Page.listen(window, "resize", Page.applyScale);
        canvas.focus({preventScroll: true});

        Page.scale = Page.wholeScale();
        canvas.width = 153 * Page.scale;
        canvas.height = 352 * Page.scale;
        Page.watchScale();
        Page.measureRefresh();
        Module["_web_start"](Page.scale, document.hidden ? 1 : 0);
    }
};

// The page's own hooks for its tests and benchmark: what the page and the
// program's loop have counted so far.
window["quilmorant"] = {
    "counts": function() {
        // The loop's two 64-bit counts, as numbers.
        var c = Page.counts, at = Page.started ? Module["_web_loop_counters"]() >> 2 : 0;
        var count = function(i) { return at ? HEAPU32[at + i] + HEAPU32[at + i + 1] * 4294967296 : 0; };
        return {"frames": c.frames, "puts": c.puts, "timers": c.timers, "inputs": c.inputs, "ticks": count(0),
                "presents": count(2), "stopped": Page.stopped};
    }
};

(function() {
    Page.canvas = document.getElementById("area");
    Page.status = document.getElementById("status");
    if (typeof WebAssembly !== "object") {
        Page.say("Quilmorant cannot run here: this browser has no WebAssembly.");
        return;
    }
    Page.context = Page.canvas && Page.canvas.getContext("2d", {alpha: false});
    if (!Page.context) {
        Page.say("Quilmorant cannot run here: this browser gives it no canvas to draw on.");
        return;
    }
    Module["onRuntimeInitialized"] = Page.start;
    Module["onAbort"] = function(what) {
        Page.say(location.protocol === "file:"
                     ? "Quilmorant could not load its module from a file: serve the folder over HTTP."
                     : "Quilmorant could not load: " + what);
    };
    if ("serviceWorker" in navigator && window.isSecureContext) {
        window.addEventListener("load", function() {
            navigator.serviceWorker.register("service-worker.js").catch(function(e) {
                console.warn("Quilmorant works only online here: " + e);
            });
        });
    }
})();
