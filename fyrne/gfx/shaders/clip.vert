#version 450

// Stencil clip shapes: positions only, transformed by the clip matrix (row-major, row vectors).
layout(location = 0) in vec2 inPosition;

layout(set = 1, binding = 0) uniform ClipTransform {
  mat4 matrix;
} u;

void main() {
  gl_Position = u.matrix * vec4(inPosition, 0.0, 1.0);
}
