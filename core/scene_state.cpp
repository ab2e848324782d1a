/*
 * Defines the shared record once; the header's member initialisers set its values.
 */
#include "core/scene_state.h"

SceneState scene;
