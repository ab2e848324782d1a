/*
 * Reads back from the X server what the program has put there: its window's title, and the pixels
 * of its current GLX drawable. The title is looked up over a separate, short-lived connection,
 * while the pixels go through GLUT's own connection, so they need a current GLX context. Both
 * return an empty or zero-filled result on failure.
 */
#include "tests/x_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

WindowTitle readProgramTitle() {
    WindowTitle found;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    // Children come bottom-most first, and the search ends at the first match because setting the
    // encoding makes it non-empty.
    for (unsigned i = 0; i < count && found.encoding.empty(); ++i) {
        XTextProperty name;
        if (XGetWMName(display, children[i], &name) == 0)
            continue;
        // The length comes from the property, and the bytes are kept undecoded so that Latin-1 and
        // UTF-8 titles stay distinguishable.
        const std::string bytes(reinterpret_cast<char*>(name.value), name.nitems);
        if (bytes.rfind("Programmation", 0) == 0) {
            found.bytes = bytes;
            char* type = XGetAtomName(display, name.encoding);
            found.encoding = type;
            XFree(type);
        }
        XFree(name.value);
    }
    if (children != nullptr)
        XFree(children);
    XCloseDisplay(display);
    return found;
}

std::vector<unsigned char> readPresentedRegion(int x, int yFromTop, int width, int height) {
    // Zero-filled at full size, so a failed read looks like a black region.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3, 0);
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0)
        return rgb;
    glFinish();
    XSync(display, False); // the swap's image reaches the server before it is read back
    XImage* image = XGetImage(display, drawable, x, yFromTop, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return rgb;
    // Moves the mask down to bit 0, then scales the field to 0..255: with mask 0xF800, shift is 11
    // and mask 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero mask yields 0.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
            mask >>= 1, ++shift;
        return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            unsigned char* out = &rgb[(static_cast<size_t>(row) * width + col) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    }
    // Frees the pixel data along with the image structure.
    XDestroyImage(image);
    return rgb;
}
