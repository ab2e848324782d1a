#include "app/window_title.h"

#include "core/glut.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstring>
#endif

namespace {

#if defined(_WIN32)
// One source form of the title, converted to the process's code page when the window opens.
constexpr wchar_t kTitle[] = L"Programmation \u00E9v\u00E9nementielle avec GLUt";
// What every code page can show, where no conversion is possible.
constexpr char kTitleAscii[] = "Programmation evenementielle avec GLUt";
#else
// The same title in the two encodings an X11 freeglut may need; the source stays ASCII.
//
// freeglut before 3.8 sets only WM_NAME, typed STRING, which window managers read as Latin-1.
// From 3.8 on it writes the same bytes to WM_NAME and, when an EWMH window manager was running
// at glutInit, to _NET_WM_NAME typed UTF8_STRING, which window managers prefer: UTF-8 is then
// right under a running desktop, and only a window manager started later reads the UTF-8 bytes
// of WM_NAME as Latin-1. No choice of bytes is right in both cases with 3.8.
constexpr const char* kTitleLatin1 = "Programmation \xE9v\xE9nementielle avec GLUt";
constexpr const char* kTitleUtf8 = "Programmation \xC3\xA9v\xC3\xA9nementielle avec GLUt";
#endif

} // namespace

#if defined(_WIN32)
bool windowTitleInCodePage(unsigned codePage, char* out, int size) {
    // Window titles go through the process's ANSI code page: Western ones hold the accented
    // letters as single bytes, the UTF-8 one that the program's manifest asks for (Windows 10
    // 1903 and later) as two, and other code pages get the nearest letters they have.
    return WideCharToMultiByte(codePage, 0, kTitle, -1, out, size, nullptr, nullptr) > 0;
}
#else
const char* windowTitleFor(int glutVersion) {
    return glutVersion >= kFirstUtf8TitleGlut ? kTitleUtf8 : kTitleLatin1;
}
#endif

int runningGlutVersion() {
#if defined(GLUT_VERSION)
    return glutGet(GLUT_VERSION);
#else
    return 0;
#endif
}

const char* windowTitle(char* buffer, int size) {
#if defined(_WIN32)
    // A failed conversion may leave part of the buffer written and unterminated.
    if (!windowTitleInCodePage(GetACP(), buffer, size)) {
        if (size < static_cast<int>(sizeof kTitleAscii))
            return kTitleAscii;
        std::memcpy(buffer, kTitleAscii, sizeof kTitleAscii);
    }
    return buffer;
#else
    (void)buffer;
    (void)size;
    return windowTitleFor(runningGlutVersion());
#endif
}
