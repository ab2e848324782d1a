// The scene's state as the page may read it, for its tests to know which picture to expect: the
// page's script reads the record's fields in the order asserted here. Nothing writes through it.

#include <cstddef>

#include <emscripten.h>

#include "app/scene_state.h"

static_assert(offsetof(SceneState, tilt) == 0 && offsetof(SceneState, orbitSpeed) == 4 &&
                  offsetof(SceneState, spinSpeed) == 8 && offsetof(SceneState, animating) == 12 &&
                  offsetof(SceneState, zoom) == 16 && offsetof(SceneState, orbitAngle) == 20 &&
                  offsetof(SceneState, spinAngle) == 24 && offsetof(SceneState, panX) == 28 &&
                  offsetof(SceneState, panY) == 32 && offsetof(SceneState, mouseButton) == 36 &&
                  offsetof(SceneState, mouseDown) == 40 && offsetof(SceneState, lastMouseX) == 44 &&
                  offsetof(SceneState, lastMouseY) == 48,
              "the page reads SceneState's fields at these offsets");

extern "C" EMSCRIPTEN_KEEPALIVE const SceneState* webSceneState() {
    return &scene;
}
