#version 450

// Clip shapes write only the stencil; the colour target has every write masked off.
layout(location = 0) out vec4 outColor;

void main() {
  outColor = vec4(0.0);
}
