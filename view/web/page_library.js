// The page's functions that the program calls (view/web/page_calls.h); Page
// is page.js's.
mergeInto(LibraryManager.library, {
    page_request_frame: function() {
        if (!Page.frame && !Page.stopped) Page.frame = requestAnimationFrame(Page.onFrame);
    },

    page_put_rows: function(pixels, width, height, first, end) {
        // A view of the program's own pixels, made anew when its memory grew
        // or the buffer moved; putImageData copies the rows that changed.
        var image = Page.image;
        if (!image || image.width !== width || image.height !== height || image.data.buffer !== HEAPU8.buffer ||
            Page.imageAt !== pixels) {
            image = Page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                               width, height);
            Page.imageAt = pixels;
        }
        ++Page.counts.puts;
        Page.context.putImageData(image, 0, 0, 0, first, width, end - first);
    },

    page_set_timer: function(delay) {
        if (Page.timer) clearTimeout(Page.timer);
        Page.timer = delay < 0 || Page.stopped ? 0 : setTimeout(Page.onTimer, delay);
    },

    page_ended: function() {
        Page.say("Quilmorant has ended. Reload the page to start it again.");
    },

    page_failed: function(reason) {
        Page.say("Quilmorant stopped: " + UTF8ToString(reason));
    }
});
