/*
 * Defines the global scene, which has static storage for the whole run.
 */
#include "app/scene_state.h"

SceneState scene;
