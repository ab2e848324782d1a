// The shared record, SceneState, as the page may read it, for its tests to know which picture
// to expect and for its lesson to show what each handler changed. The page's reader
// (web/lesson/scene_state.js) takes every field's name, place and type from the table here, so
// the record's layout is written down once, in core/scene_state.h; the lesson's timeline writes
// back only bytes it read, to go back to a step. The handlers' names, by the function pointers
// GLUT is given, let the view name what is registered.

#include <cstddef>
#include <type_traits>

#include <emscripten.h>

#include "core/scene_state.h"
#include "input/animation.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/frame.h"
#include "render/render_state.h"

namespace {

// Read by the page as three 32-bit words: the name's address, the offset, 1 for a float.
struct StateField {
    const char* name;
    int offset;
    int isFloat;
};
static_assert(sizeof(StateField) == 12, "the page reads each field as three 32-bit words");

#define RING_SCENE_STATE_FIELD(field)                                                              \
    StateField {                                                                                   \
#field, static_cast < int>(offsetof(SceneState, field)),                                   \
            std::is_same < decltype(SceneState::field), float> ::value ? 1 : 0                     \
    }

constexpr StateField kFields[] = {
    RING_SCENE_STATE_FIELD(tilt),       RING_SCENE_STATE_FIELD(orbitSpeed),
    RING_SCENE_STATE_FIELD(spinSpeed),  RING_SCENE_STATE_FIELD(animating),
    RING_SCENE_STATE_FIELD(zoom),       RING_SCENE_STATE_FIELD(orbitAngle),
    RING_SCENE_STATE_FIELD(spinAngle),  RING_SCENE_STATE_FIELD(panX),
    RING_SCENE_STATE_FIELD(panY),       RING_SCENE_STATE_FIELD(mouseButton),
    RING_SCENE_STATE_FIELD(mouseDown),  RING_SCENE_STATE_FIELD(lastMouseX),
    RING_SCENE_STATE_FIELD(lastMouseY),
};
constexpr int kFieldCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);
// Every field is four bytes wide: a field added to the record and not to the table fails here.
static_assert(kFieldCount * 4 == sizeof(SceneState), "every field of SceneState is in kFields");

// Read by the page as two 32-bit words: the function's table index, the name's address.
struct HandlerName {
    void (*handler)();
    const char* name;
};
static_assert(sizeof(HandlerName) == 8, "the page reads each handler as two 32-bit words");

// Every handler as the plain pointer that GLUT is given, whatever its signature.
template <typename Handler> void (*asPointer(Handler handler))() {
    return reinterpret_cast<void (*)()>(handler);
}

const HandlerName kHandlers[] = {
    {asPointer(onIdle), "onIdle"},
    {asPointer(onKey), "onKey"},
    {asPointer(onSpecialKey), "onSpecialKey"},
    {asPointer(onReshape), "onReshape"},
    {asPointer(onMouseButton), "onMouseButton"},
    {asPointer(onMouseMotion), "onMouseMotion"},
    {asPointer(onDisplay), "onDisplay"},
};

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const HandlerName* webHandlerNames() {
    return kHandlers;
}

extern "C" EMSCRIPTEN_KEEPALIVE int webHandlerCount() {
    return static_cast<int>(sizeof kHandlers / sizeof kHandlers[0]);
}

extern "C" EMSCRIPTEN_KEEPALIVE const SceneState* webSceneState() {
    return &scene;
}

extern "C" EMSCRIPTEN_KEEPALIVE const StateField* webSceneFields() {
    return kFields;
}

extern "C" EMSCRIPTEN_KEEPALIVE int webSceneFieldCount() {
    return kFieldCount;
}
