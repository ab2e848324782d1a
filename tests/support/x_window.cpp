/*
 * Finds the program's window on the X server by its title, drives it with synthetic input, and
 * reads back its pixels and title; a few helpers compare and save the pictures. The xclient
 * functions share one connection, which connect() must open before the others are used.
 * readProgramTitle opens a short-lived connection of its own, and readPresentedRegion uses the GLX
 * display current in the calling process. Input functions return once the server has handled the
 * request, not once the program has reacted, so callers must still wait for the effect.
 */
#include "tests/support/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <GL/glx.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/wait.h"

namespace {

// Shared by the xclient functions and keyEvent; null before connect() and after disconnect().
Display* own = nullptr;
// Set while readProgramTitle runs, so that the error handler can recognise that connection too.
Display* titleReader = nullptr;

// Windows come and go while the tests walk the tree (a window manager's frame, a program just
// killed): errors about them on the tests' own connections are expected and ignored. Errors on
// any other connection (GLUT's, in the unit tests) go to the handler that was there before.
XErrorHandler previousHandler = nullptr;

// Xlib has one error handler per process, so the display tells whose error it is. BadMatch is on
// the list because reading the image of a window that is unmapped or partly off the screen raises
// it, as does focusing a window that is not viewable.
int ignoreVanishedWindows(Display* display, XErrorEvent* error) {
    if ((display == own || display == titleReader) &&
        (error->error_code == BadWindow || error->error_code == BadDrawable ||
         error->error_code == BadMatch))
        return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

// Installs the handler once. A second installation would store ignoreVanishedWindows as its own
// predecessor, and an error on a foreign connection would then recurse without end.
void handleErrorsOfOwnConnections() {
    if (previousHandler == nullptr)
        previousHandler = XSetErrorHandler(ignoreVanishedWindows);
}

// Shifts the mask down to bit 0 and stretches the value to 0..255. With mask 0xF800 the shift is
// 11 and the mask becomes 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero mask gives 0;
// testing for it also keeps the loop from running forever.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
        mask >>= 1, ++shift;
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
}

Picture readImage(Display* display, Drawable drawable, int x, int y, int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Filled with black beforehand, so a failed read still returns a picture of the full size,
    // which anyLit reports as unlit.
    picture.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    XImage* image = XGetImage(display, drawable, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = XGetPixel(image, col, row);
            unsigned char* out = &picture.rgb[(static_cast<size_t>(row) * width + col) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return picture;
}

TextProperty textProperty(Display* display, Window window, const char* name) {
    TextProperty property;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const Atom atom = XInternAtom(display, name, False);
    // A property that does not exist also returns Success, but with type None, hence both tests.
    // The length 4096 counts 32-bit units, so at most 16384 bytes are read.
    if (XGetWindowProperty(display, window, atom, 0, 4096, False, AnyPropertyType, &type, &format,
                           &count, &after, &value) == Success &&
        type != None) {
        property.present = true;
        property.bytes.assign(reinterpret_cast<char*>(value), count * (format / 8));
        char* typeName = XGetAtomName(display, type);
        property.type = typeName;
        XFree(typeName);
    }
    if (value != nullptr)
        XFree(value);
    return property;
}

// Depth first from the root: without a window manager the program's window is a child of the
// root, with one it sits inside the manager's frame.
Window findNamedBelow(Display* display, Window parentWindow, int depth, Window* topLevel) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    // A window that has vanished since its parent was listed yields 0 here, and the caller goes on
    // with the next sibling.
    if (XQueryTree(display, parentWindow, &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        // Tests for a title that starts with this word. The prefix ends before the first accented
        // letter, so it matches the Latin-1 and the UTF-8 title alike.
        if (textProperty(display, children[i], "WM_NAME").bytes.rfind("Programmation", 0) == 0)
            found = children[i];
        else if (depth > 0)
            found = findNamedBelow(display, children[i], depth - 1, nullptr);
        // The recursion passes nullptr, so the outermost call alone reports: topLevel becomes the
        // root's child that is or contains the window. It is left untouched when nothing is found,
        // which geometry relies on.
        if (found != 0 && topLevel != nullptr)
            *topLevel = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Depth 3 searches four levels: the root's children and three generations below them.
Window findNamed(Display* display, Window* topLevel = nullptr) {
    return findNamedBelow(display, DefaultRootWindow(display), 3, topLevel);
}

// XTest sends the key to whichever window has the focus. The key code names a key and not a
// character, so a capital letter needs Shift held as well. A keysym missing from the keyboard map
// aborts, since a key never sent would look like a program that ignores it.
void keyEvent(const std::string& keysym, bool down) {
    const KeySym sym = XStringToKeysym(keysym.c_str());
    const KeyCode code = XKeysymToKeycode(own, sym);
    if (code == 0) {
        std::fprintf(stderr, "no key code for %s\n", keysym.c_str());
        std::abort();
    }
    XTestFakeKeyEvent(own, code, down ? True : False, CurrentTime);
}

} // namespace

// The accented letter is the two bytes C3 A9 here and the single byte E9 below. Each escape ends
// where it should because v and n are not hex digits; a letter from a to f there would be taken
// into it.
const char kTitleUtf8[] = "Programmation \xC3\xA9v\xC3\xA9nementielle avec GLUt";
const char kTitleLatin1[] = "Programmation \xE9v\xE9nementielle avec GLUt";

// Needs no connect(). A server that cannot be reached and a window that is not found both return
// the title unfilled.
WindowTitle readProgramTitle() {
    WindowTitle found;
    handleErrorsOfOwnConnections();
    Display* display = titleReader = XOpenDisplay(nullptr);
    if (display == nullptr)
        return found;
    if (const Window window = findNamed(display)) {
        found.wmName = textProperty(display, window, "WM_NAME");
        found.netWmName = textProperty(display, window, "_NET_WM_NAME");
    }
    XCloseDisplay(display);
    // Cleared after the close, since closing can still deliver errors that the handler must
    // attribute to this connection.
    titleReader = nullptr;
    return found;
}

// Follows the usual preference of window managers: _NET_WM_NAME first, then WM_NAME, where type
// STRING means Latin-1 and is converted to UTF-8. Other types are returned as they are.
std::string titleAsShown(const WindowTitle& title) {
    if (title.netWmName.present)
        return title.netWmName.bytes;
    if (title.wmName.type != "STRING")
        return title.wmName.bytes;
    std::string utf8;
    for (const char c : title.wmName.bytes) {
        // Plain char may be signed, and E9 would then be negative and pass for ASCII.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // Splits the byte into its top two and low six bits: E9 becomes C0 | 3 = C3 and 80 |
            // 29 = A9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

::testing::AssertionResult titleAsFreeglutWritesIt(const WindowTitle& title, int glutVersion,
                                                   bool managedAtStart) {
    const bool utf8Glut = glutVersion >= kFirstUtf8TitleFreeglut;
    const std::string bytes = utf8Glut ? kTitleUtf8 : kTitleLatin1;
    // Builds the common start of the message, with both properties as found; the checks below
    // append what they expected.
    auto failure = [&] {
        return ::testing::AssertionFailure()
               << "freeglut " << glutVersion << (managedAtStart ? " with" : " without")
               << " a window manager: WM_NAME " << (title.wmName.present ? "" : "absent ")
               << title.wmName.type << " \"" << title.wmName.bytes << "\", _NET_WM_NAME "
               << (title.netWmName.present ? "" : "absent ") << title.netWmName.type << " \""
               << title.netWmName.bytes << "\": ";
    };
    if (!title.wmName.present || title.wmName.type != "STRING" || title.wmName.bytes != bytes)
        return failure() << "WM_NAME should be STRING \"" << bytes << "\"";
    // The second property is expected just when a freeglut that writes UTF-8 started under a
    // window manager; in the other cases its presence is a failure.
    const bool netWmName = utf8Glut && managedAtStart;
    if (title.netWmName.present != netWmName)
        return failure() << "_NET_WM_NAME should be " << (netWmName ? "set" : "absent");
    if (netWmName && (title.netWmName.type != "UTF8_STRING" || title.netWmName.bytes != kTitleUtf8))
        return failure() << "_NET_WM_NAME should be UTF8_STRING \"" << kTitleUtf8 << "\"";
    // The exempt case has UTF-8 bytes typed STRING and no _NET_WM_NAME. Reading them as Latin-1
    // turns C3 A9 into C3 83 C2 A9, so the shown title cannot match there.
    if (!(utf8Glut && !managedAtStart) && titleAsShown(title) != kTitleUtf8)
        return failure() << "a window manager would show \"" << titleAsShown(title) << "\"";
    return ::testing::AssertionSuccess();
}

// Must run on the thread whose GLX context is current; without one the region comes back black. It
// reads the drawable through the X server, so rows count from the top, unlike glReadPixels.
std::vector<unsigned char> readPresentedRegion(int x, int yFromTop, int width, int height) {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0)
        return std::vector<unsigned char>(static_cast<size_t>(width) * height * 3, 0);
    glFinish();
    XSync(display, False); // the swap's image reaches the server before it is read back
    return readImage(display, drawable, x, yFromTop, width, height).rgb;
}

bool anyLit(const Picture& picture) {
    for (const unsigned char c : picture.rgb)
        if (c != 0)
            return true;
    return false;
}

// A pixel counts once however many channels differ, and a difference equal to the tolerance is
// accepted. Pictures of different sizes count as differing in all of a's pixels.
int differingPixels(const Picture& a, const Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height;
    int count = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > tolerance) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// Characters that could upset a path, such as the slash in a parameterised test's name, become
// underscores: "Suite.Name/0" gives "Suite_Name_0". Stems that differ just in such characters
// share one file.
std::string outputPath(const std::string& stem, const std::string& extension) {
    std::string file = stem;
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return std::string(TEST_OUTPUT_DIR) + "/" + file + "." + extension;
}

// Google Test has no current test outside a running one, for instance in suite-wide set-up, hence
// the fallback name.
std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? "no_test" : std::string(info->test_suite_name()) + "." + info->name();
}

// Writes a binary PPM: a short text header, then three bytes per pixel from the top row down. The
// path is returned whether or not the file could be opened.
std::string savePicture(const Picture& picture, const std::string& path) {
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
        std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), out);
        std::fclose(out);
    }
    return path;
}

namespace xclient {

// May be called again: an open connection is reused. It also fails when the server lacks the XTest
// extension, on which the key, pointer and button functions depend.
bool connect() {
    handleErrorsOfOwnConnections();
    if (own == nullptr)
        own = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    return own != nullptr && XTestQueryExtension(own, &event, &error, &major, &minor);
}

void disconnect() {
    if (own != nullptr)
        XCloseDisplay(own);
    // Lets a later connect() open a new connection and keeps the error handler from matching a
    // closed one.
    own = nullptr;
}

unsigned long findProgramWindow() {
    return findNamed(own);
}

// Returns 0 if no viewable window appears within the bound, or as soon as worthWaiting says no,
// for instance because the program has exited. An empty worthWaiting waits out the full bound.
unsigned long waitForProgramWindow(std::chrono::milliseconds bound,
                                   const std::function<bool()>& worthWaiting) {
    Window window = 0;
    bool givenUp = false;
    waitUntil(
        [&] {
            window = findNamed(own);
            if (window != 0 && geometry(window).viewable)
                return true;
            // Asked after the look for the window, so a window already on screen wins. Returning
            // true here merely ends the polling; givenUp records that it was no success.
            givenUp = worthWaiting && !worthWaiting();
            return givenUp;
        },
        bound);
    // Checked afresh, because the wait may have timed out with a window that was found but not
    // mapped.
    return !givenUp && window != 0 && geometry(window).viewable ? window : 0;
}

// A window that is gone gives all zeros and not viewable, which lets callers poll it without a
// separate test.
WindowGeometry geometry(unsigned long window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(own, window, &attributes) == 0)
        return {0, 0, 0, 0, false, 0, 0};
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a manager's frame.
    // Translating the window's origin to the root gives its place on the screen: a frame at (100,
    // 50) with the window inset by (4, 20) gives (104, 70).
    XTranslateCoordinates(own, window, DefaultRootWindow(own), 0, 0, &x, &y, &child);
    // The window itself stands in for the frame if the search finds nothing, and its attributes do
    // so if the frame vanishes before it is read.
    Window topLevel = window;
    findNamed(own, &topLevel);
    XWindowAttributes frame = attributes;
    XGetWindowAttributes(own, topLevel, &frame);
    return {
        x,       y,      attributes.width, attributes.height, attributes.map_state == IsViewable,
        frame.x, frame.y};
}

Picture grab(unsigned long window) {
    const WindowGeometry g = geometry(window);
    return readImage(own, window, 0, 0, g.width, g.height);
}

// Call this before tapKey, which names no window. The window must be viewable, or the server
// refuses the focus and the handler swallows the error.
void focus(unsigned long window) {
    XSetInputFocus(own, window, RevertToParent, CurrentTime);
    sync();
}

// Modifiers go down before the key and come up after it in reverse order, as when typed by hand,
// so none stays held for the next tap.
void tapKey(const std::string& keysym, const std::vector<std::string>& modifiers) {
    for (const std::string& m : modifiers)
        keyEvent(m, true);
    keyEvent(keysym, true);
    keyEvent(keysym, false);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        keyEvent(*m, false);
    sync();
}

// Takes x and y within the window and adds the window's place on the screen, because XTest moves
// the pointer in screen coordinates.
void movePointer(unsigned long window, int x, int y) {
    const WindowGeometry g = geometry(window);
    XTestFakeMotionEvent(own, DefaultScreen(own), g.x + x, g.y + y, CurrentTime);
    sync();
}

// Acts wherever the pointer is, so movePointer comes first. Press and release are separate so that
// moves between them make a drag.
void pressButton(int button) {
    XTestFakeButtonEvent(own, static_cast<unsigned>(button), True, CurrentTime);
    sync();
}

void releaseButton(int button) {
    XTestFakeButtonEvent(own, static_cast<unsigned>(button), False, CurrentTime);
    sync();
}

void resize(unsigned long window, int width, int height) {
    XResizeWindow(own, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync();
}

// A window manager may intercept the request and apply it later, so the sync in resize does not
// prove the new size. This polls until both dimensions match and returns false if they do not
// within kProgramBound.
bool resizeAndWait(unsigned long window, int width, int height) {
    resize(window, width, height);
    return waitUntil(
        [&] {
            const WindowGeometry g = geometry(window);
            return g.width == width && g.height == height;
        },
        kProgramBound);
}

// Sends the message a window manager sends when the user closes a window, so the program can end
// in its own way rather than lose its connection.
void sendDeleteRequest(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(own, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(own, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(own, window, False, NoEventMask, &event);
    sync();
}

// Waits until the server has processed all requests sent so far; False keeps events already queued
// on this connection.
void sync() {
    XSync(own, False);
}

} // namespace xclient
