/*
 * Picks a pixel format from the screen's visual, then backs the image with a shared-memory segment
 * when the server shares this machine's byte order and offers MIT-SHM, or with a calloc'd XImage
 * otherwise. The constructor sets image_ first and only then points canvas_ at where painting
 * goes: the image's own bytes for 32-bit pixels, own_canvas_ for 16-bit ones, which put() converts
 * row by row before sending. Each shared put raises in_flight_, and the caller's completed() on
 * each ShmCompletion lowers it; busy() tells painters to wait.
 */
#include "view/x11/x11_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "core/fatal_error.h"
#include "view/platform_unavailable.h"
#include "view/x11/x11_errors.h"

namespace {

// Returns the bits of the last listed format with this depth, or 0 when none matches, which fails
// both format checks in the constructor and throws.
int bits_per_pixel(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats != nullptr) XFree(formats);
    return bits;
}

bool masks_are(const Visual* v, unsigned long red, unsigned long green, unsigned long blue) {
    return v->red_mask == red && v->green_mask == green && v->blue_mask == blue;
}

constexpr bool host_is_little_endian = std::endian::native == std::endian::little;

// What the screen's visual is, in words for a message.
std::string describe_visual(const Visual* visual, int depth) {
    // Indexed by the visual's class constant; a class outside 0 to 5 prints as "unknown class".
    static const char* const classes[] = {"StaticGray",  "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
    const int c = visual->c_class;
    char text[160];
    std::snprintf(text, sizeof text, "visual 0x%lx, depth %d, %s, red/green/blue masks 0x%lx/0x%lx/0x%lx",
                  visual->visualid, depth, c >= 0 && c <= 5 ? classes[c] : "unknown class", visual->red_mask,
                  visual->green_mask, visual->blue_mask);
    return text;
}

}  // namespace

X11Image::X11Image(Display* display, Visual* visual, int depth, int width, int height)
    : display_(display), width_(width), height_(height) {
    const int bits = bits_per_pixel(display, depth);
    if (visual->c_class == TrueColor && bits == 32 && masks_are(visual, 0xFF0000, 0xFF00, 0xFF))
        bytes_per_pixel_ = 4;
    else if (visual->c_class == TrueColor && bits == 16 && masks_are(visual, 0xF800, 0x7E0, 0x1F))
        bytes_per_pixel_ = 2;
    else
        throw PlatformUnavailable("cannot draw on the screen's " + describe_visual(visual, depth) +
                                  " (it takes TrueColor with 32-bit xRGB or 16-bit RGB 565 pixels)");

    // The server reads a shared image in its own byte order, with no
    // conversion: share only when that is this machine's.
    const bool same_order = (ImageByteOrder(display) == LSBFirst) == host_is_little_endian;
    // attach_shared_memory sets image_ only on success, so a null image_ below means falling back
    // to a plain image.
    if (same_order && XShmQueryExtension(display)) attach_shared_memory(visual, depth);

    if (image_ == nullptr) {
        // A plain image: Xlib converts its byte order when it sends it.
        const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                           static_cast<std::size_t>(bytes_per_pixel_);
        char* data = static_cast<char*>(std::calloc(bytes, 1));
        if (data == nullptr) throw FatalError("out of memory for the window's image");
        // XDestroyImage in the destructor frees `data` along with the image; only if creation
        // fails is it freed here.
        image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (image_ == nullptr) {
            std::free(data);
            throw FatalError("XCreateImage failed for a " + std::to_string(width) + " x " + std::to_string(height) +
                             " image");
        }
        image_->byte_order = host_is_little_endian ? LSBFirst : MSBFirst;
    }

    if (bytes_per_pixel_ == 4) {
        // Paint straight into the image.
        pitch_ = image_->bytes_per_line / 4;
        // The pitch comes from bytes_per_line, which may be wider than the visible width.
        canvas_ = {reinterpret_cast<std::uint32_t*>(image_->data), static_cast<std::size_t>(pitch_ * height)};
    } else {
        // The 16-bit canvas is packed: one 32-bit pixel per column, no padding.
        pitch_ = width;
        own_canvas_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        canvas_ = own_canvas_;
    }
}

void X11Image::attach_shared_memory(Visual* visual, int depth) {
    XImage* image = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                                    static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (image == nullptr) return;
    // XShmCreateImage computed the row layout without data, so the segment is sized from it.
    const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height_);
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image);
        return;
    }
    segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = True;
    // shmat reports failure as (char*)-1, not null.
    bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1);
    // A round trip, once: the only way to learn whether the server could
    // reach the segment (a remote one, or one in another IPC namespace, cannot).
    if (attached) attached = x_error_of(display_, [&] { XShmAttach(display_, &segment_); }) == 0;
    // Marked for removal now, so that it goes when both sides let go of it,
    // however the process ends.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
        // Cleared so that XDestroyImage does not free an address that shmat gave.
        image->data = nullptr;
        XDestroyImage(image);
        segment_ = {};
        return;
    }
    image_ = image;
    shared_ = true;
    // put() passes True as the send_event flag, so each shared put yields one event of this type.
    completion_event_ = XShmGetEventBase(display_) + ShmCompletion;
}

X11Image::~X11Image() {
    if (image_ == nullptr) return;
    if (shared_) {
        // The server detaches and XSync waits for it before this process detaches, so the server
        // never reads a segment already gone.
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_);
}

// For example 0x00FF8040 gives 0xF800 | 0x400 | 0x08 = 0xFC08: red 0xFF keeps 5 bits, green 0x80
// keeps 6, blue 0x40 keeps 5.
void X11Image::convert_rows(drawing_area::Rows rows) {
    // RGB 565, each channel's top bits.
    auto* out = reinterpret_cast<std::uint16_t*>(image_->data);
    const int out_pitch = image_->bytes_per_line / 2;
    for (int y = rows.first; y < rows.end; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t c = canvas_[static_cast<std::size_t>(y * pitch_ + x)];
            out[y * out_pitch + x] =
                static_cast<std::uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x7E0) | ((c >> 3) & 0x1F));
        }
}

void X11Image::put(Window window, GC gc, drawing_area::Rows rows) {
    // An empty range sends nothing and leaves in_flight_ as it was.
    if (rows.end <= rows.first) return;
    if (bytes_per_pixel_ == 2) convert_rows(rows);
    const auto count = static_cast<unsigned>(rows.end - rows.first);
    if (shared_) {
        XShmPutImage(display_, window, gc, image_, 0, rows.first, 0, rows.first, static_cast<unsigned>(width_), count,
                     True);
        ++in_flight_;
    } else {
        XPutImage(display_, window, gc, image_, 0, rows.first, 0, rows.first, static_cast<unsigned>(width_), count);
    }
}
