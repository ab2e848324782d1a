#pragma once

// The one record that every event handler shares. It lives in static storage for the whole
// process and starts from the values below without any code running (constant initialisation).
struct SceneState {
    float tilt = -50.0f;      // degrees about X
    float orbitSpeed = 0.31f; // degrees along the ring per idle step
    float spinSpeed = 1.81f;  // degrees across the tube per idle step; never changed
    int animating = 1;        // 1 while the idle handler is registered
    float zoom = 1.0f;        // scale factor of the model
    float orbitAngle = 0.0f;  // degrees, never wrapped
    float spinAngle = 0.0f;   // degrees, never wrapped
    float panX = 0.0f;        // model units
    float panY = 0.0f;        // model units
    int mouseButton = 0;      // GLUT button number of the last press or release
    int mouseDown = 0;        // 1 after a press, 0 after a release
    int lastMouseX = 0;       // window pixels, origin top-left
    int lastMouseY = 0;       // window pixels, y downwards
};

extern SceneState scene;
