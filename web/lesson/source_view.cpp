// The coverage flags of the source view's files, as the page reads them
// (web/lesson/source_view.js). Those files are compiled for the page with a flag in every basic
// block, which the block sets when it runs (web/build/web.cmake); web/build/source_lines.py names
// each array of flags and writes their table, in the order of the lines that it maps them to. The
// page clears the flags before a step and reads them after. Nothing writes through the table but
// that clearing.

#include <emscripten.h>

namespace {

// Read by the page as two 32-bit words: the array's address and its count of flags.
struct SourceFlags {
    unsigned char* flags;
    int count;
};
static_assert(sizeof(SourceFlags) == 8, "the page reads each array as two 32-bit words");

#include "source_arrays.inc"

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const SourceFlags* webSourceFlags() {
    return kSourceFlags;
}

extern "C" EMSCRIPTEN_KEEPALIVE int webSourceFlagsCount() {
    return static_cast<int>(sizeof kSourceFlags / sizeof kSourceFlags[0]);
}

// The instrumentation's start-up call, with the bounds of every flag: the page finds the flags
// through the table above instead, array by array.
extern "C" void __sanitizer_cov_bool_flag_init(bool* /*start*/, bool* /*stop*/) {}
